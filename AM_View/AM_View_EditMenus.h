// The skin editor's one-line edit field ("EditMenus"): it shows one value of
// another control (the target) or of a colour, and changes it by click,
// drag, wheel, double click or a popup menu. The inspector binds such fields
// to a control's colour slots, graphic slots, parameter ports, name and
// properties; colour editors bind them to colour components, panes to their
// layers. The field owns nothing it shows: it re-reads the bound storage on
// every timer tick, and opens its colour, graphic and parameter menus in the
// target's name, so that the target's own menu commands make the change.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_ViewControl.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class AM_Colour;
class AM_UndoObject;

// What a field is bound to.
enum AM_EditmenuMode : uint32_t
{
    k_EditmenuMode_Integer = 0,
    k_EditmenuMode_Colour = 1,
    k_EditmenuMode_Graphic = 2,
    k_EditmenuMode_Parameter = 3,
    k_EditmenuMode_Text = 4,
    k_EditmenuMode_ColourComponent = 6,
    k_EditmenuMode_Layer = 7,
    k_EditmenuMode_Property = 8,
};

class AM_View_EditMenus : public AM_ViewControl
{
public:
    // The components of a colour a field can edit.
    enum Component : uint32_t
    {
        kRed = 0,
        kGreen = 1,
        kBlue = 2,
        kAlpha = 3,
        kLocation = 4,
        kHue = 5,
        kSaturation = 6,
        kValue = 7,
    };
    static constexpr uint32_t kShownTextBytes = 64;
    static constexpr int32_t kRowHeight = 20;

    AM_View_EditMenus(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);

    // 67 (a text input ended): outside edit mode the text is read again.
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    const char* getTypeName() const override { return "EditMenus"; }
    void mouseDoubleClick(const AM_Point& point, uint32_t modifiers) override;
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    void mouseDrag(const AM_Point& point, uint32_t modifiers) override;
    // The notches of one run of the wheel (the view manager's gesture) are
    // one change of the history, which the run's end closes.
    void mouseWheel(int32_t delta, uint32_t modifiers) override;
    void beginWheelGesture() override;
    void endWheelGesture() override;
    // Follows the bound storage while the field is visible.
    void timer() override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    // The base's entries and "iterate".
    bool buildContextMenu(const AM_Point& point, bool open) override;
    void draw(AM_Context* context) override;
    void cloned(AM_ViewControl* copy) override;
    // "iterate" is written when set.
    void outputProperties(std::string* out) override;
    void setProperty(const char* name, int32_t id, const char* value) override;

    // ------------------------------------------------------- binding
    // An integer property becomes an integer field, a text property a text
    // field; floating-point and yes/no properties stay property fields.
    virtual void bindProperty(AM_ViewControl* target, const AM_View_Property& record);
    // value and the names may be null; the names list minimum, minimum + 1…
    virtual void bindInteger(AM_ViewControl* target, const char* caption, int32_t* value,
                             const AM_PropertyName* names, int32_t minimum, int32_t maximum);
    virtual void bindColour(AM_ViewControl* target, int32_t slot);
    virtual void bindColourComponent(AM_ViewControl* target, AM_Colour* colour, uint32_t component);
    virtual void bindGraphic(AM_ViewControl* target, int32_t slot);
    virtual void bindParam(AM_ViewControl* target, int32_t port);
    virtual void bindLayer(AM_ViewControl* target, int32_t layer);
    // capacity: the buffer's size in bytes.
    virtual void bindText(AM_ViewControl* target, char* text, uint32_t capacity,
                          const char* caption);
    // Reads the shown text of the colour, graphic, parameter and text modes.
    virtual void updateText();
    // Writes the value back (clamped), and tells the target (message 109).
    virtual void commitValue();
    // The value names as entries of the open menu; the entry number of the
    // current value, 0 when none.
    virtual int32_t buildValueMenu();

