// Fitting text into boxes: cutting with an ellipsis in the middle,
// shortening from the left, and word wrapping into a rectangle. Widths come
// from the context's textWidth. Texts are cut only between the characters a
// reader sees: a letter with its combining marks (saved preset names are
// decomposed) or an emoji sequence is one character, and a byte outside a
// whole UTF-8 sequence is a character of its own, as drawn.
#include "AM_View/AM_Context.h"
#include "AM_View/AM_TextCharacters.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/foundation/AM_math.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace
{

constexpr int kMaxLines = 2000;
constexpr int kMaxLineCharacters = 127;

// The bytes of the character (grapheme cluster) at `at`: at least one
// before the end of the text, none at it.
size_t characterLength(std::string_view text, size_t at)
{
    const char* end = text.data() + text.size();
    if (at >= text.size())
        return 0;
    int length = 0;
    auto previous =
        static_cast<utf8proc_int32_t>(AM_TextCharacters::next(text.data() + at, end, &length));
    size_t used = static_cast<size_t>(std::max(length, 1));
    utf8proc_int32_t state = 0;
    while (at + used < text.size())
    {
        const auto code = static_cast<utf8proc_int32_t>(
            AM_TextCharacters::next(text.data() + at + used, end, &length));
        if (length <= 0 || utf8proc_grapheme_break_stateful(previous, code, &state))
            break;
        previous = code;
        used += static_cast<size_t>(length);
    }
    return used;
}

// The byte offsets at which the characters of the text start, and its end.
std::vector<size_t> characterOffsets(std::string_view text)
{
    std::vector<size_t> starts;
    for (size_t at = 0; at < text.size(); at += characterLength(text, at))
        starts.push_back(at);
    starts.push_back(text.size());
    return starts;
}

// How far a text may run past its width and still be drawn whole, in
// logical units: the same part of a box at every editor size.
constexpr float kOverrun = 8.0f;

} // namespace

size_t AM_Context::characterCount(const std::string& text)
{
    return characterOffsets(text).size() - 1;
}

std::vector<size_t> AM_Context::characterStarts(const std::string& text)
{
    return characterOffsets(text);
}

float AM_Context::overrunPixels() const
{
    return kOverrun * (getScale() > 0.0f ? getScale() : 1.0f);
}

const char* AM_Context::truncateText(const char* text, float pixelWidth)
{
    const std::string_view whole = text ? text : "";
    const float m = textWidth(whole.data()) - overrunPixels();
    std::string result(whole);
    if (pixelWidth < m && m > 0.0f)
    {
        const std::vector<size_t> starts = characterOffsets(whole);
        const int length = static_cast<int>(starts.size()) - 1;
        const int n = AM_math::saturatedInt(static_cast<double>(length) * pixelWidth / m);
        const auto prefix = [&](int count) { return std::string(whole.substr(0, starts[count])); };
        if (n < 1)
            result.clear();
        else if (length <= n)
            result = whole;
        else if (n < 8)
            result = prefix(n);
        else
        {
            const int h = n / 2;
            result = prefix(h) + "..." +
                     std::string(whole.substr(starts[static_cast<size_t>(length - (n - h - 3))]));
        }
    }
    const size_t bytes = AM_STD::utf8PrefixLength(result.c_str(), kTextScratch - 1);
    std::fill(textScratch.begin(), textScratch.end(), '\0');
    std::memcpy(textScratch.data(), result.data(), bytes);
    return textScratch.data();
}

std::string& AM_Context::abbreviateLeft(std::string& result, const char* text, float pixelWidth)
{
    std::string working = text ? text : "";
    result = working;
    const float overrun = overrunPixels();
    while (textWidth(result.c_str()) - overrun > pixelWidth && !working.empty())
    {
        working.erase(0, characterLength(working, 0));
        result = "..." + working;
    }
    return result;
}

namespace
{

struct Line
{
    size_t begin, end; // the bytes drawn
    size_t next;       // where the next line starts
};

// The next line of the text from `start`: broken at carriage returns and
// line feeds (a pair counts once), at the last space before it grows wider
// than the box, within a word that alone is too wide, and after 127
// characters. A line cut at 127 characters is still no wider than the box:
// a long word there (a file name in a message) breaks as any other.
template <typename Fits>
Line nextLine(std::string_view text, size_t start, Fits&& fits)
{
    size_t lastSpace = std::string_view::npos;
    // The line up to `at` is too wide: it ends at the last space, or within
    // its only word after as many characters as fit, at least one.
    const auto broken = [&](size_t at) -> Line
    {
        if (lastSpace != std::string_view::npos)
            return {start, lastSpace, lastSpace + 1};
        size_t cut = start;
        for (size_t probe = start; probe < at;)
        {
            probe = std::min(probe + characterLength(text, probe), at);
            if (cut != start && !fits(text.substr(start, probe - start)))
                break;
            cut = probe;
        }
        return {start, cut, cut};
    };
    int characters = 0;
    size_t at = start;
    for (;;)
    {
        const bool end = at >= text.size();
        const char c = end ? '\0' : text[at];
        if (end || c == ' ' || c == '\n' || c == '\r')
        {
            if (!fits(text.substr(start, at - start)))
                return broken(at);
            if (end)
                return {start, at, at};
            if (c == '\r' || c == '\n')
            {
                const char pair = c == '\r' ? '\n' : '\r';
                const size_t next = at + 1 < text.size() && text[at + 1] == pair ? at + 2 : at + 1;
                return {start, at, next};
            }
            lastSpace = at;
        }
        if (characters == kMaxLineCharacters)
            return fits(text.substr(start, at - start)) ? Line{start, at, at} : broken(at);
        at += characterLength(text, at);
        ++characters;
    }
}

} // namespace

std::vector<AM_Context::WrappedLine> AM_Context::wrapText(const std::string& text, float width,
                                                          int maxLines)
{
    const std::string_view all = text;
    const auto fits = [&](std::string_view line)
    { return textWidth(std::string(line).c_str()) / getScale() <= width; };
    std::vector<WrappedLine> lines;
    const int most = std::min(maxLines, kMaxLines);
    for (size_t at = 0; at < all.size();)
    {
        if (static_cast<int>(lines.size()) >= most)
        {
            if (most == kMaxLines)
                AM_STD::log("lots of iterations...");
            break;
        }
        const Line line = nextLine(all, at, fits);
        if (line.next == at)
            break;
        lines.push_back({line.begin, line.end, line.next});
        at = line.next;
    }
    return lines;
}

float AM_Context::drawTextInRect(const char* text, const AM_Rect& r, int alignment,
                                 float lineHeight)
{
    const std::string all = text ? text : "";
    // The lines stepped through: the first one, and each further one while
    // the one before ended above the bottom (half a line above the box's).
    const float bottom = r.y + r.h - lineHeight * 0.5f;
    int room = 0;
    for (float y = r.y; room < kMaxLines;)
    {
        ++room;
        y += lineHeight;
        if (y >= bottom)
            break;
    }
    pushClip();
    intersectClipRect(r);
    AM_Point pen = {r.x, r.y};
    float total = 0.0f;
    for (const WrappedLine& line : wrapText(all, r.w, room))
    {
        if (pen.y < bottom)
            drawText(all.substr(line.begin, line.end - line.begin).c_str(),
                     {pen.x, pen.y, r.w, lineHeight}, alignment, 0);
        pen.y += lineHeight;
        total += lineHeight;
    }
    popClip();
    return total;
}
