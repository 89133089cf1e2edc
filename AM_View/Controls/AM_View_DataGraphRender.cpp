// The data graph's render into its off-screen image (the trails of the
// graph modes, the paths as pixels, lines or filled outlines, the alpha
// mask) and the labels its paint draws: the spectrum's frequency and level
// grid and the curve names.
#include "AM_View/Controls/AM_View_DataGraph.h"

#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_PathGeometry.h"
#include "AM_View/Controls/AM_View_GraphPorts.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// Trails without the scope port: each render keeps this much of the last
// and blurs it.
constexpr float kFade = 0.75f;
constexpr float kFadeBlur = 0.5f;
// The colour of a point of the cloud: blue, green, red, alpha.
constexpr uint8_t kPointPixel[4] = {100, 255, 100, 255};
// Width of the horizontal line drawCurve puts at a curve's reference level.
constexpr float kReferenceWidth = 0.5f;
// Both limits go to optimizePath and so affect filled outlines only; polylines are drawn with each
// point they have.
constexpr float kOptimiseDistance = 0.3f;
constexpr float kOptimiseTolerance = 0.005f;
// The band of a curve's name: its height and its place above the
// reference level, and the margins on either side.
constexpr float kNameHeight = 12.0f;
constexpr float kNameRise = 16.0f;
constexpr float kNameMargin = 20.0f;
constexpr int32_t kLevelRows = 9;
// One fewer than kLevelRows: the lowest level is formatted and measured for the column width but
// gets no row of its own.
constexpr int32_t kLevelRowsDrawn = 8;
constexpr float kHertzPerKilo = 1000.0f;
// Exclusive limit: a label at exactly 20000 Hz is left out.
constexpr float kHighestLabel = 20000.0f;

} // namespace

// The bytes are blue, green, red, alpha. pixel and source may be the same address, so the source
// values are read before anything is written. The factors are all below one and the shifts round
// down, so a trail repeatedly put through this reaches zero instead of leaving a faint remainder.
void AM_View_DataGraph::recolourPixel(uint8_t* pixel, const uint8_t* source, int32_t mode,
                                      bool product)
{
    const uint32_t alpha = source[3];
    const uint32_t green = source[1];
    const uint32_t red = source[2];
    // Here the colour comes from alpha alone: full green, half blue and red. An alpha of 255
    // becomes 239 in kFire (255 * 240 >> 8) and 219 in the other modes.
    if (product)
    {
        const uint32_t factor = mode == AM_View_DataGraph::kFire ? 240 : 220;
        const auto a = static_cast<uint8_t>((alpha * factor) >> 8);
        pixel[0] = static_cast<uint8_t>(a / 2);
        pixel[1] = a;
        pixel[2] = static_cast<uint8_t>(a / 2);
        pixel[3] = a;
        return;
    }
    switch (mode)
    {
        // Red and blue are derived from alpha, while green shrinks by its own, faster factor, so a
        // trail turns redder with age. A fresh cloud point (100, 255, 100, 255) becomes (28, 159,
        // 224, 224).
        case AM_View_DataGraph::kGlow:
            pixel[0] = static_cast<uint8_t>((alpha * 225) >> 11);
            pixel[1] = static_cast<uint8_t>((green * 5) >> 3);
            pixel[2] = static_cast<uint8_t>((alpha * 225) >> 8);
            pixel[3] = static_cast<uint8_t>((alpha * 225) >> 8);
            break;
        case AM_View_DataGraph::kFire:
            pixel[0] = static_cast<uint8_t>((alpha * 230) >> 11);
            pixel[1] = static_cast<uint8_t>((green * 180) >> 8);
            pixel[2] = static_cast<uint8_t>((alpha * 230) >> 8);
            pixel[3] = static_cast<uint8_t>((alpha * 230) >> 8);
            break;
        // Blue is dropped at once and green fades faster than red. A fresh cloud point becomes (0,
        // 199, 89, 229).
        default:
            pixel[0] = 0;
            pixel[1] = static_cast<uint8_t>((green * 200) >> 8);
            pixel[2] = static_cast<uint8_t>((red * 230) >> 8);
            pixel[3] = static_cast<uint8_t>((alpha * 230) >> 8);
            break;
    }
}

