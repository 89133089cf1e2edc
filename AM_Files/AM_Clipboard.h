// Clipboard items: what the user drags or copies inside the editor (presets,
// folders, files from outside, soundset archives), with keyed extra values;
// the interfaces of those who start a drag and of those who promise files;
// the private folder where promised files are made; the drop description of
// a drag's data object.
//
// Thread: user interface.
#pragma once

#include "AudioModulesFrame/foundation/AM_UserDataMixIn.h"
#include "platform/AM_DragData.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace AM_Clipboard
{

// Keys of the drag and clipboard values.
inline constexpr const char kDropSource[] = "DropSource";               // DropSource
inline constexpr const char kProduct[] = "Product";                     // text
inline constexpr const char kShortModuleType[] = "ShortModuleType";     // text
inline constexpr const char kDropName[] = "DropName";                   // text
inline constexpr const char kPromisedPath[] = "PromisedPath";           // text
inline constexpr const char kPathItemPositions[] = "PathItemPositions"; // std::vector<Position>
inline constexpr const char kResultingPaths[] = "ResultingPaths";       // Paths

// Where items come from. The preset library and browser add their own
// values; files dragged in from outside carry Outside.
enum class DropSource : uint32_t
{
    Outside = 0,
    PresetList = 2, // the preset list of the browser
};

// What an item is; the preset library and browser set the values.
enum class Type : uint32_t
{
    None = 0,
    Folders = 1,
    ZipArchive = 2,
    LibraryPresets = 3, // presets of the patch library
    ModulePresets = 5,  // presets of one module
    TuningFiles = 6,
    Favourites = 9,
    SoundsetArchives = 10,
};

// The category of file items, the only one drags act on.
constexpr uint32_t kCategoryFiles = 1;

// A position of a dragged row on the screen.
struct Position
{
    float x = 0.0f;
    float y = 0.0f;
};

using Paths = std::vector<boost::filesystem::path>;
using Bytes = std::vector<uint8_t>;

class Item;
class Clipboard;

// An object that makes promised files.
class Promiser
{
public:
    virtual ~Promiser() = default;
    // Writes the files of the item into the folder and returns their paths.
    // May throw; the caller reports the failure.
    virtual Paths createPromisedFiles(Item& item, const boost::filesystem::path& folder) = 0;
};

// One dragged or copied thing. Copies are independent, but share the
// promiser (which nobody owns).
class Item : public AM_UserDataMixIn
{
public:
    using Content = std::variant<Paths, Bytes, std::string, Promiser*>;

    Item() = default;
    Item(const Item&) = default;
    Item& operator=(const Item&) = default;
    Item(Item&&) = default;
    Item& operator=(Item&&) = default;
    ~Item() override = default;

    // The content as a list of paths, or the promiser; AM_BadCast when the
    // content is of another kind.
    const Paths& getPaths() const;
    Promiser* getPromiser() const;

    // The paths of the promise in `folder`: the one path stored under
    // "PromisedPath" when it equals `folder`, else what the promiser makes
    // there. AM_BadCast when the content is no promiser; the promiser's own
    // errors pass through.
    static Paths fulfilPromise(Item& item, const boost::filesystem::path& folder);
    // For a file item that is not promised: whether all its paths lie on the
    // volume of `path` (a path whose test fails counts as on it); nothing for
    // other items. AM_BadCast when the content is no list of paths.
    static std::optional<bool> isOnSameVolume(const Item& item,
                                              const boost::filesystem::path& path);

    uint32_t category = 0;
    Type type = Type::None;
    bool promised = false;
    Content content;
};

// A label for the editor's own drag feedback.
struct DragLabel
{
    std::vector<std::string> texts;
    uint32_t textColour = 0;       // 0xRRGGBBAA
    uint32_t backgroundColour = 0; // 0xRRGGBBAA
};

// An object that can start a drag or a copy (preset lists, browser views).
class Initiator
{
public:
    virtual ~Initiator() = default;
    // Appends the items to be dragged.
    virtual void collectItems(Clipboard& contents) = 0;
    // The effect bits this initiator allows (a preset list allows 55).
    virtual uint32_t allowedEffects() = 0;
    // A drag of real files ended as a move; droppedHere says whether it
    // landed in this system's own editor.
    virtual void itemsMoved(const Paths& paths, bool droppedHere);
    virtual std::string dragText();
    virtual DragLabel dragLabel();
};

// The contents of a drag.
class Clipboard
{
public:
    virtual ~Clipboard() = default;

    std::vector<Item> items;
    Initiator* initiator = nullptr; // not owned
    uint32_t allowedEffects = 0;
};

// The name of the promises folder.
inline constexpr const char kPromisesFolderName[] = "com.vexo.clipboard-promises";

// Appends "com.vexo.clipboard-promises" to the folder path.
void getPromisesFolder(boost::filesystem::path& folder);

// The promises folder of this process, emptied: a folder of this user's
// private temporary folder that the process made itself (named after
// kPromisesFolderName with a unique suffix), so no one else can plant files
// or links in it. What a previous call left there is removed; a symbolic
// link or another user's entry at the path is never followed or removed.
// Throws boost::filesystem::filesystem_error when the folder cannot be made.
boost::filesystem::path makePromisesFolder();
// Removes the promises folder with everything in it, when it is this
// process's own folder. Never throws.
void removePromisesFolder();
// A new, empty folder of this user alone inside the promises folder, for
// the files one operation has promised; the promises folder is made when
// missing but never emptied, so operations of this process keep their
// files. Throws boost::filesystem::filesystem_error when it cannot be made.
boost::filesystem::path makePromiseOperationFolder();
// Removes a folder that makePromiseOperationFolder made, with its content;
// any other path is left alone. Never throws.
void removePromiseOperationFolder(const boost::filesystem::path& operationFolder);

// Sets the drop description of the data object: the image, and unless the
// message is empty the message and the insert, each cut to 259 characters.
// A null data object logs "ERROR: setClipboardSymbolAndText -
// DataObject->SetData" and answers false.
bool setClipboardSymbolAndText(AM_Platform::DragData* data, int32_t imageType,
                               const std::string& message, const std::string& insert);
// The description with the image kInvalid and no texts.
bool clearClipboardSymbolAndText(AM_Platform::DragData* data);

} // namespace AM_Clipboard
