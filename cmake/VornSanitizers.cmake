# Sanitizer and fuzzing builds instrument every source, the framework's included, so that the
# sanitizers see the framework's allocations and threads as well as ours. Each needs clang and a
# build folder of its own (scripts/test-sanitizers).
set(VORN_SANITIZE "" CACHE STRING
    "Sanitizers for every source, as -fsanitize takes them: address,undefined or thread")
option(VORN_FUZZ "Instrument every source for libFuzzer and build the fuzz targets (clang)" OFF)

if(VORN_SANITIZE)
    # Symbolised stacks without the cost of full debug information; any report ends the
    # program, so a test that provokes one fails.
    add_compile_options(-fsanitize=${VORN_SANITIZE} -fno-sanitize-recover=all
        -fno-omit-frame-pointer -gline-tables-only)
    # With debug information ccache keys on the build folder; mapped, a fresh clone elsewhere
    # reuses the framework's objects.
    add_compile_options(-fdebug-prefix-map=${CMAKE_SOURCE_DIR}=.)
    add_link_options(-fsanitize=${VORN_SANITIZE})
endif()

if(VORN_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "VORN_FUZZ needs clang: libFuzzer comes with it")
    endif()
    # Coverage for the fuzzer in everything the targets reach; the test programs of the same
    # folder carry it too and run as usual.
    add_compile_options(-fsanitize=fuzzer-no-link)
    # The build's time reaches the code under test (the log names it), and two clones built at
    # different times would fuzz differently.
    add_compile_definitions(VORN_BUILD_STAMP="fuzzing build")
    add_link_options(-fsanitize=fuzzer-no-link)
endif()
