// The drawing view manager's scan of the Images folder into the skin's
// bitmaps and frame strips, and its popup menus.
#include "AM_View/AM_AGG_ViewMan.h"

#include "AM_View/AM_MultiFrameGraphic.h"
#include "AM_View/AM_PopupMenu.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_X11PopupMenu.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// Turns the Images folder into the skin's graphics and the flat table of menu entries into nested
// popup menus. The scan walks folders by name: the top folder gives its images their category
// number, a folder below Animations or Stickers becomes one frame strip, and elsewhere just a
// subfolder with the product's name is read. AM_ImageScan carries the category and the open strip
// through the recursion between walk and folderAt, so both are put back when a folder is done. For
// a menu, showMenu builds the items, waits for the presenter's choice, dispatches it and then ends
// the menu.
constexpr const char* kCategories[AM_AGG_ViewMan::kImageCategories] = {
    "no path", "Shapes", "Controls", "Panes", "Animations", "Icons", "Stickers", "Other", "Stacks"};
// These are indexes into kCategories and must follow it when the table's order changes.
constexpr int32_t kAnimations = 4;
constexpr int32_t kStickers = 6;
// Image folders nest at most this deep below the Images folder.
constexpr int kMaxImageDepth = 8;
// Entries with names of one or two characters are skipped, folders included. An image needs at
// least one character before ".png", so "a.png" with its 5 characters is the shortest.
constexpr size_t kShortestName = 3;
constexpr size_t kShortestImageName = 5;

// An entry with the first flag is left out while the option bit is clear, one with the second
// while it is set; showMenu picks which of the two applies.
constexpr uint32_t kHiddenUnlessOption = 1u << 23;
constexpr uint32_t kHiddenWithOption = 1u << 24;
constexpr uint32_t kOptionHides = 4;
constexpr uint32_t kGreyed = 1u << 22;
constexpr uint32_t kTicked = 1u << 18;
constexpr int kMaxMenuDepth = 16;

// The entries of a folder, sorted by name so that the order is the same on
// every machine.
std::vector<fs::directory_entry> sortedEntries(const fs::path& folder)
{
    std::vector<fs::directory_entry> entries;
    std::error_code error;
    // The error_code overloads keep the file system from throwing. A folder that cannot be opened
    // gives an empty list, and a failure midway keeps the entries read so far.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        entries.push_back(*it);
    // Names compare as text, and this order becomes the frame order of a strip: "10.png" comes
    // before "2.png", so frame numbers need leading zeros.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b)
              { return a.path().filename() < b.path().filename(); });
    return entries;
}

bool isPngName(const std::string& name)
{
    // The ending is matched in lower case: "a.PNG" is not taken.
    return name.size() >= kShortestImageName && name.compare(name.size() - 4, 4, ".png") == 0;
}

std::string doubledAmpersands(const char* text)
{
    std::string out;
    // Doubling keeps an ampersand as a plain character in the menu text: "R&B" becomes "R&&B". A
    // null text gives an empty one.
    for (const char* p = text ? text : ""; *p; ++p)
    {
        out += *p;
        if (*p == '&')
            out += '&';
    }
    return out;
}

} // namespace

const char* AM_AGG_ViewMan::imageCategoryName(int32_t index)
{
    return index >= 0 && index < kImageCategories ? kCategories[index] : kCategories[0];
}

int32_t AM_AGG_ViewMan::imageCategoryOf(const std::string& folderName)
{
    // Index 0 is the answer for an unknown name, so the search starts at 1.
    for (int32_t i = 1; i < kImageCategories; ++i)
        if (folderName == kCategories[i])
            return i;
    return 0;
}

void AM_AGG_ViewMan::loadImages(const std::string* folder, uint32_t theme)
{
    const std::string* images = folder ? folder : getScriptPath(kImagesFolder);
    if (!images)
        return;
    std::error_code error;
    if (!fs::is_directory(*images, error))
    {
        AM_STD::log("ERROR: no image folder at %s", images->c_str());
        return;
    }
    scanImageFolder(*images, theme);
}

