// The host-dependent rules of the VST2 adapter in one place: which host
// names change the adapter's behaviour, and how.
#pragma once

// True when name equals "Cakewalk" ignoring the case of A to Z; the whole
// text must match. Shared with the VST3 processor's in-song test.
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

} // namespace AM_VST_HostRules
