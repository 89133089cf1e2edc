// Favourites files (".vexo-fav"): reading what a file holds (the product it
// was written for and the marks of its lists) without applying it. The file
// type scan asks it whether a file belongs to the running product; the
// preset database's favourites, which write and apply these files, read
// them through it too.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace AM_Presets
{

// The member of a favourites file that holds one list per mark.
constexpr const char* kFavouritesMarksMember = "tag-category-fav";

// What a favourites file holds: the product it was written for and the
// marks of its lists in member order (0 "Junk", 1..99 "Favourite N", -1 any
// other name); error is set when the file could not be read.
struct FavouritesFileContents
{
    std::string manufacturer;
    std::string mainProduct;
    std::string subProduct;
    std::vector<int32_t> marks;
    std::optional<std::string> error;
};

// Thread: any. Reads the file at the path (UTF-8). A file that cannot be
// opened or parsed, or that lacks one of the three identity texts or the
// marks object, sets error ("Error scanning favourites file <path> - <why>")
// and keeps the fields read before the failure.
FavouritesFileContents readFavouritesFileContents(const std::string& path);

// The mark a member name of the marks object stands for: "Junk" 0, a name
// of at least 11 characters beginning "Favourite" the number from its
// eleventh character on (1..99), anything else -1.
int32_t markOfListName(const std::string& name);

} // namespace AM_Presets
