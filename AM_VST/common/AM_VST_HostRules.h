// How the plug-in adapters find the host's name; the rules that the name
// decides live in the one table of AudioModulesFrame/framework/AM_HostRules.h.
#pragma once

#include <string>

namespace AM_VST_HostRules
{

// Thread: the host's main thread. The host's name when the host tells none:
// the process image's file name up to ".exe", at most 255 bytes; empty when
// the image is unknown.
std::string hostNameFromProcessImage();

// Thread: any. The host's name as the VST3 adapter keeps it: ASCII letters
// lower-cased one byte at a time, at most 255 bytes.
std::string lowerCaseName(const std::string& name);

} // namespace AM_VST_HostRules
