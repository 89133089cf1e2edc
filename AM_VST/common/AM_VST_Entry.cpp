// The exported entry points of the plug-in library that VST2 hosts look up:
// "VSTPluginMain" and its alias "main".
#include "AM_VST/common/AM_VST_Edit.h"

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback host)
{
    return AM_VST_createPlugin(host);
}

// A C++ ::main must return int, so the alias gets its name from an asm label.
extern "C" __attribute__((visibility("default"))) AEffect*
AM_VST_mainEntry(audioMasterCallback host) __asm__("main");

extern "C" AEffect* AM_VST_mainEntry(audioMasterCallback host)
{
    return AM_VST_createPlugin(host);
}
