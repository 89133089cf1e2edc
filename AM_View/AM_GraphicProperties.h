// Building the property descriptors of graphics and their parts.
//
// Thread: any.
#pragma once

#include "AudioModulesFrame/framework/AM_View_Property.h"

#include <cstddef>
#include <cstdint>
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

// The bytes a descriptor keeps its value in: 0 for a type without a value.
inline size_t propertyValueBytes(const AM_View_Property& property)
{
    switch (property.type)
    {
        case AM_PropertyType::kFloat:
            return sizeof(float);
        case AM_PropertyType::kInteger:
            return sizeof(int32_t);
        case AM_PropertyType::kText:
            return property.textBytes;
        case AM_PropertyType::kYesNo:
            return 1;
        default:
            return 0;
    }
}
