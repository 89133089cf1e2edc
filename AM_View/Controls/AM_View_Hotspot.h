// The hotspot of the skin ("Hotspot"): a passive area that draws one graphic.
// A click writes an HTML image map of its parent into the debug log, one
// tooltip entry per hotspot in that parent, so that a web manual can
// annotate the editor's picture.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_ViewControl.h"

#include <cstdint>

class AM_View_Hotspot : public AM_ViewControl
{
public:
    // Where the map's pictures live on the maker's web page.
    static constexpr const char* kImageAddress = "https://manual.vexo.example/images/";

    AM_View_Hotspot(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);

    const char* getTypeName() const override { return "Hotspot"; }
    // Message kHotspotEntry writes this hotspot's entry for the part; every
    // other message goes to the base.
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    // Writes the page: its frame and style rules, then asks the parent's
    // children for their position rules, link elements and tooltip
    // containers, in that order. The body and the document stay open.
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    void draw(AM_Context* context) override;

private:
    void writeEntry(uint32_t part);
    // Hands the entry request for the part to each child of the parent, in
    // child order.
    void askParent(uint32_t part);
};
