// The snapshot dial of the skin ("SnapshotDial"): N snapshot positions
// around a ring, clockwise from the top. The engine keeps snapshot s of a
// parameter P at P + s · (A - P), A being the same parameter of snapshot 1;
// selecting a snapshot rebases every control bound to P onto that copy.
// The ring's menu copies, pastes and interpolates the snapshots' values;
// the skin lists the parameters and their aliases as "s_parameter" and
// "s_offset" properties.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_ViewControl.h"

#include <array>
#include <cstdint>

class AM_View_Interface;

class AM_View_SnapshotDial : public AM_ViewControl
{
public:
    static constexpr int32_t kValuePort = 0;
    static constexpr int32_t kMeterPort = 1;
    static constexpr int32_t kMaxParameters = 64;
    static constexpr float kUnitsPerTurn = 336.0f;
    static constexpr int32_t kModuleNameMax = 15;
    enum Command : int32_t
    {
        kAutoSelect = 1,
        kRemove = 2,
        kFirstAlias = 3,
        kInterpolateBack = 20,
        kInterpolateOn = 21,
        kCopy = 30,
        kPaste = 31,
    };

    AM_View_SnapshotDial(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);

    const char* getTypeName() const override { return "SnapshotDial"; }
    bool isRound() const override { return true; }
    bool isMidiLearnable() const override { return true; }
    void connectParameterPort(int32_t i, ParamInfo* parameter) override;
    const void* getPortValuePointer(int32_t i) override;
    void setParameterValue(int32_t i, const void* value) override;
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    // Only a press in the inner area turns the dial; one on the ring picks a
    // snapshot and leaves the dial's parameter, so it begins no touch with
    // the host.
    bool pressEditsParameters(const AM_Point& point) const override { return !onRing(point); }
    void mouseDrag(const AM_Point& point, uint32_t modifiers) override;
    void mouseUp(const AM_Point& point, uint32_t modifiers) override;
    void mouseWheel(int32_t delta, uint32_t modifiers) override;
    void mouseDoubleClick(const AM_Point& point, uint32_t modifiers) override;
    void timer() override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    bool buildContextMenu(const AM_Point& point, bool open) override;
    void draw(AM_Context* context) override;
    void outputControl(std::string* out) override;
    void setProperty(const char* name, int32_t id, const char* value) override;
    // A copy made in the skin editor takes the snapshot parameters, their
    // aliases and AutoSelect, which the skin keeps with the control.
    void cloned(AM_ViewControl* copy) override;

    // The number of snapshot parameter j in the snapshot; 0 when P[j] is
    // below 1.
    virtual int32_t aliasedParameter(int32_t j, int32_t snapshot);

    // The ring index under a point, or -1 inside the ring or outside the dial.
    int32_t ringIndex(const AM_Point& point) const;
    bool onRing(const AM_Point& point) const;
    void selectSnapshot(int32_t snapshot);
    void turn(float step);
    int32_t getSnapshot() const { return static_cast<int32_t>(snapshot); }
    float getSnapshotCount() const { return count; }
    float getDialValue() const { return dialValue; }
    bool isAutoSelect() const { return autoSelect != 0; }
    void setAutoSelect(bool on) { autoSelect = on ? 1 : 0; }
    int32_t getParameterCount() const { return parameterCount; }
    int32_t getParameter(int32_t j) const { return parameters[j]; }
    int32_t getAlias(int32_t j) const { return aliases[j]; }
    bool hasScrapBook() const { return scrapBookFilled != 0; }

    // The snapshot parameters and their aliases, as the skin editor's undo
    // history keeps them.
    struct ParameterList
    {
        int32_t count = 0;
        std::array<int32_t, kMaxParameters> parameters{};
        std::array<int32_t, kMaxParameters> aliases{};
        bool operator==(const ParameterList&) const = default;
    };
    ParameterList getParameterList() const;
    // Takes the list over (a change in the skin editor, or its undo or
    // redo) and moves the controls with it: those of a parameter the list
    // leaves out show the parameter itself again, the others the selected
    // snapshot by their aliases. The scrap book, kept by places in the list,
    // is emptied.
    void applyParameterList(const ParameterList& list);

private:
    float valueOf(AM_View_Interface& face, int32_t parameter);
    bool isCopyable(AM_View_Interface& face, int32_t parameter);
    void write(AM_View_Interface& face, int32_t parameter, float v);
    void copySnapshot();
    void pasteSnapshot();
    void interpolate(bool clockwise);
    void showRingMenu(const AM_Point& point, int32_t index);
    void addParameterMenus(int32_t menu);
    static void removeParameter(ParameterList& list, int32_t parameter);
    // Runs an entry of the skin-editor menu (kAutoSelect, kRemove or an
    // alias entry) on the list of parameters.
    void changeParameterList(int32_t entryValue, int32_t number);
    int32_t wholeCount() const;

    float count = 8.0f;
    float dialValue = 0.0f;
    float meterValue = 0.0f;
    uint32_t snapshot = 0;
    int32_t autoSelect = 1;
    int32_t parameterCount = 0;
    int32_t parameters[kMaxParameters];
    int32_t aliases[kMaxParameters];
    float scrapBook[kMaxParameters] = {};
    // Per entry: the copy found the parameter in the copied snapshot.
    uint8_t scrapBookHolds[kMaxParameters] = {};
    uint8_t scrapBookFilled = 0;
    uint32_t menuSnapshot = 0;
    uint32_t interpolationTarget = 0;
    float lastY = 0.0f;
    // The press opened a menu: its release (or the release a later press
    // sends for it) turns nothing.
    uint8_t menuPress = 0;
};
