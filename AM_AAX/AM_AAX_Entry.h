// The entry functions the library exports for AAX hosts. Thread: the host's
// main thread; host is the host's own object, kept by nobody.
#pragma once

#include "AM_AAX/sdk/AAX_Interfaces.h"

#define AM_AAX_EXPORT extern "C" __attribute__((visibility("default")))

AM_AAX_EXPORT AAX_Result ACFStartup(void* host);
AM_AAX_EXPORT AAX_Result ACFShutdown(void* host);
// Writes the layer's version; null is refused.
AM_AAX_EXPORT AAX_Result ACFGetSDKVersion(uint64_t* version);
// Describes the library's effects into the host's collection.
AM_AAX_EXPORT AAX_Result ACFRegisterPlugin(void* host, AAX_ICollection* collection);
// The library has one component, the effect collection of
// ACFRegisterPlugin; any other index is refused.
AM_AAX_EXPORT AAX_Result ACFRegisterComponent(void* host, uint32_t index);
// factory receives the creator of the effect identifier: procedure 0 the
// effect-parameters creator, 1 the GUI creator. An unknown identifier or
// procedure leaves it null.
AM_AAX_EXPORT AAX_Result ACFGetClassFactory(void* host, const char* effectID, int32_t procID,
                                            void** factory);
// 0 when no parameters object of the library is alive, else 1.
AM_AAX_EXPORT AAX_Result ACFCanUnloadNow(void* host);
