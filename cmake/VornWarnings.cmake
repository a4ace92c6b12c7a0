# Warnings apply to our own sources only, and are errors in every build, so that a warning never
# passes locally and fails elsewhere. Where JUCE's module sources are compiled in the same target
# (the tests' VST3 host), the options go on our source files.
set(VORN_WARNING_FLAGS -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wconversion
    -Wno-sign-conversion -Woverloaded-virtual -Werror)

# vorn_target_sources(<target> <source>...): adds our own sources to a target, with warnings.
function(vorn_target_sources target)
    target_sources(${target} PRIVATE ${ARGN})
    set_source_files_properties(${ARGN} TARGET_DIRECTORY ${target}
        PROPERTIES COMPILE_OPTIONS "${VORN_WARNING_FLAGS}")
endfunction()

# vorn_warnings(<target>): for targets that hold only our own code.
function(vorn_warnings target)
    target_compile_options(${target} PRIVATE ${VORN_WARNING_FLAGS})
endfunction()
