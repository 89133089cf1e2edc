// The font mixin of text controls and the process-wide font list.
#include "AM_View/AM_FontControl.h"

#include "AM_View/AM_Context.h"

#include "AM_View/AM_Menu.h"
#include "AM_View/AM_ScriptText.h"
#include "AM_View/AM_UndoObject.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace
{

// The list's first and last font; the last is kept so that a folder of many
// fonts is appended to in constant time.
AM_Font* g_firstFont = nullptr;
AM_Font* g_lastFont = nullptr;
// Zero means that no font list is owned yet: the constructor that finds zero builds the list, and
// the destructor that brings the count back to zero deletes it.
int32_t g_fontControls = 0;

const char* const kFontSection = "Font";
// The same values as the member initialisers in the class, so a control without a view manager
// starts with the size and offset that missing preferences give.
constexpr float kDefaultSize = 9.0f;
constexpr float kDefaultVOffset = -2.0f;
constexpr int32_t kDefaultAlignment = 1;
// The ranges the skin editor offers; a preference outside them (the file is
// the user's to edit) is brought into them.
constexpr float kMinSize = 7.0f;
constexpr float kMaxSize = 100.0f;
constexpr float kMinVOffset = -20.0f;
constexpr float kMaxVOffset = 20.0f;
// The highest index with a name in the two tables below; the empty entry after it is out of range
// for a stored alignment.
constexpr int32_t kMaxAlignment = 2;
using AM_Menu::Flag::kCheckable;
using AM_Menu::Flag::kChecked;

struct SizeEntry
{
    float size;
    const char* label;
};
// addFontMenus walks the whole array, so kSizeCount has to equal the number of rows: a larger
// count would add rows with size 0 and a null label. The sizes are whole numbers because a menu
// entry carries them as an integer.
constexpr SizeEntry kSizes[AM_FontControl::kSizeCount] = {
    {6, "6px"},   {7, "7px"},   {8, "8px"},   {9, "9px"},   {10, "10px"},
    {11, "11px"}, {12, "12px"}, {13, "13px"}, {14, "14px"}, {18, "18px"},
    {22, "22px"}, {28, "28px"}, {36, "36px"}, {48, "48px"}, {72, "72px"}};

// The position is the stored value (0 left, 1 center, 2 right), so reordering the names would
// change what existing alignment values mean.
const AM_PropertyName kHorizontalNames[] = {"left", "center", "right", ""};
const AM_PropertyName kVerticalNames[] = {"top", "center", "bottom", ""};

} // namespace

AM_FontControl::AM_FontControl(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_ViewControl(viewMan, rect)
{
    readFontPreferences();
    if (g_fontControls == 0)
    {
        const std::string* folder =
            viewMan ? viewMan->getScriptPath(AM_ViewMan::kFontsFolder) : nullptr;
        if (folder && !folder->empty())
        {
            // discoverFonts only appends and can be called from outside, so fonts already listed
            // are dropped first; otherwise they would appear twice.
            clearFontList();
            discoverFonts(*folder, 0);
        }
        else
        {
            // Without the data folder every editor of the process meets
            // this: the first one tells the user, later ones the debug level.
            static std::atomic<bool> reported{false};
            AM_STD::logFirstThenDebug(reported, "ERROR(AM_FontControl::AM_FontControl): Could not "
                                                "create font list, no font path set.");
        }
    }
    // Raised only after the test above, which has to see the count without this control.
    ++g_fontControls;
}

AM_FontControl::~AM_FontControl()
{
    // A font pointer taken from the list is therefore valid only while some font control lives or
    // until clearFontList is called directly.
    if (--g_fontControls == 0)
        clearFontList();
}

void AM_FontControl::readFontPreferences()
{
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan)
        return;
    // Both alignments, the size and the offset are clamped on reading: a stored FontSize of 200
    // becomes 100 and one of 2 becomes 7. The setters do not clamp.
    fontAlignment =
        std::clamp(viewMan->getIntPreference(kFontSection, "FontAlignment", 0, kDefaultAlignment),
                   0, kMaxAlignment);
    fontVAlignment =
        std::clamp(viewMan->getIntPreference(kFontSection, "FontVAlignment", 0, kDefaultAlignment),
                   0, kMaxAlignment);
    fontSize = std::clamp(viewMan->getFloatPreference(kFontSection, "FontSize", 0, kDefaultSize),
                          kMinSize, kMaxSize);
    fontVOffset =
        std::clamp(viewMan->getFloatPreference(kFontSection, "FontVOffset", 0, kDefaultVOffset),
                   kMinVOffset, kMaxVOffset);
}

