// Trimming typed names and the next free generation of a name.
#include "presets/library/AM_PresetNames.h"

#include "AM_Files/AM_FileNames.h"

#include <cctype>
#include <limits>

std::string trimmedName(const std::string& text)
{
    size_t first = 0, last = text.size();
    while (first < last && std::isspace(static_cast<unsigned char>(text[first])))
        ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1])))
        --last;
    return text.substr(first, last - first);
}

boost::filesystem::path
makeGenerationalName(const boost::filesystem::path& folder, const std::string& name,
                     uint64_t maxNameLength, const std::string& extension,
                     const std::function<bool(const boost::filesystem::path&)>& taken)
{
    constexpr uint64_t kNoLimit = static_cast<uint64_t>(std::numeric_limits<int>::max());
    const uint64_t limit =
        maxNameLength == 0 || maxNameLength > kNoLimit ? kNoLimit : maxNameLength;
    return AM_STD::nextNumberedPath(folder, name, static_cast<int>(limit), extension, taken);
}