void AM_View_DataGraph::renderGraph(bool recompute)
{
    if (!recompute)
        return;
    // The copy serves twice: it restores the curves when calculatePath asks to keep the old path,
    // and it tells below whether there was a picture to clear.
    const std::array<Curve, kMaxCurves> previous = curves;
    for (Curve& curve : curves)
    {
        curve.pointCount = 0;
        curve.firstPoint = 0;
    }
    // Cleared just before calculatePath, so that a request left from an earlier render can't count
    // for this one.
    keepPreviousPath = 0;
    calculatePath();
    // Only the curve records come back. The points they index are not copied, so the old path
    // holds only as long as its points are still in the array.
    if (keepPreviousPath)
        curves = previous;
    bool anyPoint = false;
    for (const Curve& curve : curves)
        anyPoint = anyPoint || curve.pointCount > 0;
    if (!anyPoint)
    {
        dirty = 1;
        // Data that went empty (curves marked empty, no point in range)
        // leaves no picture of what it was: the image is emptied once, its
        // frame kept, and the next ticks ask for data again.
        bool hadPoints = false;
        for (const Curve& curve : previous)
            hadPoints = hadPoints || curve.pointCount > 0;
        // On the next empty render previous has no points either, so the clearing isn't repeated
        // on each tick.
        if (image && hadPoints)
        {
            image->clear();
            frameTrace();
        }
        return;
    }
    dirty = 0;
    ++renderCount;
    AM_ViewMan* viewMan = getViewMan();
    const float scale = viewMan ? viewMan->getScale() : 1.0f;
    if (!image)
    {
        // The image is sized in device pixels, while the scale set on it lets the drawing below go
        // on in view units.
        const int w = AM_Context::picturePixels(bounds.w, scale);
        const int h = AM_Context::picturePixels(bounds.h, scale);
        image.reset(
            viewMan ? viewMan->createContext({0, 0, static_cast<float>(w), static_cast<float>(h)})
                    : new AM_AGG_Context(w, h));
        image->setScale(scale);
        image->clear();
    }
    image->setClipRect({0, 0, bounds.w, bounds.h});
    readGraphModePreference();
    // The old frame has to be aged before the new path is drawn; afterwards the new path would be
    // faded or recoloured with it.
    treatPreviousFrame();
    image->setOrigin(0, 0);
    if (AM_Colour* value = getColour(kValueColour))
        image->setPaint(value);
    if (drawMode == 1)
        drawPolylinePaths(image.get());
    else if (drawMode == 2)
        drawFilledPaths(image.get());
    else
        drawPixels();
    // The mask comes after the path, so it covers trails and new path alike; the frame is traced
    // last and stays out of it.
    applyAlphaMask();
    frameTrace();
}

// Uses image without a check, so callers must make sure that it exists.
void AM_View_DataGraph::frameTrace()
{
    AM_Colour* border = getColour(kBorderColour);
    if (!border)
        return;
    image->setPaint(border);
    // The half unit centres the one-unit stroke on the outermost pixels: at scale 1 and a width of
    // 100 the sides lie at 0.5 and 99.5.
    image->frameRect({0.5f, 0.5f, bounds.w - 1.0f, bounds.h - 1.0f}, 1.0f);
}

void AM_View_DataGraph::treatPreviousFrame()
{
    const int32_t mode = getGraphMode();
    // These two modes keep no trails: each render starts from an empty image.
    if (mode == kEco || mode == kFast)
    {
        image->clear();
        return;
    }
    if (!isConnected(kScopePort))
    {
        image->fade(kFade);
        image->blur(kFadeBlur, kFadeBlur, kFadeBlur, kFadeBlur);
        return;
    }
    recolourPixels(mode);
    AM_GraphPorts::smearTrails(*image, mode);
}

