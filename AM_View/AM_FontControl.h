// The base of every control that draws text: a font, a size, two alignments
// and a vertical offset, read from skin scripts and the "Font" preferences,
// shown to the skin editor as properties and offered in the "Font" and
// "Font Size" submenus of the edit menu. Also the process-wide font list:
// one font per ".ttf" file of the fonts folder, built by the first font
// control of the process and deleted with the last.
//
// Thread: user interface, everything (the font list and the control count
// are process-wide and shared by every editor, all on that one thread).
#pragma once

#include "AM_View/AM_Font.h"
#include "AM_View/AM_ViewControl.h"

#include <cstdint>
#include <string>

class AM_UndoObject;

class AM_FontControl : public AM_ViewControl
{
public:
    // The command of the font menus' entries (its high half: 0 a font, 1 a
    // size).
    static constexpr int32_t kFontCommand = AM_EditMenuCmd_Font;
    static constexpr int32_t kFontSizeItem = 1;
    static constexpr int32_t kSizeCount = 15;
    static constexpr int32_t kPropertyCount = 4;
    // Subfolders of the fonts folder are searched this many levels deep.
    static constexpr int32_t kMaxFontDepth = 8;

    // Reads the four "Font" preferences (storing the defaults that are
    // missing). The first font control of the process builds the font list
    // from the view manager's fonts folder, or logs that it has none.
    AM_FontControl(AM_ViewMan* viewMan, const AM_Rect& rect);
    // The last font control of the process deletes the font list.
    ~AM_FontControl() override;

    // Adds every ".ttf" file (the extension compared exactly) of the folder
    // and of its subfolders up to eight levels below depth 0 to the font
    // list, in directory order. An unreadable folder adds nothing.
    static void discoverFonts(const std::string& folder, int32_t depth);
    // The first font of the list (the others are its siblings), or null.
    static AM_Font* getFontList();
    // The font whose file name (without its extension) is exactly that
    // name, else the font of exactly that object name, or null.
    static AM_Font* findFont(const char* fontName);
    // Deletes every font of the list.
    static void clearFontList();
    // Live font controls of the process.
    static int32_t getFontControlCount();
    // The sizes and labels of the "Font Size" submenu.
    static float getSizeEntry(int32_t index);
    static const char* getSizeLabel(int32_t index);

    virtual void setFont(AM_Font* newFont) { font = newFont; }
    virtual void setFontSize(float size) { fontSize = size; }
    virtual float getFontSize() const { return fontSize; }
    virtual void setFontAlignment(uint32_t alignment) { fontAlignment = toIndex(alignment); }
    virtual void setFontVAlignment(uint32_t alignment) { fontVAlignment = toIndex(alignment); }
    virtual void setFontVOffset(float offset) { fontVOffset = offset; }
    AM_Font* getFont() const { return font; }
    uint32_t getFontAlignment() const { return static_cast<uint32_t>(fontAlignment); }
    uint32_t getFontVAlignment() const { return static_cast<uint32_t>(fontVAlignment); }
    float getFontVOffset() const { return fontVOffset; }

    // "font" picks the font of the list named by the value (the first font
    // for an empty value) and logs "%s - Font unavailable: %s" when there is
    // none; every property then goes on to the base.
    void setProperty(const char* name, int32_t id, const char* value) override;
    // The "font" line (the font's whole file name) when a font is set,
    // then the base's lines.
    void outputProperties(std::string* out) override;
    // The four font descriptors; derived controls put theirs after them.
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;
    // Copies the four values and the font into a copy that is a font
    // control.
    void cloned(AM_ViewControl* copy) override;

    // The base's edit menu with the "Font" and "Font Size" submenus.
    bool buildContextMenu(const AM_Point& point, bool open) override;
    // The font submenus' entries of the edit menu; everything else to the
    // base. A menu closed without a choice is handled.
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;

    // The "Font" and "Font Size" submenus under the menu of the view
    // manager's open menu table.
    void addFontMenus(int32_t parentMenu);
    // A chosen entry of those submenus: a font is set and handled (true); a
    // size is set and left to the base as well (false); either is one step
    // of the history. Other commands are not touched (false).
    bool handleFontCommand(const AM_MenuEntry* entry);

protected:
    // What a text fitted to a width (cut, abbreviated, wrapped, or sized)
    // depends on besides the text itself: a fit kept between draws is stale
    // once any of these differs.
    struct TextFit
    {
        float width = 0.0f;
        float fontSize = 0.0f;
        float scale = 0.0f;
        AM_Font* font = nullptr;
        bool outlineText = false;
        bool operator==(const TextFit&) const = default;
    };
    // The fit of a text at the control's font and that size, in the
    // context's scale and text mode, for that width in logical units.
    TextFit textFitFor(const AM_Context& context, float width, float size) const;

    // Makes the undo record of a run of font-size keys on the control.
    using FontSizeRecord = AM_UndoObject* (*)(AM_FontControl& control);
    // In edit mode "+" raises the font size by 1 and "-" lowers it by 1 while
    // it is above 3; both redraw and answer true. Other keys: false. A held
    // key repeats: the steps of one run on the control are one step of the
    // history, the record makeRecord makes (null: the control's skin step),
    // which stays open for the run's next key and closes as a run of "+" and
    // "-" on a parameter does (another key, a press, a pause of the keys).
    bool stepFontSizeByKey(int32_t key, FontSizeRecord makeRecord = nullptr);
    static int32_t toIndex(uint32_t alignment) { return static_cast<int32_t>(alignment); }
    // Opens and closes one step of the editor's history around a change of
    // the control's font or font values; a change that changes nothing
    // leaves no step.
    void beginTextUndo(const char* name);
    void endTextUndo();

    AM_Font* font = nullptr;
    int32_t fontAlignment = 1;
    int32_t fontVAlignment = 1;
    float fontSize = 9.0f;
    float fontVOffset = -2.0f;

private:
    void readFontPreferences();
};
