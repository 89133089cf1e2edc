// The product audio manager as the VST2 plug-in object creates it: the
// product's manager with the preset formats' state codec installed before
// the instance data and the initial state are loaded.
#pragma once

#include <cstdint>

class AM_AudioMan;

// Thread: the host's main thread. A new, not yet engaged manager for the
// plug-in code; the caller owns it.
AM_AudioMan* AM_VST_createProductAudioMan(uint32_t pluginCode);
