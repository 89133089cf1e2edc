// A performance from a musician's controller (a chord with the mod wheel
// swept, a bend, the pedal, pressure, a learned controller and a program
// change mid-phrase) as MIDI messages by block, and its sound through the
// VST2 face, for the other faces to be compared with.
#pragma once

#include "AM_VST/ProductPlugin.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

namespace vst_test
{

constexpr int32_t kFrames = 256;
constexpr int kBlocks = 48;
constexpr float kRateHz = 48000.0f;
// The controller the musician learned to the first envelope's decay, and
// that learn as the product's assignment file holds it.
constexpr uint8_t kLearned = 74;
constexpr const char* kLearnedAssignment = "1:74=ENV1:Dec, normal, 0, Continuous7bit, No\n";

// One MIDI message of the performance, at its block and offset.
struct Played
{
    int block;
    int32_t offset;
    uint8_t status;
    uint8_t first;
    uint8_t second;
};

// A chord with the mod wheel swept, a bend up and back, the pedal down over
// a released key and up again, channel and key pressure, and a program
// change mid-phrase between two notes of one block, the wheel, the bend and
// the pedal sent again after it. A bend of 14 bits b reaches a
// VST3 host's parameter as b / 16384, so that its centre is 0.5.
inline std::vector<Played> performance()
{
    std::vector<Played> played = {
        {0, 0, 0x90, 48, 100},      {0, 9, 0x90, 55, 90},     {0, 17, 0x90, 60, 110},
        {2, 40, 0xB0, 64, 127},     {3, 5, 0xE0, 0x00, 0x50}, {4, 77, 0x80, 60, 0},
        {5, 30, 0xD0, 70, 0},       {6, 12, 0xA0, 55, 96},    {8, 200, 0xE0, 0x00, 0x40},
        {9, 3, 0xB0, 64, 0},        {12, 0, 0x90, 72, 100},   {12, 2, 0xC0, 3, 0},
        {12, 50, 0x90, 64, 100},    {12, 90, 0xA0, 64, 80},   {13, 10, 0xB0, 1, 110},
        {13, 20, 0xE0, 0x00, 0x40}, {13, 30, 0xB0, 64, 0},    {14, 100, 0xD0, 20, 0},
        {20, 7, 0x80, 48, 0},       {22, 64, 0x80, 55, 0},    {30, 0, 0x80, 64, 0},
        {31, 0, 0x80, 72, 0},
    };
    for (int block = 1; block < 12; ++block)
        played.push_back({block, static_cast<int32_t>(block * 19 % kFrames), 0xB0, 1,
                          static_cast<uint8_t>(block * 11)});
    // The learned controller, swept down.
    for (int block = 2; block < 24; block += 3)
        played.push_back({block, static_cast<int32_t>(block * 7 % kFrames), 0xB0, kLearned,
                          static_cast<uint8_t>(127 - block * 5)});
    return played;
}

// The interleaved stereo output of the VST2 face, from the preset (none:
// the instance's own sound). The engine comes from factory when it is given;
// started sees it once the host has started the instance, playedThrough
// after the last block.
inline std::vector<float>
playThroughVst2(const std::filesystem::path& preset, const std::vector<Played>& played,
                AM_VST_base::AudioManFactory factory = nullptr,
                const std::function<void(AM_AudioMan&)>& started = {},
                const std::function<void(AM_AudioMan&)>& playedThrough = {})
{
    AM_VST_base::setAudioManFactory(factory);
    vst_test::ProductPlugin plugin;
    AM_VST_base::setAudioManFactory(nullptr);
    plugin.start(static_cast<float>(kRateHz), kFrames);
    if (started)
        started(plugin.engine());
    if (!preset.empty() && !plugin.engine().loadPreset(preset))
    {
        ADD_FAILURE() << "the VST2 instance did not load the preset";
        return {};
    }
    std::vector<float> left(kFrames), right(kFrames);
    float* outputs[2] = {left.data(), right.data()};
    std::vector<float> out;
    for (int block = 0; block < kBlocks; ++block)
    {
        std::vector<VstMidiEvent> messages;
        for (const Played& p : played)
            if (p.block == block)
                messages.push_back(qxr_test::midiMessage(p.status, p.first, p.second, p.offset));
        // The record declares two pointers; the host allocates as many as
        // it passes.
        std::vector<char> record(sizeof(VstEvents) + messages.size() * sizeof(VstEvent*));
        auto* events = reinterpret_cast<VstEvents*>(record.data());
        events->numEvents = static_cast<VstInt32>(messages.size());
        VstEvent** slots = events->events;
        for (size_t i = 0; i < messages.size(); ++i)
            slots[i] = reinterpret_cast<VstEvent*>(&messages[i]);
        if (!messages.empty())
            plugin.dispatch(effProcessEvents, 0, 0, events);
        plugin.effect->processReplacing(plugin.effect, nullptr, outputs, kFrames);
        for (int32_t i = 0; i < kFrames; ++i)
        {
            out.push_back(left[static_cast<size_t>(i)]);
            out.push_back(right[static_cast<size_t>(i)]);
        }
    }
    if (playedThrough)
        playedThrough(plugin.engine());
    return out;
}

} // namespace vst_test
