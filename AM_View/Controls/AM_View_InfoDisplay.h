// The status panel of the editor ("InfoDisplay"). By priority it shows the
// progress of a running soundset operation, a drop hint while something is
// dragged over the editor, for a while the value info a control posted, and
// otherwise the status text (the loaded preset's name) or the instance
// name, with the current compatibility mode faint behind it. It takes
// preset files dropped on it, offers the button actions "init plugin state"
// and "init plugin state confirm", and its click menu lists the presets of
// the current folder, "init", output channels, modes and MIDI-learn pages.
//
// Thread: user interface.
#pragma once

#include "AM_Files/AM_DragDrop.h"
#include "AM_View/AM_FontControl.h"
#include "AM_View/AM_View_ButtonActions.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AM_PresetListTarget;
class SharedProgress;
struct AM_ValueHint;

class AM_View_InfoDisplay : public AM_FontControl,
                            public View_AbstractButtonActionProvider,
                            public AM_DragDrop::Receiver
{
public:
    enum Port : int32_t
    {
        kModePort = 0,
        kMidiModePort = 1,
        kMidiTypePort = 2,
        kPagesPort = 3,
    };
    static constexpr int32_t kNameChars = 32;
    // The view manager's info record of the skin editor ("edit info").
    static constexpr uint32_t kEditInfoRecord = 1;
    // Ticks the value info stays after a control posted it.
    static constexpr int32_t kInfoTicks = 100;
    // Ticks after a status text or a preset change during which value info
    // of record 0 is ignored.
    static constexpr int32_t kHoldOffTicks = 10;
    // Ticks between two readings of the mode parameter, plus one.
    static constexpr int32_t kModeRefreshTicks = 50;
    // How long a cancelled operation stays shown, in 100-nanosecond units.
    static constexpr uint64_t kCancelledShownUnits = 60000000;
    // Pixels below the display that still hit it when the channel entries
    // are on.
    static constexpr float kChannelHitExtension = 12.0f;
    // A value text this long or longer goes to the second line.
    static constexpr size_t kLargeValueChars = 14;
    // The monotonic clock of the progress view, in 100-nanosecond units.
    using Clock = uint64_t (*)();

    AM_View_InfoDisplay(AM_ViewMan* viewMan, const AM_Rect& rect);
    ~AM_View_InfoDisplay() override;
    // Constructs the display and registers its two actions.
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);

    const char* getTypeName() const override { return "InfoDisplay"; }
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    void connectParameterPort(int32_t i, ParamInfo* parameter) override;
    View_AbstractButtonActionProvider* getButtonActionProvider() override { return this; }
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    // Wheel steps are not passed on.
    void mouseWheel(int32_t delta, uint32_t modifiers) override
    {
        (void)delta;
        (void)modifiers;
    }
    bool mouseEnter(const AM_Point& previous, const AM_Point& point) override;
    // Leaving edit mode ends the edit info (record 1, the bounds of the
    // control picked last) at once: the status view is drawn again.
    void setEditMode(bool on) override;
    void timer() override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    bool buildContextMenu(const AM_Point& point, bool open) override;
    void draw(AM_Context* context) override;
    void showForLayer(bool show, uint32_t layerBits, bool siblings) override;
    AM_ViewControl* getControlInPoint(const AM_Point& point, bool relative,
                                      AM_ViewControl* best) override;
    void outputProperties(std::string* out) override;
    void setProperty(const char* name, int32_t id, const char* value) override;
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;
    // The copy shows the info records this display shows and keeps its
    // channel entries (the two kept by its own script lines).
    void cloned(AM_ViewControl* copy) override;

    // The provider face of the button actions.
    const char* getProviderName() const override { return getName(); }
    const char* getProviderTypeName() const override { return "InfoDisplay"; }
    // The drop receiver.
    AM_DragDrop::ReceiverResponse getDropAction(AM_DragDrop::Session& session) override;
    bool performDrop(AM_DragDrop::Session& session) override;

    // Creates the two actions and adds them to the provider's list.
    virtual void registerActions();
    // Reads the mode parameter when the display is shown and port 0 bound.
    virtual void refreshMode();
    // Resets the engine to the initial preset in one undo group: the current
    // preset file and folder, the preset text with the default author, the
    // locked parameters' views and "SET_PLUGIN_INIT_STATE".
    virtual void initPluginState();

    // The initial preset text with the author in its metadata block, or
    // without the block for an empty author. The author is escaped as the
    // preset writer escapes metadata, so no author text can close the block
    // or add lines of its own.
    static std::string initialPresetText(const char* author);
    // The instance name as drawn: converted from Windows-1252 when it is not
    // valid UTF-8.
    std::string shownInstanceName() const;
    static void setClock(Clock clock);

    const char* getInstanceName() const { return instanceName; }
    const std::string& getStatusText() const { return statusText; }
    const std::string& getDropHint() const { return dropHint; }
    bool hasProgress() const { return progress != nullptr; }
    int32_t getInfoCountdown() const { return infoCountdown; }
    uint32_t getInfoRecord() const { return infoRecord; }
    uint32_t getInfoTypes() const { return infoTypes; }
    bool hasChannelMenu() const { return channelMenu != 0; }
    int32_t getCurrentMode() const { return currentMode; }
    int32_t getModeMax() const { return modeMax; }
    float getStatusFontSize() const { return statusFontSize; }
    const std::vector<std::string>& getModeNames() const { return modeNames; }
    const std::vector<std::string>& getPresetPaths() const { return presetPaths; }
    float getBigFontScale() const { return bigFontScale; }
    float getProgressPercent() const { return progressPercent; }

