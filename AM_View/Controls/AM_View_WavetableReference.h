// The wavetable reference block that a wavetable selector and its module
// exchange through a data-block parameter (624 bytes, little-endian), and
// the checks applied to one that arrives from outside (a preset or the
// module).
//
// Thread: any; the functions keep no state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct WavetableReference
{
    static constexpr size_t kTextBytes = 512;
    static constexpr size_t kBytes = 624;
    // Location kinds the module reports; the selector writes kChosen.
    static constexpr uint32_t kNotFound = 0;
    static constexpr uint32_t kChosen = 2;
    static constexpr uint32_t kPresetDirectory = 3;
    static constexpr uint32_t kEmbedded = 6;
    // Content kinds.
    static constexpr uint32_t kFile = 0;
    static constexpr uint32_t kFormula = 3;
    static constexpr uint32_t kNothing = 4;

    // The relative path, or the formula for kFormula; zero-terminated.
    char text[kTextBytes] = {};
    char tag[4] = {'r', 'D', 'F', 'S'};
    uint32_t reserved0 = 0;
    uint32_t reserved1 = 0;
    uint32_t locationKind = 0;
    uint32_t contentKind = 0;
    uint8_t tail[92] = {};

    // The block from raw bytes: at most kBytes are read (missing ones are
    // zero), and the text always ends within its field.
    static WavetableReference fromBytes(const void* bytes, size_t size);
    // The text up to its terminator.
    std::string textString() const;
    // The text as a path that stays inside the wavetable folder: relative,
    // not empty of components, without "..", no control characters and
    // valid UTF-8. False for anything else.
    static bool isContainedRelativePath(const std::string& path);
};
static_assert(sizeof(WavetableReference) == WavetableReference::kBytes,
              "the reference block is 624 bytes");
static_assert(offsetof(WavetableReference, tag) == 512, "tag at 512");
static_assert(offsetof(WavetableReference, locationKind) == 524, "location kind at 524");
static_assert(offsetof(WavetableReference, contentKind) == 528, "content kind at 528");
