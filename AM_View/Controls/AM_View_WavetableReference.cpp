// Reading and checking wavetable reference blocks.
#include "AM_View/Controls/AM_View_WavetableReference.h"

#include <utf8cpp/utf8.h>

#include <algorithm>
#include <cstring>

// Copies a block out of raw bytes and decides whether its text may serve as a path below the
// wavetable folder, without looking at the disk.
WavetableReference WavetableReference::fromBytes(const void* bytes, size_t size)
{
    // Missing bytes read as zero, the tag among them.
    unsigned char raw[kBytes] = {};
    if (bytes)
        std::memcpy(raw, bytes, std::min(size, sizeof raw));
    WavetableReference block;
    std::memcpy(&block, raw, sizeof block);
    block.text[kTextBytes - 1] = 0;
    return block;
}

std::string WavetableReference::textString() const
{
    return {text, strnlen(text, kTextBytes)};
}

bool WavetableReference::isContainedRelativePath(const std::string& path)
{
    if (path.empty() || path.front() == '/' || !utf8::is_valid(path.begin(), path.end()))
        return false;
    if (std::any_of(path.begin(), path.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
        return false;
    bool anyName = false;
    size_t start = 0;
    // Testing with <= lets a trailing slash yield one last empty part. "a/../b" fails at its
    // second part, while "./" has no real name and so gives false.
    while (start <= path.size())
    {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part == "..")
            return false;
        if (!part.empty() && part != ".")
            anyName = true;
        // Steps over the slash; after the last part start becomes size + 1, which ends the loop.
        start = end + 1;
    }
    return anyName;
}
