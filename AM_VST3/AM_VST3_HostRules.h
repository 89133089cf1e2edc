// The host-name rules of the VST3 adapter in one place.
#pragma once

#include <string>

namespace AM_VST3_HostRules
{

// Thread: any. The host's name as the rules compare it: ASCII letters
// lower-cased one byte at a time, at most 255 bytes.
std::string lowerCaseName(const std::string& name);

// Thread: any. Whether the host counts as Cubase, judged on the lower-cased
// name: true when that name occurs inside the text "cubase". So "cubase",
// "c", "base" and the empty name count, while "cubase 12" does not. The rule
// is kept as the product has always applied it; the program parameter and
// the program list are left out for such hosts.
bool isHostCubase(const std::string& lowerCaseHostName);

} // namespace AM_VST3_HostRules