void AM_View_DataGraph::recolourPixels(int32_t mode)
{
    uint8_t* pixels = image->getPixels();
    const int w = image->getWidth();
    const int h = image->getHeight();
    // The stride counts pixels.
    const auto stride = 4u * static_cast<size_t>(std::max(image->getStride(), w));
    if (!pixels || w <= 0 || h <= 0)
        return;
    const bool product = productScheme != 0;
    const auto at = [&](int x, int y)
    { return pixels + static_cast<size_t>(y) * stride + 4 * static_cast<size_t>(x); };
    // Without wind a pixel depends on nothing but itself, so it can be recoloured in place and in
    // any order.
    if (mode != kWind)
    {
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y)
                recolourPixel(at(x, y), at(x, y), mode, product);
        return;
    }
    // The wind blows the image up and right: each pixel takes the one two
    // columns left and two rows down; the edges it leaves are cleared.
    uint8_t last[4] = {};
    // Columns run right to left and rows top to bottom, so the source at (x - 2, y + 2) hasn't
    // been overwritten yet in this pass. That lets the shift work without a second buffer; the
    // opposite order would read pixels already moved and recoloured.
    for (int x = w - 2; x >= 1; --x)
    {
        for (int y = 0; y <= h - 3; ++y)
        {
            const int sx = x - 2;
            const int sy = y + 2;
            if (sx >= 0 && sy < h)
                std::memcpy(last, at(sx, sy), sizeof last);
            recolourPixel(at(x, y), last, mode, product);
        }
    }
    // Both edges are cleared only after the loop, because it still reads them: column 2 takes its
    // pixels from column 0, and row h - 3 from row h - 1.
    std::memset(at(0, h - 1), 0, 4u * static_cast<size_t>(w));
    for (int y = 0; y < h; ++y)
        std::memset(at(0, y), 0, 4);
}

// Writes straight into the pixel memory, so the context's paint, clip and scale have no effect
// here: the points are scaled by hand, and all curves share one colour.
void AM_View_DataGraph::drawPixels()
{
    uint8_t* pixels = image->getPixels();
    const int w = image->getWidth();
    const int h = image->getHeight();
    // The stride counts pixels.
    const auto stride = 4u * static_cast<size_t>(std::max(image->getStride(), w));
    const float scale = image->getScale();
    if (!pixels)
        return;
    for (const Curve& curve : curves)
    {
        for (int32_t i = 0; i < curve.pointCount; ++i)
        {
            // All curves share one points array; each owns pointCount entries from firstPoint on.
            const AM_Point& p =
                points[static_cast<size_t>(curve.firstPoint) + static_cast<size_t>(i)];
            const float fx = std::floor(p.x * scale);
            const float fy = std::floor(p.y * scale);
            // The negated form also rejects NaN, and it must come before the casts to size_t,
            // which are undefined for negative or huge values.
            if (!(fx >= 0.0f && fy >= 0.0f && fx < static_cast<float>(w) &&
                  fy < static_cast<float>(h)))
                continue;
            std::memcpy(pixels + static_cast<size_t>(fy) * stride + 4u * static_cast<size_t>(fx),
                        kPointPixel, sizeof kPointPixel);
        }
    }
}

void AM_View_DataGraph::applyAlphaMask()
{
    AM_Graphic* graphic = getGraphic(kAlphaMaskGraphic);
    if (!graphic)
        return;
    // The mask is kept between renders and painted again only when there is none yet, the graphic
    // is a different object or the image size has changed.
    if (!maskImage || maskGraphic != graphic || maskImage->getWidth() != image->getWidth() ||
        maskImage->getHeight() != image->getHeight())
    {
        maskImage.reset();
        AM_STD::log("setting up alphaMask");
        maskImage = std::make_unique<AM_AGG_Context>(image->getWidth(), image->getHeight());
        maskImage->setScale(image->getScale());
        graphic->paintSimple(maskImage.get(), {0, 0, bounds.w, bounds.h}, 1.0f);
        maskGraphic = graphic;
    }
    image->compositeFrom(maskImage.get(), 1.0f, false);
}

// ------------------------------------------------------------------ paths

bool AM_View_DataGraph::paintCurveColour(AM_Context* context, int32_t k)
{
    static constexpr ColourSlot kCurveColours[kMaxCurves] = {kValueColour, kValue2Colour,
                                                             kValue3Colour, kValue4Colour};
    AM_Colour* colour = getColour(kCurveColours[k]);
    // Without a colour of its own a curve is drawn in whatever paint was set before it.
    if (colour)
        context->setPaint(colour);
    return colour != nullptr;
}

