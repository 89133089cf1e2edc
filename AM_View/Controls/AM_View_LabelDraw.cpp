// The label's drawing: one line, cut or abbreviated to its width, wrapped
// long texts, and the word-wrapped lines of a multi-line label.
#include "AM_View/Controls/AM_View_Label.h"

#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AudioModulesFrame/foundation/AM_math.h"

#include <cmath>
#include <cstring>

namespace
{

uint32_t g_labelDraws = 0;

constexpr uint32_t kOpaqueBlack = 0x000000FF;
constexpr float kClipHeightFactor = 1.5f;
constexpr float kAvailableFactor = 0.9f;
constexpr float kLineSpacingFactor = 1.5f;
constexpr size_t kDisplayChars = 255;
constexpr const char* kBreaksKept = ",-.:;";

// The byte at which the UTF-8 character before at starts.
size_t previousCharacter(const std::string& text, size_t at)
{
    while (at > 0 && (static_cast<unsigned char>(text[--at]) & 0xC0) == 0x80)
    {
    }
    return at;
}

// The pieces of a text between runs of line ends; a text that starts with
// a line end starts with an empty piece.
std::vector<std::string> splitAtLineEnds(const std::string& text)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start < text.size())
    {
        const size_t end = text.find_first_of("\r\n", start);
        pieces.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos)
            break;
        start = text.find_first_not_of("\r\n", end);
    }
    return pieces;
}

// A place where a wrapped line may end: the line runs up to cut (a space
// there is dropped), the next starts after position.
struct Candidate
{
    size_t position;
    size_t cut;
};

} // namespace

uint32_t AM_View_Label::getTotalDrawCount()
{
    return g_labelDraws;
}

void AM_View_Label::dropStaleCaches(const AM_Context& context)
{
    const TextFit now = textFitFor(context, bounds.w, fontSize);
    if (now == cachedFor)
        return;
    dropCaches();
    cachedFor = now;
}

void AM_View_Label::layoutLines(AM_Context* context)
{
    if (!multiLine || !context)
        return;
    dropStaleCaches(*context);
    if (!lines.empty())
        return;
    context->setFontSize(fontSize);
    const float scale = context->getScale() > 0.0f ? context->getScale() : 1.0f;
    const auto width = [&](const std::string& piece)
    { return context->textWidth(piece.c_str()) / scale; };
    for (const std::string& piece : splitAtLineEnds(text))
    {
        if (width(piece) < bounds.w)
        {
            lines.push_back(piece);
            continue;
        }
        std::vector<Candidate> candidates;
        for (size_t i = 0; i < piece.size(); ++i)
        {
            if (piece[i] == ' ')
                candidates.push_back({i, i});
            else if (std::strchr(kBreaksKept, piece[i]))
                candidates.push_back({i, i + 1});
        }
        if (candidates.empty())
        {
            lines.push_back(piece);
            continue;
        }
        if (candidates.back().position + 1 != piece.size())
            candidates.push_back({piece.size(), piece.size()});
        size_t start = 0;
        size_t previous = 0;
        std::string pending;
        for (const Candidate& candidate : candidates)
        {
            std::string line = piece.substr(start, candidate.cut - start);
            if (width(line) > bounds.w && !pending.empty())
            {
                lines.push_back(pending);
                start = previous + 1;
                line = start <= candidate.cut ? piece.substr(start, candidate.cut - start) : "";
            }
            pending = line;
            previous = candidate.position;
        }
        lines.push_back(pending);
    }
}

void AM_View_Label::cutToFit(AM_Context* context, std::string& display, float available) const
{
    if (context->textWidth(text) <= available)
        return;
    // The dots take the place of whole characters as a reader sees them, so
    // a letter keeps its combining accent and an emoji its modifiers, or
    // both go.
    const std::vector<size_t> starts = AM_Context::characterStarts(display);
    const size_t characters = starts.size() - 1;
    size_t keep = characters >= 3 ? characters - 3 : 0;
    std::string cut = display.substr(0, starts[keep]) + "...";
    while (keep > 0 && context->textWidth(cut.c_str()) > available)
    {
        --keep;
        cut = display.substr(0, starts[keep]) + "...";
    }
    display = cut;
}

void AM_View_Label::drawWrapped(AM_Context* context, const char* wrapped, const AM_Rect& r,
                                const AM_Rect& clip)
{
    context->pushClip();
    context->intersectClipRect(clip);
    const float spacing = std::trunc(fontSize * kLineSpacingFactor);
    measuredHeight = context->drawTextInRect(wrapped, r, static_cast<int>(fontAlignment), spacing) +
                     kMeasuredMargin;
    context->popClip();
}

void AM_View_Label::draw(AM_Context* context)
{
    if (!context)
        return;
    context->setFont(font);
    context->setFontSize(fontSize);
    dropStaleCaches(*context);
    ++drawCount;
    ++g_labelDraws;
    if (AM_Graphic* background = getGraphic(0))
        background->paintSimple(context, bounds, 1.0f);
    if (AM_Colour* background = getColour(0))
    {
        context->setPaint(background);
        context->fillRect(bounds);
    }
    if (AM_Colour* colour = getColour(1))
        context->setPaint(colour);
    else
        context->setColour(kOpaqueBlack);
    AM_Rect r = bounds;
    const AM_Rect clip{bounds.x, bounds.y, bounds.w, bounds.h * kClipHeightFactor};
    const float available = context->getScale() * bounds.w * kAvailableFactor;
    if (multiLine)
    {
        layoutLines(context);
        r.y += fontVOffset;
        r.h = lineHeight;
        context->pushClip();
        context->intersectClipRect(clip);
        for (const std::string& line : lines)
        {
            context->drawText(line.c_str(), r, static_cast<int>(fontAlignment),
                              static_cast<int>(fontVAlignment));
            r.y += lineHeight;
        }
        context->popClip();
        return;
    }
    // A text no longer truncated shows whole: the shortening made while it
    // was goes with the mode.
    if (textTruncation == 0)
        abbreviatedText.clear();
    else if (abbreviatedText.empty())
        context->abbreviateLeft(abbreviatedText, text, available);
    std::string display = abbreviatedText.empty() ? text : abbreviatedText;
    if (display.size() > kDisplayChars)
        display.resize(previousCharacter(display, kDisplayChars + 1));
    // A text shortened from the left fits already; cut again at its end, it
    // would show dots at both ends.
    if (getParamInfo(0) && textTruncation == 0)
        cutToFit(context, display, available);
    r.y += fontVOffset;
    if (textCapacity > kShortCapacity && longText)
    {
        drawWrapped(context, longText, r, clip);
        if (measuredHeight != bounds.h)
            setTimer(true);
        return;
    }
    if (fitTextToRect)
    {
        drawWrapped(context, display.c_str(), r, clip);
        return;
    }
    context->pushClip();
    context->intersectClipRect(clip);
    context->drawText(display.c_str(), r, static_cast<int>(fontAlignment),
                      static_cast<int>(fontVAlignment));
    context->popClip();
}
