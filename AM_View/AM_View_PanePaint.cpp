// The pane's painting (background, overlay, compositing through its
// off-screen buffer and its surfaces), its hit test and its mouse handling.
#include "AM_View/AM_View_Pane.h"

#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_Shape.h"
#include "AM_View/AM_View_Interface.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Scanf.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

constexpr int32_t kBackground = 0;
constexpr int32_t kBorder = 1;
constexpr int32_t kBackHighlight = 2;
// Clicks this close to a rack member's top or bottom edge reorder it.
constexpr float kRackEdge = 7.0f;

// Where a pane drag started, for the one drag of the process.
struct PaneDrag
{
    AM_Point mouse;
    AM_Rect pane;
};
PaneDrag g_paneDrag;

bool isEffectChild(const AM_ViewControl* child)
{
    return child->hasKind(AM_ViewKind::kFilter) || child->hasKind(AM_ViewKind::kPrimitive);
}

// The state of one offscreen paint's walk over the children.
struct Composite
{
    AM_Context* target;
    AM_Context* paneBuffer;
    // Where the buffers land, in control units: one buffer pixel on one
    // device pixel of the target.
    const AM_Rect& paneRect;
    AM_Context* base;
    AM_Context* destination;
    AM_View_Surface* pending = nullptr;
    bool composited = false;

    // A buffer drawn onto a destination within the pane's rectangle in the
    // destination's current mode.
    void drawOnto(AM_Context* source, AM_Context* onto) const
    {
        if (source && onto)
            source->drawContext(onto, paneRect, 0);
    }
    void compositePane()
    {
        drawOnto(paneBuffer, target);
        composited = true;
    }
    void closePending()
    {
        AM_View_Surface* closing = pending;
        pending = nullptr;
        if (!closing || !closing->getOffscreenContext())
            return;
        // Without a base the pane's cached rendering is reused, and it holds
        // the surface's buffer already: drawn onto the target as well, the
        // buffer would show twice, under the pane's (its soft edges and text
        // darker than in a fresh rendering).
        if (base)
        {
            const int saved = base->getBlendMode();
            base->setBlendMode(closing->getSurfaceBlendMode());
            drawOnto(closing->getOffscreenContext(), base);
            base->setBlendMode(saved);
        }
        if (closing->keepsCache())
            closing->setOffscreenValid(true);
    }
};

} // namespace

// ------------------------------------------------------------- drawing

void AM_View_Pane::drawBackground(AM_Context* target)
{
    if (collapsed || !target)
        return;
    AM_Rect r = bounds;
    if (inset > 0.0f)
        r = {r.x + inset, r.y + inset, r.w - 2.0f * inset, r.h - 2.0f * inset};
    AM_Colour* background = getColour(kBackground);
    AM_Colour* border = getColour(kBorder);
    AM_Colour* frame = getColour(kBackHighlight);
    const bool framed = frame && highlight < kNoHighlight;
    AM_Graphic* graphic =
        layerGraphics[currentLayer] ? layerGraphics[currentLayer] : layerGraphics[0];
    if (framed && radius == 0.0f)
    {
        target->setPaint(frame);
        target->fillRect(r);
    }
    else if (!graphic && background)
    {
        target->setPaint(background);
        target->fillRect(r);
    }
    if (graphic)
    {
        graphic->paint(target, r, 1.0f, 0.0f, 1.0f, background, border);
    }
    else if (border)
    {
        target->setPaint(border);
        target->frameRect({r.x + 0.5f, r.y + 0.5f, r.w - 1.0f, r.h - 1.0f}, 0.8f);
    }
    if (framed && radius > 0.0f)
    {
        AM_Point points[256];
        const int n =
            roundRectPoints(points, {r.x + 1.0f, r.y + 1.0f, r.w - 2.0f, r.h - 2.0f}, radius);
        target->setPaint(frame);
        target->drawPolyline(points, n, 2.0f, true);
    }
}

void AM_View_Pane::draw(AM_Context* context)
{
    drawBackground(context);
}

void AM_View_Pane::drawDecorations(AM_Context* context)
{
    AM_ViewControl::drawDecorations(context);
    drawLayerCaption(*this, context, currentLayer);
}

void AM_View_Pane::drawLayerCaption(const AM_ViewControl& control, AM_Context* context,
                                    int32_t layer)
{
    if (!context || (control.getStateFlags() & AM_ControlState::kEditMode) == 0)
        return;
    char text[64];
    AM_STD::sprintv(text, "%s - Layer %d", control.getName(), layer + 1);
    context->setColour(0.0f, 0.0f, 0.4f, 0.2f);
    context->setFontSize(12.0f);
    context->drawText(text, *control.getRect(), 1, 1);
}