// ------------------------------------------------------------ the font list

void AM_FontControl::discoverFonts(const std::string& folder, int32_t depth)
{
    namespace fs = std::filesystem;
    // The overloads that take an error code do not throw: a missing folder sets it and the loop is
    // never entered, and a failed increment ends the loop with the fonts found so far kept.
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error))
    {
        const fs::directory_entry& entry = *entries;
        // Kept apart from the loop's own error, so that one entry whose kind cannot be read is
        // skipped without ending the scan of the folder.
        std::error_code kindError;
        if (entry.is_directory(kindError))
        {
            // A folder at depth 8 still has its files read, but its subfolders are not entered.
            // The limit also ends a directory link that leads back to one of its parents.
            if (depth < kMaxFontDepth)
                discoverFonts(entry.path().string(), depth + 1);
            continue;
        }
        if (!entry.is_regular_file(kindError) || entry.path().extension() != ".ttf")
            continue;
        // The list owns the font from here on; clearFontList deletes it.
        auto* font = new AM_Font(entry.path().string());
        if (g_lastFont)
            g_lastFont->appendSibling(font);
        else
            g_firstFont = font;
        g_lastFont = font;
    }
}

AM_Font* AM_FontControl::getFontList()
{
    return g_firstFont;
}

AM_Font* AM_FontControl::findFont(const char* fontName)
{
    // The second search below calls through g_firstFont, so an empty list has to be answered here.
    if (!g_firstFont || !fontName)
        return nullptr;
    // The exact file name is tried over the whole list before the looser names, so a font whose
    // shortened object name happens to match cannot win over the one really meant.
    for (AM_Tree* node = g_firstFont; node; node = node->getNext())
        if (auto* font = dynamic_cast<AM_Font*>(node); font && font->getFileName() == fontName)
            return font;
    // Scripts written before the whole file name was stored name the font
    // by its object name.
    if (auto* font = dynamic_cast<AM_Font*>(g_firstFont->findDescendant(fontName)))
        return font;
    // A script names the font as a script value can hold it (without
    // apostrophes, line ends as spaces).
    for (AM_Tree* node = g_firstFont; node; node = node->getNext())
        if (auto* font = dynamic_cast<AM_Font*>(node);
            font && AM_STD::quotableText(font->getFileName().c_str()) == fontName)
            return font;
    return nullptr;
}

void AM_FontControl::clearFontList()
{
    // From the end, one at a time: a font deletes its later siblings, and a
    // long list must not become a deep recursion.
    while (g_lastFont)
    {
        AM_Font* font = g_lastFont;
        // Read before the unlink, while the font still knows its neighbour. For the first font
        // there is none, so g_lastFont becomes null and the loop ends.
        g_lastFont = dynamic_cast<AM_Font*>(font->getPrevious());
        font->unlink();
        delete font;
    }
    g_firstFont = nullptr;
}

int32_t AM_FontControl::getFontControlCount()
{
    return g_fontControls;
}

float AM_FontControl::getSizeEntry(int32_t index)
{
    // Indexes run from 0 to 14: 14 gives 72, while -1 and 15 give 0. getSizeLabel answers null for
    // the same indexes.
    return index >= 0 && index < kSizeCount ? kSizes[index].size : 0.0f;
}