void AM_View_DataGraph::drawCurve(AM_Context* context, int32_t k, bool filled)
{
    Curve& curve = curves[static_cast<size_t>(k)];
    paintCurveColour(context, k);
    // A single point makes no line, and the reference line is left out with it.
    if (curve.pointCount < 2)
        return;
    // A negative referenceY means that the curve has no reference line.
    if (curve.referenceY >= 0.0f)
        context->drawLine({0, curve.referenceY}, {bounds.w, curve.referenceY}, kReferenceWidth);
    AM_Point* first = &points[static_cast<size_t>(curve.firstPoint)];
    if (!filled)
    {
        context->drawPolyline(first, curve.pointCount, graphLineWidth, false);
        return;
    }
    // The outline is thinned in a scratch copy, so the curve's own points stay whole for a later
    // render that keeps the previous path.
    std::copy(first, first + curve.pointCount, outline.begin());
    const int32_t kept =
        optimizePath(outline.data(), curve.pointCount, kOptimiseDistance, kOptimiseTolerance);
    context->fillPolygon(outline.data(), kept, static_cast<PathShader*>(nullptr));
}

void AM_View_DataGraph::drawPolylinePaths(AM_Context* context)
{
    AM_Colour* value = getColour(kValueColour);
    AM_Colour* value2 = getColour(kValue2Colour);
    if (!value2 || !isConnected(kMeterOnPort))
    {
        // Counting down draws curve 0 last, on top of the others.
        for (int32_t k = kMaxCurves - 1; k >= 0; --k)
            drawCurve(context, k, false);
        return;
    }
    // Curve 0 with a highlighted stretch from the "Off" to the "On" position.
    const Curve& curve = curves[0];
    const AM_Point* p = &points[static_cast<size_t>(curve.firstPoint)];
    const int32_t count = curve.pointCount;
    // The positions are forced into 0 <= s <= e <= count - 1. With 100 points and a highlight from
    // 20 to 60, points 0 to 20 are drawn thin, 20 to 59 in the value colour and 59 to 99 thin
    // again; neighbouring pieces share a point, so no gap shows.
    int32_t e = std::max(highlightLast, 0);
    int32_t s = std::min(std::max(highlightFirst, 0), e);
    e = std::min(e, count - 1);
    // An empty or reversed highlight ends here, as does an empty curve, whose e is -1.
    if (s >= e)
        s = e = 0;
    if (s > 0)
    {
        context->setPaint(value2);
        context->drawPolyline(p, s + 1, 1.0f, false);
        if (value)
            context->setPaint(value);
        context->drawPolyline(p + s, e - s, graphLineWidth, false);
    }
    else if (e > 0)
    {
        // The highlight starts at the first point. No paint is set here: the value colour that
        // renderGraph set before still holds.
        context->drawPolyline(p, e, graphLineWidth, false);
    }
    if (e >= count - 2)
        return;
    context->setPaint(value2);
    if (e < 1)
        context->drawPolyline(p, count, graphLineWidth, false);
    else
        context->drawPolyline(p + e - 1, count - (e - 1), 1.0f, false);
}

void AM_View_DataGraph::drawFilledPaths(AM_Context* context)
{
    for (int32_t k = kMaxCurves - 1; k >= 0; --k)
        drawCurve(context, k, true);
}

// ----------------------------------------------------------------- labels

