// The colour view (skin type "ColourView"): the skin editor's editor of the
// skin's named colours and gradients. It shows the edited colour as a swatch
// over a checker, creates, duplicates and renames colours and gradients,
// adds gradient elements and steps through the colour list with the wheel.
// Its listener ports "Red", "Green", "Blue" and "Alpha" follow value
// controls; set as the main editor it lays out a grid of component fields,
// five per gradient element, from the controls "*i*ColSlider_<row>_<k>".
// Colour views talk through messages: a view asks for a colour (107 with its
// own value), the main editor answers the chosen one (108).
//
// Thread: user interface, everything.
#pragma once

#include "AM_View/AM_ViewControl.h"

#include <cstdint>

class AM_Colour;
class AM_UndoObject;

// The messages of the colour editors.
namespace AM_ColourViewMsg
{
// The answers of a named colour (57) and of a graphic (58) to
// AM_Msg::kAnswerBack sent with that number; the sender is the colour or the
// graphic, the argument kAnswerBack.
constexpr uint32_t kColourAnswer = 57;
constexpr uint32_t kGraphicAnswer = 58;
// Select a colour (argument: -1, or the asker's value of 0 or more;
// pointer: the colour or null).
constexpr uint32_t kSelectColour = AM_ViewMsg::kInspectorShowColour;
// The colour chosen for an asker (argument: its value; pointer: the colour).
constexpr uint32_t kColourChosen = AM_ViewMsg::kInspectorColour;
} // namespace AM_ColourViewMsg

class AM_View_ColourView : public AM_ViewControl
{
public:
    static constexpr int32_t kListenerPorts = 4; // red, green, blue, alpha
    // The info record the colour word is shown in.
    static constexpr int32_t kInfoRecord = 1;
    static constexpr int32_t kSliderRows = 16;
    static constexpr int32_t kSlidersPerRow = 5;
    static constexpr float kSliderSpacing = 18.0f;
    // The width the parent gains beside the swatch column, and the height
    // beyond the rows.
    static constexpr float kParentExtraWidth = 156.0f;
    static constexpr float kParentExtraHeight = 48.0f;
    static constexpr int32_t kMaxWheelSteps = 300;
    // The rename buffer: the size of a colour's name.
    static constexpr uint32_t kNameBytes = AM_GuiObject::kNameBytes;
    // Menu items: the kind of colour items, and the command items (index in
    // the high half, kind 5).
    static constexpr int32_t kColourItem = 18;
    static constexpr int32_t kRename = 1;
    static constexpr int32_t kNewGradient = 2;
    static constexpr int32_t kAddElement = 3;
    static constexpr int32_t kDuplicate = 4;
    static constexpr int32_t kMainEditorItem = 1;

    // Named "ColourView <id>", no colour edited.
    AM_View_ColourView(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);
    const char* getTypeName() const override { return "ColourView"; }

    // Tells the listened controls, the info record and the other views of
    // the colour, and lays out the slider grid when the main editor.
    virtual void validateColourChange();
    // Hue, saturation and value from red, green and blue: for the edited
    // colour and the colours after it in the list, each with its elements.
    virtual void updateHsv();

    // 56, 57, 107, 67 (the rename) and 38 (a requester goes), then the base.
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    void listenerValueChanged(int32_t k, const void* value) override;
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    void mouseWheel(int32_t delta, uint32_t modifiers) override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    bool buildContextMenu(const AM_Point& point, bool open) override;
    void draw(AM_Context* context) override;
    void outputProperties(std::string* out) override;
    void setProperty(const char* name, int32_t id, const char* value) override;
    // The copy edits the same colour in the same way (HSV fields, main
    // editor), as the skin lines of this view would make it.
    void cloned(AM_ViewControl* copy) override;

    // The text of the info record for a colour: "RGBA: %X" of its colour
    // word.
    static void formatInfo(const AM_Colour& colour, char* out, size_t outBytes);

    AM_Colour* getEditColour() const { return editColour; }
    // Edits the colour (none for null) again, as an undo or redo of a
    // colour's making gives it back.
    void editAgain(AM_Colour* colour);
    bool isHsv() const { return hsv != 0; }
    bool isMainEditor() const { return mainEditor != 0; }
    AM_Object* getRequester() const { return requester; }
    int32_t getRequesterValue() const { return requesterValue; }

private:
    bool listensToRed() const { return getListenerLink(0) != nullptr; }
    void showName();
    // The listened controls get the edited colour's channels.
    void tellListened();
    void publishInfo();
    void selectColour(AM_Colour* colour);
    void sendSelect(AM_Colour* colour);
    void answerRequester(AM_Colour* colour);
    void openMenu(const AM_Point& point);
    bool handleCommand(int32_t index);
    void createGradient();
    void addElement();
    void duplicate();
    void startColourRename();
    void finishColourRename(uint32_t aborted);
    void receiveColourAnswer(AM_Colour* colour);
    void receiveSelect(AM_Object* sender, int32_t value, AM_Colour* colour);
    // The colours are skin data: a colour made, renamed or edited here is an
    // unsaved edit of the skin, which the skin editor then offers to save.
    void markSkinChanged();
    // Whether the colour is one of the skin's (an undo may have taken it
    // out); a colour taken out is edited no more.
    bool inSkin(const AM_Colour* colour) const;
    void forgetColour();
    // The step of the history that takes back the making of a colour (a
    // gradient's element when parent is given) and gives it again; before
    // is the colour the view edited until then.
    void recordMade(const char* stepName, AM_Colour* made, AM_Colour* parent, AM_Colour* before);
    // The same step opened, so that what follows from the making (an asker
    // given the colour) joins it, and closed.
    void beginMade(const char* stepName, AM_Colour* made, AM_Colour* parent, AM_Colour* before);
    void endMade();
    AM_Colour* stepColour(AM_Colour* from, int32_t delta) const;
    // The grid of component fields (main editor).
    void layoutSliders();
    void bindRow(AM_ViewControl* root, AM_ViewControl* templ, int32_t row, AM_Colour* element);
    void unbindRow(AM_ViewControl* root, int32_t row);

    AM_Colour* editColour = nullptr;
    uint8_t hsv = 0;
    uint8_t mainEditor = 0;
    AM_Object* requester = nullptr;
    int32_t requesterValue = 0;
    // Set while the listened controls are told the channels, so that their
    // echo does not count as an edit.
    bool syncing = false;
    // The open step of the history that a drag of a listened control
    // changes the colour in.
    AM_UndoObject* listenedRecord = nullptr;
    // The step of a colour's making while it is open.
    AM_UndoObject* madeRecord = nullptr;
    // The name typed by a rename, for the colour it was asked for.
    char renameBuffer[kNameBytes] = {};
    AM_Colour* renameTarget = nullptr;
};
