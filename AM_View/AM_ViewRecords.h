// The small records the view manager keeps and hands out: the control
// factory's signature, the value hint of the status line, the menu table's
// entries and command codes, the four-character command table and the
// skins the editor can show, and the record the view managers of one
// product share.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_Geometry.h"

#include <cstdint>
#include <string>

class AM_PreferencesView;
class AM_Tree;
class AM_ViewControl;
class AM_ViewMan;
struct AM_ModuleInfo;

// Builds a control of one type (view manager, rectangle); the caller owns
// it until it is added to a parent.
using AM_ControlFactory = AM_ViewControl* (*)(AM_ViewMan* viewMan, const AM_Rect& rect);

// The text of a value that a control or a skin graphic is changing,
// announced to the controls of the display chain (message 60), which show
// it in the status line.
struct AM_ValueHint
{
    const AM_ModuleInfo* module = nullptr;
    // What filled the record when no module did (a shape being edited).
    const void* owner = nullptr;
    uint8_t shown = 0;
    char longName[32] = {};
    char valueText[39] = {};
};

// The menu contexts of a control's menus: its normal popup and its
// skin-editor menu.
constexpr int32_t AM_MenuType_ControlMenu = 0;
constexpr int32_t AM_MenuType_EditMenu = 0x7FFFFFFF;
// Command codes (the low half of an entry's command; the high half carries a
// value or an item index).
constexpr int32_t AM_EditMenuCmd_ControlSpecific = 5;
constexpr int32_t AM_EditMenuCmd_Object = 16;
constexpr int32_t AM_EditMenuCmd_Font = 19;
constexpr int32_t AM_menuCommand(int32_t value, int32_t code)
{
    return static_cast<int32_t>((static_cast<uint32_t>(value) << 16) + static_cast<uint32_t>(code));
}

// One entry of the menu table.
struct AM_MenuEntry
{
    // The low 16 bits of the flags: the number of the menu holding the entry.
    static constexpr uint32_t kMenuMask = 0xFFFF;
    static constexpr uint32_t kSubMenu = 0x10000;
    static constexpr uint32_t kSeparator = 0x80000;
    static constexpr uint32_t kOwnedText = 0x100000;
    // The command goes to every selected control.
    static constexpr uint32_t kToSelection = 0x200000;
    static constexpr int32_t kTextBytes = 64;

    const char* text = nullptr;
    uint32_t flags = 0; // the low 16 bits: the submenu holding the entry
    int32_t command = 0;
    uint64_t data = 0;
    AM_ViewControl* target = nullptr;
    // What an entry that names no control acts on (the graphics menu's
    // graphic), or null.
    AM_Tree* objectTarget = nullptr;
};

// One record of the four-character command table: the code (the first
// character in the most significant byte) and the name menus show.
struct AM_ViewCommand
{
    uint32_t code = 0;
    char name[32] = {};
};

// A skin that the editor can show: a script of the Scripts folder (index 0)
// or a theme folder (index 1 and up).
struct AM_SkinTheme
{
    std::string path;
    std::string name;
    uint32_t index = 0;
    uint32_t hasEditorSetup = 0;
    // Offered by an ALTERNATIVE line of a skin script, which the skin
    // editor writes back.
    uint32_t offeredByScript = 0;
};

// What the view managers of one product share in the process: the product's
// preferences and the number of its open editors.
struct AM_ViewInstanceRecord
{
    char name[32] = {};
    uint32_t useCount = 0;
    AM_ViewInstanceRecord* next = nullptr;
    AM_PreferencesView* preferencesView = nullptr; // null once 32 products have one

    // Takes the product's preferences from the registry of 32, creating
    // them when the product has none there yet.
    explicit AM_ViewInstanceRecord(const char* productName);
    // Takes the preferences out of the registry and deletes them.
    ~AM_ViewInstanceRecord();
    AM_ViewInstanceRecord(const AM_ViewInstanceRecord&) = delete;
    AM_ViewInstanceRecord& operator=(const AM_ViewInstanceRecord&) = delete;

    // The record of the name, or null.
    static AM_ViewInstanceRecord* find(const char* productName);
    // Appends a new record for the name and answers it.
    static AM_ViewInstanceRecord* create(const char* productName);
    // Deletes every record (logging "~AM_ViewInstanceRecord for %s").
    static void deleteAll();
    static AM_ViewInstanceRecord* first();
};
