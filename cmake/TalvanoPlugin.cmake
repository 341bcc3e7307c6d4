# talvano_add_build_date(<target>)
#
# Compiles a source generated on every build of <target> that defines
# talvanoModuleBuildDate(), the date the about panel shows. Each target gets
# its own copy, so the date belongs to the module's build rather than to
# whenever the shared kit library last happened to be compiled.
set(TALVANO_BUILD_DATE_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/TalvanoBuildDate.cmake")

function(talvano_add_build_date target)
    set(source "${CMAKE_CURRENT_BINARY_DIR}/${target}_build_date.cpp")
    add_custom_target(${target}_build_date
        COMMAND "${CMAKE_COMMAND}" "-DOUTPUT=${source}" -P "${TALVANO_BUILD_DATE_SCRIPT}"
        BYPRODUCTS "${source}"
        COMMENT "Dating ${target}"
        VERBATIM)
    add_dependencies(${target} ${target}_build_date)
    target_sources(${target} PRIVATE "${source}")
endfunction()

# talvano_add_plugin(<target> CONFIG <resources/X.cmake> SOURCES ... LIBRARIES ...)
#
# Declares one VST3 module from its build configuration file (JUCE_VST3_CAN_
# REPLACE_VST2 is off for all of them, in talvano_juce). The bundle is
# copied to <build>/vst3 after every build, where the README and the host tests
# expect it.
function(talvano_add_plugin target)
    cmake_parse_arguments(ARG "" "CONFIG" "SOURCES;LIBRARIES" ${ARGN})
    include("${ARG_CONFIG}")

    # JUCE's manifest step loads each bundle at build time, with a helper that
    # lacks the runtime a fuzz-tree bundle needs (see below); nothing in the
    # fuzz tree reads the manifest.
    if(TALVANO_FUZZ)
        set(auto_manifest FALSE)
    else()
        set(auto_manifest TRUE)
    endif()

    juce_add_plugin(${target}
        PRODUCT_NAME            "${PLUGIN_PRODUCT}"
        PLUGIN_NAME             "${PLUGIN_NAME}"
        COMPANY_NAME            "Talvano"
        VERSION                 "${PROJECT_VERSION}"
        PLUGIN_MANUFACTURER_CODE Qtal
        PLUGIN_CODE             ${PLUGIN_CODE}
        IS_SYNTH                ${PLUGIN_IS_SYNTH}
        NEEDS_MIDI_INPUT        ${PLUGIN_MIDI_INPUT}
        NEEDS_MIDI_OUTPUT       FALSE
        IS_MIDI_EFFECT          FALSE
        EDITOR_WANTS_KEYBOARD_FOCUS FALSE
        VST3_CATEGORIES         ${PLUGIN_VST3_CATEGORIES}
        FORMATS                 VST3
        COPY_PLUGIN_AFTER_BUILD TRUE
        VST3_COPY_DIR           "${CMAKE_BINARY_DIR}/vst3"
        VST3_AUTO_MANIFEST      ${auto_manifest})

    target_sources(${target} PRIVATE ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE ${ARG_LIBRARIES} talvano_juce)
    talvano_add_build_date(${target})

    # GCC gives the resolvers of multi-versioned hot loops default visibility
    # whatever the visibility flags say; nothing from our static libraries may be
    # exported, or two modules in one host process could bind to each other's code.
    if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
        target_link_options(${target}_VST3 PRIVATE "LINKER:--exclude-libs,ALL")
    endif()

    # A fuzz-tree bundle is instrumented, but clang links the sanitizers' and
    # libFuzzer's runtime into executables only: its references to them are
    # left for the fuzz executable that loads it, which exports that runtime
    # (tests/fuzz).
    if(TALVANO_FUZZ)
        target_link_options(${target}_VST3 PRIVATE "LINKER:-z,undefs")
    endif()
endfunction()
