// A table of patches of the whole product for comparing the voice modules'
// fast paths with their plain reference paths: the default patch, every
// output of the filter with and without resonance and moving cutoff, the
// high quality, every source on the selectors of the oscillators,
// multiples, filter, lag and outputs, held and moving patches, each with a
// chord, retriggers of sounding keys, more notes than voices and parameter
// automation. A scene is "table_PATCH_bBLOCK": the patch played in host
// blocks of BLOCK samples at 48 kHz.
//
// Header-only and free of GoogleTest.
#pragma once

#include "ReferenceRenders.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace qxr_test::reference
{

// The outputs of filter 1 a table patch may send to the first output.
struct FilterMode
{
    const char* name;
    int32_t source;
};

inline const std::vector<FilterMode>& filterModes()
{
    static const std::vector<FilterMode> modes = {
        {"lowpass", S::kLowpass1}, {"highpass", S::kHighpass1}, {"bandpass", S::kBP1},
        {"lp6", S::kLP6_1},        {"lp12", S::kLP12_1},        {"lp18", S::kLP18_1},
    };
    return modes;
}

// A parameter value a table patch sets at the start.
struct Setting
{
    const char* module;
    const char* parameter;
    float value;
};

inline void setAll(Script& s, std::initializer_list<Setting> settings)
{
    for (const Setting& setting : settings)
        s.set(0, setting.module, setting.parameter, setting.value);
}

// Eight notes struck at once and held (the voices of a chord share their
// envelope and LFO inputs), a retrigger of a sounding key, more notes than
// voices, a pitch bend and the mod wheel, releases and a late note.
inline void tableNotes(Script& s)
{
    s.set(0, "VCC", "Voices", 5.0f); // 8 voices
    const uint8_t keys[] = {48, 52, 55, 59, 60, 64, 67, 71};
    for (uint8_t key : keys)
        s.noteOn(0, key, 100);
    s.midi(s.ms(90), 0xB0, 1, 90);
    s.bend(s.ms(120), 0.3f);
    s.noteOn(s.ms(150), 55, 120); // a key that still sounds
    s.noteOn(s.ms(180), 74, 80);  // more notes than voices
    for (uint8_t key : {48, 60, 67})
        s.noteOff(s.ms(240), key);
    s.noteOn(s.ms(300) + 5, 43, 110);
    s.noteOff(s.ms(360), 52);
}

// The filter patch of a mode: the oscillators through multiple 1 into
// filter 1, the mode's output on the first output. Moving: resonance, a
// cutoff that the envelope and automation move, and the feedback high-pass
// stepping through its three frequencies; still: no resonance and nothing
// that moves the filter (its steps then run apart from the frames).
inline void filterTable(Script& s, int32_t output, bool moving)
{
    setAll(s, {{"Multi1", "In1A", S::kOsc1},
               {"Multi1", "In1B", S::kOsc2},
               {"Filt1", "FMSrc", S::kMultiple1},
               {"Filt1", "Cutoff", 80.0f},
               {"PhsIV", "OutSrc1", static_cast<float>(output)},
               {"PhsIV", "OutSrc2", S::kOsc2}});
    if (!moving)
    {
        setAll(s, {{"Filt1", "Res", 0.0f},
                   {"Filt1", "FMSrc1", 0.0f},
                   {"Filt1", "FMSrc2", 0.0f},
                   {"Filt1", "ResSrc", 0.0f}});
        return;
    }
    setAll(s, {{"Filt1", "Res", 60.0f},
               {"Filt1", "FMSrc1", S::kADSR1},
               {"Filt1", "FMDpt1", 30.0f},
               {"Filt1", "ResSrc", S::kLFO1Tri},
               {"Filt1", "ResDpt", 20.0f}});
    for (int32_t k = 1; k < 8; ++k)
    {
        s.set(s.ms(50.0 * k), "Filt1", "Cutoff", 40.0f + 12.0f * static_cast<float>(k));
        s.set(s.ms(50.0 * k), "PhsIV", "FiltHP", static_cast<float>(k % 3));
    }
}

// The selectors a sources patch sets, each to a source of its own.
inline const std::vector<std::pair<const char*, const char*>>& tableSelectors()
{
    static const std::vector<std::pair<const char*, const char*>> selectors = {
        {"Osc1", "PMSrc"},    {"Osc1", "FMSrc"},    {"Osc1", "VMSc"},    {"Osc1", "PDSrc"},
        {"Osc1", "FSrc"},     {"Osc2", "PMSrc"},    {"Osc2", "FMSrc"},   {"Osc2", "VMSc"},
        {"Osc2", "PDSrc"},    {"Osc2", "FSrc"},     {"Multi1", "In1A"},  {"Multi1", "In1B"},
        {"Multi1", "InRM"},   {"Multi1", "In2A"},   {"Multi1", "In2B"},  {"Multi2", "In1A"},
        {"Multi2", "In1B"},   {"Multi2", "InRM"},   {"Multi2", "In2A"},  {"Multi2", "In2B"},
        {"Filt1", "FMSrc"},   {"Filt1", "FBSrc"},   {"Filt1", "FMSrc1"}, {"Filt1", "FMSrc2"},
        {"Filt1", "ResSrc"},  {"Lag1", "Input"},    {"Lag1", "Input2"},  {"PhsIV", "OutSrc1"},
        {"PhsIV", "OutSrc2"}, {"PhsIV", "Out2B"},   {"PhsIV", "CVSrc1"}, {"PhsIV", "CVSrc2"},
        {"PhsIV", "InvSrc1"}, {"PhsIV", "RecSrc1"}, {"PhsIV", "SHSrc1"}, {"PhsIV", "SHTrg1"},
        {"PhsIV", "Qtz1S"},
    };
    return selectors;
}

constexpr int32_t kSourceGroups = 8;

// Sources patch `group`: selector i reads source (7 i + 5 group) mod 76, so
// that over the groups every source is read by several selectors; the
// depths are set so that each source is heard, and oscillator 1 always
// sounds on the first output's second source.
inline void sourcesTable(Script& s, int32_t group)
{
    for (const char* osc : {"Osc1", "Osc2"})
        setAll(s, {{osc, "PMDpt", 25.0f},
                   {osc, "FMDpt", 20.0f},
                   {osc, "VMDpt", 40.0f},
                   {osc, "PDDpt", 50.0f},
                   {osc, "PDVal", 30.0f},
                   {osc, "FType", 2.0f},
                   {osc, "FDpt", 1.5f}});
    setAll(s, {{"LFO1", "Sync", 0.0f},
               {"LFO1", "Rate", 1.5f},
               {"Filt1", "FMDpt1", 30.0f},
               {"Filt1", "FMDpt2", -20.0f},
               {"Filt1", "Res", 40.0f},
               {"Filt1", "ResDpt", 30.0f},
               {"Lag1", "Attack", 2.0f},
               {"Lag1", "Release", 3.0f},
               {"PhsIV", "Out1B", S::kOsc1}});
    const auto& selectors = tableSelectors();
    for (size_t i = 0; i < selectors.size(); ++i)
    {
        const auto source = static_cast<int32_t>((7 * i + 5 * static_cast<size_t>(group)) % 76);
        s.set(0, selectors[i].first, selectors[i].second, static_cast<float>(source));
    }
}

// Notes with rests between them: every voice falls silent, and while the
// instance rests the LFO runs on (free or synced, drawing the random phase
// of its restarts), parameters, a data block, the mod wheel and the bend
// move, and then notes come back through the LFO, the mapper and the
// envelopes. Variant 1 syncs the LFO to the tempo.
inline void restsTable(Script& s, int32_t variant)
{
    setAll(s, {{"ENV1", "Atk", 1.0f},
               {"ENV1", "Rel", 4.0f},
               {"ENV2", "Rel", 6.0f},
               {"LFO1", "Trig", 3.0f},
               {"LFO1", "Sync", variant == 0 ? -2.0f : 4.0f},
               {"Filt1", "FMSrc1", S::kLFO1Rnd},
               {"Filt1", "FMDpt1", 40.0f},
               {"Filt1", "ResSrc", S::kMap1},
               {"Filt1", "ResDpt", 30.0f},
               {"Osc1", "PMSrc", S::kLFO1Tri},
               {"Osc1", "PMDpt", 20.0f}});
    for (uint8_t key : {48, 55, 64})
        s.noteOn(0, key, 100);
    for (uint8_t key : {48, 55, 64})
        s.noteOff(s.ms(60), key);
    s.set(s.ms(200), "LFO1", "Rate", 2.0f);
    s.midi(s.ms(230), 0xB0, 1, 100);
    s.bend(s.ms(260), 0.4f);
    s.set(s.ms(300), "ENV1", "Sus", 40.0f);
    s.noteOn(s.ms(400), 60, 90);
    s.noteOn(s.ms(401) + 5, 67, 110);
    s.noteOff(s.ms(430), 60);
    s.noteOff(s.ms(431), 67);
    s.steps(s.ms(500), {0.5f, -0.25f, 1.0f, 0.0f});
    s.set(s.ms(600), "LFO1", "Trig", variant == 0 ? 0.0f : 1.0f);
    s.noteOn(s.ms(700), 52, 100);
    s.noteOff(s.ms(760), 52);
    s.midi(s.ms(850), 0xB0, 1, 0);
    s.noteOn(s.ms(1000), 45, 100);
}

// The patch of a table name, false for a name the table lacks.
inline bool tablePatch(const std::string& patch, Script& s)
{
    if (patch == "default")
        return true;
    if (patch == "quality_high")
    {
        s.poke(0, "PhsIV", "Qly", 1.0f);
        return true;
    }
    if (patch == "automation")
    {
        automation(s);
        return true;
    }
    for (const FilterMode& mode : filterModes())
    {
        if (patch == std::string("filter_") + mode.name)
        {
            filterTable(s, mode.source, true);
            return true;
        }
        if (patch == std::string("filter_") + mode.name + "_still")
        {
            filterTable(s, mode.source, false);
            return true;
        }
    }
    for (int32_t group = 0; group < kSourceGroups; ++group)
    {
        if (patch == "sources_" + std::to_string(group))
        {
            sourcesTable(s, group);
            return true;
        }
    }
    return false;
}

inline bool isTableScene(const std::string& name)
{
    return name.rfind("table_", 0) == 0;
}

// Plays table scene "table_PATCH_bBLOCK" for 420 ms (the rests for 1,100).
inline Render renderTableScene(const std::string& name)
{
    const size_t split = name.rfind("_b");
    Render none;
    if (split == std::string::npos || split <= 6)
    {
        none.errors.push_back("no table scene " + name);
        return none;
    }
    const std::string patch = name.substr(6, split - 6);
    const auto block = static_cast<uint32_t>(std::strtoul(name.c_str() + split + 2, nullptr, 10));
    Script script(48000.0);
    // "rests" and "rests_1" play restsTable instead of the table's notes.
    const bool rests = patch == "rests" || patch == "rests_1";
    if (rests)
        restsTable(script, patch == "rests" ? 0 : 1);
    else
        tableNotes(script);
    if (block == 0 || block > ProductPlayer::kMaxBlock || (!rests && !tablePatch(patch, script)))
    {
        none.errors.push_back("no table scene " + name);
        return none;
    }
    std::stable_sort(script.actions.begin(), script.actions.end(),
                     [](const Action& a, const Action& b) { return a.at < b.at; });
    return renderScript(script, block, rests ? 1100.0 : 420.0);
}

} // namespace qxr_test::reference
