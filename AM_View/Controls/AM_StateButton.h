// A small text button whose look is picked from a list of states and whose
// mouse behaviour its owner supplies ("StateButton"). It holds no ports and
// changes nothing by itself: the owner (a tag filter, an inspector, a
// database-update indicator of a skin) fills the states with graphics and
// colours, sets the caption and the handlers, and switches stateIndex.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_FontControl.h"
#include "AM_View/AM_Layout.h"
#include "AM_View/Controls/AM_View_Button.h"
#include "AudioModulesFrame/foundation/AM_UserDataMixIn.h"

#include <cstdint>
#include <string>
#include <vector>

class AM_Colour;
class AM_Context;
class AM_Graphic;

namespace AM_StateButton
{

class Control;

// The look of one state. The skin owns the graphics and colours.
struct Entry
{
    static constexpr size_t kBackground = 0;
    static constexpr size_t kBorder = 1;
    static constexpr size_t kText = 2;
    static constexpr size_t kProgress = 3;

    // One null graphic, four null colours.
    Entry();

    // Element 0: the background (graphicMode 0) or the icon (graphicMode 1).
    std::vector<AM_Graphic*> graphics;
    // Background, border, text (black when null), progress; null: not drawn.
    std::vector<AM_Colour*> colours;
};

// Receives the button's double clicks, presses, drags and releases.
class MouseHandler
{
public:
    virtual ~MouseHandler() = default;
    virtual void doubleClick(Control* control, const AM_Point& point, uint32_t modifiers) = 0;
    // Whether the press is handled (a drag follows).
    virtual bool mouseDown(Control* control, const AM_Point& point, uint32_t modifiers) = 0;
    virtual void mouseDrag(Control* control, const AM_Point& point) = 0;
    virtual void mouseUp(Control* control, const AM_Point& point) = 0;
};

// What makes the button show a progress fill.
class ProgressSource
{
public:
    virtual ~ProgressSource() = default;
    // 0 to 1; 1 and above count as complete.
    virtual float getProgress(Control* control) = 0;
};

class Control : public AM_FontControl, public AM_UserDataMixIn, public AM_Layout::ResizeSetable
{
public:
    // Named "StateButton <id>" with one entry.
    Control(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);

    const char* getTypeName() const override { return "StateButton"; }

    // Surplus entries go from the end, new ones are appended empty; the
    // others keep their contents. stateIndex is not touched: the owner
    // brings it back into range (clampStateIndex).
    void resizeItems(size_t count);
    // The owners' rule after resizeItems: an index not below the count (or
    // below 0) becomes 0.
    void clampStateIndex();

    void mouseDoubleClick(const AM_Point& point, uint32_t modifiers) override;
    // With the context bit the press handler may decide first; otherwise
    // (or without a decision) the mouse handler's answer, false without one.
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    void mouseDrag(const AM_Point& point, uint32_t modifiers) override;
    void mouseUp(const AM_Point& point, uint32_t modifiers) override;
    // A stateIndex outside the entries draws nothing (logged).
    void draw(AM_Context* context) override;
    // The font control's four, then the four resize descriptors.
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;

    // Not owned; the owner keeps them alive while the button lives.
    AM_View_MouseDelegate* pressHandler = nullptr;
    MouseHandler* mouseHandler = nullptr;
    ProgressSource* progressSource = nullptr;
    int32_t stateIndex = 0;
    std::string text;
    float textInsetX = 0.0f;
    float textInsetY = 0.0f;
    // 0: the entry's graphic is the background; 1: a square icon at the left.
    uint32_t graphicMode = 0;
    std::vector<Entry> entries;

private:
    void drawFill(AM_Context* context, const Entry& entry, const AM_Rect& r);
    void drawCaption(AM_Context* context, const Entry& entry, const AM_Rect& area);
};

} // namespace AM_StateButton
