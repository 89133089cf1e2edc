// A collapsible section header ("Header"): a strip with a title, an optional
// triangle that shows whether the section is open and an optional line
// under the title. Its first child is the section's content, kept right
// under the strip; open, the header is as tall as the strip and the content,
// collapsed only the strip remains.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_FontControl.h"
#include "AM_View/AM_Layout.h"
#include "AM_View/Controls/AM_View_Button.h"
#include "AudioModulesFrame/foundation/AM_UserDataMixIn.h"

#include <cstdint>
#include <string>

class AM_Context;
class AM_EnflateListener;

class AM_View_Header : public AM_FontControl,
                       public AM_Layout::ResizeSetable,
                       public AM_Layout::ILayouter,
                       public AM_UserDataMixIn
{
public:
    enum TrianglePosition : uint32_t
    {
        kNoTriangle = 0,
        kTriangleLeft = 1,
        kTriangleRight = 2,
    };
    enum Colour : int32_t
    {
        kBackground = 0,
        kBackgroundDisabled = 1,
        kText = 2,
        kTextDisabled = 3,
        kTriangle = 4,
        kLine = 5,
    };
    enum Graphic : int32_t
    {
        kBackgroundGraphic = 0,
        kBackgroundDisabledGraphic = 1,
        kTriangleEnflated = 2,
        kTriangleDeflated = 3,
    };
    static constexpr float kDefaultHeaderHeight = 16.0f;

    // Named "Header <id>"; a "Text" slot that took a default becomes the
    // skin colour "black".
    AM_View_Header(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);

    const char* getTypeName() const override { return "Header"; }

    // Nothing when the state is already so. Otherwise the enclosing layout
    // container is flagged and the listener told; the height follows at the
    // next layout pass or draw.
    void setCollapsed(bool on);
    bool isCollapsed() const { return collapsed != 0; }
    // The section's content: the first child when it is a control.
    AM_ViewControl* getContent() const { return getFirstChildControl(); }
    // Collapsed or without content: the strip alone. Open: the content is
    // put under the strip and the height becomes strip plus content.
    void updateHeight();

    void setText(const char* newText) override;
    const char* getText() const override { return text.c_str(); }
    void clearText();

    // A context click goes to the mouse delegate first; a click on the
    // triangle opens or closes the section. Never starts a drag.
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    // In edit mode "+" and "-" change the font size (never below 3).
    bool enterValueText(int32_t key, uint32_t modifiers) override;
    bool buildContextMenu(const AM_Point& point, bool open) override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    void draw(AM_Context* context) override;
    void setProperty(const char* name, int32_t id, const char* value) override;
    // After the font control's lines, the lines setProperty reads: the title
    // ("labeltext", when there is one) and the text settings that differ
    // from the font control's defaults, since the header offers no font
    // descriptors that would write them.
    void outputProperties(std::string* out) override;
    // The copy takes the title and the strip's height.
    void cloned(AM_ViewControl* copy) override;
    // "text truncation", "render style", "triangle position", then the four
    // resize descriptors (the font control's are not offered).
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;

    bool performLayout(AM_Context* context, const AM_Rect& clip) override;
    void relocate() override;

    std::string text;
    // The left abbreviation of text; empty: not computed yet.
    std::string displayText;
    float headerHeight = kDefaultHeaderHeight;
    // 0 "none", 1 "left".
    int32_t textTruncation = 1;
    // 0 "none", 1 "undeline"; kept with the control, the drawing ignores it.
    int32_t renderStyle = 0;
    int32_t trianglePosition = kNoTriangle;
    // Not owned; set by the creator.
    AM_EnflateListener* enflateListener = nullptr;
    AM_View_MouseDelegate* mouseDelegate = nullptr;

private:
    // The layout container the header sits in, or null.
    AM_Layout::Base* parentLayout() const;
    // The square of the triangle; false without a triangle.
    bool triangleSquare(AM_Rect& square) const;
    void drawTitle(AM_Context* context);

    // What displayText was abbreviated for.
    TextFit displayTextFor;

    uint8_t collapsed = 0;
};
