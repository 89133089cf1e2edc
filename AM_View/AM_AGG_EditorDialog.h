// The editor's own text fields and dialogs, drawn into its picture: the
// in-place one-line editor over a control, the "Save Preset" and "Enter
// Text" dialogs with their labelled fields and buttons, and the "Preset
// exists" question with its lines of text and three answers. They keep
// the item numbers of the library's dialog resources, so the view manager
// reads and writes each field by its item number; the pointer and the keys
// of the window reach them while they are open.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_Geometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AM_Context;

// One editable text: typed text goes to its end, as many whole characters
// as fit its limit; Backspace removes the last character (UTF-8 aware; a
// line break of CR and LF whole).
// The caret stays at the end, so Delete removes only a selected text.
struct AM_AGG_TextField
{
    std::string text;
    size_t maxBytes = 0; // the most bytes the text may hold; 0 for no limit
    // The target stores each line break (CR, LF or a pair of them in either
    // order) as one line feed, so that a break takes one byte of maxBytes.
    bool breaksStoredAsLineFeed = false;
    bool multiLine = false;
    bool selectedAll = false; // the next typed text replaces the whole text
    // Set by each typed, pasted or removed text: a field shown with a
    // placeholder and never edited holds no text of the user's.
    bool edited = false;
    uint32_t textColour = 0x000000FFu; // 0xRRGGBBAA of the text and the caret

    void type(const std::string& utf8);
    // Text from the clipboard, typed as one piece: a one-line field takes
    // its first line, a multi-line one each line break as the field's own;
    // tabs become blanks and other control characters are left out. Text
    // that is not UTF-8 is read as Windows-1252 (Latin-1 on the clipboard).
    // With nothing left to type the field keeps its text and selection.
    void paste(const std::string& text);
    void backspace();
    void deleteForward();
    // The selected text (the whole text or nothing), as Control+C copies it.
    std::string selection() const { return selectedAll ? text : std::string(); }
    // Control+X once the selection is on the clipboard.
    void removeSelection();
    // Paints the field in the rectangle: the background colour (0xRRGGBBAA),
    // a frame, the text in its colour, and a caret when it has the focus.
    void paint(AM_Context& context, const AM_Rect& r, uint32_t background, bool focused) const;
};

class AM_AGG_EditorDialog
{
public:
    // The library's dialog resources and their items.
    static constexpr int32_t kSavePreset = 9;
    static constexpr int32_t kEnterText = 103;
    static constexpr int32_t kEnterTextMultiLine = 104;
    static constexpr int32_t kPresetExists = 105;
    static constexpr int32_t kOk = 1;
    static constexpr int32_t kCancel = 2;
    // The "Preset exists" question's buttons: OK is "Backup + Save".
    static constexpr int32_t kBackupAndSave = kOk;
    static constexpr int32_t kOverwrite = 1006;
    static constexpr int32_t kNameItem = 1003;
    static constexpr int32_t kDescriptionItem = 1004;
    static constexpr int32_t kAuthorItem = 1005;
    static constexpr int32_t kUsageItem = 1006;
    // The size of the dialogs' texts, in pixels at the editor's 100 %.
    static constexpr float kTextSize = 12.0f;

    struct Item
    {
        int32_t id = 0;
        std::string label;
        AM_AGG_TextField field;
        AM_Rect rect; // the field, in dialog coordinates
    };
    struct Button
    {
        int32_t id = 0;
        std::string label;
        AM_Rect rect;
    };
    // A line of text that takes no input.
    struct Line
    {
        std::string text;
        AM_Rect rect;
    };

    // One of the resources above; null for any other number.
    static std::unique_ptr<AM_AGG_EditorDialog> create(int32_t resource);

    int32_t getResource() const { return resource; }
    const std::string& getTitle() const { return title; }
    // Null for an item the dialog does not have.
    Item* findItem(int32_t id);
    const std::vector<Button>& getButtons() const { return buttons; }
    const std::vector<Line>& getLines() const { return lines; }
    // Sets the text of a line the dialog has.
    void setLineText(size_t line, std::string text);
    // The field with the focus; 0 while a button has it.
    int32_t getFocus() const { return focus; }
    // The button with the focus, else 0.
    int32_t getFocusedButton() const { return focusedButton; }
    void setFocus(int32_t id);

    // Keys by program code: Return presses the button with the focus, else
    // OK (a multi-line field takes it as a line break instead), Escape
    // presses Cancel, Backspace and Delete edit, Tab moves the focus to the
    // next field or button (backwards: Shift+Tab, to the previous one),
    // the fields first, and a field it reaches has its text selected.
    // Returns the button pressed, else 0.
    int32_t key(int32_t code, bool backwards = false);
    // The field with the focus; null in a dialog without fields.
    AM_AGG_TextField* focusedField();
    void typeText(const std::string& utf8);
    // Clipboard text for the focused field (AM_AGG_TextField::paste).
    void pasteText(const std::string& text);
    // A click in editor coordinates: a button answers its id, a field takes
    // the focus with the caret after its text, nothing selected (0).
    int32_t click(const AM_Point& point);
    // Places the dialog in the middle of the editor's rectangle.
    void centreIn(const AM_Rect& editor);
    const AM_Rect& getBounds() const { return bounds; }
    // Where the title and an item's label are drawn, in dialog coordinates
    // (an item without a label: an empty rectangle on its field's top).
    AM_Rect getTitleRect() const;
    static AM_Rect labelRectOf(const Item& item);
    const std::vector<Item>& getItems() const { return items; }
    void paint(AM_Context& context) const;

private:
    AM_AGG_EditorDialog(int32_t resource, const char* title, float width, float height);
    void addItem(int32_t id, const char* label, bool multiLine, float y, float height);
    void addButton(int32_t id, const char* label, float x, float width);
    void addLine(const char* text, float y);
    // Tab: the next field or button, or the previous one.
    void moveFocus(bool backwards);

    int32_t resource = 0;
    std::string title;
    AM_Rect bounds;
    std::vector<Item> items;
    std::vector<Button> buttons;
    std::vector<Line> lines;
    int32_t focus = 0;
    int32_t focusedButton = 0;
};
