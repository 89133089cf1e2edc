// The one-line text field of the skin ("TextInput"): it shows a text, or a
// placeholder in a colour of its own while the text is empty, shortened from
// the left when it does not fit. A click opens the view manager's in-place
// edit field over it; when the edit ends the text goes to a delegate. The
// text belongs to the code that owns the field (a search field, say): it
// has no parameter ports and is not written to skin scripts.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_FontControl.h"
#include "AM_View/AM_Layout.h"

#include <cstdint>
#include <string>

class AM_View_TextInput;

// Told when an edit of a text field ends.
class AM_TextInputDelegate
{
public:
    virtual ~AM_TextInputDelegate() = default;
    // The text is the field's text after the edit: the typed one, or the
    // old one when the edit was aborted.
    virtual void textInputEnded(AM_View_TextInput* field, const char* text, bool aborted) = 0;
};

class AM_View_TextInput : public AM_FontControl, public AM_Layout::ResizeSetable
{
public:
    // The in-place edit writes straight into these buffers (zero included).
    static constexpr size_t kTextBytes = 256;
    static constexpr size_t kPlaceholderBytes = 64;
    // Colour slots.
    enum Colour : int32_t
    {
        kBackground = 0,
        kBackgroundDisabled = 1,
        kTextColour = 2,
        kTextDisabled = 3,
        kTextNotSet = 4,
        kTextNotSetDisabled = 5,
        kCursorColour = 6,
    };

    AM_View_TextInput(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);

    const char* getTypeName() const override { return "TextInput"; }
    // 67 (the edit ended): the text is what the edit left, the delegate
    // hears of it and the field is redrawn.
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    // Any button opens the in-place edit; false.
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    // In edit mode "+" and "-" change the font size.
    bool enterValueText(int32_t key, uint32_t modifiers) override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    // The name, the font entries and the three alignments.
    bool buildContextMenu(const AM_Point& point, bool open) override;
    void draw(AM_Context* context) override;
    // "empty string replace": the skin editor wrote a new placeholder.
    void propertyChanged(const char* name) override;
    void outputControl(std::string* out) override;
    // A copy made in the skin editor fits its text as its source does (a
    // switch only the script sets, which no property table lists).
    void cloned(AM_ViewControl* copy) override;
    void setProperty(const char* name, int32_t id, const char* value) override;
    // The font control's four, "text truncation", "empty string replace",
    // then the four resize properties.
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;

    // At most 255 bytes are kept (cut at a whole character).
    void setText(const char* newText) override;
    const char* getText() const override { return text; }
    void clearText();
    void setPlaceholder(const char* newPlaceholder);
    const char* getPlaceholder() const { return placeholder; }
    void clearPlaceholder();

    void setDelegate(AM_TextInputDelegate* newDelegate) { delegate = newDelegate; }
    AM_TextInputDelegate* getDelegate() const { return delegate; }
    bool isFitTextToRect() const { return fitTextToRect != 0; }
    int32_t getTextTruncation() const { return textTruncation; }
    float getMeasuredHeight() const { return measuredHeight; }
    // Whether the field shows its placeholder now.
    bool showsPlaceholder() const { return text[0] == 0 && placeholder[0] != 0; }
    // The colour slot the text is painted with now; -1 for opaque black.
    int32_t textColourSlot() const;

private:
    static void copyCut(char* buffer, size_t bytes, const char* source);

    char text[kTextBytes] = {};
    std::string displayText;
    char placeholder[kPlaceholderBytes] = {};
    std::string placeholderDisplay;
    // The width, font, size, scale and text mode the two abbreviations were
    // made for.
    TextFit abbreviatedFor;
    float measuredHeight = 0.0f;
    uint8_t fitTextToRect = 0;
    int32_t textTruncation = 1;
    AM_TextInputDelegate* delegate = nullptr;
};
