# Build configuration of the vocal-chain effect.
set(PLUGIN_NAME          "NERRIN")
set(PLUGIN_PRODUCT       "Nerrin")
set(PLUGIN_CODE          "Nrrn")
set(PLUGIN_IS_SYNTH      FALSE)
set(PLUGIN_MIDI_INPUT    FALSE)
set(PLUGIN_VST3_CATEGORIES Fx)