// The scan's state: the category of the top folder being read, the frame
// strip of the folder being read, and whether images are taken at all.
struct AM_ImageScan
{
    AM_AGG_ViewMan& viewMan;
    uint32_t theme;
    std::string productName;
    int32_t category = 0;
    AM_MultiFrameGraphic* strip = nullptr;

    void walk(const fs::path& folder, int depth);
    void file(const fs::directory_entry& entry, const std::string& name);
    void folderAt(const fs::directory_entry& entry, const std::string& name, int depth);
};

void AM_ImageScan::file(const fs::directory_entry& entry, const std::string& name)
{
    if (!isPngName(name))
        return;
    // The new graphic is handed on at once: to the open strip as a frame, otherwise to the view
    // manager as an image of its own.
    AM_Graphic* graphic = viewMan.createImageGraphic(entry.path().string(), name, theme);
    graphic->setPathId(category);
    if (strip)
        strip->add(graphic);
    else
        viewMan.addGraphic(graphic);
}

void AM_ImageScan::folderAt(const fs::directory_entry& entry, const std::string& name, int depth)
{
    // depth is that of the folder holding this entry, with 0 for the Images folder. A folder found
    // at depth 7 is still read as level 8; one found at depth 8 is not.
    if (depth >= kMaxImageDepth)
    {
        AM_STD::log("ERROR: image folder %s lies deeper than %d levels; not read",
                    entry.path().string().c_str(), kMaxImageDepth);
        return;
    }
    const int32_t savedCategory = category;
    // A top folder with an unknown name is still read, under category 0.
    if (depth == 0)
    {
        category = AM_AGG_ViewMan::imageCategoryOf(name);
        walk(entry.path(), depth + 1);
    }
    else if (strip)
    {
        AM_STD::log("ERROR: folder %s inside the frames of %s is not read",
                    entry.path().string().c_str(), strip->getName());
    }
    else if (category == kAnimations || category == kStickers)
    {
        // The strip joins the view manager before its frames are read, so a folder without images
        // still leaves an empty strip. This branch comes before the product-name test: below
        // Animations a folder with the product's name is a strip too.
        auto* frames = new AM_MultiFrameGraphic(&viewMan, static_cast<int32_t>(theme));
        frames->setName(name.c_str());
        frames->setPathId(category);
        viewMan.addGraphic(frames);
        strip = frames;
        walk(entry.path(), depth + 1);
        // Without this, images in the folders that follow would be added to the finished strip as
        // frames.
        strip = nullptr;
    }
    else if (name == productName)
    {
        // The product's own folder adds its images under the category of the folder around it.
        walk(entry.path(), depth + 1);
    }
    // Folders of other names are not read: their images are switched off.
    category = savedCategory;
}

void AM_ImageScan::walk(const fs::path& folder, int depth)
{
    for (const fs::directory_entry& entry : sortedEntries(folder))
    {
        const std::string name = entry.path().filename().string();
        if (name.size() < kShortestName)
            continue;
        std::error_code error;
        if (entry.is_directory(error))
            folderAt(entry, name, depth);
        else if (entry.is_regular_file(error))
            file(entry, name);
    }
}

void AM_AGG_ViewMan::scanImageFolder(const std::string& folder, uint32_t theme)
{
    // The category starts at 0 and no strip is open, so images lying directly in the Images folder
    // count as "no path".
    AM_ImageScan scan{*this, theme, getProductDescriptor().name};
    scan.walk(folder, 0);
}

// --------------------------------------------------------------- menus

