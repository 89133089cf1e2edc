// The multi data graph's render: the series mapped to pixels, the trails of
// the graph modes tinted with the colour "Blur", the series drawn by style,
// the alpha mask, and the background with its blurred graphic.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_ViewGraphicFilters.h"
#include "AM_View/Controls/AM_View_DataGraph.h"
#include "AM_View/Controls/AM_View_GraphPorts.h"
#include "AM_View/Controls/AM_View_MultiDataGraph.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

constexpr float kBlurPerUnit = 0.1f;
// Mapped coordinates are kept within this many pixels of the control, so
// that the rasterizer never sees values it cannot hold.
constexpr float kFarthestPixel = 100000.0f;

// One axis: from a value to its fraction of the inner size.
struct AxisMap
{
    float low = 0.0f;
    float span = 1.0f;
    bool log = false;

    // False when the range is empty or not finite: nothing can be placed.
    bool set(float minimum, float maximum, bool logarithmic)
    {
        log = logarithmic;
        if (!std::isfinite(minimum) || !std::isfinite(maximum) || minimum == maximum)
            return false;
        if (!log)
        {
            low = minimum;
            span = maximum - minimum;
            return std::isfinite(span);
        }
        const float lowest =
            minimum == 0.0f || maximum == 0.0f ? AM_View_MultiDataGraph::kLogGuard : minimum;
        low = std::log10(lowest);
        span = std::log10(maximum) - low;
        if (span == 0.0f)
            span = AM_View_MultiDataGraph::kLogGuard;
        return std::isfinite(low) && std::isfinite(span);
    }
    float fraction(float v) const
    {
        if (!log)
            return (v - low) / span;
        return (std::log10(v + AM_View_MultiDataGraph::kLogGuard) - low) / span;
    }
};

uint8_t saturated(float v)
{
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f));
}

} // namespace

void AM_View_MultiDataGraph::tintPixel(uint8_t* pixel, const uint8_t* source, const float tint[4])
{
    // Bytes blue, green, red, alpha; the tint red, green, blue, alpha.
    const float a = static_cast<float>(source[3]) / 255.0f;
    const float alpha = a * tint[3];
    const float b = static_cast<float>(source[0]) / 255.0f;
    const float g = static_cast<float>(source[1]) / 255.0f;
    const float r = static_cast<float>(source[2]) / 255.0f;
    pixel[0] = saturated(std::min(b * tint[2], alpha) * 255.0f);
    pixel[1] = saturated(std::min(g * tint[1], alpha) * 255.0f);
    pixel[2] = saturated(std::min(r * tint[0], alpha) * 255.0f);
    pixel[3] = saturated(alpha * 255.0f);
}

int32_t AM_View_MultiDataGraph::mapSeriesPoints(const AM_MultiGraphSeries& series, AM_Point* out)
{
    if (!out || !series.points || series.pointCount == 0)
        return 0;
    const AM_MultiGraphAxes axes = currentAxes();
    AxisMap xMap;
    AxisMap yMap;
    if (!xMap.set(axes.xMin, axes.xMax, axes.xLog) || !yMap.set(axes.yMin, axes.yMax, axes.yLog))
        return 0;
    const float w = bounds.w;
    const float h = bounds.h;
    const float bottom = std::trunc(h - kMargin);
    const uint32_t count = std::min<uint32_t>(series.pointCount, kMaxPoints);
    int32_t n = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        float x = 0.0f;
        float y = 0.0f;
        series.point(i, x, y);
        const float px = kMargin + xMap.fraction(x) * (w - 2.0f * kMargin);
        const float py = bottom - yMap.fraction(y) * (h - 2.0f * kMargin);
        if (!std::isfinite(px) || !std::isfinite(py))
            continue;
        out[n++] = {std::clamp(px, -kFarthestPixel, kFarthestPixel),
                    std::clamp(py, -kFarthestPixel, kFarthestPixel)};
    }
    return n;
}

AM_AGG_Context* AM_View_MultiDataGraph::makeImage(float w, float h)
{
    AM_ViewMan* viewMan = getViewMan();
    const float scale = viewMan ? viewMan->getScale() : 1.0f;
    const int pixelsW = AM_Context::picturePixels(w, scale);
    const int pixelsH = AM_Context::picturePixels(h, scale);
    auto* made = viewMan ? viewMan->createContext(
                               {0, 0, static_cast<float>(pixelsW), static_cast<float>(pixelsH)})
                         : new AM_AGG_Context(pixelsW, pixelsH);
    made->setScale(scale);
    made->clear();
    return made;
}

