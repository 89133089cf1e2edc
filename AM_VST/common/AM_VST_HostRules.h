// The host-dependent rules of the plug-in adapters in one place: how the
// host's name is found and which names change an adapter's behaviour.
#pragma once

#include <string>

// True when name equals "Cakewalk" ignoring the case of A to Z; the whole
// text must match. Used by the VST2 and VST3 in-song tests.
bool isHostCakewalk(const char* name);

namespace AM_VST_HostRules
{

enum class Rule
{
    // Chunks restored at any time count as loaded with a song.
    ChunkAlwaysInSong,
    // Program names show byte 0xAB as '_'.
    ProgramNameWithoutGuillemet,
    // An instrument reports no inputs.
    InstrumentWithoutInputs,
    // The stand-alone host reference is cleared.
    ClearStandAloneHost,
};

// Thread: any. Whether the rule applies to the host of that name (null: no).
bool applies(Rule rule, const char* hostName);

// Thread: the host's main thread. The host's name when the host tells none:
// the process image's file name up to ".exe", at most 255 bytes; empty when
// the image is unknown.
std::string hostNameFromProcessImage();

// Thread: any. The host's name as the VST3 rules compare it: ASCII letters
// lower-cased one byte at a time, at most 255 bytes.
std::string lowerCaseName(const std::string& name);

// Thread: any. Whether the host counts as Cubase, judged on the lower-cased
// name: true when that name occurs inside the text "cubase". So "cubase",
// "c", "base" and the empty name count, while "cubase 12" does not. The rule
// is kept as the product has always applied it; the VST3 program parameter
// and program list are left out for such hosts.
bool isHostCubase(const std::string& lowerCaseHostName);

} // namespace AM_VST_HostRules
