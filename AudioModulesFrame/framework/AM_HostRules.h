// The host-dependent rules of the engine and the plug-in adapters in one
// table: which host names change what. Every check of a host's name goes
// through applies, so the table is the one place to read and to test them.
#pragma once

namespace AM_HostRules
{

enum class Rule
{
    // Chunks restored at any time count as loaded with a song ("Cakewalk",
    // the whole name in any case).
    ChunkAlwaysInSong,
    // Program names show the left guillemet (U+00AB, or the byte 0xAB of an
    // 8-bit name) as '_' ("Tracktion").
    ProgramNameWithoutGuillemet,
    // An instrument reports no inputs ("Digital Performer").
    InstrumentWithoutInputs,
    // The stand-alone host reference is cleared ("vexoStandAlone").
    ClearStandAloneHost,
    // Latency is reported on request only, never on every tick (names that
    // start "Cuba" or "Nuen").
    LatencyOnRequestOnly,
    // The multichannel layout is switched off ("Bitwig Studio").
    NoMultichannelLayout,
    // Every event plays at the start of its block: the host's time stamps
    // are not used ("AULab").
    EventsAtBlockStart,
    // The channel layout defaults to the first stereo pair ("Live").
    StereoPairLayout,
    // The VST3 program parameter and program list are left out: judged on
    // the lower-cased name, true when that name occurs inside the text
    // "cubase". So "Cubase", "c", "base" and the empty name count, while
    // "Cubase 12" does not; the rule is kept as the product has always
    // applied it.
    WithoutProgramList,
    // The VST2 editor resizes its own window after asking the host to size
    // it, whatever the host answers, as for a host that cannot ("Orion").
    EditorResizesItself,
};

// Thread: any. Whether the rule applies to the host of that name (null: no).
bool applies(Rule rule, const char* hostName);

} // namespace AM_HostRules
