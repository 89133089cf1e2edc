// The render options that the three command-line test hosts (VST2, VST3,
// AAX) share: number and note-list parsing and the note schedule, so that
// the same options give the same notes in every format.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace qxhost
{

// The value of a number option; throws "bad WHAT: TEXT" (a std::string)
// for a text that is not a finite number.
inline double parseNumber(const std::string& text, const char* what)
{
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != 0 || !std::isfinite(value))
        throw std::string("bad ") + what + ": " + text;
    return value;
}

// A comma-separated note list such as "60,64,67"; empty items are skipped.
// Throws (a std::string) for an item that is not a number or lies outside
// 0..127.
inline std::vector<int> parseNoteList(const std::string& list)
{
    std::vector<int> notes;
    size_t at = 0;
    while (at <= list.size())
    {
        const size_t comma = list.find(',', at);
        const std::string item =
            list.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        if (!item.empty())
        {
            const double note = parseNumber(item, "note");
            if (note < 0 || note > 127)
                throw "note out of range: " + item;
            notes.push_back(static_cast<int>(note));
        }
        if (comma == std::string::npos)
            break;
        at = comma + 1;
    }
    return notes;
}

// The options of a note render, the same in every host.
struct RenderOptions
{
    std::vector<int> notes{60, 64, 67};
    int velocity = 100;
    double seconds = 2.0;
    double rate = 48000.0;
    int block = 512;

    // Takes arg when it is --notes, --velocity, --seconds, --rate or
    // --block, reading its value through value(); false for any other
    // argument. Throws (a std::string) for a value that is not a number.
    template <class ValueFn>
    bool takeRenderOption(const std::string& arg, ValueFn&& value)
    {
        if (arg == "--notes")
            notes = parseNoteList(value());
        else if (arg == "--velocity")
            velocity = static_cast<int>(parseNumber(value(), "velocity"));
        else if (arg == "--seconds")
            seconds = parseNumber(value(), "seconds");
        else if (arg == "--rate")
            rate = parseNumber(value(), "rate");
        else if (arg == "--block")
            block = static_cast<int>(parseNumber(value(), "block"));
        else
            return false;
        return true;
    }

    // Throws (a std::string) for a value out of range: velocity 1..127,
    // seconds above 0 and at most 3600, rate 8000..384000, block
    // 1..maxBlock.
    void checkRenderOptions(int maxBlock) const
    {
        if (velocity < 1 || velocity > 127)
            throw std::string("velocity must be 1 to 127");
        if (!(seconds > 0) || seconds > 3600)
            throw std::string("seconds must be above 0 and at most 3600");
        if (!(rate >= 8000) || rate > 384000)
            throw std::string("rate must be 8000 to 384000");
        if (block < 1 || block > maxBlock)
            throw "block must be 1 to " + std::to_string(maxBlock);
    }
};

// The frames of a render of seconds at rate Hz, and the frame at which its
// notes end: a quarter of a second before the end, so that their release
// is in the file too (the last frame for renders of half a second or less).
struct NoteSchedule
{
    int64_t totalFrames;
    int64_t noteOffFrame;
};

inline NoteSchedule noteSchedule(double seconds, double rate)
{
    const auto total = static_cast<int64_t>(std::llround(seconds * rate));
    const int64_t noteOff = total > rate / 2 ? total - static_cast<int64_t>(rate / 4) : total - 1;
    return {total, noteOff};
}

} // namespace qxhost
