// Building the property descriptors of graphics and their parts.
//
// Thread: any.
#pragma once

#include "AudioModulesFrame/framework/AM_View_Property.h"

#include <cstring>

// A float descriptor bound to the field; the name is cut to 31 characters.
inline AM_View_Property floatDescriptor(const char* name, float* field, float minimum,
                                        float maximum, float defaultValue, float step)
{
    AM_View_Property d;
    d.type = AM_PropertyType::kFloat;
    std::strncpy(d.name, name, sizeof d.name - 1);
    d.value = field;
    d.minimum = minimum;
    d.maximum = maximum;
    d.defaultValue = defaultValue;
    d.resolution = step;
    return d;
}
