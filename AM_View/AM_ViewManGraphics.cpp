// The view manager's graphics: the graphic list with its script lines, the
// off-screen contexts, the gamma preference and the image loader thread.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_AGG_Graphic.h"
#include "AM_View/AM_GraphicFactory.h"
#include "AM_View/AM_ViewMan.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_ScriptLine.h"
#include "AudioModulesFrame/foundation/AM_math.h"

#include <algorithm>
#include <cstring>

namespace
{
// Rows of the script attribute table.
constexpr int32_t kGraphicName = 7;
constexpr int32_t kGraphicPath = 8;
constexpr int32_t kGraphicType = 9;
constexpr int32_t kPropertyGraphic = 15;
constexpr int32_t kPropertyName = 16;
constexpr int32_t kPropertyId = 17;
constexpr int32_t kPropertyValue = 18;

constexpr const char* kGammaNames[] = {"brighter", "bright", "neutral", "dark", "darker"};
constexpr int kNeutralGamma = 2;

// The view manager whose image loader runs on this thread, if any.
thread_local const AM_ViewMan* t_loaderOf = nullptr;

// Every bitmap of the list, frames and other children included, depth first.
void collectBitmaps(AM_Tree* first, std::vector<AM_PngGraphic*>& out)
{
    for (AM_Tree* node = first; node; node = node->getNext())
    {
        if (auto* png = dynamic_cast<AM_PngGraphic*>(node))
            out.push_back(png);
        collectBitmaps(node->getFirstChild(), out);
    }
}

size_t loadedCount(const std::vector<AM_PngGraphic*>& bitmaps)
{
    size_t n = 0;
    for (const AM_PngGraphic* png : bitmaps)
        n += png->isLoaded() ? 1 : 0;
    return n;
}

// A decimal number 0..4 that fills the whole text, else -1.
int gammaIndexOf(const std::string& text)
{
    if (text.size() != 1 || text[0] < '0' || text[0] > '4')
        return -1;
    return text[0] - '0';
}

} // namespace

void AM_ViewMan::addGraphic(AM_Graphic* graphic)
{
    if (!graphic)
        return;
    graphic->setHost(getObjectHost());
    if (firstGraphic)
        firstGraphic->appendSibling(graphic);
    else
        firstGraphic = graphic;
}

AM_Graphic* AM_ViewMan::findGraphicForTheme(const char* graphicName, uint32_t theme) const
{
    if (!firstGraphic || !graphicName)
        return nullptr;
    return firstGraphic->find(graphicName, static_cast<int32_t>(theme));
}

AM_Graphic* AM_ViewMan::findGraphic(const char* graphicName) const
{
    if (AM_Graphic* found = findGraphicForTheme(graphicName, currentTheme))
        return found;
    return currentTheme != 0 ? findGraphicForTheme(graphicName, 0) : nullptr;
}

const char* AM_ViewMan::getGraphicName(const AM_Graphic* graphic) const
{
    return graphic ? graphic->getName() : nullptr;
}

bool AM_ViewMan::readGraphicLine(AM_ScriptLine& line, bool editable)
{
    const char* keyword = line.tokens[0];
    int32_t count = 0;
    if (keyword && std::strcmp(keyword, "GRAPHIC") == 0)
    {
        const char* type = line.getAttribute(kGraphicType, count);
        const char* graphicName = line.getAttribute(kGraphicName, count);
        if (!type)
            return false;
        AM_Graphic* graphic = findGraphic(graphicName);
        if (!graphic)
        {
            graphic = AM_createGraphic(type, this, static_cast<int32_t>(currentTheme));
            if (!graphic)
            {
                // Bitmaps come from the Images folder; their lines only name
                // them.
                if (std::strcmp(type, "png") != 0)
                    AM_STD::log("GRAPHIC %s of unknown type %s ignored",
                                graphicName ? graphicName : "", type);
                return false;
            }
            if (graphicName)
                graphic->setName(graphicName);
            addGraphic(graphic);
            if (line.getAttribute(kGraphicPath, count) && count > 0)
                graphic->setPathId(line.integers[0]);
        }
        graphic->setScriptFlags(editable, !editable, false);
        return true;
    }
    if (keyword && std::strcmp(keyword, "GR_PROPERTY") == 0)
    {
        AM_Graphic* graphic = findGraphic(line.getAttribute(kPropertyGraphic, count));
        const char* propertyName = line.getAttribute(kPropertyName, count);
        const char* value = line.getAttribute(kPropertyValue, count);
        if (!graphic || !propertyName || !value)
            return false;
        const int32_t id =
            line.getAttribute(kPropertyId, count) && count > 0 ? line.integers[0] : 0;
        graphic->readProperty(propertyName, id, value);
        return true;
    }
    return false;
}

