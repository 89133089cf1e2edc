// The on-off button of the skin ("Button On-Off") and the radio group
// ("Radio/Buttongroup"). A press switches the button's parameter between the
// minimum and its on value; a button can also mirror its state into a second
// parameter, show and hide a pane, lead or follow a group of clones that
// share one parameter, run the button actions it is bound to, pop up a menu
// parameter's menu, run a view-manager command (with a menu of web pages and
// documents) and turn itself off again after release ("Push Only"). The
// radio group flips single bits of up to eight integer parameters, one row
// per set bit of each parameter's maximum.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_View_ButtonActions.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class AM_Context;

// An object that may take a button's presses before the button does.
class AM_View_MouseDelegate
{
public:
    virtual ~AM_View_MouseDelegate() = default;
    // Whether it took the press; result is then the press's answer.
    virtual bool handlePress(AM_ViewControl* control, const AM_Point& point, uint32_t modifiers,
                             bool& result) = 0;
};

class AM_View_Button : public AM_ViewControl, public View_ButtonActionClient
{
public:
    using AM_ViewControl::addChild;
    static constexpr int32_t kValuePort = 0;
    static constexpr int32_t kMirrorPort = 1;
    static constexpr int32_t kMenuPort = 2;
    // The command that opens the web menu ("_web") and the link command.
    static constexpr uint32_t kWebCommand = 0x5F776562;
    static constexpr uint32_t kLinkCommand = 0x5F6C6E6B;
    // Ticks a push-only press stays on at least.
    static constexpr int32_t kPushTicks = 3;
    // Sub-codes of the web menu (code 5).
    enum WebItem : int32_t
    {
        kSiteItem = 616,
        kForumItem = 617,
        kTwitterItem = 618,
        kFacebookItem = 619,
        kYouTubeItem = 620,
        kDocsItem = 621,
        kReportItem = 622,
        kInstallItem = 623,
    };

    AM_View_Button(AM_ViewMan* viewMan, const AM_Rect& rect);
    ~AM_View_Button() override;
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);

    const char* getTypeName() const override { return "Button On-Off"; }
    const char* getClientName() const override { return getName(); }
    // 46 from the master: its value; 74: the pane follows the value.
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    void connectParameterPort(int32_t i, ParamInfo* parameter) override;
    void setParameterValue(int32_t i, const void* value) override;
    // The value port's text is the button's own (postValueInfo) for every
    // change the header follows (the host's, an undo step's), as for the
    // button's own press.
    void updateValueString(int32_t i, const void* value) override;
    void mouseDoubleClick(const AM_Point& point, uint32_t modifiers) override;
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    void mouseUp(const AM_Point& point, uint32_t modifiers) override;
    bool mouseEnter(const AM_Point& previous, const AM_Point& point) override;
    void timer() override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    bool buildContextMenu(const AM_Point& point, bool open) override;
    void draw(AM_Context* context) override;
    // The skin editor's copy takes what the skin saves outside the property
    // table: push-only, command, pane, bound actions and the master's group.
    // A copy made together with its pane (beside it or inside it) opens the
    // pane's copy, and one made together with the provider of a bound action
    // (a table's "next Page") runs the provider copy's action of that name,
    // made before it or later (kControlCloned).
    void cloned(AM_ViewControl* copy) override;
    void outputProperties(std::string* out) override;
    void setProperty(const char* name, int32_t id, const char* value) override;
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;
    bool isMidiLearnable() const override { return true; }
    // A push-only press is momentary: its value goes back to the minimum
    // ticks after the press's record closed, so the record would give back
    // the minimum on undo and leave the button on for good on redo. It
    // records only a parameter undone as a whole state.
    bool pressRecordsUndo() const override;

    // onText = offText = text, with the push-only switch and the command.
    void setupButton(uint32_t commandCode, const char* text, bool push);
    // The text shown on and off; for the command "_lnk" the link target.
    void setText(const char* text) override { onText = offText = text ? text : ""; }
    void attachPane(AM_ViewControl* pane);
    // Shows the client pane when the value is not 0, hides it otherwise.
    void applyToPane();
    // Value hint 0 with the value's text.
    void postValueInfo();
    // Value hint 0 with the text of `shown` (a value the parameter takes).
    void postValueInfoOf(float shown);
    // The copy of a clone; a master's copy follows the master.
    AM_View_Button* cloneButton();
    // Whether value equals onValue.
    bool isOn() const { return value == onValue; }
    // Whether a document, folder or address may be opened and the opener
    // that does it (xdg-open by default); a test records the targets.
    using ShellOpener = std::function<bool(const std::string& target)>;
    static void setShellOpener(ShellOpener opener);
    // The user guide in the documentation folder, or empty.
    std::string findUserGuide() const;

    // The fields other subsystems set directly.
    float minValue = 0.0f;
    float maxValue = 1.0f;
    float value = 0.0f;

    float getOnValue() const { return onValue; }
    void setOnValue(float v) { onValue = v; }
    bool isPushOnly() const { return pushOnly != 0; }
    uint32_t getCommand() const { return command; }
    AM_ViewControl* getClientPane() const { return clientPane; }
    AM_View_Button* getMaster() const { return master; }
    bool isMasterButton() const { return isMaster != 0; }
    int32_t getPushCountdown() const { return pushCountdown; }
    const char* getOnText() const { return onText.c_str(); }
    void setPressHandler(AM_View_MouseDelegate* handler) { pressHandler = handler; }

