// The product audio manager as every plug-in adapter (VST2, VST3, AAX)
// creates it: the product's manager with the preset formats' state codec
// installed before the instance data and the initial state are loaded.
#pragma once

#include <cstdint>

class AM_AudioMan;

// Thread: the host's main thread. A new, not yet engaged manager for the
// plug-in code; the caller owns it.
AM_AudioMan* AM_VST_createProductAudioMan(uint32_t pluginCode);

// Thread: the host's main thread. Ends an instance's manager as every
// adapter does: the MIDI bank cache is written when this is the product's
// last instance, then the manager is disengaged, deleted and audioMan set to
// null. A null audioMan is left alone.
void AM_VST_releaseProductAudioMan(AM_AudioMan*& audioMan);
