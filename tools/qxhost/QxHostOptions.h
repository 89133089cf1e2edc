// The render options that the three command-line test hosts (VST2, VST3,
// AAX) share: number and note-list parsing and the note schedule, so that
// the same options give the same notes in every format; and the MIDI
// messages and state values of their MIDI runs.
#pragma once

#include "tools/qxhost/QxHostWav.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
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

// The value of an option that counts (a velocity, a note, a block size, an
// index); throws "bad WHAT: TEXT (a whole number is needed)" (a
// std::string) for a number with a fraction, such as "1.5", which would
// otherwise be cut to the whole number below it, and "bad WHAT: TEXT (out
// of range)" for one beyond what an int holds.
inline int parseWholeNumber(const std::string& text, const char* what)
{
    const double value = parseNumber(text, what);
    if (value != std::floor(value))
        throw std::string("bad ") + what + ": " + text + " (a whole number is needed)";
    if (std::fabs(value) > 2e9)
        throw std::string("bad ") + what + ": " + text + " (out of range)";
    return static_cast<int>(value);
}

// A comma-separated note list such as "60,64,67"; empty items are skipped.
// Throws (a std::string) for an item that is not a number or lies outside
// 0..127 or is no whole number.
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
            const int note = parseWholeNumber(item, "note");
            if (note < 0 || note > 127)
                throw "note out of range: " + item;
            notes.push_back(note);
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
    // argument. Throws (a std::string) for a value that is not a number, or
    // not a whole one for the notes, the velocity, the rate and the block.
    template <class ValueFn>
    bool takeRenderOption(const std::string& arg, ValueFn&& value)
    {
        if (arg == "--notes")
            notes = parseNoteList(value());
        else if (arg == "--velocity")
            velocity = parseWholeNumber(value(), "velocity");
        else if (arg == "--seconds")
            seconds = parseNumber(value(), "seconds");
        else if (arg == "--rate")
            rate = parseWholeNumber(value(), "rate"); // a WAV file's rate is whole
        else if (arg == "--block")
            block = parseWholeNumber(value(), "block");
        else
            return false;
        return true;
    }

    // Throws (a std::string) for a value out of range: velocity 1..127,
    // seconds above 0 and at most 3600, rate 8000..384000, block
    // 1..maxBlock, a render shorter than one frame at the rate (it would
    // be written as a WAV file without samples), and a stereo render that a
    // WAV file cannot hold (more than 4 GiB of samples, such as an hour at
    // 192 kHz): it is refused before anything is played rather than
    // written with wrong sizes.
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
        const auto frames = static_cast<uint64_t>(std::llround(seconds * rate));
        if (frames == 0)
        {
            char text[160];
            std::snprintf(text, sizeof text,
                          "a render of %g seconds at %g Hz is less than one frame; render at "
                          "least %g seconds",
                          seconds, rate, 1.0 / rate);
            throw std::string(text);
        }
        if (frames * 2 * sizeof(float) > kWavSampleBytesMax)
            throw "a render of " + std::to_string(frames) +
                " stereo frames is more than a WAV file holds (4 GiB); render fewer seconds or "
                "at a lower rate";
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

// One MIDI short message written as comma-separated hex bytes, such as
// "B0,00,01": a status byte and one or two data bytes. Throws (a
// std::string) for anything else.
inline std::vector<uint8_t> parseMidiMessage(const std::string& text)
{
    std::vector<uint8_t> bytes;
    size_t at = 0;
    while (at <= text.size())
    {
        const size_t comma = text.find(',', at);
        const std::string item =
            text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        char* end = nullptr;
        const unsigned long byte = std::strtoul(item.c_str(), &end, 16);
        if (item.empty() || item.size() > 2 || *end != 0 || byte > 0xFF)
            throw "bad MIDI byte in " + text;
        bytes.push_back(static_cast<uint8_t>(byte));
        if (comma == std::string::npos)
            break;
        at = comma + 1;
    }
    const bool status = (bytes[0] & 0x80) != 0;
    const bool twoBytes = (bytes[0] & 0xF0) == 0xC0 || (bytes[0] & 0xF0) == 0xD0;
    if (!status || bytes.size() != (twoBytes ? 2u : 3u))
        throw "bad MIDI message " + text;
    for (size_t k = 1; k < bytes.size(); ++k)
        if (bytes[k] & 0x80)
            throw "bad MIDI message " + text;
    return bytes;
}

// The value text of a parameter in a state text: the "NAME=value" line
// after "#cm=MODULE" for "MODULE.NAME"; "<missing>" when there is none.
inline std::string stateValue(std::string_view state, const std::string& moduleDotName)
{
    const size_t dot = moduleDotName.find('.');
    if (dot == std::string::npos)
        return "<missing>";
    const std::string header = "#cm=" + moduleDotName.substr(0, dot) + "\n";
    const std::string key = moduleDotName.substr(dot + 1) + "=";
    size_t at = state.find(header);
    if (at == std::string_view::npos)
        return "<missing>";
    at += header.size();
    while (at < state.size() && state.compare(at, 4, "#cm=") != 0)
    {
        const size_t end = state.find('\n', at);
        const std::string_view line =
            state.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        if (line.compare(0, key.size(), key) == 0)
            return std::string(line.substr(key.size()));
        if (end == std::string_view::npos)
            break;
        at = end + 1;
    }
    return "<missing>";
}

} // namespace qxhost
