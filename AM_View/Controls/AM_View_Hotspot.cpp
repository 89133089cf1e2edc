// The hotspot: its graphic and the HTML image map it writes when clicked.
#include "AM_View/Controls/AM_View_Hotspot.h"

#include "AM_View/AM_Graphic.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

namespace
{

const AM_SlotName kHotspotGraphics[] = {"HotSpotBackground"};

// The part travels as the argument of kHotspotEntry, from askParent to writeEntry in each
// receiving hotspot, so both ends must agree on these values.
enum Part : uint32_t
{
    kPositionRule = 0,
    kLinkElement = 1,
    kTooltip = 2,
};

} // namespace

// The id in the name keeps the HTML ids of sibling hotspots apart as long as nobody renames them
// alike, since writeEntry builds those ids from getName().
AM_View_Hotspot::AM_View_Hotspot(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_ViewControl(viewMan, rect)
{
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", "Hotspot", static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    setupColoursAndGraphics(0, 0, nullptr, 0, nullptr, 0, nullptr, 1, kHotspotGraphics, false);
}

AM_ViewControl* AM_View_Hotspot::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_Hotspot(viewMan, rect);
}

void AM_View_Hotspot::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                     void* pointer)
{
    if (message == AM_ViewMsg::kHotspotEntry)
    {
        writeEntry(argument);
        return;
    }
    AM_ViewControl::receiveMessage(sender, message, argument, pointer);
}

// One call writes one part, because the page needs the rules of all hotspots inside the style
// block before the first link element. The name ties the parts together: the rule addresses
// "hotspot_<name>", and the link refers to "tipContainer_<name>". An unknown part writes nothing.
void AM_View_Hotspot::writeEntry(uint32_t part)
{
    const char* name = getName();
    switch (part)
    {
        case kPositionRule:
            // Coordinates are relative to the parent because the enclosing "image_map" box is the
            // positioned element. The casts cut fractions off: a width of 24.9 is written as 24px.
            AM_STD::log("#hotspot_%s { display:block; left: %dpx; top: %dpx; width: %dpx; height: "
                        "%dpx; padding-top:2px; overflow:hidden; position:absolute;}",
                        name, static_cast<int32_t>(getRelativeX()),
                        static_cast<int32_t>(getRelativeY()), static_cast<int32_t>(bounds.w),
                        static_cast<int32_t>(bounds.h));
            return;
        case kLinkElement:
            AM_STD::log("\t<DIV id=\"hotspot_%s\"><a class=\"HotSpot\" "
                        "rel=\"{content:'tipContainer_%s',position:-1}\"></a></DIV>",
                        name, name);
            return;
        case kTooltip:
            AM_STD::log("\t<DIV id=\"tipContainer_%s\" class=\"tipContainer\">", name);
            AM_STD::log("\t\t<H3>%s</H3>", name);
            AM_STD::log("\t\tsome text about %s", name);
            AM_STD::log("\t</DIV>");
            return;
        default:
            return;
    }
}

// The clicked hotspot is itself a child of the parent, so its own entry comes out through the same
// loop. Without a parent nothing is written.
void AM_View_Hotspot::askParent(uint32_t part)
{
    AM_ViewControl* parent = getParentControl();
    for (AM_ViewControl* child = parent ? parent->getFirstChildControl() : nullptr; child;
         child = child->getNextControl())
        child->receiveMessage(parent, AM_ViewMsg::kHotspotEntry, part, nullptr);
}

// The three askParent calls must stay where they are: position rules before the style block
// closes, link elements inside the "image_map" DIV, tooltip containers after it.
bool AM_View_Hotspot::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    (void)point;
    (void)modifiers;
    AM_ViewControl* parent = getParentControl();
    // Without a parent the hotspot's own size and name stand in, and the page has a frame but no
    // entries.
    const AM_Rect& frame = parent ? *parent->getRect() : bounds;
    // The picture's file name comes from the parent's first graphic; if there is none, this
    // hotspot's name is used.
    AM_Graphic* picture = parent ? parent->getGraphic(0) : nullptr;
    AM_STD::log("<HTML><HEAD></HEAD><BODY>");
    AM_STD::log("<style type=\"text/css\">");
    AM_STD::log(".image_map { display:block; width: %dpx; height: %dpx; background-image: "
                "url(%s%s.jpg); position:relative; margin: 2px auto 2px auto;}",
                static_cast<int32_t>(frame.w), static_cast<int32_t>(frame.h), kImageAddress,
                picture ? picture->getName() : getName());
    AM_STD::log(".HotSpot { display:block; width: 24px; height: 24px; background-image: "
                "url(%sHotSpot.png); padding-top:2px; overflow:visible;}",
                kImageAddress);
    askParent(kPositionRule);
    AM_STD::log("</style>");
    AM_STD::log("<DIV class=\"image_map\">");
    askParent(kLinkElement);
    AM_STD::log("</DIV>");
    askParent(kTooltip);
    return true;
}

void AM_View_Hotspot::draw(AM_Context* context)
{
    // A null context or an empty graphic slot leaves the area undrawn.
    if (AM_Graphic* graphic = context ? getGraphic(0) : nullptr)
        graphic->paintSimple(context, bounds, 1.0f);
}
