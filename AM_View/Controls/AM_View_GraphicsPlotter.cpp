// The graphics plotter: the scene block read, validated and drawn.
#include "AM_View/Controls/AM_View_GraphicsPlotter.h"

#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace
{

// Draws skin graphics at the positions, scales and values held in a scene block bound to port 0.
// timer polls the block's changed byte and, when it was set, invalidates the control; draw then
// copies the items and their count with readScene and paints them over the background. Both paths
// test the port with holdsScene first, so a parameter too small for a scene is not read. The
// changed byte is the one thing written back to the block.
const uint32_t kBlockTypes[] = {AM_ParamType::kDataBlock};
const AM_ViewPortDefinition kPorts[] = {{0, "Scene", 1, kBlockTypes}};
const AM_SlotName kColours[] = {"Background"};

// Placeholders until a first plotter is constructed. The table is shared by all plotters, and each
// constructor writes the same texts into it again.
AM_SlotName g_slotNames[AM_View_GraphicsPlotter::kGraphicSlots] = {
    "Uninitialized", "Uninitialized", "Uninitialized", "Uninitialized", "Uninitialized",
    "Uninitialized", "Uninitialized", "Uninitialized", "Uninitialized", "Uninitialized",
    "Uninitialized", "Uninitialized", "Uninitialized", "Uninitialized", "Uninitialized",
    "Uninitialized", "Uninitialized", "Uninitialized", "Uninitialized", "Uninitialized"};

// A bound data-block port whose parameter holds a whole scene block.
bool holdsScene(const AM_ViewPort* port)
{
    // maxValue serves as the block's size in bytes: 329 passes and 328 does not, because the
    // changed byte itself lies at offset 328.
    return port && port->parameter && port->parameter->isDataBlock() &&
           port->parameter->maxValue >= static_cast<float>(AM_SceneBlock::kBytes);
}

} // namespace

AM_View_GraphicsPlotter::AM_View_GraphicsPlotter(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_ViewControl(viewMan, rect)
{
    setFactory(&create);
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", "GraphicsScene", static_cast<int32_t>(getId()));
    setName(name);
    for (int32_t i = 0; i < kGraphicSlots; ++i)
        AM_STD::sprintv(g_slotNames[i], "Graphic %d", i + 1);
    setupColoursAndGraphics(0, 1, kPorts, 0, nullptr, 1, kColours, kGraphicSlots, g_slotNames,
                            true);
}

AM_ViewControl* AM_View_GraphicsPlotter::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_GraphicsPlotter(viewMan, rect);
}

const AM_SlotName* AM_View_GraphicsPlotter::slotNames()
{
    return g_slotNames;
}

void AM_View_GraphicsPlotter::timer()
{
    if (!holdsScene(getPort(0)))
        return;
    // The flag lives in the producer's block: it is cleared by an atomic
    // exchange rather than a plain read followed by a plain write.
    auto* block = static_cast<uint8_t*>(const_cast<void*>(getPortValuePointer(0)));
    if (!block)
        return;
    std::atomic_ref<uint8_t> changed(block[AM_SceneBlock::kChangedOffset]);
    if (changed.exchange(0, std::memory_order_acq_rel) != 0)
        invalidate();
}

bool AM_View_GraphicsPlotter::readScene(AM_SceneItem (&items)[AM_SceneBlock::kItems],
                                        int32_t& count)
{
    // Zeroed before the tests, so a failed read leaves a count of 0; the items are not touched
    // then.
    count = 0;
    if (!holdsScene(getPort(0)))
        return false;
    const auto* block = static_cast<const uint8_t*>(getPortValuePointer(0));
    if (!block)
        return false;
    int64_t inUse = 0;
    // The copy takes 16 items of 20 bytes, 320 in all, and so ends exactly where the count begins.
    std::memcpy(items, block, sizeof items);
    std::memcpy(&inUse, block + AM_SceneBlock::kCountOffset, sizeof inUse);
    // Clamped while still 64 bits wide: -3 gives 0 and 1000 gives 16, and a count beyond 32 bits
    // cannot wrap into the valid range.
    count = static_cast<int32_t>(std::clamp<int64_t>(inUse, 0, AM_SceneBlock::kItems));
    return true;
}

void AM_View_GraphicsPlotter::draw(AM_Context* context)
{
    if (!context)
        return;
    // Painted before the scene is read, so the background shows even when no block is bound.
    if (AM_Colour* background = getColour(0))
    {
        context->setPaint(background);
        context->fillRect(bounds);
    }
    AM_SceneItem items[AM_SceneBlock::kItems];
    int32_t count = 0;
    if (!readScene(items, count))
        return;
    // Only the own box is redrawn when the scene changes: an item hanging
    // over an edge, or lying beyond it, is cut there rather than leaving a
    // picture outside that nothing clears.
    context->pushClip();
    context->intersectClipRect(bounds);
    for (int32_t i = 0; i < count; ++i)
    {
        const AM_SceneItem& item = items[i];
        // Compared unsigned and before the cast below, so 0xFFFFFFFF is skipped rather than
        // becoming slot -1.
        if (item.slot >= static_cast<uint32_t>(kGraphicSlots))
            continue;
        AM_Graphic* graphic = getGraphic(static_cast<int32_t>(item.slot));
        if (!graphic || !std::isfinite(item.x) || !std::isfinite(item.y) ||
            !std::isfinite(item.scale))
            continue;
        const float w = graphic->getWidth() * item.scale;
        const float h = graphic->getHeight() * item.scale;
        // With a box at x 100 and 200 wide, item.x 0.5 gives cx 200; a graphic 40 wide at scale
        // 0.5 then spans 190 to 210.
        const float cx = bounds.x + item.x * bounds.w;
        const float cy = bounds.y + item.y * bounds.h;
        graphic->paint(context, {cx - w / 2.0f, cy - h / 2.0f, w, h}, item.value, 0.0f, 1.0f,
                       nullptr, nullptr);
    }
    // Reached on each path after pushClip, since the loop skips items with continue and does not
    // return.
    context->popClip();
}
