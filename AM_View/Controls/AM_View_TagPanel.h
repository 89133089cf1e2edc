// The scrolled list of tag sections shared by the tag filter and the preset
// inspector: a content stack of collapsible headers holding line flows of
// small tag buttons, a vertical scroll bar at the right edge, and the
// property set that shapes the headers, the flows and the buttons. The
// panel keeps the content placed under the scroll offset, relays it out
// when its size changes, and draws the background and the scroll bar; what
// the sections hold and what a press on a tag does is the owner's.
//
// Thread: user interface, everything.
#pragma once

#include "AM_View/AM_AGG_ViewMan.h"
#include "AM_View/AM_Layout.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/Controls/AM_ScrollBar.h"
#include "AM_View/Controls/AM_StateButton.h"
#include "AM_View/Controls/AM_View_Button.h"

#include <cstdint>
#include <string>

class AM_View_Header;

class AM_View_TagPanel : public AM_ViewControl,
                         public AM_Layout::ResizeSetable,
                         public AM_StateButton::MouseHandler,
                         public AM_View_MouseDelegate,
                         public AM_EnflateListener
{
public:
    // The colour and graphic slots of the owner the panel draws with. The
    // background colour and graphic and the header colours sit in the same
    // slots in every owner; these differ.
    struct Slots
    {
        int32_t scrollbarBackground;
        int32_t scrollbarFrame;
        int32_t scrollbarHandle;
        int32_t triangleOpenGraphic;
        int32_t triangleClosedGraphic;
    };
    static constexpr int32_t kBackgroundColour = 0;
    static constexpr int32_t kBackgroundGraphicSlot = 0;
    static constexpr int32_t kHeaderBackgroundColour = 2;
    static constexpr int32_t kHeaderTextColour = 3;
    static constexpr int32_t kHeaderLineColour = 5;

    AM_View_TagPanel(AM_ViewMan* viewMan, const AM_Rect& rect, const Slots& slots);
    ~AM_View_TagPanel() override;

    // ------------------------------------------------ the control face
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    void mouseDrag(const AM_Point& point, uint32_t modifiers) override;
    void mouseUp(const AM_Point& point, uint32_t modifiers) override;
    void mouseWheel(int32_t delta, uint32_t modifiers) override;
    void draw(AM_Context* context) override;
    void paintTree(AM_Context* context, const AM_Rect& dirty, bool drawControls, bool decorations,
                   bool siblings) override;
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;

    // ----------------------------------------- the buttons' delegates
    // The buttons keep their own press behaviour unless an owner takes it.
    void doubleClick(AM_StateButton::Control* control, const AM_Point& point,
                     uint32_t modifiers) override;
    bool mouseDown(AM_StateButton::Control* control, const AM_Point& point,
                   uint32_t modifiers) override;
    void mouseDrag(AM_StateButton::Control* control, const AM_Point& point) override;
    void mouseUp(AM_StateButton::Control* control, const AM_Point& point) override;
    bool handlePress(AM_ViewControl* control, const AM_Point& point, uint32_t modifiers,
                     bool& result) override;

    // Flags the content stack and every container in it for a new layout.
    void relayout();
    // The properties every tag panel has, without the control's own.
    int32_t addTagPanelProperties(AM_View_Property* descriptors);

    AM_Layout::Stack* getContent() const { return content; }

protected:
    bool drawingReady() const;
    void layoutContent();
    void updateScrollGeometry();
    // The content's place: the panel less the scroll bar.
    void resetContentRect();
    // Moves the content by a changed offset; the stack re-places its
    // children, an owner with nested containers re-places those as well.
    virtual void relocateContent();
    // Deletes the content tree.
    void dropContent();
    // A new, empty content stack under the panel.
    void makeContent(float spacing);
    // A collapsible section header in the panel's header look.
    AM_View_Header* makeSectionHeader(const std::string& title);
    // A line flow for tag buttons, as wide as the content.
    AM_Layout::LineFlow* makeTagFlow(const std::string& baseName);
    // Hands the button's presses to the panel and gives it the tag text look.
    void styleTagButton(AM_StateButton::Control& button);
    // The width of a tag button's text with its margins, in skin units,
    // measured at the editor's scale in the text mode its window draws in.
    float tagTextWidth(const std::string& text) const;

    float layoutLineHeight = 16.0f;
    float tagSeparatorLineSize = 1.0f;
    int32_t separatorLineAlign = 1;
    float tagItemSpacing = 4.0f;
    float tagTextMarginH = 2.0f;
    float tagTextMarginV = 2.0f;
    float tagItemHeight = 14.0f;
    float tagFontSize = 9.0f;
    float tagFontVOffset = -2.0f;
    int32_t tagLineAlign = 0;
    int32_t headerAlignment = 0;
    int32_t headerTrianglePosition = 0;
    float headerFontSize = 10.0f;
    float headerFontVOffset = -2.0f;
    float headerLineSize = 1.0f;
    AM_Rect contentRect{0, 0, 0, 0};
    AM_ScrollBar scrollBar;
    float scrollBarWidth = 16.0f;
    AM_Layout::Stack* content = nullptr;

private:
    Slots slots;
};