void AM_View_MultiDataGraph::renderMultiGraph()
{
    if (!isConnected(kRenderDataPort))
        return;
    const uint8_t* previous = block;
    block = readBlock(kRenderDataPort, blockBytes);
    // Another block (another parameter bound in the skin editor) is drawn
    // whatever its change counter: it is not the one drawn last.
    if (block != previous)
        drawnOnce = 0;
    if (!image)
        image.reset(makeImage(bounds.w, bounds.h));
    const AM_MultiGraphReader reader(block, blockBytes);
    bool anyEnabled = false;
    for (uint32_t i = 0; i < reader.seriesCount() && !anyEnabled; ++i)
        anyEnabled = reader.series(i).enabled;
    if (!anyEnabled)
    {
        image->clear();
        borderFramed = 0;
        return;
    }
    ++renders;
    image->setClipRect({0, 0, bounds.w, bounds.h});
    readGraphModePreference();
    // Without trails the picture of a block whose counter held still is
    // the one already drawn (its mask applied): clearing it would leave the
    // graph blank, as no series are drawn again.
    const int32_t mode = getGraphMode();
    if ((mode == AM_View_DataGraph::kEco || mode == AM_View_DataGraph::kFast) &&
        counterHeld(reader))
        return;
    borderFramed = 0;
    treatPreviousFrame();
    image->setOrigin(0, 0);
    drawSeries(image.get());
    applyAlphaMask();
}

void AM_View_MultiDataGraph::treatPreviousFrame()
{
    const int32_t mode = getGraphMode();
    if (mode == AM_View_DataGraph::kEco || mode == AM_View_DataGraph::kFast)
    {
        image->clear();
        return;
    }
    tintPixels(mode);
    AM_GraphPorts::smearTrails(*image, mode);
}

void AM_View_MultiDataGraph::tintPixels(int32_t mode)
{
    uint8_t* pixels = image->getPixels();
    const int w = image->getWidth();
    const int h = image->getHeight();
    if (!pixels || w <= 0 || h <= 0)
        return;
    // The stride counts pixels.
    const size_t stride = 4u * static_cast<size_t>(std::max(image->getStride(), w));
    float tint[4] = {};
    if (AM_Colour* blur = getColour(kBlurColour))
    {
        blur->getRGBAf(tint);
        for (float& t : tint)
            t *= 2.0f;
    }
    const auto at = [&](int x, int y)
    { return pixels + static_cast<size_t>(y) * stride + 4u * static_cast<size_t>(x); };
    if (mode != AM_View_DataGraph::kWind)
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                tintPixel(at(x, y), at(x, y), tint);
        return;
    }
    // The wind: each pixel takes the one two columns left and two rows up;
    // columns are done right to left, so every source is still unchanged.
    uint8_t last[4] = {};
    for (int x = w - 2; x >= 1; --x)
    {
        for (int y = 0; y <= h - 3; ++y)
        {
            const int sx = x - 2;
            const int sy = y - 2;
            if (sx >= 0 && sy >= 0)
                std::memcpy(last, at(sx, sy), sizeof last);
            tintPixel(at(x, y), last, tint);
        }
    }
    std::memset(at(0, h - 1), 0, 4u * static_cast<size_t>(w));
    for (int y = 0; y < h; ++y)
        std::memset(at(0, y), 0, 4);
}

void AM_View_MultiDataGraph::applyAlphaMask()
{
    AM_Graphic* graphic = getGraphic(kAlphaMaskGraphic);
    if (!graphic)
        return;
    // The mask is painted once for the graph's image, at whatever size the
    // skin's graphic has, and again only when the image or the graphic
    // changes: a new one at every render would allocate at the frame rate.
    const bool reusable =
        maskImage && maskGraphic == graphic && maskImage->getWidth() == image->getWidth() &&
        maskImage->getHeight() == image->getHeight() && maskImage->getScale() == image->getScale();
    if (!reusable)
    {
        maskImage = std::make_unique<AM_AGG_Context>(image->getWidth(), image->getHeight());
        maskImage->setScale(image->getScale());
        graphic->paintSimple(maskImage.get(), {0, 0, bounds.w, bounds.h}, 1.0f);
        maskGraphic = graphic;
    }
    image->compositeFrom(maskImage.get(), 1.0f, false);
}

AM_View_MultiDataGraph::Look AM_View_MultiDataGraph::currentLook()
{
    Look look;
    look.axes = currentAxes();
    for (size_t i = 0; i < look.colours.size(); ++i)
        if (const AM_Colour* colour = getColour(static_cast<int32_t>(i)))
            look.colours[i] = colour->getRGBA();
    look.lineWidth = normalLineWidth;
    look.mask = getGraphic(kAlphaMaskGraphic);
    return look;
}