private:
    void passOnDisplayChain(AM_Object* sender, uint32_t message, uint32_t argument, void* pointer);
    void followProgress();
    void connectFreePorts();
    AM_PresetListTarget* presets();
    // Drawing (AM_View_InfoDisplayDraw.cpp).
    AM_Rect lineRect(float offset) const;
    void drawProgress(AM_Context* context, const AM_Rect& text);
    void drawStatus(AM_Context* context, const AM_Rect& text);
    void fitStatusText(AM_Context* context, const AM_Rect& text);
    void drawValueInfo(AM_Context* context, const AM_Rect& text);
    const char* valueInfoTitle(const AM_ValueHint& hint) const;
    // Menus (AM_View_InfoDisplayMenu.cpp).
    void addMidiEntries(bool context);
    void addChannelEntries();
    void addModeEntries(bool anything);

    char instanceName[kNameChars] = {};
    std::string statusText;
    int32_t infoCountdown = 10;
    int32_t infoHoldOff = 10;
    uint32_t infoTypes = 0xFFFF;
    uint32_t infoRecord = 1;
    uint32_t channelMenu = 0;
    int32_t modeMax = 0;
    int32_t currentMode = 0;
    int32_t modeRefresh = kModeRefreshTicks;
    std::vector<std::string> modeNames;
    std::vector<std::string> midiModeNames;
    std::vector<std::string> midiTypeNames;
    float bigFontScale = 2.4f;
    float topOffset = 0.05f;
    float bottomOffset = 0.5f;
    float bigOffset = -0.1f;
    uint8_t statusFitPending = 0;
    // What the status size was chosen for (the width, font, large size,
    // scale and text mode: outlines and bitmaps advance differently).
    TextFit statusFitFor;
    float statusFontSize = 9.0f;
    uint32_t statusVAlign = 0;
    std::string dropHint;
    std::shared_ptr<SharedProgress> progress;
    uint64_t progressEndTime = 0;
    uint8_t progressEnded = 0;
    std::string progressText;
    float progressPercent = 0.0f;
    int32_t progressTotal = 0;
    int32_t progressDone = 0;
    std::vector<std::string> presetPaths;
};
