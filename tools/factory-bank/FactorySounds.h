// The sounds of the factory bank: for each one its name, its metadata in the
// terms of the patch library's tags, and the parameter values that make it,
// set over the built-in initial preset.
//
// Thread: any. The table is a constant of the program.
#pragma once

#include <string>
#include <vector>

namespace qxr_factory
{

// One parameter value of a sound, by module and parameter short name.
struct Setting
{
    std::string module;
    std::string parameter;
    float value;
};

struct Sound
{
    std::string name;
    // "Sub-category:Tag" items, as the metadata block holds them.
    std::string categories;
    std::string features;
    std::string character;
    std::string description;
    std::string usage;
    std::vector<Setting> settings;
};

// The author and bank every sound of the bank carries.
inline constexpr const char* kAuthor = "QuintarXR Factory";
inline constexpr const char* kBank = "Factory";

// The sounds, in no particular order: the bank's order is that of their
// file names.
const std::vector<Sound>& factorySounds();

} // namespace qxr_factory
