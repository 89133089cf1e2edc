// The range slider's drawing, its skin-editor menu of clients, its
// properties and its "client" script lines.
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_ScriptText.h"
#include "AM_View/Controls/AM_View_EditMenu.h"
#include "AM_View/Controls/AM_View_RangeSlider.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"

#include <cstring>

namespace
{

// Paints the slider from the rectangles its current values give, and lets the skin editor and skin
// scripts attach clients and set options. The plate is painted first, then the interval bar, then
// the two handles, so the handles stay on top. A client chosen in the menu and a client named in a
// script line both go through connectClient. The values of this enum index the colour slots that
// draw reads, so their order has to follow the slot order.
enum Colour : int32_t
{
    kBackground = 0,
    kBorder = 1,
    kValue = 2,
    kBar = 3,
};

} // namespace

void AM_View_RangeSlider::fillTriangle(AM_Context* context, const AM_Rect& r, bool isMax)
{
    AM_Point p[3];
    if (vertical)
    {
        // The leg on the value position runs across the travel; the right
        // angle sits at its right end (left when flipped).
        const float edge = isMax ? r.y + r.h : r.y;
        const float other = isMax ? r.y : r.y + r.h;
        const float corner = flipTriangles ? r.x : r.x + r.w;
        const float far = flipTriangles ? r.x + r.w : r.x;
        p[0] = {corner, edge};
        p[1] = {far, edge};
        p[2] = {corner, other};
    }
    else
    {
        const float edge = isMax ? r.x : r.x + r.w;
        const float other = isMax ? r.x + r.w : r.x;
        const float corner = flipTriangles ? r.y + r.h : r.y;
        const float far = flipTriangles ? r.y : r.y + r.h;
        p[0] = {edge, corner};
        p[1] = {edge, far};
        p[2] = {other, corner};
    }
    // No paint is set here; the caller has to put one on the context first, as draw does.
    context->fillPolygon(p, 3, static_cast<PathShader*>(nullptr));
}

void AM_View_RangeSlider::draw(AM_Context* context)
{
    if (!context)
        return;
    paintPlate(context, getGraphic(0), getColour(kBackground), getColour(kBorder), 1.0f);
    if (AM_Colour* colour = getColour(kBar))
    {
        context->setPaint(colour);
        context->fillRect(intervalRect());
    }
    const AM_Rect handles[2] = {minHandleRect(), maxHandleRect()};
    for (int32_t k = 0; k < 2; ++k)
    {
        // Graphic slot 0 went to the plate, so slots 1 and 2 belong to the minimum and the
        // maximum, in the order of handles. Each handle falls back to the triangle by itself, and
        // one with neither graphic nor colour stays unpainted.
        if (AM_Graphic* graphic = getGraphic(1 + k))
            graphic->paintSimple(context, handles[k], 1.0f);
        else if (AM_Colour* colour = getColour(kValue))
        {
            context->setPaint(colour);
            fillTriangle(context, handles[k], k == 1);
        }
    }
}

bool AM_View_RangeSlider::buildContextMenu(const AM_Point& point, bool open)
{
    if (!AM_View_EditMenu::begin(*this, point, open))
        return false;
    AM_ViewMan* viewMan = getViewMan();
    const int32_t menu = viewMan->addSubMenu(0, "Range Slider Clients", this, false);
    clients.fillMenu(*viewMan, menu,
                     "RangeSlider_MenuMaker visitied %d controls, found %d sliders");
    return AM_View_EditMenu::finish(*this, open);
}

bool AM_View_RangeSlider::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                            int32_t entryIndex, const AM_MenuEntry* entry)
{
    if (iRangeSliderClient* client = clients.chosen(menuContext, entry))
    {
        // hasClient is asked when the change runs, so choosing an attached client detaches it and
        // choosing another attaches it.
        AM_View_EditMenu::changeLinks(
            *this, "Range Slider Clients", [this, client] { return linksOf(client); },
            [this, client] { connectClient(client, !hasClient(client)); });
        return true;
    }
    return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
}

int32_t AM_View_RangeSlider::getPropertyDescriptors(AM_View_Property* d)
{
    using namespace AM_PropertyType;
    // These entries follow the base's, and the returned count covers both, so d needs room for all
    // of them. The defaults repeat the members' initial values.
    int32_t n = AM_ViewControl::getPropertyDescriptors(d);
    d[n++] = {kFloat, "triangle Height", nullptr, &triangleHeight, 3, 16, 6, 1};
    d[n++] = {kFloat, "Glue Distance", nullptr, &glueDistance, 3, 24, 12, 1};
    d[n++] = {kYesNo, "Vertical", nullptr, &vertical, 0, 1, 1, 1};
    d[n++] = {kYesNo, "Flip Triangles", nullptr, &flipTriangles, 0, 1, 0, 1};
    d[n++] = {kYesNo, "Drag Middle", nullptr, &dragMiddle, 0, 1, 0, 1};
    d[n++] = {kYesNo, "Slidable", nullptr, &slidable, 0, 1, 0, 1};
    return n;
}

void AM_View_RangeSlider::outputProperties(std::string* out)
{
    AM_ViewControl::outputProperties(out);
    clients.writeLines(out, getName());
}

void AM_View_RangeSlider::setProperty(const char* name, int32_t id, const char* text)
{
    if (!clients.readLine(getViewMan(), name, text, &AM_View_RangeSlider::connectClient,
                          "NULL -> iRangeSliderClient* client = "
                          "dynamic_cast<iRangeSliderClient*>( inClient );"))
        AM_ViewControl::setProperty(name, id, text);
}
