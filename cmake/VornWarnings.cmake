# Warnings apply to our own sources only: JUCE's module sources are compiled in the same
# targets with the framework's own flags, so the options go on the source files.
set(VORN_WARNING_FLAGS -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wconversion
    -Wno-sign-conversion -Woverloaded-virtual)
if(VORN_WERROR)
    list(APPEND VORN_WARNING_FLAGS -Werror)
endif()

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
