// The metadata record of one preset as the preset database keeps it: the
// four texts that the metadata block reader collects and the preset's
// definition tags grouped by tag group.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct PresetMetaData
{
    // Raw texts between the quotes of the block: escapes not resolved.
    std::string author;
    std::string usage;
    std::string description;
    std::string bank;
    // Tag group ID -> the preset's tag IDs of that group, ascending. Marks
    // (IDs below 10000) never appear here.
    std::map<int64_t, std::vector<int64_t>> tags;
};
