// The names of the oscillator voice's source list.
#include "modules/Quintar_OscSourceList.h"

#include "AudioModulesFrame/framework/ParamInfo.h"
#include "modules/Quintar_OscCall.h"

#include <algorithm>
#include <array>

namespace Quintar_OscSourceList
{
namespace
{

// Holds the names of the voice's signals and builds from them the text list and the selector mask
// that the editor uses. A name's position is the stored index, so the table has to match the
// Source enum entry for entry: "Seq4" stands at 28, the value of kSeq4.
const char* const kNames[kEntries] = {
    "none",          "Current",       "Pink",       "White",      "Osc1 raw wave", "Osc2 raw wave",
    "Osc3 raw wave", "Osc4 raw wave", "Osc1",       "Osc2",       "Osc3",          "Osc4",
    "Lowpass1",      "Highpass1",     "Lowpass2",   "Highpass2",  "Multiple1",     "Multiple2",
    "Multiple3",     "Multiple4",     "Inverter1",  "Inverter2",  "Rectifier1",    "Rectifier2",
    "Lag1A",         "Lag1B",         "Lag2A",      "Lag2B",      "Seq4",          "Seq8",
    "Seq12",         "Seq16",         "ADSR1",      "ADSR2",      "ADSR3",         "ADSR4",
    "ModWheel",      "PitchWheel",    "Velocity",   "Key1",       "Pressure",      "Breath",
    "Gate",          "XPress",        "BP1",        "BP2",        "LP6_1",         "LP6_2",
    "LP12_1",        "LP12_2",        "LP18_1",     "LP18_2",     "LFO1 Tri",      "LFO2 Tri",
    "Quantiser1",    "S&H1",          "LFO1 Sqr",   "LFO2 Sqr",   "LFO1 Rnd",      "LFO2 Rnd",
    "Filter3 LP",    "Filter4 LP",    "Filter3 HP", "Filter4 HP", "Filter3 BP",    "Filter4 BP",
    "Map1",          "Map2",          "Ramp1",      "Ramp2",      "Key2",          "n/a",
    "Random",        "Alternate",     "StackIndex", "n/a",
};

} // namespace

const AM_String32* names()
{
    // Built on the first call; the pointer handed out stays valid until the program ends.
    static const std::array<AM_String32, kEntries> list = makeString32Array(kNames);
    return list.data();
}

void maskToPlayedSources(ParamInfo& selector)
{
    // The loop below only sets bits, so old ones must go first.
    std::fill(std::begin(selector.sourceMask), std::end(selector.sourceMask), 0u);
    // Source n is bit n % 32 of word n / 32: kKey2, 70, is bit 6 of word 2. Bit 31, kSeq16, needs
    // the unsigned 1u.
    for (int32_t source = 0; source < kEntries && source < ParamInfo::kMaskedValues; ++source)
        if (Quintar_OscVoice::selectable(source) && source != kLFO2Tri)
            selector.sourceMask[source / 32] |= 1u << (source % 32);
    selector.maskInUse = 1;
}

} // namespace Quintar_OscSourceList
