// Favourites lists as the file-type scan needs them: the product a
// favourites file belongs to. The preset database owns the real reader; the
// reader here is the minimal one that stands in until it exists.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct AM_FavouritesList
{
    std::string product;
    std::vector<std::string> entries;
};

class AM_FavouritesReader
{
public:
    virtual ~AM_FavouritesReader() = default;
    // Thread: any. The list in the file, or nothing when it cannot be read.
    virtual std::optional<AM_FavouritesList> readFavouritesFile(const std::string& path) = 0;
};

// Reads a JSON object {"product": "...", "favourites": ["...", ...]};
// anything else is unreadable (logged, nothing returned).
class AM_JsonFavouritesReader : public AM_FavouritesReader
{
public:
    std::optional<AM_FavouritesList> readFavouritesFile(const std::string& path) override;
};
