// The names of the dot and handle shapes that the editors' "dot shape" and
// "handle shape" properties choose from: 0 square, 1 circle, then the empty
// name that ends the list.
#pragma once

#include "AudioModulesFrame/framework/AM_View_Property.h"

namespace AM_View_DotShapes
{

enum Shape : int32_t
{
    kSquare = 0,
    kCircle = 1,
};

inline const AM_PropertyName* names()
{
    static const AM_PropertyName table[] = {"square", "circle", ""};
    return table;
}

} // namespace AM_View_DotShapes
