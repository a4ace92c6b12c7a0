# The plug-in. Its shared code target `ZRTarrow` compiles the framework, once; our own code lives
# in one static library per folder (vorn_family, vorn_platform, vorn_common, vorn_ara,
# vorn_processor), which the plug-in formats, the tools and the tests link alike, so tests
# exercise exactly the shipped code.

set(vorn_formats VST3 LV2 Standalone)
if(APPLE)
    list(APPEND vorn_formats AU)
endif()

# The ARA SDK: the folder named, else the shared tools beside the project, else the public SDK
# that scripts/setup clones into the build folder.
if(NOT VORN_ARA_SDK_DIR)
    foreach(candidate "$ENV{VORN_SHARED_TOOLS}/ara-sdk" "${CMAKE_SOURCE_DIR}/../shared/tools/ara-sdk"
            "${CMAKE_BINARY_DIR}/ara-sdk")
        if(EXISTS "${candidate}/ARA_API/ARAInterface.h")
            get_filename_component(candidate "${candidate}" ABSOLUTE)
            set(VORN_ARA_SDK_DIR "${candidate}" CACHE PATH "Folder of the ARA SDK" FORCE)
            break()
        endif()
    endforeach()
endif()
if(NOT EXISTS "${VORN_ARA_SDK_DIR}/ARA_API/ARAInterface.h")
    message(FATAL_ERROR "No ARA SDK found: set VORN_ARA_SDK_DIR, or run scripts/setup with this "
                        "build folder, which clones it into ${CMAKE_BINARY_DIR}/ara-sdk")
endif()
juce_set_ara_sdk_path("${VORN_ARA_SDK_DIR}")

juce_add_plugin(ZRTarrow
    PRODUCT_NAME "ZR Tarrow"
    COMPANY_NAME "Orrel Audio"
    COMPANY_WEBSITE "https://www.orrelaudio.com"
    BUNDLE_ID com.orrelaudio.vorn
    PLUGIN_MANUFACTURER_CODE Orrl
    PLUGIN_CODE Vorn
    DESCRIPTION "Trims the silences of a track's clips"
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    COPY_PLUGIN_AFTER_BUILD FALSE
    AU_MAIN_TYPE kAudioUnitType_Effect
    VST3_CATEGORIES Fx Tools
    LV2URI "https://www.orrelaudio.com/plugins/zr-tarrow"
    ARA_FACTORY_ID "\"com.orrelaudio.vorn.arafactory\""
    ARA_DOCUMENT_ARCHIVE_ID "\"com.orrelaudio.vorn.aradocumentarchive.1\""
    IS_ARA_EFFECT TRUE
    FORMATS ${vorn_formats})

target_compile_definitions(ZRTarrow
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_MODAL_LOOPS_PERMITTED=1
        # Debian's JUCE otherwise names the LV2 plug-in by its bare product name.
        JucePlugin_LV2URI="https://www.orrelaudio.com/plugins/zr-tarrow")

target_link_libraries(ZRTarrow
    PRIVATE
        juce::juce_audio_utils
        PkgConfig::VORN_CODECS
    PUBLIC
        juce::juce_recommended_config_flags)

target_include_directories(ZRTarrow PUBLIC ${CMAKE_SOURCE_DIR})

# vorn_framework: the framework's headers and settings exactly as the plug-in compiles them, and
# its compiled code. Linking it never compiles a module of the framework a second time, which
# would define the framework's symbols twice in one program.
add_library(vorn_framework INTERFACE)
target_include_directories(vorn_framework INTERFACE
    $<TARGET_PROPERTY:ZRTarrow,INCLUDE_DIRECTORIES>)
target_compile_definitions(vorn_framework INTERFACE
    $<TARGET_PROPERTY:ZRTarrow,COMPILE_DEFINITIONS>)
target_link_libraries(vorn_framework INTERFACE ZRTarrow PkgConfig::VORN_CODECS)

# vorn_add_library(<name> <source>...): one folder of our own code as a static library that sees
# the framework. The plug-in modules are shared objects that link it.
function(vorn_add_library name)
    add_library(${name} STATIC ${ARGN})
    target_link_libraries(${name} PUBLIC vorn_framework)
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    vorn_warnings(${name})
endfunction()

# The framework's own MP3 decoder (no library of its own) is on only in the module that holds it
# and registers it with the basic formats; nothing else sees its setting.
set_source_files_properties(${JUCE_MODULES_DIR}/juce_audio_formats/juce_audio_formats.cpp
    TARGET_DIRECTORY ZRTarrow PROPERTIES COMPILE_DEFINITIONS JUCE_USE_MP3AUDIOFORMAT=1)

# JUCE 7.0.5's FLAC reader shifts negative samples left, which C++17 leaves undefined and every
# compiler we use does as two's complement (C++20 defines it so). Only that module of the
# framework is spared the check; everything else, our code above all, keeps it.
if(VORN_SANITIZE MATCHES "undefined")
    set_source_files_properties(${JUCE_MODULES_DIR}/juce_audio_formats/juce_audio_formats.cpp
        TARGET_DIRECTORY ZRTarrow PROPERTIES COMPILE_OPTIONS -fno-sanitize=shift-base)
endif()

# JUCE 7.0.5's GIF decoder indexes its code buffer at -2 (inside its own object) when the X11
# code decodes the built-in dragging-hand cursor, the first time a window on a display shows
# it. Only that module is spared the array bounds check.
if(VORN_SANITIZE MATCHES "undefined")
    set_source_files_properties(${JUCE_MODULES_DIR}/juce_graphics/juce_graphics.cpp
        TARGET_DIRECTORY ZRTarrow PROPERTIES COMPILE_OPTIONS -fno-sanitize=bounds)
endif()

# Instrumented, the VST3 module finds the sanitizer runtime in the program that loads it
# (vst3_host_tests), so it may not insist on resolving every symbol itself.
if(VORN_SANITIZE OR VORN_FUZZ)
    target_link_options(ZRTarrow_VST3 PRIVATE -Wl,-z,undefs)
endif()
