// The graphic types that skin lines create.
#include "AM_View/AM_GraphicFactory.h"

#include "AM_View/AM_ShapeCirc.h"
#include "AM_View/AM_ShapeDials.h"
#include "AM_View/AM_ShapePanels.h"
#include "AM_View/AM_ShapeStar.h"
#include "AM_View/AM_View_StackFilters.h"
#include "AM_View/AM_View_StackGraphic.h"

#include <cstring>

namespace
{

template <typename T>
AM_Graphic* made(AM_ViewMan* owner, int32_t scriptId)
{
    return new T(owner, scriptId);
}

struct GraphicType
{
    const char* name;
    AM_Graphic* (*make)(AM_ViewMan*, int32_t);
};

// All eight shape kinds, "lolli rect" and "hexarect" too: the shape editor
// makes them and the skin writes them, so they must come back. The filter
// layers of stacks are graphics of the list as well, so that a stack's
// blur and HSV layers come back with the skin.
constexpr GraphicType kTypes[] = {
    {"hexarect", made<AM_ShapeHexaRect>},  {"rotate tri", made<AM_ShapeRotateTri>},
    {"tick ring", made<AM_ShapeTickRing>}, {"star shape", made<AM_ShapeStar>},
    {"circ", made<AM_ShapeCirc>},          {"rounded rect", made<AM_RoundRect>},
    {"lolli rect", made<AM_LolliRect>},    {"captioned rect", made<AM_CaptionRect>},
    {"stack", made<AM_View_StackGraphic>}, {"blur", made<AM_View_StackBlur>},
    {"hsv", made<AM_View_StackHSV>},
};

} // namespace

AM_Graphic* AM_createGraphic(const char* typeName, AM_ViewMan* owner, int32_t scriptId)
{
    if (!typeName)
        return nullptr;
    for (const GraphicType& type : kTypes)
        if (std::strcmp(typeName, type.name) == 0)
            return type.make(owner, scriptId);
    return nullptr;
}
