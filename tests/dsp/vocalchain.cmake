# Nerrin's engine and its building blocks, as their own executable so that
# they build and run independently of the vocoder's tests.
add_executable(vocalchain_dsp_tests
    VocalChainBuildingBlocksTests.cpp
    VocalChainEngineTests.cpp
    FdnReverbTests.cpp
    VocalChainToneMeasurementTests.cpp
    VocalChainSpaceMeasurementTests.cpp)
target_link_libraries(vocalchain_dsp_tests PRIVATE vocalchain_dsp plain_test_main talvano_warnings)
talvano_add_gtest(vocalchain_dsp_tests)
