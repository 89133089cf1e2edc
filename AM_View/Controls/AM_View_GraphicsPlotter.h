// The graphics plotter (skin type "GraphicsScene"): places up to sixteen of
// its twenty skin graphics inside its rectangle at the positions, scales and
// values that a module publishes in a scene block.
//
// Thread: user interface, everything.
#pragma once

#include "AM_View/AM_ViewControl.h"

#include <cstddef>
#include <cstdint>

// The scene block a module publishes (little-endian, 329 bytes).
struct AM_SceneItem
{
    float x;       // centre, a fraction of the control's width
    float y;       // centre, a fraction of the control's height
    uint32_t slot; // graphic slot 0..19
    float value;   // handed to the graphic's paint
    float scale;   // of the graphic's own size
};
static_assert(sizeof(AM_SceneItem) == 20, "scene items are 20 bytes");

namespace AM_SceneBlock
{
constexpr int32_t kItems = 16;
constexpr size_t kCountOffset = 320;
constexpr size_t kChangedOffset = 328;
constexpr size_t kBytes = 329;
} // namespace AM_SceneBlock

class AM_View_GraphicsPlotter : public AM_ViewControl
{
public:
    static constexpr int32_t kGraphicSlots = 20;

    // Named "GraphicsScene <id>"; port 0 "Scene", colour "Background", the
    // graphic slots "Graphic 1" to "Graphic 20"; joins the timer chain.
    AM_View_GraphicsPlotter(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);
    const char* getTypeName() const override { return "GraphicsScene"; }

    // Invalidates when the block's changed flag is set, clearing the flag in
    // the same atomic exchange so that a change the producer makes meanwhile
    // is seen at the next tick.
    void timer() override;
    void draw(AM_Context* context) override;

    // The scene is the module's to write: a press or drag edits nothing, so
    // it opens no host gesture and records no undo step of the block (which
    // the module may rewrite while the mouse is held).
    bool pressEditsParameters(const AM_Point& /*point*/) const override { return false; }
    bool pressRecordsUndo() const override { return false; }

    // The process-wide table of the graphic slot names.
    static const AM_SlotName* slotNames();

    // A copy of the block's items and count, the count clamped to 0..16;
    // false without a bound block.
    bool readScene(AM_SceneItem (&items)[AM_SceneBlock::kItems], int32_t& count);
};
