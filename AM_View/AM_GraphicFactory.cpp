// The graphic types that skin lines create.
#include "AM_View/AM_GraphicFactory.h"

#include "AM_View/AM_View_StackFilters.h"
#include "AM_View/AM_View_StackGraphic.h"

#include <cstring>

AM_Graphic* AM_createGraphic(const char* typeName, AM_ViewMan* owner, int32_t scriptId)
{
    if (!typeName)
        return nullptr;
    if (std::strcmp(typeName, "stack") == 0)
        return new AM_View_StackGraphic(owner, scriptId);
    // The filter layers of stacks are graphics of the list too: made here,
    // a stack's blur and HSV layers come back with the skin.
    if (std::strcmp(typeName, "blur") == 0)
        return new AM_View_StackBlur(owner, scriptId);
    if (std::strcmp(typeName, "hsv") == 0)
        return new AM_View_StackHSV(owner, scriptId);
    return nullptr;
}
