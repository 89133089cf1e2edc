// The XY pad of the skin ("XY"): one handle that sets two parameters at
// once, the pad's X and Y position. Bound to the core module's pad
// positions ("X_1" .. "Y_4") it drives two metas, and under the product
// "Strix2" its context menu offers the XY wizard, which fills the meta
// slots of the pad with a ready-made set of targets.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_ViewControl.h"

#include <cstdint>

class AM_View_Interface;

// One row of a wizard table; a row whose module is "-" ends the table.
struct XYWizardEntry
{
    uint32_t axis;      // 0 X, 1 Y
    char module[8];     // module short name
    char parameter[24]; // parameter short name
    float upperPercent; // where the upper offset reaches, in % of the range
    float lowerPercent; // the same for the lower offset
};

class AM_View_XY : public AM_ViewControl
{
public:
    static constexpr int32_t kXPort = 0;
    static constexpr int32_t kYPort = 1;
    static constexpr int32_t kFirstWizard = 1000;
    static constexpr int32_t kOwnCommand = 5;
    static constexpr int32_t kMaxMeta = 8;
    static constexpr int32_t kMaxSlot = 8;

    AM_View_XY(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);

    using AM_ViewControl::addChild;
    const char* getTypeName() const override { return "XY"; }
    void connectParameterPort(int32_t i, ParamInfo* parameter) override;
    void setParameterValue(int32_t i, const void* value) override;
    void mouseDoubleClick(const AM_Point& point, uint32_t modifiers) override;
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    void mouseDrag(const AM_Point& point, uint32_t modifiers) override;
    void mouseUp(const AM_Point& point, uint32_t modifiers) override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    void addChild(AM_ViewControl* child, uint32_t layerMask, bool offsetToParent) override;
    void draw(AM_Context* context) override;

    // Appends the wizard entries to the open menu (product "Strix2" only).
    virtual void addWizardMenuItems();
    // Fills the pad's meta slots from the wizard's table.
    virtual void runWizard(int32_t wizard);

    // The wizard table of a number (1000 .. 1003) with its menu text and
    // title; null for any other number.
    static const XYWizardEntry* wizardTable(int32_t wizard, const char** menuText,
                                            const char** title);
    int32_t getPadNumber() const { return padNumber; }
    float getX() const { return xValue; }
    float getY() const { return yValue; }
    float getMinX() const { return minX; }
    float getMaxX() const { return maxX; }

private:
    void placeHandle(const AM_Point& point);
    bool isWizardProduct() const;
    // Writes the value to the engine and to the connected controls, inside
    // the wizard's undo step.
    void writeParameter(AM_View_Interface& face, const ParamInfo& parameter, float value);
    void writeText(AM_View_Interface& face, const ParamInfo& parameter, const char* text);
    // One record of the table; false when the wizard must stop.
    bool setUpSlot(AM_View_Interface& face, const XYWizardEntry& entry, int32_t& xCount,
                   int32_t& yCount);
    bool clearSlots(AM_View_Interface& face, int32_t meta, int32_t from, const char* failure);

    float minX = -100.0f;
    float maxX = 100.0f;
    float defaultX = 0.0f;
    float xValue = 0.0f;
    float minY = -100.0f;
    float maxY = 100.0f;
    float defaultY = 0.0f;
    float yValue = 0.0f;
    int32_t padNumber = -1;
    AM_Point pressPoint;
    uint8_t undoOpen = 0;
    // The press opened the menu: its release (or the release a later press
    // sends for it) places no handle.
    uint8_t menuPress = 0;
};
