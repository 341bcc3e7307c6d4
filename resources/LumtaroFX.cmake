# Build configuration of the vocoder effect.
set(PLUGIN_NAME          "LumtaroFX")
set(PLUGIN_PRODUCT       "LumtaroFX")
set(PLUGIN_CODE          "Lmtf")
set(PLUGIN_IS_SYNTH      FALSE)
set(PLUGIN_MIDI_INPUT    TRUE)
set(PLUGIN_VST3_CATEGORIES Fx)