void AM_View_DataGraph::drawFrequencyLabels(AM_Context* context, float baseline)
{
    AM_Colour* marks = getColour(kMarksColour);
    AM_Colour* grid = getColour(kGridColour);
    const float fs = fontSize;
    for (int32_t j = 0; j < labelCount; ++j)
    {
        const float f = labelFrequency[static_cast<size_t>(j)];
        // Also skips NaN, and keeps the cast to an integer below in range.
        if (!(f > 0.0f && f < kHighestLabel))
            continue;
        char text[32];
        const auto hertz = static_cast<int32_t>(f);
        // The tenths are cut off, not rounded: 1250 Hz reads "1.2k".
        if (f >= kHertzPerKilo)
            AM_STD::sprintv(text, "%d.%dk", hertz / 1000, (hertz % 1000) / 100);
        else
            AM_STD::sprintv(text, "%d", hertz);
        const float cx =
            bounds.x + static_cast<float>(labelX[static_cast<size_t>(j)]) * columnPixels;
        context->setPaint(marks);
        context->drawText(text, {cx - 2.0f * fs, bounds.y + baseline - fs + 2.0f, 4.0f * fs, fs}, 1,
                          0);
        if (!grid)
            continue;
        context->setPaint(grid);
        // Snaps the line to the middle of a pixel column so that it stays sharp: 100.3 becomes
        // 100.5.
        const float gx = std::floor(cx + 0.5f) + 0.5f;
        // The grid line is split to leave the text free. With a font size of 10 and a baseline of
        // 90 it stops at 80 and goes on at 100; a part that would lie outside the bounds is
        // skipped.
        const float upperEnd = bounds.y + baseline - fs;
        const float lowerStart = bounds.y + baseline + fs;
        if (upperEnd > bounds.y)
            context->drawLine({gx, bounds.y}, {gx, upperEnd}, 1.0f);
        if (lowerStart < bounds.y + bounds.h)
            context->drawLine({gx, lowerStart}, {gx, bounds.y + bounds.h}, 1.0f);
    }
}

void AM_View_DataGraph::drawLevelLabels(AM_Context* context, float baseline)
{
    AM_Colour* marks = getColour(kMarksColour);
    AM_Colour* grid = getColour(kGridColour);
    const float fs = fontSize;
    char texts[kLevelRows][16];
    float columnWidth = 1.0f;
    for (int32_t i = 0; i < kLevelRows; ++i)
    {
        // Levels fall from half the range to minus half in eighths: a range of 48 gives +24, +18,
        // +12 and so on down to -24.
        const float level = rangeDb / 2.0f - static_cast<float>(i) * rangeDb / 8.0f;
        const auto whole = static_cast<int32_t>(level);
        AM_STD::sprintv(texts[i], level > 0.0f ? "+%d" : "%d", whole);
        columnWidth = std::max(columnWidth, context->textWidth(texts[i]));
    }
    // The height above the baseline is split in nine but eight rows are drawn, which keeps the
    // lowest ninth clear above the frequency labels.
    const float spacing = std::trunc(baseline / kLevelRows);
    const float top = std::trunc(bounds.y);
    const float columnX = std::trunc(bounds.x + bounds.w) - columnWidth - 2.0f;
    float lastBottom = -1.0e9f;
    for (int32_t i = 0; i < kLevelRowsDrawn; ++i)
    {
        const float row = static_cast<float>(i) * spacing;
        if (grid)
        {
            const float y = top + std::trunc(fs * 0.75f) + row;
            context->setPaint(grid);
            context->drawLine({bounds.x + 2.0f, y}, {bounds.x + bounds.w - 2.0f, y}, 1.0f);
        }
        const float bandTop = top + row;
        // Only the text is skipped when it would touch the last one drawn; the grid line above is
        // already there. With a spacing of 8 and a font size of 10, every second label remains.
        if (bandTop <= lastBottom)
            continue;
        context->setPaint(marks);
        context->drawText(texts[i], {columnX, bandTop, columnWidth, fs}, 2, 0);
        lastBottom = bandTop + fs;
    }
}

void AM_View_DataGraph::drawCurveNames(AM_Context* context)
{
    for (int32_t k = kMaxCurves - 1; k >= 0; --k)
    {
        const Curve& curve = curves[static_cast<size_t>(k)];
        if (curve.pointCount < 2 || curve.name[0] == 0)
            continue;
        paintCurveColour(context, k);
        // Curve positions are relative to the image, so bounds.y is added for the paint. A
        // referenceY of 50 puts the name from 34 to 46, just above its line.
        context->drawText(curve.name,
                          {bounds.x + kNameMargin, bounds.y + curve.referenceY - kNameRise,
                           bounds.w - 2.0f * kNameMargin, kNameHeight},
                          labelPosition, 0);
    }
}