private:
    // Whether port 0's formatter writes the value hint's text rather than
    // the value texts; brings the value texts back for "generic".
    bool formatterWritesValue();
    void copySettingsTo(AM_View_Button& copy);
    // Takes the copy the clone made of the pane or of an action provider
    // this copy's original names, when it was copied together with this
    // copy.
    void takeCopiesOfNamed(AM_ViewControl& made);
    bool pressClone();
    void toggle();
    bool runCommand(const AM_Point& point, uint32_t modifiers);
    bool normalActions(const AM_Point& point, uint32_t modifiers);
    bool openWebMenu(const AM_Point& point);
    void runWebItem(int32_t sub, const AM_MenuEntry* entry);
    bool handleEditCommand(int32_t code, int32_t sub, const AM_MenuEntry* entry);
    void sendValue(int32_t port, float v);
    void drawText(AM_Context* context, bool on);

    float defaultValue = 0.0f;
    float onValue = 1.0f;
    std::string offText = "Off";
    std::string onText = "On";
    int32_t textAlign = 1;
    int32_t textVAlign = 1;
    float fontSize = 9.0f;
    float textOffsetY = -2.0f;
    int32_t pushOnly = 0;
    uint32_t command = 0;
    AM_ViewControl* clientPane = nullptr;
    uint8_t isMaster = 0;
    AM_View_Button* master = nullptr;
    int32_t pushCountdown = 0;
    uint8_t followPane = 0;
    std::unique_ptr<AM_String32[]> valueTexts;
    int32_t valueTextCount = 0;
    // Offered every press first; not owned.
    AM_View_MouseDelegate* pressHandler = nullptr;
};

class AM_View_Radio : public AM_ViewControl
{
public:
    static constexpr int32_t kPorts = 8;

    AM_View_Radio(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);

    const char* getTypeName() const override { return "Radio/Buttongroup"; }
    void mouseDoubleClick(const AM_Point& point, uint32_t modifiers) override;
    // The second click of a double click is one more press of its row,
    // with the undo step every press has.
    bool doubleClickIsPress() const override { return true; }
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    // A press changes the parameter of its row alone: the host hears the
    // gesture of that one (mouseDown holds it), not of every port.
    bool pressEditsParameters(const AM_Point& point) const override
    {
        (void)point;
        return false;
    }
    // The port of the row under the point; -1 below the last row.
    int32_t portAtPoint(const AM_Point& point) override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    bool buildContextMenu(const AM_Point& point, bool open) override;
    void draw(AM_Context* context) override;

    // The rows of every bound port, in port order.
    int32_t countRows() const;
    // The row under the point; -1 below the last row.
    int32_t rowAt(const AM_Point& point) const;
    // The value with the (row+1)-th set bit of the maximum flipped; the
    // value unchanged (logged) when the maximum has no such bit.
    static int32_t flipBitForMaxValue(int32_t value, int32_t maximum, int32_t row);

private:
    int32_t maximumOf(int32_t port) const;
    // The port of the row and the row's index among that port's rows;
    // false for no row.
    bool portOfRow(int32_t row, int32_t& port, int32_t& rowInPort) const;

    int32_t textAlign = 1;
    int32_t textVAlign = 1;
    float fontSize = 9.0f;
    float textOffsetY = -2.0f;
    int32_t rowCount = 0;
};