namespace
{

std::vector<AM_PopupMenuItem> menuItems(const AM_ViewMan& viewMan, int32_t menu, uint32_t hidden,
                                        int depth)
{
    std::vector<AM_PopupMenuItem> items;
    // Submenus that contain one another in a ring would recurse without end; past this depth a
    // submenu simply comes out empty.
    if (depth > kMaxMenuDepth)
        return items;
    // Entry 0 is the root that showMenu reads for the context, and 0 also means that nothing was
    // chosen, so items start at 1.
    for (int32_t i = 1; i <= viewMan.getLastMenuEntry(); ++i)
    {
        const AM_MenuEntry* entry = viewMan.getMenuEntry(i);
        if (!entry || static_cast<int32_t>(entry->flags & AM_MenuEntry::kMenuMask) != menu ||
            (entry->flags & hidden) != 0)
            continue;
        AM_PopupMenuItem item;
        if ((entry->flags & AM_MenuEntry::kSeparator) != 0 ||
            (entry->text && std::strcmp(entry->text, "-") == 0))
        {
            item.separator = true;
        }
        else if ((entry->flags & AM_MenuEntry::kSubMenu) != 0)
        {
            item.isSubMenu = true;
            item.text = doubledAmpersands(entry->text);
            // A submenu's command is the number of the menu it opens: with command 3, its children
            // are the entries whose menu bits equal 3. One that names its own menu gets no
            // children.
            if (entry->command != menu)
                item.children = menuItems(viewMan, entry->command, hidden, depth + 1);
        }
        else
        {
            item.text = doubledAmpersands(entry->text);
            // The item carries the entry's index, not the entry's command, because showMenu looks
            // the choice up by index.
            item.command = i;
            item.disabled = (entry->flags & kGreyed) != 0;
            item.checked = (entry->flags & kTicked) != 0;
        }
        items.push_back(std::move(item));
    }
    return items;
}

} // namespace

bool AM_AGG_ViewMan::showMenu(AM_ViewControl* owner, int32_t command)
{
    if (!isMenuOpen())
        return false;
    // Bit 4 of command decides: command 5 contains it and hides the kHiddenWithOption entries,
    // command 3 does not and hides the others.
    const uint32_t hidden = (static_cast<uint32_t>(command) & kOptionHides) != 0
                                ? kHiddenWithOption
                                : kHiddenUnlessOption;
    const std::vector<AM_PopupMenuItem> items = menuItems(*this, 0, hidden, 0);
    // The position is in skin units and becomes window pixels: 100 at scale 2 with an offset of 10
    // gives 210.
    const AM_Point at{getMenuPosition().x * getScale() + getWindowOffset().x,
                      getMenuPosition().y * getScale() + getWindowOffset().y};
    // The window's menus are drawn at the editor's present scale, as big
    // beside its controls at 200 % as at 100 %.
    if (windowMenus)
        windowMenus->setScale(getScale());
    AM_PopupMenuPresenter* presenter = menuPresenter ? menuPresenter : windowMenus.get();
    int32_t chosen = 0;
    // The popup's loop holds the editor's tick until it closes: what led to
    // the menu (the header naming the control and its value, the pressed
    // control) is painted now, or it stays stale behind the open menu.
    if (presenter)
    {
        draw(nullptr);
        chosen = presenter->choose(items, at);
    }
    else
        AM_STD::log("no popup menu presenter: the menu closes without a choice");
    // A choice of 0 or less means no entry, and also covers the case without a presenter.
    const AM_MenuEntry* entry = chosen > 0 ? getMenuEntry(chosen) : nullptr;
    const AM_MenuEntry* root = getMenuEntry(0);
    const int32_t context = root ? root->command : 0;
    // An entry's own target goes before the owner, and the context is the root entry's command.
    if (entry)
        dispatchMenuEntry(entry->target ? entry->target : owner, getMenuPosition(), context, chosen,
                          entry);
    else if (owner)
        // Closed without a choice: the handler hears command 0.
        owner->handleMenuCommand(getMenuPosition(), context, 0, nullptr);
    // The menu ends after the handlers have run, since they are given its position and a pointer
    // to its entry. The result tells whether a presenter was there, not whether something was
    // chosen.
    endMenu();
    return presenter != nullptr;
}