const char* AM_FontControl::getSizeLabel(int32_t index)
{
    return index >= 0 && index < kSizeCount ? kSizes[index].label : nullptr;
}

// ------------------------------------------------------- script and properties

void AM_FontControl::setProperty(const char* name, int32_t id, const char* value)
{
    if (name && std::strcmp(name, "font") == 0)
    {
        // A null value counts as empty and picks the first font. A name that is not found clears
        // the control's font instead of keeping the previous one.
        font = value && value[0] ? findFont(value) : g_firstFont;
        if (!font)
            AM_STD::log("%s - Font unavailable: %s", getName(), value ? value : "");
    }
    AM_ViewControl::setProperty(name, id, value);
}

void AM_FontControl::outputProperties(std::string* out)
{
    // The value stands between apostrophes, so both names pass through quotableText. A file name
    // altered by it is found again by the last search of findFont, which compares in the same
    // form.
    if (out && font)
        AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='font' id='0' value='%s'",
                              AM_STD::quotableText(getName()).c_str(),
                              AM_STD::quotableText(font->getFileName().c_str()).c_str());
    AM_ViewControl::outputProperties(out);
}

int32_t AM_FontControl::getPropertyDescriptors(AM_View_Property* d)
{
    using namespace AM_PropertyType;
    // The descriptors hold the addresses of this control's fields, so they are valid only as long
    // as the control. The array needs room for at least kPropertyCount entries.
    d[0] = {kFloat, "FontSize", nullptr, &fontSize, kMinSize, kMaxSize, kDefaultSize, 1};
    d[1] = {kFloat,      "FontVOffset", nullptr,         &fontVOffset,
            kMinVOffset, kMaxVOffset,   kDefaultVOffset, 1};
    d[2] = {kInteger, "FontAlignment", kHorizontalNames, &fontAlignment, 0, kMaxAlignment, 1, 1};
    d[3] = {kInteger, "FontVAlignment", kVerticalNames, &fontVAlignment, 0, kMaxAlignment, 1, 1};
    return kPropertyCount;
}

void AM_FontControl::cloned(AM_ViewControl* copy)
{
    // Also null when copy is null; a copy of another kind is left untouched.
    auto* other = dynamic_cast<AM_FontControl*>(copy);
    if (!other)
        return;
    other->fontAlignment = fontAlignment;
    other->fontVAlignment = fontVAlignment;
    other->fontSize = fontSize;
    other->fontVOffset = fontVOffset;
    // Goes through the virtual setter, unlike the four values above, so a derived control's
    // override sees the new font.
    other->setFont(font);
}

// ------------------------------------------------------------------- menus

bool AM_FontControl::buildContextMenu(const AM_Point& point, bool open)
{
    AM_ViewMan* viewMan = beginEditMenu(point, open);
    if (!viewMan)
        return false;
    // The base is passed false because the font submenus are still to be added; the caller's own
    // choice takes effect in endEditMenu.
    AM_ViewControl::buildContextMenu(point, false);
    addFontMenus(0);
    return endEditMenu(open);
}

bool AM_FontControl::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                       int32_t entryIndex, const AM_MenuEntry* entry)
{
    if (!entry || entry->command == 0)
        return true;
    // A font entry ends here, but a size entry makes handleFontCommand answer false and so reaches
    // the base too, after the size has been set.
    if (menuContext == AM_MenuType_EditMenu && handleFontCommand(entry))
        return true;
    return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
}