bool AM_View_MultiDataGraph::counterHeld(const AM_MultiGraphReader& reader)
{
    // Axes zoomed through the configuration block, or a look edited in the
    // skin editor (or given back by its undo), are drawn though the
    // module's data did not change.
    return reader.counterPresent() && drawnOnce && lastCounterPresent &&
           reader.counter() == lastCounter && currentLook() == drawnLook;
}

bool AM_View_MultiDataGraph::drawSeries(AM_Context* target)
{
    if (!target || !isConnected(kRenderDataPort) || !block)
        return false;
    const AM_MultiGraphReader reader(block, blockBytes);
    if (counterHeld(reader))
        return false;
    lastCounter = reader.counter();
    lastCounterPresent = reader.counterPresent() ? 1 : 0;
    drawnLook = currentLook();
    drawnOnce = 1;
    target->clear();
    for (uint32_t i = 0; i < reader.seriesCount(); ++i)
    {
        const AM_MultiGraphSeries series = reader.series(i);
        if (series.enabled)
            drawOneSeries(target, series);
    }
    return true;
}

void AM_View_MultiDataGraph::drawOneSeries(AM_Context* target, const AM_MultiGraphSeries& series)
{
    const int32_t n = mapSeriesPoints(series, mapped.data());
    if (n <= 0 || series.colour > AM_MultiGraphBlock::kLastColour)
        return;
    AM_Colour* colour = getColour(static_cast<int32_t>(series.colour));
    if (!colour)
        return;
    target->setPaint(colour);
    const AM_Point* p = mapped.data();
    const float width = normalLineWidth;
    const float h = bounds.h;
    switch (series.style)
    {
        case kPolyline:
            target->drawPolyline(p, n, width, false);
            break;
        case kClosedPolyline:
            // The open line and its closing segment: the context's closed
            // outline of a short loop fills to nothing.
            target->drawPolyline(p, n, width, false);
            if (n > 2)
                target->drawLine(p[n - 1], p[0], width);
            break;
        case kFilled:
            target->fillPolygon(p, n, static_cast<PathShader*>(nullptr));
            target->drawPolyline(p, n, width, false);
            break;
        case kStems:
            for (int32_t i = 0; i < n; ++i)
                target->drawLine({p[i].x, h + 2.0f}, p[i], width);
            break;
        case kBars:
            for (int32_t i = 0; i < n; ++i)
                target->drawLine({0.0f, p[i].y}, p[i], width);
            break;
        default:
            return;
    }
    ++seriesDrawn;
}

void AM_View_MultiDataGraph::composeBackground(AM_Context* target)
{
    if (!target)
        return;
    if (!backgroundLayer)
        backgroundLayer.reset(makeImage(bounds.w, bounds.h));
    backgroundLayer->setClipRect({0, 0, bounds.w, bounds.h});
    backgroundLayer->clear();
    if (AM_Colour* background = getColour(kBackgroundColour))
    {
        backgroundLayer->setPaint(background);
        backgroundLayer->fillRect({0, 0, bounds.w, bounds.h});
    }
    if (AM_Graphic* graphic = getGraphic(kBackgroundGraphic))
    {
        const float amount = isConnected(kBlurPort) ? readValue(kBlurPort) * kBlurPerUnit : 0.0f;
        if (!backgroundImage)
            backgroundImage.reset(makeImage(graphic->getWidth(), graphic->getHeight()));
        // The skin editor may have set a graphic of another size since.
        fitBackgroundImage(*graphic, getViewMan() ? getViewMan()->getScale() : 1.0f);
        backgroundImage->clear();
        graphic->paintSimple(backgroundImage.get(),
                             {0, 0, graphic->getWidth(), graphic->getHeight()}, 1.0f);
        // The amount is a length of the skin: in device pixels at the scale.
        if (amount > 0.0f)
            backgroundImage->gaussianBlur(amount *
                                          AM_ViewGraphicFilters::pixelsPerUnit(*backgroundImage));
        // Stretched over the whole pixels of the layer, which the layer
        // then puts one on one onto the target's pixels.
        backgroundImage->drawContext(
            backgroundLayer.get(),
            AM_Context::pictureRect({0, 0, bounds.w, bounds.h}, backgroundLayer->getScale()), 1);
    }
    backgroundLayer->drawContext(target,
                                 AM_Context::pictureRect(bounds, backgroundLayer->getScale()), 0);
}
