// The text control of the skin ("Label"): a fixed text from the script, the
// text of a text parameter on its "Text" port (which the user may edit), the
// current preset's metadata, or a word-wrapped multi-line text that other
// code puts into it. A menu parameter on its "Menu" port makes a click pop
// up the menu the parameter holds. As the first child of another control it
// is that control's caption.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_FontControl.h"
#include "AM_View/AM_Layout.h"

#include <cstdint>
#include <string>
#include <vector>

class AM_Context;
class AM_View_MouseDelegate;

class AM_View_Label : public AM_FontControl, public AM_Layout::ResizeSetable
{
public:
    static constexpr size_t kTextBytes = 256; // 255 characters and the zero
    // A connected text up to this size lives in the text field; a larger
    // one in the long-text buffer.
    static constexpr int32_t kShortCapacity = 32;
    static constexpr int32_t kMetaCapacity = 4096;
    static constexpr float kMeasuredMargin = 10.0f;
    // The most a metadata label's height follows its text per tick.
    static constexpr float kHeightStep = 16.0f;

    // Named "Label <id>" with that name as its text.
    AM_View_Label(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);
    ~AM_View_Label() override;

    const char* getTypeName() const override { return "Label"; }
    // 67 (a text input ended): redraw in edit mode, else the text goes to the
    // "Text" parameter; 70 (the preset changed) rebuilds the metadata text.
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    // The "Text" port takes the parameter's size as the text capacity.
    void connectParameterPort(int32_t i, ParamInfo* parameter) override;
    // Only the "Text" port shows anything: its text, cut to the capacity.
    void setParameterValue(int32_t i, const void* value) override;
    // Text input on the name in edit mode, else on the connected text when
    // the user may edit it.
    void mouseDoubleClick(const AM_Point& point, uint32_t modifiers) override;
    // Pops up the menu that the "Menu" parameter holds, when one waits;
    // otherwise passed on to the parent, whose answer says whether drags
    // follow.
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    void mouseDrag(const AM_Point& point, uint32_t modifiers) override;
    void mouseUp(const AM_Point& point, uint32_t modifiers) override;
    // In edit mode "+" and "-" change the font size (never below 3).
    bool enterValueText(int32_t key, uint32_t modifiers) override;
    // The height of a metadata label follows its text.
    void timer() override;
    // The label's PROPERTY lines after the base's.
    void outputControl(std::string* out) override;
    void setProperty(const char* name, int32_t id, const char* value) override;
    // The font control's four, then "clickThrough", "text truncation" and
    // "user edit".
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;
    // The base's copy; a caption cloned with its control (a new parent) is
    // that copy's caption, one copied alone a plain label.
    AM_ViewControl* clone(bool siblings, AM_ViewControl* newParent, float dx, float dy) override;
    // The copy takes the text, the switches the skin script keeps
    // (fitTextToRect, hasShadow, metaDisplay) and the multi-line layout.
    void cloned(AM_ViewControl* copy) override;

    bool isParentLabel() const { return parentLabel != 0; }
    void setParentLabel(bool on) { parentLabel = on ? 1 : 0; }
    void setTextLocked(bool on) { textLocked = on ? 1 : 0; }
    // Offered every press before the label's own handling (a container that
    // lays out the label elsewhere in the skin handles its clicks).
    void setPressHandler(AM_View_MouseDelegate* handler) { pressHandler = handler; }
    AM_View_MouseDelegate* getPressHandler() const { return pressHandler; }
    bool isTextLocked() const { return textLocked != 0; }
    // At most 255 characters; the caches are dropped.
    void setText(const char* newText) override;
    const char* getText() const override { return text; }
    // The text the label draws: the long text when the capacity is above 32.
    const char* currentText() const;
    // Builds the metadata text of the current preset.
    void updateMetaDisplay();
    // On: shows the current preset's metadata. Off: shows the label's own
    // text again, or the connected text as the engine holds it.
    void setMetaDisplay(bool on);
    // The word-wrapped lines of a multi-line label for its width, measured
    // with the context's font at the label's size; computed once per text.
    void layoutLines(AM_Context* context);
    const std::vector<std::string>& getLines() const { return lines; }

    void draw(AM_Context* context) override;
    // A click-through label is hit in the skin editor only.
    AM_ViewControl* getControlInPoint(const AM_Point& point, bool relative,
                                      AM_ViewControl* best) override;
    // The edit menu: the font control's entries, then the label's own.
    bool buildContextMenu(const AM_Point& point, bool open) override;
    // The label's own entries (edit menu, code 5, values 1 to 6).
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;

    // Set by the code that creates a multi-line label.
    uint8_t multiLine = 0;
    float lineHeight = 0.0f;

    bool isMetaDisplay() const { return metaDisplay != 0; }
    bool isClickThrough() const { return clickThrough != 0; }
    int32_t getTextCapacity() const { return textCapacity; }
    float getMeasuredHeight() const { return measuredHeight; }
    uint32_t getDrawCount() const { return drawCount; }
    // Draws of every label of the process.
    static uint32_t getTotalDrawCount();

private:
    void dropCaches();
    // Drops the cached abbreviation and lines when the label's width, font,
    // font size, the context's scale or its text mode (outlines or
    // monochrome bitmaps, which measure differently) differ from those they
    // were made for: a label resized in the skin editor or by a layout,
    // given another size, or drawn after "Text Antialiasing" was switched,
    // cuts and wraps its text anew.
    void dropStaleCaches(const AM_Context& context);
    // The long-text buffer with room for at least capacity bytes.
    void reserveLongText(int32_t capacity);
    // The display string cut with "..." moving left until it fits.
    void cutToFit(AM_Context* context, std::string& display, float available) const;
    void drawWrapped(AM_Context* context, const char* wrapped, const AM_Rect& r,
                     const AM_Rect& clip);
    void startTextInput();
    // The text typed in edit mode, when it differs from textBeforeEdit, as
    // one undo record.
    void recordTextEdit();
    bool popUpPendingMenu(const AM_Point& point, uint32_t modifiers);
    void toggleSavedFlag(uint8_t& flag, const char* name);

    char text[kTextBytes] = {};
    // The text when the skin editor's text input on it opened.
    std::string textBeforeEdit;
    std::string abbreviatedText;
    std::vector<std::string> lines;
    TextFit cachedFor;
    uint8_t userEdit = 1;
    uint8_t parentLabel = 0;
    uint8_t textLocked = 0;
    uint8_t parentHasMouse = 0;
    uint8_t metaDisplay = 0;
    uint8_t hasShadow = 0;
    int32_t textCapacity = 0;
    char* longText = nullptr;
    int32_t longTextBytes = 0;
    float measuredHeight = 0.0f;
    uint8_t clickThrough = 0;
    AM_View_MouseDelegate* pressHandler = nullptr;
    uint8_t fitTextToRect = 0;
    int32_t textTruncation = 0;
    uint32_t drawCount = 0;
};