void AM_View_Pane::paintOverlay(AM_Context* context, const AM_Rect& clip)
{
    paintingAsOverlay = 1;
    if ((state & AM_ControlState::kEditMode) != 0)
    {
        paintTree(context, bounds, true, true, false);
        if (AM_ViewControl* child = getFirstChildControl())
            child->paintTree(context, clip, true, true, true);
    }
    else
    {
        paintTree(context, clip, true, true, false);
    }
    paintingAsOverlay = 0;
}

bool AM_View_Pane::coversRect(const AM_Rect& r)
{
    // Only where the background is painted: a collapsed pane paints
    // nothing, and the band of the inset shows what lies below.
    if (getZLayer() == 0 || !isVisible(true) || collapsed)
        return false;
    const float margin = inset > 0.0f ? inset : 0.0f;
    if (r.x < bounds.x + margin || r.y < bounds.y + margin ||
        r.x + r.w > bounds.x + bounds.w - margin || r.y + r.h > bounds.y + bounds.h - margin)
        return false;
    AM_Graphic* graphic =
        layerGraphics[currentLayer] ? layerGraphics[currentLayer] : layerGraphics[0];
    if (graphic)
        return !graphic->hasTransparency();
    AM_Colour* background = getColour(kBackground);
    return background && !background->isTransparent(false);
}

void AM_View_Pane::paintTree(AM_Context* target, const AM_Rect& clip, bool drawControls,
                             bool decorations, bool siblings)
{
    AM_ViewMan* viewMan = getViewMan();
    const uint32_t z = getZLayer();
    // A pane that leaves the overlays is painted again as part of the tree.
    // One that joins them while shown is painted again by the overlay pass:
    // the paint that notices the change paints the tree without it, and its
    // own overlay pass may have passed already or not run at all (an empty
    // overlay list). A pane its owner listed already (a box's blocker) is
    // painted by that pass.
    if (z != lastZLayer && viewMan)
    {
        if (z < 1)
        {
            viewMan->removeFromOverlayList(this);
            viewMan->invalidateRect(&bounds);
        }
        else
        {
            const bool listed = viewMan->getOverlayIndex(this) >= 0;
            viewMan->addToOverlayList(this, true);
            if (!listed && visible)
                viewMan->invalidateRect(&bounds);
        }
        lastZLayer = static_cast<uint8_t>(z);
    }
    if (target && (z == 0 || paintingAsOverlay))
    {
        const int saved = target->getBlendMode();
        if (blendMode >= 1 && blendMode <= 12)
            target->setBlendMode(blendMode);
        if (useOffscreen && !offscreen)
        {
            addOffScreenContext();
            offscreenValid = 0;
        }
        if (!offscreen || (state & AM_ControlState::kEditMode) != 0)
        {
            offscreenValid = 0;
            AM_ViewControl::paintTree(target, clip, drawControls, decorations, false);
        }
        else if (isVisible(true) && bounds.meets(clip))
        {
            renderOffscreen(target, drawControls, decorations);
        }
        target->setBlendMode(saved);
    }
    if (siblings)
        if (AM_ViewControl* sibling = getNextControl())
            sibling->paintTree(target, clip, drawControls, decorations, true);
}

AM_Rect AM_View_Pane::shownPart() const
{
    const AM_ViewControl* top = getViewMan() ? getViewMan()->getEditRoot() : nullptr;
    const AM_Rect* window = top && top != this ? top->getRect() : nullptr;
    if (!window || (bounds.x >= window->x && bounds.y >= window->y &&
                    bounds.x + bounds.w <= window->x + window->w &&
                    bounds.y + bounds.h <= window->y + window->h))
        return bounds;
    const float left = std::max(bounds.x, window->x);
    const float topEdge = std::max(bounds.y, window->y);
    const float right = std::min(bounds.x + bounds.w, window->x + window->w);
    const float bottom = std::min(bounds.y + bounds.h, window->y + window->h);
    return {left, topEdge, std::max(right - left, 0.0f), std::max(bottom - topEdge, 0.0f)};
}

