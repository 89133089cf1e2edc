// The stand-in favourites reader: a JSON object with the product name and
// the list of favourite presets.
#include "presets/AM_FavouritesFile.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <nlohmann/json.hpp>

#include <fstream>

std::optional<AM_FavouritesList>
AM_JsonFavouritesReader::readFavouritesFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        AM_STD::log("can't open favourites file %s", path.c_str());
        return std::nullopt;
    }
    const nlohmann::json document = nlohmann::json::parse(in, nullptr, false);
    if (document.is_discarded() || !document.is_object())
    {
        AM_STD::log("favourites file %s is not a JSON object", path.c_str());
        return std::nullopt;
    }
    AM_FavouritesList list;
    const auto product = document.find("product");
    if (product == document.end() || !product->is_string())
    {
        AM_STD::log("favourites file %s names no product", path.c_str());
        return std::nullopt;
    }
    list.product = product->get<std::string>();
    const auto entries = document.find("favourites");
    if (entries != document.end() && entries->is_array())
        for (const auto& entry : *entries)
            if (entry.is_string())
                list.entries.push_back(entry.get<std::string>());
    return list;
}
