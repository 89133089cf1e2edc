// The process-wide registry of named menus of modulation sources: each record
// belongs to a product (or to every product), has a menu name and lists
// (ID, label) items in display order. The product's "ModulationMenu" is
// registered while the library loads.
//
// Thread: records are added by load-time initialisers only, before any
// instance exists; after that the registry is read-only and any thread may
// search it without a lock. Records and items keep their addresses.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct ParamInfo;

class AM_MenuRegistry
{
public:
    struct Item
    {
        int32_t id;        // the source number; -1 for separators and the closing item
        std::string label; // "-" for separators, empty for the closing item
    };

    struct Record
    {
        std::string productName; // empty: serves every product
        std::string menuName;
        std::vector<Item> items;
    };

    // Thread: load-time initialisers only. Appends a record holding copies.
    static void add(std::string productName, std::string menuName, std::vector<Item> items);

    // Thread: any. The first record with the menu name and the product name (exact,
    // case-sensitive); when the product name is empty or no such record
    // exists, the first record with the menu name and an empty product name;
    // else null.
    static const Record* find(const std::string& menuName, const std::string& productName);

    // Thread: any. A forgiving search for typed text: an item qualifies when its label
    // starts with the text's first character and holds the text's other
    // characters in order after that (ASCII letters in either case). Its
    // score is the label position that matched the text's last character (1
    // for texts shorter than two characters); the lowest score below 64 wins
    // and ties keep the earlier item. Null when nothing qualifies or the
    // record is null. An empty text finds an item with an empty label.
    // With offered, only the items it answers true for take part.
    static const Item* findItem(const Record* record, std::string_view text,
                                const std::function<bool(const Item&)>& offered = {});

    // Thread: any. Whether the item names a value that the parameter takes:
    // not a separator ("-"), the closing item (no label) or a hidden entry
    // ("#hidden"), and an id within the parameter's range that its mask
    // allows. A menu serves selectors of fewer sources too; an item beyond
    // one's range would be clamped to another source, one outside its mask
    // set a source it cannot play.
    static bool offersValueTo(const Item& item, const ParamInfo& parameter);
};
