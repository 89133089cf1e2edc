// The product audio manager of an AAX instance.
#pragma once

#include <cstdint>

class AM_AudioMan;

// Thread: the host's main thread. A new, not yet engaged manager for the
// plug-in code, with the preset formats' state codec; the caller owns it.
AM_AudioMan* AM_AAX_createProductAudioMan(uint32_t pluginCode);
