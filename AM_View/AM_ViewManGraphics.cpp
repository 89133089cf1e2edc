// The view manager's graphics: the graphic list with its script lines, the
// off-screen contexts and the gamma preference.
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
// The rows from here on are read from GR_PROPERTY lines, those above from GRAPHIC lines.
constexpr int32_t kPropertyGraphic = 15;
constexpr int32_t kPropertyName = 16;
constexpr int32_t kPropertyId = 17;
constexpr int32_t kPropertyValue = 18;

// The position of a name is the gamma index that getGraphicsGamma returns, so the order matters:
// "neutral" has to stay at kNeutralGamma.
constexpr const char* kGammaNames[] = {"brighter", "bright", "neutral", "dark", "darker"};
constexpr int kNeutralGamma = 2;

// A decimal number 0..4 that fills the whole text, else -1.
int gammaIndexOf(const std::string& text)
{
    // "3" gives 3, while "5", "03" and an empty text give -1.
    if (text.size() != 1 || text[0] < '0' || text[0] > '4')
        return -1;
    return text[0] - '0';
}

} // namespace

// Appending at the end keeps registration order, which is the order writeGraphics relies on. A
// null graphic is ignored.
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
    // A script may name a graphic by a longer name than the graphic keeps.
    return firstGraphic->find(AM_GuiObject::keptName(graphicName).c_str(),
                              static_cast<int32_t>(theme));
}

// The current theme's graphic wins over one of the same name in theme 0. Under theme 2 a name is
// sought in 2, then in 0; under theme 0 a second search would only repeat the first.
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

// Returns true only when the line was applied. A GR_PROPERTY line needs its graphic to be in the
// list already, so it has to come after the line or call that registered it.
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
        // A name that is already found, even through the fallback to theme 0, creates nothing: the
        // line's type and path id are then not applied, only its script flags. A line without a
        // name finds nothing and makes an unnamed graphic.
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
            // integers[0] is read right after the lookup of its own attribute and only if that
            // gave a count above 0; a later lookup reuses count.
            if (line.getAttribute(kGraphicPath, count) && count > 0)
                graphic->setPathId(line.integers[0]);
        }
        // Reached for found and new graphics alike, so the latest GRAPHIC line decides the flags.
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
        // A missing or non-numeric id falls back to 0 and does not reject the line, unlike a
        // missing name or value.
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
    // The late pass starts after the first pass has gone through the whole list, so late lines can
    // follow the ordinary lines of all graphics. Merging the two passes would interleave them.
    firstGraphic->receiveMessage(nullptr, AM_GraphicMsg::kWriteScriptLate, 0, &script);
    firstGraphic->sendMessage(AM_GraphicKind::kGraphic, AM_GraphicMsg::kWriteScriptLate, 0,
                              &script);
}

// Joins with a single slash: "Images" and "Images/" both give "Images/a.png", and an empty folder
// leaves the bare file name. The new graphic is not in the list until addGraphic is called with
// it.
AM_Graphic* AM_ViewMan::createPngGraphic(const std::string& folder, const std::string& fileName,
                                         int32_t graphicTheme)
{
    std::string path = folder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += fileName;
    return new AM_AGG_Graphic(this, path, fileName, graphicTheme);
}

// Only the width and height count, and a negative side becomes 0. The context is newly allocated
// and not kept here, so the caller takes it over.
AM_AGG_Context* AM_ViewMan::createContext(const AM_Rect& r) const
{
    return new AM_AGG_Context(std::max(AM_math::saturatedInt(r.w), 0),
                              std::max(AM_math::saturatedInt(r.h), 0));
}

AM_Context* AM_ViewMan::createOffscreenContext(const AM_Rect& rect)
{
    return createContext(rect);
}

const char* AM_ViewMan::getGammaName(int32_t index)
{
    return index >= 0 && index < kGammaChoices ? kGammaNames[index] : nullptr;
}

// Accepts a preference stored as a name or as a digit: "dark" and "3" both give 3. A missing value
// or one such as "7" is logged and gives 2, so the result stays within 0..4.
int AM_ViewMan::getGraphicsGamma()
{
    const char* stored = getPreference("AllViews", "Graphics Gamma", 0);
    if (!stored)
    {
        AM_STD::log("ALERT! int\tAM_ViewMan::getGraphicsGamma() value undefined");
        return kNeutralGamma;
    }
    const std::string text = stored;
    // The bound has to match the number of entries in kGammaNames.
    for (int i = 0; i < 5; ++i)
        if (text == kGammaNames[i])
            return i;
    const int index = gammaIndexOf(text);
    if (index >= 0)
        return index;
    AM_STD::log("ALERT! int\tAM_ViewMan::getGraphicsGamma() undefined value");
    return kNeutralGamma;
}
