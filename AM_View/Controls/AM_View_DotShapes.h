// The dot shapes of the curve editors' "dot shape" property (0 square,
// 1 circle), one table for the process, and the property descriptors the
// curve editors build from their fields.
//
// Thread: any.
#pragma once

#include "AudioModulesFrame/framework/AM_View_Property.h"

#include <cstring>

inline constexpr AM_PropertyName kDotShapeNames[] = {"square", "circle", ""};

namespace AM_View_DotShapes
{

enum Shape : int32_t
{
    kSquare = 0,
    kCircle = 1,
};

// The table above, for descriptors that take the names by pointer.
inline const AM_PropertyName* names()
{
    return kDotShapeNames;
}

} // namespace AM_View_DotShapes

inline AM_View_Property integerDescriptor(const char* name, int32_t* field, float minimum,
                                          float maximum, float defaultValue,
                                          const AM_PropertyName* names = nullptr)
{
    AM_View_Property d;
    d.type = AM_PropertyType::kInteger;
    std::strncpy(d.name, name, sizeof d.name - 1);
    d.value = field;
    d.names = names;
    d.minimum = minimum;
    d.maximum = maximum;
    d.defaultValue = defaultValue;
    d.resolution = 1.0f;
    return d;
}