    uint32_t getMenuMode() const { return menuMode; }
    int32_t getFieldValue() const { return value; }
    int32_t getMinimum() const { return minimum; }
    int32_t getMaximum() const { return maximum; }
    const char* getShownText() const { return shownText; }
    AM_ViewControl* getTargetControl() const { return targetControl; }
    // Unbinds the field when its target is `gone` or a control inside it.
    void releaseTargetWithin(const AM_ViewControl* gone);
    // The colour a component field edits (null in the other modes) and the
    // component.
    AM_Colour* getBoundColour() const
    {
        return menuMode == k_EditmenuMode_ColourComponent
                   ? static_cast<AM_Colour*>(referencePointer)
                   : nullptr;
    }
    uint32_t getComponent() const { return component; }
    int32_t getSlotIndex() const { return static_cast<int32_t>(slotIndex); }
    const char* getCaption() const { return caption; }
    bool isIterate() const { return iterate != 0; }
    // The process-wide colour clipboard of the component fields.
    static bool isColourClipboardFull();
    static void clearColourClipboard();
    // The text drawn for the current state ("%d", the shown text, "YES",
    // "* layer"…); empty when the field draws a bar or nothing.
    void formatValue(char* out, size_t outBytes) const;

protected:
    // The menu of the colour slot in the target's name; its answer.
    bool openColourMenu(const AM_Point& point);
    bool openGraphicMenu(const AM_Point& point);
    bool openParameterMenu(const AM_Point& point);
    // The component as shown: × the scale rounded, hue in whole degrees.
    int32_t shownComponent() const;
    // The bytes of the bound text the field shows.
    size_t shownTextBytes() const;
    void commitProperty();
    // The target's propertyChanged, when storage is the bound property's
    // value: the control follows an edit as it follows a script line.
    void tellPropertyChanged(const void* storage);
    // Unbinds the field from a target that is going away.
    void forgetTarget();
    void drawComponentBar(AM_Context* context, const AM_Rect& r);
    // Opens an undo record of the target's looks; the caller closes it.
    void recordTargetChange();
    void closeTargetChange();

private:
    void setCaption(const char* text);
    // Binds a colour, graphic or parameter slot of the target: the slot's
    // name as the caption ("n/a" without one, `withoutTarget` without a
    // target) and the text read from it.
    void bindSlot(AM_ViewControl* target, int32_t slot, uint32_t mode, const char* slotName,
                  const char* withoutTarget);
    // The colour, graphic or parameter that the bound slot of the target
    // holds now; null in the other modes or without a target.
    const void* slotObject() const;
    // The name of value minimum + index, or null past the end of the names.
    const char* valueName(int32_t index) const;
    // Opens the record of a notch: within a run of the wheel the run's one
    // record, kept open for the run's next notches; a notch alone gets its
    // own, which endWheelStep closes.
    void beginWheelStep();
    void endWheelStep();

    uint8_t iterate = 0;
    uint32_t menuMode = k_EditmenuMode_Integer;
    AM_ViewControl* targetControl = nullptr;
    void* referencePointer = nullptr;
    char* boundText = nullptr;
    uint32_t textCapacity = 64;
    uint32_t slotIndex = 0;
    int32_t* boundInteger = nullptr;
    float* boundComponent = nullptr;
    uint32_t textAlignH = 1;
    uint32_t textAlignV = 1;
    float fontSize = 9.0f;
    float textOffsetY = -2.0f;
    int32_t minimum = 0;
    int32_t maximum = 16;
    int32_t value = 0;
    char shownText[kShownTextBytes] = {};
    const AM_PropertyName* valueNames = nullptr;
    AM_Point dragPoint;
    AM_View_Property property;
    uint8_t hsvComponent = 0;
    uint32_t component = 0;
    char caption[32] = {};
    AM_UndoObject* openRecord = nullptr;  // the record of the change in progress
    uint8_t wheelRun = 0;                 // a run of the wheel is open on the field
    AM_UndoObject* wheelRecord = nullptr; // the record that run opened
    // The target's name when a text input into the name itself began: the
    // end of the input renames by the rename rules from it.
    char nameBefore[AM_GuiObject::kNameBytes] = {};
    // What a text input types into: the field's own buffer, which the end of
    // the input copies into the bound text only while the field is still
    // bound to the text it began on (its control may leave the tree, and be
    // freed, while the input is open). typingInto is that text.
    std::vector<char> typedText;
    char* typingInto = nullptr;
};
