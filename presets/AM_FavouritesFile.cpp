// Reading favourites files: the three identity texts and the marks of the
// lists, in the JSON form that the preset database's export writes.
#include "presets/AM_FavouritesFile.h"

#include "AM_Files/AM_FileView.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include <cctype>
#include <stdexcept>

namespace AM_Presets
{

namespace
{

constexpr int32_t kHighestListNumber = 99;

} // namespace

int32_t markOfListName(const std::string& name)
{
    if (name == "Junk")
        return 0;
    if (name.size() < 11 || name.compare(0, 9, "Favourite") != 0)
        return -1;
    size_t i = 10;
    while (i < name.size() && std::isspace(static_cast<unsigned char>(name[i])))
        ++i;
    int32_t number = 0;
    for (; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i)
    {
        number = number * 10 + (name[i] - '0');
        if (number > kHighestListNumber)
            return -1;
    }
    return number >= 1 ? number : -1;
}

FavouritesFileContents readFavouritesFileContents(const std::string& path)
{
    FavouritesFileContents contents;
    try
    {
        // Read through a file view, which refuses a named pipe or a device
        // at once where a stream would wait for a writer.
        const AM_FileView::Handle view = AM_FileView::viewOfFile(path);
        if (!view)
            throw std::runtime_error("cannot open the file");
        const char* first = AM_FileView::data(view);
        const nlohmann::json file = nlohmann::json::parse(first, first + AM_FileView::size(view));
        contents.manufacturer = file.at("manufacturer").get<std::string>();
        contents.mainProduct = file.at("main_product").get<std::string>();
        contents.subProduct = file.at("sub_product").get<std::string>();
        for (const auto& [name, list] : file.at(kFavouritesMarksMember).items())
            contents.marks.push_back(markOfListName(name));
    }
    catch (const std::exception& e)
    {
        contents.error = fmt::format("Error scanning favourites file {} - {}", path, e.what());
    }
    return contents;
}

} // namespace AM_Presets
