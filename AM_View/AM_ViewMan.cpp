// The view manager's object host and colour list.
#include "AM_View/AM_ViewMan.h"

#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Graphic.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_ScriptLine.h"

#include <cstring>

namespace
{
// Rows of the script attribute table.
constexpr int32_t kColourName = 22;
constexpr int32_t kColourRgba = 23;
constexpr int32_t kColourLocation = 24;
constexpr int32_t kElementName = 25;
constexpr int32_t kElementParent = 26;
constexpr int32_t kElementRgba = 27;
constexpr int32_t kElementLocation = 28;

struct ColourAttributes
{
    const char* name = nullptr;
    uint32_t rgba = 0;
    bool hasLocation = false;
    float location = 0.0f;
};

ColourAttributes readAttributes(AM_ScriptLine& line, int32_t nameRow, int32_t rgbaRow,
                                int32_t locationRow)
{
    ColourAttributes attributes;
    int32_t count = 0;
    attributes.name = line.getAttribute(nameRow, count);
    if (line.getAttribute(rgbaRow, count) && count > 0)
        attributes.rgba = line.hexValues[0];
    if (line.getAttribute(locationRow, count) && count > 0)
    {
        attributes.hasLocation = true;
        attributes.location = line.floats[0];
    }
    return attributes;
}

// Searches a colour list and the elements of its gradients.
AM_Colour* findIn(AM_Colour* first, const char* wanted)
{
    for (AM_Colour* colour = first; colour; colour = dynamic_cast<AM_Colour*>(colour->getNext()))
    {
        if (std::strcmp(colour->getName(), wanted) == 0)
            return colour;
        if (AM_Colour* found = findIn(dynamic_cast<AM_Colour*>(colour->getFirstChild()), wanted))
            return found;
    }
    return nullptr;
}

} // namespace

AM_ViewMan::AM_ViewMan() : host(kHostCapacity)
{
    host.setName("ViewMan");
}

AM_ViewMan::~AM_ViewMan()
{
    stopImageLoader();
    delete firstGraphic;
    delete firstColour;
}

void AM_ViewMan::addColour(AM_Colour* colour)
{
    if (!colour)
        return;
    colour->setHost(&host);
    if (firstColour)
        firstColour->appendSibling(colour);
    else
        firstColour = colour;
}

AM_Colour* AM_ViewMan::findColour(const char* colourName) const
{
    if (!colourName)
        return firstColour;
    return findIn(firstColour, colourName);
}

bool AM_ViewMan::readColourLine(AM_ScriptLine& line)
{
    const char* keyword = line.tokens[0];
    const bool element = keyword && std::strcmp(keyword, "COL_ELEMENT") == 0;
    if (!keyword || (!element && std::strcmp(keyword, "COLOUR") != 0))
        return false;
    const ColourAttributes a =
        element ? readAttributes(line, kElementName, kElementRgba, kElementLocation)
                : readAttributes(line, kColourName, kColourRgba, kColourLocation);
    if (!a.name || a.name[0] == 0 || a.rgba == 0)
    {
        AM_STD::log("ERROR: %s line without a name or a colour ignored", keyword);
        return false;
    }
    AM_Colour* parent = nullptr;
    if (element)
    {
        int32_t count = 0;
        const char* parentName = line.getAttribute(kElementParent, count);
        parent = parentName ? findColour(parentName) : nullptr;
        if (!parent)
        {
            AM_STD::log("ERROR: COL_ELEMENT %s without its parent ignored", a.name);
            return false;
        }
    }
    AM_Colour* colour = findColour(a.name);
    if (colour)
        colour->setRGBA(a.rgba);
    else
    {
        colour = new AM_Colour(this, a.name, a.rgba);
        if (element)
            parent->addChild(colour);
        else
            addColour(colour);
    }
    if (element)
        colour->setElement(true);
    if (a.hasLocation)
        colour->setLocation(a.location);
    return true;
}

void AM_ViewMan::writeColours(std::string& script) const
{
    if (!firstColour)
        return;
    // The first colour writes its own line, then has every other colour
    // (each carrying the colour bit) write theirs, in registration order.
    if (firstColour->isSavedToScript())
        firstColour->writeScript(&script);
    firstColour->sendMessage(AM_ColourKind::kColour, AM_ColourMsg::kWriteScript, 0, &script);
}
