# JUCE is compiled once, into the static library `talvano_juce`, which the three
# plug-ins, the UI kit, the test executables and the tools all link. The JUCE
# module targets stay PRIVATE here; their include paths and definitions are
# re-exported so every dependant sees exactly the same JUCE configuration.

add_library(talvano_juce STATIC)

target_link_libraries(talvano_juce
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_processors
    PUBLIC
        juce::juce_recommended_config_flags)

# Debian's JUCE decodes images with the system libpng and libjpeg.
if(TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    target_link_libraries(talvano_juce PUBLIC juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
endif()

target_compile_definitions(talvano_juce
    PUBLIC
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_JACK=0
        JUCE_MODAL_LOOPS_PERMITTED=0
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        JUCE_VST3_CAN_REPLACE_VST2=0
        # The test host loads the built bundles through JUCE's VST3 hosting.
        JUCE_PLUGINHOST_VST3=1
    INTERFACE
        $<TARGET_PROPERTY:talvano_juce,COMPILE_DEFINITIONS>)

target_include_directories(talvano_juce
    INTERFACE $<TARGET_PROPERTY:talvano_juce,INCLUDE_DIRECTORIES>)

set_target_properties(talvano_juce PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    VISIBILITY_INLINES_HIDDEN ON
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)

# Each plug-in target links JUCE's plug-in client module, which would bring the
# sources of every module it depends on along with it and so compile JUCE once
# more per plug-in. Those modules come compiled from talvano_juce instead.
set_property(TARGET juce_audio_plugin_client PROPERTY INTERFACE_LINK_LIBRARIES "")
