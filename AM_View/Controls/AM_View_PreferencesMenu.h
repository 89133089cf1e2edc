// The preferences list of the skin ("PreferencesMenu"): the editor's user
// preferences that carry option values, as a scrolling list of groups, each
// a header bar and one row per preference with its name and a value cell;
// a click on a value cell opens a popup of the options and a choice stores
// it. The skin shapes the content: groups of sections, shown names, value
// texts and ignore lists.
//
// Thread: user interface, everything (the row geometry is class-wide).
#pragma once

#include "AM_View/AM_FontControl.h"
#include "AM_View/AM_View_Pane.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AM_PrefRec;

class AM_View_PreferencesMenu : public AM_FontControl
{
public:
    static constexpr size_t kTextLimit = 30;
    static constexpr const char* kInfoLabel = "PreferencesMenuInfo";
    static constexpr const char* kAdvice =
        "* We recommend leaving the 'Base Latency' setting at '16 samples' unless your host "
        "supports regular buffer sizes. Setting 'Base Latency' to 'off' may cause audio "
        "distortion.\n";

    struct PreferencesMenuGroup
    {
        virtual ~PreferencesMenuGroup() = default;
        std::string name;
        std::vector<std::string> members;
        std::vector<AM_PrefRec*> rows; // not owned
        uint8_t expanded = 1;
        AM_Rect expandButton; // window coordinates
    };

    AM_View_PreferencesMenu(AM_ViewMan* viewMan, const AM_Rect& rect);
    ~AM_View_PreferencesMenu() override;
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);

    const char* getTypeName() const override { return "PreferencesMenu"; }
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    void showForLayer(bool show, uint32_t layerBits, bool siblings) override;
    void mouseDoubleClick(const AM_Point& point, uint32_t modifiers) override;
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    void mouseDrag(const AM_Point& point, uint32_t modifiers) override;
    void mouseUp(const AM_Point& point, uint32_t modifiers) override;
    void mouseWheel(int32_t delta, uint32_t modifiers) override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    void draw(AM_Context* context) override;
    void setProperty(const char* name, int32_t id, const char* value) override;
    void outputProperties(std::string* out) override;
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;
    void copyDisplaySettings(AM_View_PreferencesMenu& other) const;
    // A copy takes the list properties and the display settings too, and
    // shows its groups by them.
    void cloned(AM_ViewControl* copy) override;

    virtual bool isGroupIgnored(const char* section) const;
    virtual bool isPreferenceIgnored(const char* key) const;
    virtual void setPreferenceDisplayName(const char* key, const char* displayName);
    virtual void setValueDisplayName(const char* key, const char* value, const char* text);

    // The display text of the value: the last "All" entry, overridden by the
    // last entry of exactly that key; null when neither exists.
    const char* findValueDisplayName(const char* key, const char* value) const;
    // The groups of the preferences of the store's first list.
    void buildGroups();
    void layout();
    int32_t contentHeight() const;
    void clampScroll();
    // What a row shows: the list's display name of the key, else the key.
    const char* shownName(const AM_PrefRec& record) const;
    std::string valueText(const AM_PrefRec& record) const;
    // Opens the popup of a row's options at the point (editor coordinates).
    void openValuePopup(AM_PrefRec& record, const AM_Point& point);

    const std::vector<std::unique_ptr<PreferencesMenuGroup>>& getGroups() const { return groups; }
    float getScrollOffset() const { return scrollOffset; }
    const AM_Rect& getScrollPane() const { return scrollPane; }
    AM_PrefRec* getCurrentEditPreference() const { return currentEditPref; }
    int32_t getNameTextAlignment() const { return nameTextAlignment; }
    struct ValueCell
    {
        AM_Rect rect; // control-local
        AM_PrefRec* record;
    };
    const std::vector<ValueCell>& getValueCells() const { return valueCells; }
    float getTrackTop() const { return trackTop; }
    float getDownButtonTop() const { return downButtonTop; }

    // The class-wide geometry.
    static float gapYRow;
    static float gapXColumn;
    static float headerHeight;
    static float rowHeight;

private:
    struct DisplayName
    {
        std::string key, name;
    };
    struct ValueDisplayName
    {
        std::string key, value, text;
    };
    void addToGroup(const char* value);
    // The first display name the list has for the key; null without one.
    const char* ownDisplayName(const char* key) const;
    void readListProperty(const char* name, const char* value);
    void drawHeader(AM_Context* context, PreferencesMenuGroup& group, float x, float y, float w);
    void drawRow(AM_Context* context, AM_PrefRec& record, float y, bool advice);
    void drawScrollbar(AM_Context* context, float x, float y);
    float rowFontSize() const { return getFontSize(); }
    bool applyChoice(const char* value);

    std::vector<std::unique_ptr<PreferencesMenuGroup>> groups;
    std::vector<std::unique_ptr<PreferencesMenuGroup>> groupDefinitions;
    std::vector<DisplayName> displayNames;
    std::vector<ValueDisplayName> valueDisplayNames;
    std::vector<std::string> groupIgnoreList;
    std::vector<std::string> preferenceIgnoreList;
    std::vector<ValueCell> valueCells;

    float headerWidth = 200.0f;
    float headerFontSize = 10.0f;
    int32_t padding = 1;
    float scrollOffset = 0.0f;
    float scrollSpeed = 10.0f;
    AM_Rect scrollPane;
    int32_t nameTextAlignment = 0;
    int32_t headerTextAlignment = 0;
    int32_t valueTextAlignment = 0;
    int32_t displayInteger1 = 1;
    int32_t displayInteger2 = 1;
    float displayTextSize = 9.0f;
    int32_t headerTextVOffset = 0;
    float propertyNameWidth = 100.0f;
    float propertyNameOffsetX = 10.0f;
    float valueWidth = 100.0f;
    float downButtonTop = 0.0f;
    float handleTop = 0.0f; // window coordinates
    float trackTop = 0.0f;
    float trackHeight = 0.0f;
    float handleHeight = 0.0f;
    float controlHeight = 0.0f;
    float grabOffset = 0.0f;
    float scrollbarWidth = 15.0f;
    float scrollbarOffsetX = 0.0f;
    float expandButtonSizeFactor = 1.0f;
    float rowHeightFactor = 1.2f;
    int32_t showExpandButtons = 0;
    float underscoreLength = 0.0f;
    float underscoreWidth = 2.0f;
    float underscoreOffsetY = 0.0f;
    AM_PrefRec* currentEditPref = nullptr;
    uint8_t dragging = 0;
    AM_View_OverlayState overlays;
    // The header property descriptor's storage (class-wide in use).
    float headerHeightProperty = 15.0f;
};
