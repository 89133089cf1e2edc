// Seeded random scenes of the whole product: a random patch (oscillators,
// multiples, filter, lag, envelopes, LFO, mapper, mixers), random mapper
// steps, and a random stream of notes (overlapping, more than the voices,
// repeated keys, at every offset of the host block), controllers, voice
// mode and stack changes and parameter automation, at a host block size
// and rate chosen by the seed. They are not kept as data: a test plays each
// twice, once with the oscillator voice's batches and once voice by voice,
// and compares the two.
//
// Header-only and free of GoogleTest.
#pragma once

#include "ReferenceRenders.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace qxr_test::reference
{

// One parameter that a scene may set, with both ends of its value range; whole marks selectors and
// other stepped parameters, whose drawn value is rounded.
struct RandomRange
{
    const char* module;
    const char* parameter;
    float lo;
    float hi;
    bool whole;
};

// The parameters a random scene sets; selectors of the oscillator voice
// take sources (0 .. 74), those of the voice circuit's modules lanes
// (0 .. 21).
inline const std::vector<RandomRange>& randomRanges()
{
    // The list is built once and then shared. Its order is part of what a seed means: randomScene
    // draws numbers while walking it, so inserting, removing or moving an entry changes the rest
    // of the scene for practically any seed.
    static const std::vector<RandomRange> ranges = []
    {
        std::vector<RandomRange> r;
        for (const char* osc : {"Osc1", "Osc2"})
        {
            for (const char* p : {"PMSrc", "FMSrc", "VMSc", "PDSrc", "FSrc"})
                r.push_back({osc, p, 0, 74, true});
            r.push_back({osc, "TMode", 0, 4, true});
            r.push_back({osc, "Tune", 0, 24, false});
            r.push_back({osc, "FineTy", 0, 3, true});
            r.push_back({osc, "Fine", -50, 50, false});
            r.push_back({osc, "Phase", 0, 100, false});
            r.push_back({osc, "Reset", 0, 2, true});
            r.push_back({osc, "PMDpt", -100, 100, false});
            r.push_back({osc, "PMRes", 0, 6, true});
            r.push_back({osc, "FMDpt", -50, 50, false});
            r.push_back({osc, "FMRes", 0, 2, true});
            r.push_back({osc, "Vol", 0, 100, false});
            r.push_back({osc, "VMDpt", -100, 100, false});
            r.push_back({osc, "PDWv1", 0, 7, true});
            r.push_back({osc, "PDWv2", 0, 8, true});
            r.push_back({osc, "PDVal", 0, 100, false});
            r.push_back({osc, "PDDpt", -100, 100, false});
            r.push_back({osc, "FType", 0, 3, true});
            r.push_back({osc, "FVal", 0, 5, false});
            r.push_back({osc, "FDpt", -5, 5, false});
        }
        for (const char* multi : {"Multi1", "Multi2"})
        {
            for (const char* p : {"In1A", "In1B", "InRM", "In2A", "In2B"})
                r.push_back({multi, p, 0, 74, true});
            r.push_back({multi, "Gain12", 0, 100, false});
            r.push_back({multi, "Gain34", 0, 100, false});
        }
        for (const char* p : {"FMSrc", "FBSrc", "FMSrc1", "FMSrc2", "ResSrc"})
            r.push_back({"Filt1", p, 0, 74, true});
        r.push_back({"Filt1", "FMDpt", -48, 48, false});
        r.push_back({"Filt1", "Cutoff", 0, 150, false});
        r.push_back({"Filt1", "FMDpt1", -150, 150, false});
        r.push_back({"Filt1", "FMDpt2", -150, 150, false});
        r.push_back({"Filt1", "KeyFol", 0, 100, false});
        r.push_back({"Filt1", "Res", 0, 100, false});
        r.push_back({"Filt1", "ResDpt", -100, 100, false});
        r.push_back({"Lag1", "Input", 0, 74, true});
        r.push_back({"Lag1", "Input2", 0, 74, true});
        r.push_back({"Lag1", "Attack", 0, 10, false});
        r.push_back({"Lag1", "Release", 0, 10, false});
        for (const char* p : {"OutSrc1", "OutSrc2", "Out1B", "Out2B", "CVSrc1", "CVSrc2", "InvSrc1",
                              "RecSrc1", "SHSrc1", "SHTrg1", "Qtz1S"})
            r.push_back({"PhsIV", p, 0, 74, true});
        r.push_back({"PhsIV", "Qtz1", 1, 50, false});
        r.push_back({"PhsIV", "VtoD", 0, 100, false});
        r.push_back({"PhsIV", "FiltHP", 0, 2, true});
        r.push_back({"PhsIV", "Map1", 0, 1, true});
        r.push_back({"PhsIV", "Map2", 0, 1, true});
        for (const char* env : {"ENV1", "ENV2"})
        {
            r.push_back({env, "Atk", 0, 60, false});
            r.push_back({env, "Dec", 0, 100, false});
            r.push_back({env, "Sus", 0, 100, false});
            r.push_back({env, "Rel", 0, 30, false});
            r.push_back({env, "Trig", 0, 1, true});
            r.push_back({env, "LMSrc", 0, 21, true});
            r.push_back({env, "LMod", -100, 100, false});
        }
        r.push_back({"LFO1", "Sync", 0, 9, true});
        r.push_back({"LFO1", "Trig", 0, 3, true});
        r.push_back({"LFO1", "Rate", -5, 5, false});
        r.push_back({"MMap1", "Mode", 0, 3, true});
        r.push_back({"MMap1", "MSrc", 0, 21, true});
        r.push_back({"MMap1", "Num", 0, 17, true});
        for (const char* vca : {"VCA1", "VCA2"})
        {
            r.push_back({vca, "VCA", 0, 2, true});
            r.push_back({vca, "ModSrc", 0, 21, true});
            r.push_back({vca, "ModDpt", -100, 100, false});
            r.push_back({vca, "PanSrc", 0, 21, true});
            r.push_back({vca, "PanDpt", -100, 100, false});
        }
        r.push_back({"Seq1", "SnMS", 0, 74, true});
        r.push_back({"Seq1", "gate", 0, 2, true});
        r.push_back({"VCC", "Porta", 0, 60, false});
        r.push_back({"VCC", "PortaM", 0, 1, true});
        r.push_back({"VCC", "ContEn", 0, 1, true});
        return r;
    }();
    return ranges;
}

// Rounding gives the two end values of a stepped range about half the weight of the inner ones:
// for 0 to 2, draws below 0.5 give 0, those from 0.5 up to 1.5 give 1 and the rest give 2. How the
// distribution turns generator output into floats is left to the standard library, so the same
// seed may play differently with another one.
inline float randomValue(std::mt19937& rng, const RandomRange& range)
{
    const float value = std::uniform_real_distribution<float>(range.lo, range.hi)(rng);
    return range.whole ? std::round(value) : value;
}

// The scene of a seed: its host block size, its rate and its script.
struct RandomScene
{
    uint32_t hostBlock;
    double rateHz;
    double lengthMs;
};

// Fills the script from the seed and returns what the player needs besides it. Whatever the script
// held before is replaced, because its rate has to be the scene's before any time is converted.
inline RandomScene randomScene(uint32_t seed, Script* script)
{
    static const uint32_t kBlocks[] = {1, 16, 17, 64, 100, 333, 512};
    static const double kRates[] = {44100.0, 48000.0, 96000.0};
    // Block size and rate come straight from the seed, so 21 consecutive seeds cover each pairing
    // once. Seed 10 takes block index 3 (64 samples) and rate index 1 (48000 Hz).
    RandomScene scene{kBlocks[seed % 7], kRates[(seed / 7) % 3], 500.0};
    *script = Script(scene.rateHz);
    Script& s = *script;
    std::mt19937 rng(seed * 2654435761u + 17u);
    // True about once in oneIn calls. Each call uses up one draw, so adding a call shifts all
    // later random choices.
    auto chance = [&rng](int32_t oneIn) { return rng() % static_cast<uint32_t>(oneIn) == 0; };
    // Few voices for most seeds, so that notes steal and re-use them.
    s.set(0, "VCC", "Voices", static_cast<float>(chance(3) ? rng() % 6 : rng() % 3));
    s.set(0, "VCC", "Voicing", static_cast<float>(1 + rng() % 3));
    s.set(0, "VCC", "Mode", static_cast<float>(rng() % 4));
    // About a third of the parameters are skipped and keep the value the instance starts with.
    for (const RandomRange& range : randomRanges())
        if (!chance(3))
            s.set(0, range.module, range.parameter, randomValue(rng, range));
    s.steps(0, stepPattern(static_cast<int32_t>(seed % 5)));
    const uint32_t total = s.ms(scene.lengthMs);
    // Keys are added but not taken out, so a key can be released twice. Since times are drawn
    // independently of list order, a note-off can also land before its note-on.
    std::vector<uint8_t> down;
    for (int32_t e = 0; e < 120; ++e)
    {
        const uint32_t at = rng() % total;
        // Out of ten: three note-ons, four note-offs, one controller, one bend and one parameter
        // change. While no key has been pressed yet, the note-off share falls through to the last
        // branch and becomes a parameter change.
        const uint32_t kind = rng() % 10;
        if (kind < 3)
        {
            // Keys 36 to 84. The velocity below starts at 1, because MIDI treats a note-on with
            // velocity 0 as a note-off.
            const auto key = static_cast<uint8_t>(36 + rng() % 49);
            s.noteOn(at, key, static_cast<uint8_t>(1 + rng() % 127));
            down.push_back(key);
        }
        else if (kind < 7 && !down.empty())
        {
            s.noteOff(at, down[rng() % down.size()]);
        }
        else if (kind == 7)
        {
            // Controllers 1, 2 and 11 come up about equally often: a third goes to 1, and the
            // remaining two thirds are halved between 2 and 11.
            s.midi(at, 0xB0, static_cast<uint8_t>(rng() % 3 == 0 ? 1 : (rng() % 2 ? 2 : 11)),
                   static_cast<uint8_t>(rng() % 128));
        }
        else if (kind == 8)
        {
            s.bend(at, std::uniform_real_distribution<float>(-1.0f, 1.0f)(rng));
        }
        else
        {
            const RandomRange& range = randomRanges()[rng() % randomRanges().size()];
            s.set(at, range.module, range.parameter, randomValue(rng, range));
        }
    }
    if (chance(2))
        s.set(rng() % total, "VCC", "Mode", static_cast<float>(rng() % 4));
    // These patterns are numbered 3 to 9, those set at time 0 are numbered 0 to 4.
    if (chance(2))
        s.steps(rng() % total, stepPattern(static_cast<int32_t>(seed % 7 + 3)));
    // The player applies the actions of one host block in list order, so they have to be in time
    // order here. A stable sort also keeps the setup at time 0 in front of random events that
    // happen to fall on sample 0.
    std::stable_sort(s.actions.begin(), s.actions.end(),
                     [](const Action& a, const Action& b) { return a.at < b.at; });
    return scene;
}

inline bool isRandomScene(const std::string& name)
{
    return name.rfind("random_", 0) == 0;
}

inline Render renderRandomScene(const std::string& name)
{
    // Skips the 7 characters of "random_": "random_12" gives seed 12. std::stoul throws when no
    // number follows, so isRandomScene alone does not vouch for a name.
    const auto seed = static_cast<uint32_t>(std::stoul(name.substr(7)));
    // Script has no default constructor; this rate is a placeholder that randomScene overwrites
    // along with the whole script.
    Script script(48000.0);
    const RandomScene scene = randomScene(seed, &script);
    return renderScript(script, scene.hostBlock, scene.lengthMs);
}

} // namespace qxr_test::reference
