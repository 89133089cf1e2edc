// Skin bitmaps: loading through the shared cache, the pre-scaled copies
// and painting through the window context's blits.
#include "AM_View/AM_AGG_Graphic.h"

#include "AM_Files/AM_Dialog.h"
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_ImageLoader.h"
#include "AM_View/AM_PixelMapCache.h"
#include "AM_View/AM_ViewMan.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_math.h"

#include <cmath>
#include <mutex>

namespace
{

constexpr float kScreenGammas[] = {2.6f, 2.4f, 2.2f, 2.05f, 1.9f};
constexpr float kNeutralScreenGamma = 2.2f;
constexpr size_t kLongestFullName = 30;

// Loads in progress, for the diagnostic line only.
int g_loading = 0;

std::string nameOfFile(const std::string& fileName)
{
    if (fileName.size() > kLongestFullName)
        return fileName.substr(0, kLongestFullName);
    return fileName.size() <= 4 ? std::string() : fileName.substr(0, fileName.size() - 4);
}

bool anyTransparent(const AM_PixelMap& pixels)
{
    for (size_t i = 3; i < pixels.bytes.size(); i += 4)
        if (pixels.bytes[i] < 255)
            return true;
    return false;
}

} // namespace

AM_AGG_Graphic::AM_AGG_Graphic(AM_ViewMan* viewMan, const std::string& path,
                               const std::string& fileName, int32_t script)
    : AM_PngGraphic(viewMan, script, fileName), filePath(path)
{
    graphicKind = AM_GraphicKind::kBitmap;
    frameCount = 1;
    setName(nameOfFile(fileName));
}

AM_AGG_Graphic::~AM_AGG_Graphic()
{
    releasePixelMap();
    dropScaledCopies();
}

void AM_AGG_Graphic::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                    void* pointer)
{
    if (message == AM_GraphicMsg::kDropScaledCopies)
        dropScaledCopies();
    AM_PngGraphic::receiveMessage(sender, message, argument, pointer);
}

void AM_AGG_Graphic::dropScaledCopies()
{
    for (auto& copy : scaledCopies)
        copy.reset();
}

int AM_AGG_Graphic::scaledCopyCount() const
{
    int n = 0;
    for (const auto& copy : scaledCopies)
        n += copy ? 1 : 0;
    return n;
}

float AM_AGG_Graphic::loadedSide(bool wantWidth)
{
    if (!isLoaded())
        load();
    if (const AM_PixelMap* pixels = pixelMap())
        return static_cast<float>(wantWidth ? pixels->width : pixels->height);
    // The stored size is written by loads under the lock.
    std::lock_guard<AM_STD::Mutex> guard(AM_PixelMapCache::lock());
    return wantWidth ? AM_PngGraphic::getWidth() : AM_PngGraphic::getHeight();
}

float AM_AGG_Graphic::getWidth()
{
    return loadedSide(true);
}

float AM_AGG_Graphic::getHeight()
{
    return loadedSide(false);
}

bool AM_AGG_Graphic::reload(bool withSiblings)
{
    if (!isLoaded())
        return AM_PngGraphic::reload(withSiblings);
    releasePixelMap();
    // The copies were scaled from the pixels that go.
    dropScaledCopies();
    bool failed = loadPng("", screenGamma());
    sendMessage(AM_GraphicKind::kControls, AM_GraphicMsg::kRedraw, 0, this);
    failed |= AM_PngGraphic::reload(withSiblings);
    loadFailed.store(failed);
    return failed;
}

void AM_AGG_Graphic::paint(AM_Context* context, const AM_Rect& r, float value, float angle,
                           float alpha, AM_Colour*, AM_Colour*)
{
    if (!isLoaded())
        load();
    if (alpha == 1.0f && angle == 0.0f)
    {
        paintSimple(context, r, value);
        return;
    }
    if (auto* window = dynamic_cast<AM_AGG_Context*>(context))
        window->drawGraphicTransformed(this, r, angle, alpha);
}

void AM_AGG_Graphic::paintSimple(AM_Context* context, const AM_Rect& r, float)
{
    auto* window = dynamic_cast<AM_AGG_Context*>(context);
    if (!window)
        return;
    if (!isLoaded())
        load();
    const int tw = AM_math::saturatedInt(std::ceil(window->getScale() * r.w));
    // The copy has the rectangle's device size: an image stretched out of
    // its proportions (a one-pixel gradient across a bar) would otherwise
    // take a copy of its own proportions, thousands of rows tall or too
    // large to be made at all.
    const int th = AM_math::saturatedInt(std::ceil(window->getScale() * r.h));
    const float imageWidth = getWidth();
    // Without pixels no copy is made (it would stay blank once the file
    // loads); the direct blit logs the missing image.
    // Larger than a copy may be (a zoomed tile): drawn directly, no slot
    // kept and no copy tried, whose refusal would log at every paint.
    if (!isLoaded() || tw == AM_math::saturatedInt(imageWidth) || !(imageWidth > 0.0f) || tw <= 0 ||
        th <= 0 || !AM_AGG_Context::canHold(tw, th))
    {
        window->drawGraphicScaled(this, r);
        return;
    }
    for (auto& copy : scaledCopies)
    {
        if (!copy)
        {
            const AM_Rect area{0.0f, 0.0f, static_cast<float>(tw), static_cast<float>(th)};
            AM_ViewMan* viewMan = getOwner();
            copy.reset(viewMan ? viewMan->createContext(area) : new AM_AGG_Context(tw, th));
            if (!copy->getPixels())
            {
                // Larger than a context may be: drawn directly, no slot kept.
                copy.reset();
                window->drawGraphicScaled(this, r);
                return;
            }
            copy->drawGraphicScaled(this, area);
        }
        else if (copy->getWidth() != tw || copy->getHeight() != th)
            continue;
        // Shown pixel for pixel from the device pixel holding r's corner:
        // composited into a fractional rectangle such as 31.5 pixels at
        // 150 %, the copy would be resampled a second time and blurred.
        const double s = window->getScale();
        if (window->getPixels())
            copy->drawContextPixels(window,
                                    {static_cast<float>(std::floor(r.x * s)),
                                     static_cast<float>(std::floor(r.y * s)),
                                     static_cast<float>(tw), static_cast<float>(th)},
                                    0);
        return;
    }
    AM_STD::log("no cache for %s", getName());
    window->drawGraphicScaled(this, r);
}

