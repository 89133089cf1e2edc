// Fitting text into boxes: cutting with an ellipsis in the middle,
// shortening from the left, and word wrapping into a rectangle. Widths come
// from the context's textWidth; characters are UTF-8 code points.
#include "AM_View/AM_Context.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/foundation/AM_math.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace
{

constexpr int kMaxLines = 2000;
constexpr int kMaxLineCharacters = 127;

// The byte offsets at which the characters of the text start, and its end.
std::vector<size_t> characterStarts(std::string_view text)
{
    std::vector<size_t> starts;
    size_t at = 0;
    while (at < text.size())
    {
        starts.push_back(at);
        int length = 0;
        AM_STD::decodeUTF8(text.data() + at, &length, text.data() + text.size());
        at += static_cast<size_t>(std::max(length, 1));
    }
    starts.push_back(text.size());
    return starts;
}

} // namespace

const char* AM_Context::truncateText(const char* text, float pixelWidth)
{
    const std::string_view whole = text ? text : "";
    const float m = textWidth(whole.data()) - 8.0f;
    std::string result(whole);
    if (pixelWidth < m && m > 0.0f)
    {
        const std::vector<size_t> starts = characterStarts(whole);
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
    while (textWidth(result.c_str()) - 8.0f > pixelWidth && !working.empty())
    {
        int length = 0;
        AM_STD::decodeUTF8(working.c_str(), &length, working.c_str() + working.size());
        working.erase(0, static_cast<size_t>(std::max(length, 1)));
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
    bool last;         // the text ends with this line
};

// The next line of the text from `start`: broken at carriage returns and
// line feeds (a pair counts once), at the last space before it grows wider
// than the box, within a word that alone is too wide, and after 127
// characters.
template <typename Fits>
Line nextLine(std::string_view text, size_t start, Fits&& fits)
{
    size_t lastSpace = std::string_view::npos;
    int characters = 0;
    size_t at = start;
    for (;;)
    {
        const bool end = at >= text.size();
        const char c = end ? '\0' : text[at];
        if (end || c == ' ' || c == '\n' || c == '\r')
        {
            if (!fits(text.substr(start, at - start)))
            {
                if (lastSpace != std::string_view::npos)
                    return {start, lastSpace, lastSpace + 1, false};
                // One word wider than the box: as many characters as fit,
                // at least one.
                size_t cut = start;
                for (size_t probe = start; probe < at;)
                {
                    int length = 0;
                    AM_STD::decodeUTF8(text.data() + probe, &length, text.data() + text.size());
                    probe += static_cast<size_t>(std::max(length, 1));
                    if (cut != start && !fits(text.substr(start, probe - start)))
                        break;
                    cut = probe;
                }
                return {start, cut, cut, false};
            }
            if (end)
                return {start, at, at, true};
            if (c == '\r' || c == '\n')
            {
                const char pair = c == '\r' ? '\n' : '\r';
                const size_t next = at + 1 < text.size() && text[at + 1] == pair ? at + 2 : at + 1;
                return {start, at, next, next >= text.size()};
            }
            lastSpace = at;
        }
        if (characters == kMaxLineCharacters)
            return {start, at, at, false};
        int length = 0;
        AM_STD::decodeUTF8(text.data() + at, &length, text.data() + text.size());
        at += static_cast<size_t>(std::max(length, 1));
        ++characters;
    }
}

} // namespace

float AM_Context::drawTextInRect(const char* text, const AM_Rect& r, int alignment,
                                 float lineHeight)
{
    const std::string_view all = text ? text : "";
    pushClip();
    intersectClipRect(r);
    const auto fits = [&](std::string_view line)
    { return textWidth(std::string(line).c_str()) / getScale() <= r.w; };
    AM_Point pen = {r.x, r.y};
    const float bottom = r.y + r.h - lineHeight * 0.5f;
    float total = 0.0f;
    size_t at = 0;
    for (int lines = 0; at < all.size(); ++lines)
    {
        if (lines == kMaxLines)
        {
            AM_STD::log("lots of iterations...");
            break;
        }
        const Line line = nextLine(all, at, fits);
        if (line.next == at)
            break;
        if (pen.y < bottom)
            drawText(std::string(all.substr(line.begin, line.end - line.begin)).c_str(),
                     {pen.x, pen.y, r.w, lineHeight}, alignment, 0);
        pen.y += lineHeight;
        total += lineHeight;
        at = line.next;
        if (pen.y >= bottom || line.last)
            break;
    }
    popClip();
    return total;
}
