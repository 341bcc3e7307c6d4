# Build configuration of the vocoder instrument.
set(PLUGIN_NAME          "LUMTARO")
set(PLUGIN_PRODUCT       "Lumtaro")
set(PLUGIN_CODE          "Lmtr")
set(PLUGIN_IS_SYNTH      TRUE)
set(PLUGIN_MIDI_INPUT    TRUE)
set(PLUGIN_VST3_CATEGORIES Instrument Synth)