void AM_View_Pane::renderOffscreen(AM_Context* target, bool drawControls, bool drawAfter)
{
    // The buffer draws text as its target does; one kept from the other
    // text setting is drawn anew.
    const bool textSwitched = offscreen->isOutlineText() != target->isOutlineText();
    offscreen->setOutlineText(target->isOutlineText());
    // The buffer holds device pixels at the target's scale, so that the
    // children read as sharp as those the editor paints directly; one kept
    // from another scale is drawn anew.
    const float scale = target->getScale();
    const bool rescaled = offscreen->getScale() != scale;
    const AM_Rect shown = shownPart();
    const int w = AM_Context::picturePixels(shown.w, scale);
    const int h = AM_Context::picturePixels(shown.h, scale);
    // A buffer made to a new size (a pane resized, or placed by a layout)
    // starts empty: its cache no longer holds the rendering.
    const bool resized = rescaled || offscreen->getWidth() != w || offscreen->getHeight() != h;
    const bool wasValid = offscreenValid != 0 && !textSwitched && !resized;
    // The origin is whole device pixels, the one the composite's
    // nearest-pixel copy starts at, so buffer and target pixels coincide.
    const float originX = -std::ceil(shown.x * scale - 0.5f);
    const float originY = -std::ceil(shown.y * scale - 0.5f);
    const AM_Rect placed = AM_Context::pictureRect(shown, scale);
    offscreen->setScale(scale);
    if (resized)
        offscreen->setSize(w, h);
    offscreen->setOrigin(originX, originY);
    offscreen->clearLights();
    offscreen->clearPrimitives();
    for (int i = 0; i < target->lightCount(); ++i)
        offscreen->addLight(target->light(i));

    int effects = 0;
    for (AM_ViewControl* child = getFirstChildControl(); child; child = child->getNextControl())
    {
        if (!isEffectChild(child))
            continue;
        ++effects;
        if (!child->hasKind(AM_ViewKind::kPrimitive))
            continue;
        // The scene's lights and primitives are known to the buffer before
        // anything is painted into it: each primitive asks every light, and
        // each light asks the other primitives about shadows.
        if (std::strcmp(child->getTypeName(), "ViewLight") == 0)
        {
            AM_STD::log("%s adds Light %s", getName(), child->getName());
            offscreen->addLight(dynamic_cast<iContextLight*>(child));
        }
        else if (std::strcmp(child->getTypeName(), "ViewPrimitive") == 0)
        {
            AM_STD::log("%s adds Primitive %s", getName(), child->getName());
            offscreen->addPrimitive(dynamic_cast<iContextPrimitive*>(child));
        }
    }
    if (!filtersOnBackground)
        drawBackground(target);
    AM_Context* base = nullptr;
    if (!wasValid)
    {
        offscreen->clear();
        if (filtersOnBackground)
            drawBackground(offscreen);
        base = offscreen;
    }
    Composite walk{target, offscreen, placed, base, base};
    for (AM_ViewControl* child = getFirstChildControl(); child; child = child->getNextControl())
    {
        if (child->hasKind(AM_ViewKind::kSurface))
        {
            walk.closePending();
            auto* surface = dynamic_cast<AM_View_Surface*>(child);
            const uint32_t mode = surface ? surface->getCompositing() : kSwitchBlendMode;
            if (mode == kOffscreenBuffer && surface)
            {
                walk.pending = surface;
                if (!surface->getOffscreenContext())
                {
                    surface->addOffScreenContext();
                    surface->setOffscreenValid(false);
                }
                AM_Context* own = surface->getOffscreenContext();
                walk.destination = nullptr;
                if (own && (!surface->keepsCache() || !surface->isOffscreenValid() || !wasValid))
                {
                    own->setScale(scale);
                    own->setSize(w, h);
                    own->setOrigin(originX, originY);
                    own->clear();
                    own->setBlendMode(1);
                    own->setOutlineText(target->isOutlineText());
                    // The children painted into the surface's buffer belong
                    // to the scene as much as those painted into the pane's:
                    // its lights light them and its primitives shadow them.
                    own->clearLights();
                    own->clearPrimitives();
                    for (int i = 0; i < offscreen->lightCount(); ++i)
                        own->addLight(offscreen->light(i));
                    for (int i = 0; i < offscreen->primitiveCount(); ++i)
                        own->addPrimitive(offscreen->primitive(i));
                    walk.destination = own;
                }
            }
            else if (mode == kLiveDrawing && surface)
            {
                if (!walk.composited)
                    walk.compositePane();
                walk.base = target;
                target->setBlendMode(surface->getSurfaceBlendMode());
                walk.destination = target;
            }
            else
            {
                if (walk.base && surface)
                    walk.base->setBlendMode(surface->getSurfaceBlendMode());
                walk.destination = walk.base;
            }
        }
        if (walk.destination)
            child->paintTree(walk.destination, bounds, drawControls, drawAfter, false);
        if (isEffectChild(child) && --effects == 0 && walk.destination == walk.base &&
            !walk.composited)
        {
            walk.compositePane();
            walk.base = walk.destination = target;
        }
    }
    walk.closePending();
    if (!walk.composited)
        walk.compositePane();
    if (keepOffscreenCached)
        offscreenValid = 1;
    if (drawAfter)
        drawAfterChildren(target);
}

