// The metadata record of one preset as the preset database keeps it: the
// four texts that the metadata block reader collects.
#pragma once

#include <string>

struct PresetMetaData
{
    // Raw texts between the quotes of the block: escapes not resolved.
    std::string author;
    std::string usage;
    std::string description;
    std::string bank;
};
