// The extensions of the preset files whose names the "PCore" "PFile" text
// holds, in one list for the engine's preset names and the editor's
// requests for the stored preset.
//
// Thread: any.
#pragma once

#include <algorithm>
#include <iterator>
#include <string_view>

namespace AM_PresetFileExtensions
{

struct Extension
{
    std::string_view text; // without the full stop
    // A tfx preset's stored name keeps ".tfx", as the patch browser finds
    // the file by it; the name shown to hosts loses it as any other.
    bool keptInStoredName = false;
};

inline constexpr Extension kAll[] = {
    {"qxp"}, {"fxp"}, {"fxb"}, {"aupreset"}, {"vstpreset"}, {"nksf"}, {"nksfx"}, {"tfx", true},
};

// The listed extension (text without the full stop), or null.
inline const Extension* find(std::string_view extension)
{
    const Extension* found = std::find_if(std::begin(kAll), std::end(kAll),
                                          [&](const Extension& e) { return e.text == extension; });
    return found == std::end(kAll) ? nullptr : found;
}

// True for every listed extension.
inline bool isPresetFileExtension(std::string_view extension)
{
    return find(extension) != nullptr;
}

// True for the extensions a stored preset name loses (all but "tfx").
inline bool isCutFromStoredName(std::string_view extension)
{
    const Extension* found = find(extension);
    return found && !found->keptInStoredName;
}

} // namespace AM_PresetFileExtensions