void AM_View_Pane::addOffScreenContext()
{
    AM_STD::log("%s adding OffscreenContext", getName());
    if (offscreen)
        AM_STD::log("ALERT! - There's a context already");
    AM_ViewMan* viewMan = getViewMan();
    AM_Context* made = viewMan ? viewMan->createOffscreenContext(bounds) : nullptr;
    delete offscreen;
    offscreen = made;
    if (offscreen)
    {
        offscreen->setOrigin(-bounds.x, -bounds.y);
        offscreen->setName(getName());
    }
    boundsChanged();
}

void AM_View_Pane::boundsChanged()
{
    if (!useOffscreen)
        return;
    if (!offscreen)
    {
        addOffScreenContext();
        return;
    }
    const int w = static_cast<int>(bounds.w);
    const int h = static_cast<int>(bounds.h);
    // A buffer made to a new size is empty: the next paint renders anew.
    if (offscreen->getWidth() != w || offscreen->getHeight() != h)
    {
        offscreen->setSize(w, h);
        offscreenValid = 0;
    }
    offscreen->setOrigin(-bounds.x, -bounds.y);
}

// ------------------------------------------------------------- the mouse

AM_ViewControl* AM_View_Pane::getControlInPoint(const AM_Point& point, bool relative,
                                                AM_ViewControl* best)
{
    AM_ViewControl* hit = AM_ViewControl::getControlInPoint(point, relative, best);
    if (hit == this && clickThrough && (state & AM_ControlState::kEditMode) == 0)
        return nullptr;
    return hit;
}

void AM_View_Pane::mouseDoubleClick(const AM_Point& point, uint32_t modifiers)
{
    if ((state & AM_ControlState::kEditMode) == 0 || !getViewMan())
    {
        AM_ViewControl::mouseDoubleClick(point, modifiers);
        return;
    }
    // The name is edited in place: the control's name field is the buffer.
    char* nameBuffer = const_cast<char*>(getName());
    getViewMan()->beginTextInput(this, kLayerNameBytes, nameBuffer, nameBuffer, false);
}

bool AM_View_Pane::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    constexpr uint32_t kSecondary = 2;
    AM_ViewMan* viewMan = getViewMan();
    if ((modifiers & kSecondary) != 0)
        return !disableStandardMenu && viewMan && viewMan->showViewMenu(this, point);
    int32_t page = 0;
    const char* layerName = layerNames[currentLayer];
    if (layerName[0] == '#' && SScanf(layerName, "#page%d", &page) == 1 && page != 0)
        if (AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr)
            provider->selectPage(page);
    if (movable)
    {
        g_paneDrag = {point, bounds};
        while (AM_Tree* later = getNext())
            later->insertBefore(this);
        invalidate();
        return true;
    }
    if (rackMember)
    {
        if (point.y - bounds.y < kRackEdge)
        {
            AM_ViewControl* before = nullptr;
            for (AM_Tree* node = getPrevious(); node && !before; node = node->getPrevious())
                if (auto* control = dynamic_cast<AM_ViewControl*>(node);
                    control && control->isVisible(true))
                    before = control;
            if (before)
            {
                insertBefore(before);
                invalidate();
            }
            return false;
        }
        if (point.y - (bounds.y + bounds.h) > -kRackEdge)
        {
            AM_ViewControl* after = nullptr;
            for (AM_ViewControl* node = getNextControl(); node && !after;
                 node = node->getNextControl())
                if (node->isVisible(true))
                    after = node;
            if (after)
            {
                after->insertBefore(this);
                invalidate();
            }
            return false;
        }
    }
    AM_ViewControl* up = getParentControl();
    if (!up)
        return parentHasMouse != 0;
    parentHasMouse = up->mouseDown(point, modifiers) ? 1 : 0;
    return parentHasMouse != 0;
}

void AM_View_Pane::mouseDrag(const AM_Point& point, uint32_t modifiers)
{
    AM_ViewControl* up = getParentControl();
    if (movable && up)
    {
        const AM_Rect& outer = *up->getRect();
        float newX =
            std::max(outer.x, g_paneDrag.pane.x + std::floor(point.x - g_paneDrag.mouse.x + 0.5f));
        float newY =
            std::max(outer.y, g_paneDrag.pane.y + std::floor(point.y - g_paneDrag.mouse.y + 0.5f));
        if (newX + bounds.w > outer.x + outer.w)
            newX -= newX + bounds.w - (outer.x + outer.w);
        if (newY + bounds.h > outer.y + outer.h)
            newY -= newY + bounds.h - (outer.y + outer.h);
        moveBy(newX - bounds.x, newY - bounds.y, false, false);
    }
    if (parentHasMouse && up)
        up->mouseDrag(point, modifiers);
}

void AM_View_Pane::mouseUp(const AM_Point& point, uint32_t modifiers)
{
    if (parentHasMouse)
        if (AM_ViewControl* up = getParentControl())
            up->mouseUp(point, modifiers);
    parentHasMouse = 0;
}