bool AM_AGG_Graphic::loadOnce()
{
    if (!loadFailed.load() && isLoaded())
        return false;
    const bool failed = loadPng("", screenGamma());
    loadFailed.store(failed);
    return failed;
}

bool AM_AGG_Graphic::load()
{
    if (isLoaded())
        return true;
    const bool failed = loadPng("", screenGamma());
    loadFailed.store(failed);
    return !failed;
}

void AM_AGG_Graphic::releasePixelMap()
{
    std::lock_guard<AM_STD::Mutex> guard(AM_PixelMapCache::lock());
    const AM_PixelMap* pixels = map.exchange(nullptr, std::memory_order_acq_rel);
    AM_PixelMapCache::release(pixels);
}

float AM_AGG_Graphic::screenGamma()
{
    AM_ViewMan* viewMan = getOwner();
    if (!viewMan)
        return kNeutralScreenGamma;
    const int index = viewMan->getGraphicsGamma();
    return index >= 0 && index < 5 ? kScreenGammas[index] : kNeutralScreenGamma;
}

bool AM_AGG_Graphic::loadPng(const char* label, float gamma)
{
    std::lock_guard<AM_STD::Mutex> guard(AM_PixelMapCache::lock());
    struct Counted
    {
        Counted(const char* text)
        {
            if (++g_loading > 1)
                AM_STD::log("ALERT! countMyselfs > 1 at %s", text ? text : "");
        }
        ~Counted() { --g_loading; }
    } counted(label);
    if (pixelMap())
        return false;
    const AM_PixelMap* pixels = AM_PixelMapCache::acquire(filePath, getFileName(), gamma);
    if (!pixels)
    {
        AM_ImageLoader::Result decoded =
            AM_ImageLoader::decode({this, filePath, getFileName(), gamma});
        if (!decoded.pixels)
        {
            reportFailure(decoded);
            return true;
        }
        pixels =
            AM_PixelMapCache::insert(filePath, getFileName(), gamma, std::move(decoded.pixels));
    }
    publish(pixels);
    return false;
}

bool AM_AGG_Graphic::installDecoded(AM_ImageLoader::Result& decoded)
{
    std::lock_guard<AM_STD::Mutex> guard(AM_PixelMapCache::lock());
    if (pixelMap())
        return false;
    const AM_PixelMap* pixels =
        AM_PixelMapCache::acquire(filePath, getFileName(), decoded.screenGamma);
    if (!pixels && decoded.pixels)
        pixels = AM_PixelMapCache::insert(filePath, getFileName(), decoded.screenGamma,
                                          std::move(decoded.pixels));
    if (!pixels)
    {
        // A shared job's file failed with the job that decoded it, which
        // reported it already.
        if (!decoded.shared)
            reportFailure(decoded);
        loadFailed.store(true);
        return true;
    }
    publish(pixels);
    loadFailed.store(false);
    return false;
}

void AM_AGG_Graphic::reportFailure(const AM_ImageLoader::Result& decoded)
{
    if (!decoded.opened)
    {
        AM_STD::log("Can't open '%s'", filePath.c_str());
        return;
    }
    if (decoded.error == "png_ptr == NULL" || decoded.error == "info_ptr == NULL")
        AM_Dialog("PNG loading", decoded.error, {"OK"}, 4);
    AM_STD::log("problem reading '%s'", filePath.c_str());
    AM_STD::log("png: %s", decoded.error.c_str());
}

void AM_AGG_Graphic::publish(const AM_PixelMap* pixels)
{
    AM_PngGraphic::setWidth(static_cast<float>(pixels->width));
    AM_PngGraphic::setHeight(static_cast<float>(pixels->height));
    bool transparentPixels = anyTransparent(*pixels);
    if (!transparentPixels && getOwner() && getOwner()->forceTransparency())
    {
        transparentPixels = true;
        AM_STD::log("overriding Alpha - %s\n", getFileName().c_str());
    }
    setTransparent(transparentPixels);
    map.store(pixels, std::memory_order_release);
}