void AM_FontControl::addFontMenus(int32_t parentMenu)
{
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan)
        return;
    const int32_t fonts = viewMan->addSubMenu(parentMenu, "Font", this, false);
    for (AM_Tree* node = g_firstFont; node; node = node->getNext())
    {
        auto* listed = dynamic_cast<AM_Font*>(node);
        if (!listed)
            continue;
        AM_STD::log("inserting %s", listed->getName());
        // The entry carries the font's address as its data, and handleFontCommand casts it back
        // unchecked, so the font list must not be cleared while such a menu can still be answered.
        const uint32_t flags = kCheckable | (listed == font ? kChecked : 0u);
        // The whole file name: two fonts may agree in their object names.
        viewMan->addMenuItem(fonts, AM_menuCommand(0, kFontCommand), listed->getFileName().c_str(),
                             this, flags, reinterpret_cast<uintptr_t>(listed));
    }
    const int32_t sizes = viewMan->addSubMenu(parentMenu, "Font Size", this, false);
    for (const SizeEntry& entry : kSizes)
    {
        // An exact comparison: a size of 9.5, which a preference may give, leaves the submenu
        // without a check mark.
        const uint32_t flags = kCheckable | (entry.size == fontSize ? kChecked : 0u);
        viewMan->addMenuItem(sizes, AM_menuCommand(kFontSizeItem, kFontCommand), entry.label, this,
                             flags, static_cast<uint64_t>(entry.size));
    }
}

bool AM_FontControl::handleFontCommand(const AM_MenuEntry* entry)
{
    // The low 16 bits hold the command and the high half tells size from font. Choosing "18px"
    // arrives with kFontSizeItem in the high half and 18 as data, so the size becomes 18.0 and the
    // answer is false.
    if (!entry || (entry->command & 0xFFFF) != kFontCommand)
        return false;
    const bool size = (entry->command >> 16) == kFontSizeItem;
    // Opened before the change and closed after it, so that the step spans the change. Without a
    // view manager both calls do nothing and the change is still made.
    beginTextUndo(size ? "font size" : "font");
    if (size)
    {
        const auto chosen = static_cast<float>(entry->data);
        setFontSize(chosen);
        AM_STD::log("oi, %s FontSize %f - %f", getName(), static_cast<double>(fontSize),
                    static_cast<double>(chosen));
    }
    else
        setFont(reinterpret_cast<AM_Font*>(static_cast<uintptr_t>(entry->data)));
    endTextUndo();
    invalidate();
    return !size;
}

void AM_FontControl::beginTextUndo(const char* name)
{
    if (AM_ViewMan* viewMan = getViewMan())
        viewMan->beginUndo(new AM_ViewControl_SkinUndo(this, name));
}

void AM_FontControl::endTextUndo()
{
    if (AM_ViewMan* viewMan = getViewMan())
        viewMan->endUndo();
}

bool AM_FontControl::stepFontSizeByKey(int32_t key, FontSizeRecord makeRecord)
{
    constexpr float kSmallestSize = 3.0f;
    if ((getStateFlags() & AM_ControlState::kEditMode) == 0 || (key != '+' && key != '-'))
        return false;
    // A record per repeat would take the history's earlier steps out of it (it
    // keeps ten) within half a second of a held key.
    AM_ViewMan* viewMan = getViewMan();
    // Only the first key of a run gets here: an open wheel gesture and any earlier key step are
    // closed before the new record begins, so their changes do not end up in it.
    if (viewMan && !viewMan->isKeyStepOpenOn(this))
    {
        viewMan->endOpenWheelGesture();
        viewMan->endKeyStep();
        viewMan->beginUndo(makeRecord ? makeRecord(*this)
                                      : new AM_ViewControl_SkinUndo(this, "font size"));
    }
    // Size is read and set through the virtual methods, so an override in a derived control is the
    // one stepped. From 4, "-" gives 3; at 3 it changes nothing but still counts as handled.
    if (key == '+')
        setFontSize(getFontSize() + 1.0f);
    else if (getFontSize() > kSmallestSize)
        setFontSize(getFontSize() - 1.0f);
    if (viewMan)
        viewMan->continueKeyStep(this);
    invalidate();
    return true;
}

AM_FontControl::TextFit AM_FontControl::textFitFor(const AM_Context& context, float width,
                                                   float size) const
{
    // The values follow the member order of TextFit. The size comes from the caller and may differ
    // from fontSize; the font is compared by address.
    return {width, size, context.getScale(), font, context.isOutlineText()};
}
