// The surface inside a pane's compositing, and the hiding of the three
// overlay panes.
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_View_Pane.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

namespace
{

// Draws a background graphic over the parent control's rectangle and keeps an optional offscreen
// context of that size. addOffScreenContext makes the context, boundsChanged then keeps its size
// and origin in step with the parent, and the destructor frees it. A separate routine hides three
// named overlay panes and later shows the ones it hid, using one flag per pane in the caller's
// state.
const AM_SlotName kSurfaceGraphics[] = {"SurfaceBackground"};
const AM_PropertyName kCompositingNames[] = {"switch blendmode", "offscreen buffer", "live drawing",
                                             ""};

} // namespace

AM_View_Surface::AM_View_Surface(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_ViewControl(viewMan, rect)
{
    char surfaceName[32];
    AM_STD::sprintv(surfaceName, "%s %d", "Surface", static_cast<int32_t>(getId()));
    setName(surfaceName);
    setupColoursAndGraphics(AM_ViewKind::kSurface, 0, nullptr, 0, nullptr, 0, nullptr, 1,
                            kSurfaceGraphics, false);
    setFactory(&create);
}

AM_View_Surface::~AM_View_Surface()
{
    delete offscreen;
}

AM_ViewControl* AM_View_Surface::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_Surface(viewMan, rect);
}

const AM_Rect* AM_View_Surface::getDrawBounds() const
{
    const AM_ViewControl* up = getParentControl();
    // A surface without a parent falls back to its own bounds.
    return up ? up->getRect() : &bounds;
}

void AM_View_Surface::draw(AM_Context* context)
{
    if (AM_Graphic* graphic = getGraphic(0))
        graphic->paint(context, *getDrawBounds(), 1.0f, 0.0f, 1.0f, nullptr, nullptr);
}

void AM_View_Surface::boundsChanged()
{
    const AM_ViewControl* up = getParentControl();
    // Without a context there is nothing to fit; addOffScreenContext takes the parent's rectangle
    // itself when it makes one.
    if (!offscreen || !up)
        return;
    const AM_Rect& outer = *up->getRect();
    const int w = static_cast<int>(outer.w);
    const int h = static_cast<int>(outer.h);
    // The casts cut fractions, so a parent growing from 300.2 to 300.9 wide keeps its buffer of
    // 300. The origin below is set either way, since a move alone changes it.
    if (offscreen->getWidth() != w || offscreen->getHeight() != h)
        offscreen->setSize(w, h);
    offscreen->setOrigin(-outer.x, -outer.y);
}

void AM_View_Surface::addOffScreenContext()
{
    const AM_ViewControl* up = getParentControl();
    AM_ViewMan* viewMan = getViewMan();
    if (!up || !viewMan)
    {
        AM_STD::log("AM_View_Surface::addOffScreenContext() with parent NULL");
        return;
    }
    // At most one context is held: the old one goes first, and offscreen is null afterwards if
    // none could be made.
    delete offscreen;
    offscreen = viewMan->createOffscreenContext(*up->getRect());
    if (offscreen)
        offscreen->setOrigin(-up->getRect()->x, -up->getRect()->y);
}

int32_t AM_View_Surface::getPropertyDescriptors(AM_View_Property* descriptors)
{
    AM_View_Property blend;
    blend.type = AM_PropertyType::kInteger;
    AM_STD::sprintv(blend.name, "%s", "BlendMode");
    blend.names = AM_View_Pane::blendModeChoices();
    blend.value = &blendMode;
    blend.maximum = 12.0f;
    blend.resolution = 1.0f;
    // The copy carries over the integer type and the step of 1.
    AM_View_Property mode = blend;
    AM_STD::sprintv(mode.name, "%s", "compositing");
    mode.names = kCompositingNames;
    mode.value = &compositing;
    mode.maximum = 2.0f;
    AM_View_Property cached;
    cached.type = AM_PropertyType::kYesNo;
    AM_STD::sprintv(cached.name, "%s", "keepOffscreenCached");
    cached.value = &keepOffscreenCached;
    cached.maximum = 1.0f;
    cached.resolution = 1.0f;
    cached.defaultValue = 1.0f;
    descriptors[0] = blend;
    descriptors[1] = mode;
    descriptors[2] = cached;
    return 3;
}

void AM_View_OverlayState::hideOverlays(AM_View_OverlayState& state, bool hide, AM_ViewMan* viewMan)
{
    AM_ViewControl* root = viewMan ? viewMan->getRootPane() : nullptr;
    if (!root)
        return;
    struct Overlay
    {
        const char* name;
        uint8_t* flag;
    };
    const Overlay overlays[] = {{"PresetBrowserOVL", &state.presetBrowserHidden},
                                {"TagPane", &state.tagPaneHidden},
                                {"GeneralLinkOVL", &state.generalLinkHidden}};
    for (const Overlay& overlay : overlays)
    {
        auto* pane = dynamic_cast<AM_ViewControl*>(root->findDescendant(overlay.name));
        if (!pane)
            continue;
        // The flag marks panes hidden by this routine. A TagPane that was already invisible keeps
        // flag 0 and so stays hidden on the show call; a second hide call leaves a set flag alone.
        if (hide && pane->isVisible(false))
        {
            pane->showForLayer(false, kAllLayers, false);
            *overlay.flag = 1;
        }
        else if (!hide && !pane->isVisible(false) && *overlay.flag)
        {
            pane->showForLayer(true, kAllLayers, false);
            *overlay.flag = 0;
        }
    }
}