void AM_ViewMan::writeGraphics(std::string& script) const
{
    if (!firstGraphic)
        return;
    // The first graphic writes its own lines, then has every other graphic
    // (each carrying the graphic bit) write theirs, in registration order.
    firstGraphic->receiveMessage(nullptr, AM_GraphicMsg::kWriteScript, 0, &script);
    firstGraphic->sendMessage(AM_GraphicKind::kGraphic, AM_GraphicMsg::kWriteScript, 0, &script);
    firstGraphic->receiveMessage(nullptr, AM_GraphicMsg::kWriteScriptLate, 0, &script);
    firstGraphic->sendMessage(AM_GraphicKind::kGraphic, AM_GraphicMsg::kWriteScriptLate, 0,
                              &script);
}

AM_Graphic* AM_ViewMan::createPngGraphic(const std::string& folder, const std::string& fileName,
                                         int32_t graphicTheme)
{
    std::string path = folder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += fileName;
    return new AM_AGG_Graphic(this, path, fileName, graphicTheme);
}

AM_AGG_Context* AM_ViewMan::createContext(const AM_Rect& r) const
{
    return new AM_AGG_Context(std::max(AM_math::saturatedInt(r.w), 0),
                              std::max(AM_math::saturatedInt(r.h), 0));
}

int AM_ViewMan::getGraphicsGamma()
{
    if (t_loaderOf == this)
        return loaderGamma.load();
    const char* stored = getPreference("AllViews", "Graphics Gamma", 0);
    if (!stored)
    {
        AM_STD::log("ALERT! int\tAM_ViewMan::getGraphicsGamma() value undefined");
        return kNeutralGamma;
    }
    const std::string text = stored;
    for (int i = 0; i < 5; ++i)
        if (text == kGammaNames[i])
            return i;
    const int index = gammaIndexOf(text);
    if (index >= 0)
        return index;
    AM_STD::log("ALERT! int\tAM_ViewMan::getGraphicsGamma() undefined value");
    return kNeutralGamma;
}

void AM_ViewMan::startImageLoader()
{
    stopImageLoader();
    // The loader works on the bitmaps that exist now; graphics live as long
    // as the view manager, whose destructor stops the loader first. It
    // never goes through the object host, which the interface thread owns.
    std::vector<AM_PngGraphic*> bitmaps;
    collectBitmaps(firstGraphic, bitmaps);
    // Bitmaps the loader decodes take the gamma of this moment; a change of
    // the preference reloads them on the interface thread.
    loaderGamma.store(getGraphicsGamma());
    stopLoading.store(false);
    loaderRounds.store(0);
    imageLoaderThread = std::thread([this, list = std::move(bitmaps)] { runImageLoader(list); });
}

void AM_ViewMan::stopImageLoader()
{
    stopLoading.store(true);
    if (imageLoaderThread.joinable())
        imageLoaderThread.join();
}

void AM_ViewMan::waitForImageLoader()
{
    if (imageLoaderThread.joinable())
        imageLoaderThread.join();
}

void AM_ViewMan::runImageLoader(const std::vector<AM_PngGraphic*>& bitmaps)
{
    // Thread: the image loader. A round ends once it has loaded its share;
    // the loader ends after a round that did not reach its share (nothing
    // was left) or loaded nothing new (only failing files were left, which
    // load on demand when painted).
    t_loaderOf = this;
    while (!stopLoading.load())
    {
        const size_t before = loadedCount(bitmaps);
        int32_t counter = 0;
        for (AM_PngGraphic* png : bitmaps)
        {
            if (stopLoading.load() || counter >= AM_GraphicMsg::kLoadsPerRound)
                break;
            png->receiveMessage(nullptr, AM_GraphicMsg::kLoadImages, 0, &counter);
        }
        loaderRounds.fetch_add(1);
        if (counter < AM_GraphicMsg::kLoadsPerRound || loadedCount(bitmaps) == before)
            return;
    }
}
