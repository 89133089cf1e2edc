// The multi data graph: its ports and slots, the timer that decides when to
// render, the graph-mode menu and preference, its properties and its paint.
#include "AM_View/Controls/AM_View_MultiDataGraph.h"

#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/Controls/AM_View_DataGraph.h"
#include "AM_View/Controls/AM_View_GraphMode.h"
#include "AM_View/Controls/AM_View_GraphPorts.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <algorithm>
#include <cstring>

namespace
{

const uint32_t kBlockTypes[] = {AM_ParamType::kDataBlock};
const uint32_t kMeterTypes[] = {AM_ParamType::kMeter};
const uint32_t kFloatTypes[] = {AM_ParamType::kFloat};
const AM_ViewPortDefinition kPorts[] = {
    {0, "RenderData", 1, kBlockTypes},
    {1, "RenderConfig", 1, kBlockTypes},
    {2, "DoUpdate", 1, kMeterTypes},
    {3, "Blur", 1, kFloatTypes},
};
const AM_SlotName kColours[] = {
    "Graph Colour 0", "Graph Colour 1", "Graph Colour 2", "Graph Colour 3", "Graph Colour 4",
    "Graph Colour 5", "Graph Colour 6", "Graph Colour 7", "Graph Colour 8", "Graph Colour 9",
    "Background",     "Border",         "Marks",          "Grid",           "Blur"};
const AM_SlotName kGraphics[] = {"DataGraphBackground", "DataGraphAlphaMask"};

constexpr int32_t kOwnCommand = AM_EditMenuCmd_ControlSpecific;
constexpr uint32_t kCodeMask = 0xFFFF;
constexpr uint32_t kSecondaryButton = 2;
// How many modes are offered while the render data port is unconnected; the menu, the command
// handler and the preference row share this limit.
constexpr int32_t kModesWithoutData = 3;

// The process-wide multi graph mode, apart from the data graph's.
int32_t g_multiGraphMode = AM_View_DataGraph::kEco;

// The preference row of the mode: one for the process, with the number of
// choices of the control that asked first (every editor's preference
// records keep pointing at its choices).
const AM_PrefDefault& modePreference(bool withData)
{
    // Built on the first call, and withData counts for that call alone: later calls get the same
    // row whatever they pass. Being static, its address stays valid, which collectPreferences
    // needs when it hands out the pointer.
    static const AM_PrefDefault row = AM_GraphMode::preferenceRow(
        AM_View_MultiDataGraph::kPreferenceSection, AM_View_MultiDataGraph::kPreferenceKey,
        withData ? AM_View_DataGraph::kModeCount : kModesWithoutData);
    return row;
}

} // namespace

AM_View_MultiDataGraph::AM_View_MultiDataGraph(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_FontControl(viewMan, rect)
{
    char name[AM_GuiObject::kNameBytes];
    // The id goes into the name so that several graphs can be told apart.
    AM_STD::sprintv(name, "%s %d", "MultiDataGraph", static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    setupColoursAndGraphics(0, kPortCount, kPorts, 0, nullptr, kColourCount, kColours, 2, kGraphics,
                            true);
    // Runs the first render and sets the size-dependent state, after the ports and slots it reads
    // have been set up.
    boundsChanged();
}

AM_View_MultiDataGraph::~AM_View_MultiDataGraph() = default;

AM_ViewControl* AM_View_MultiDataGraph::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_MultiDataGraph(viewMan, rect);
}

int32_t AM_View_MultiDataGraph::getGraphMode()
{
    return g_multiGraphMode;
}

void AM_View_MultiDataGraph::setGraphMode(int32_t mode)
{
    // An unknown mode is ignored and the old one stays. The value is shared by all multi data
    // graphs of the process; setting it here neither stores the preference nor redraws.
    if (mode >= AM_View_DataGraph::kEco && mode < AM_View_DataGraph::kModeCount)
        g_multiGraphMode = mode;
}

// ------------------------------------------------------------------ ports

bool AM_View_MultiDataGraph::isConnected(int32_t port) const
{
    // The helper takes a non-const control, hence the cast in this const method.
    return AM_GraphPorts::isConnected(*const_cast<AM_View_MultiDataGraph*>(this), port);
}

float AM_View_MultiDataGraph::readValue(int32_t port)
{
    return AM_GraphPorts::readValue(*this, port);
}

const uint8_t* AM_View_MultiDataGraph::readBlock(int32_t port, size_t& bytes)
{
    // Required by the helper's signature; callers here need the bytes alone.
    const ParamInfo* info = nullptr;
    return AM_GraphPorts::readBlock(*this, port, info, bytes);
}

AM_MultiGraphAxes AM_View_MultiDataGraph::currentAxes()
{
    AM_MultiGraphAxes axes;
    size_t bytes = 0;
    // A configuration block on the port takes precedence over axes embedded in the data. Failing
    // both, the defaults of AM_MultiGraphAxes are returned.
    if (const uint8_t* config = readBlock(kRenderConfigPort, bytes))
    {
        axes.readConfig(config, bytes);
        return axes;
    }
    // Reads the block held from the data port, so the embedded axes are available only once one
    // has been taken.
    if (block)
        AM_MultiGraphReader(block, blockBytes).embeddedAxes(axes);
    return axes;
}

// ------------------------------------------------------------ timer, size

void AM_View_MultiDataGraph::timer()
{
    bool periodic = false;
    // The reload tick itself does not count down, and the counter has to pass below 0, so the
    // period is tickReload + 2 ticks: a reload of 10 gives a periodic redraw on every 12th. This
    // runs before the visibility test, so a hidden graph keeps counting.
    if (tickCounter < 0)
    {
        tickCounter = tickReload;
        periodic = true;
    }
    else
    {
        --tickCounter;
    }
    if (!isVisible(true))
        return;
    // A connected update port alone decides when to render, and the return keeps the divider below
    // out of play. A zero value still allows the periodic redraw, which repaints without
    // rendering.
    if (isConnected(kUpdatePort))
    {
        if (readValue(kUpdatePort) != 0.0f)
        {
            renderMultiGraph();
            invalidate();
        }
        else if (periodic)
        {
            invalidate();
        }
        return;
    }
    // The divider has to fall below 0: reloaded with 2 it renders on every third tick in eco mode,
    // with 1 on every second tick in the other modes. Changing the mode takes effect at the next
    // reload.
    if (--redrawDivider < 0)
    {
        redrawDivider = g_multiGraphMode == AM_View_DataGraph::kEco ? 2 : 1;
        renderMultiGraph();
        invalidate();
    }
    else if (periodic)
    {
        invalidate();
    }
}

void AM_View_MultiDataGraph::boundsChanged()
{
    // Without a view manager the scale is 1, so the sizes can be worked out in the constructor as
    // well.
    const float scale = getViewMan() ? getViewMan()->getScale() : 1.0f;
    const int w = AM_Context::picturePixels(bounds.w, scale);
    const int h = AM_Context::picturePixels(bounds.h, scale);
    // Also reached when the editor's scale changes: the images draw at the
    // new scale as well as taking its size.
    for (AM_AGG_Context* context : {image.get(), backgroundLayer.get()})
        if (context)
        {
            context->setScale(scale);
            context->setSize(w, h);
        }
    // This image follows the size of the graphic, not the bounds, so it is fitted apart from the
    // other two. Images not created yet are skipped here.
    if (backgroundImage)
        if (AM_Graphic* graphic = getGraphic(kBackgroundGraphic))
            fitBackgroundImage(*graphic, scale);
    // A new size empties the image: the series are drawn into it again even
    // when the block's change counter held still.
    drawnOnce = 0;
    // The border lives inside the image, which has just been emptied; clearing the flag makes the
    // next paint frame it again.
    borderFramed = 0;
    renderMultiGraph();
    invalidate();
}

void AM_View_MultiDataGraph::fitBackgroundImage(AM_Graphic& graphic, float scale)
{
    const int w = AM_Context::picturePixels(graphic.getWidth(), scale);
    const int h = AM_Context::picturePixels(graphic.getHeight(), scale);
    // With scale and both sizes unchanged the image is left alone, which keeps the picture already
    // in it.
    if (backgroundImage->getScale() == scale && backgroundImage->getWidth() == w &&
        backgroundImage->getHeight() == h)
        return;
    backgroundImage->setScale(scale);
    backgroundImage->setSize(w, h);
}

// ------------------------------------------------------------ mode menu

bool AM_View_MultiDataGraph::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    if ((modifiers & kSecondaryButton) != 0)
        openModeMenu(point);
    else
        invalidate();
    // Returned for both buttons, also after the menu was opened.
    return false;
}

void AM_View_MultiDataGraph::openModeMenu(const AM_Point& point)
{
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan)
        return;
    // Read before the menu is built, so that the mode it marks as current is the stored
    // preference.
    readGraphModePreference();
    const int32_t count =
        isConnected(kRenderDataPort) ? AM_View_DataGraph::kModeCount : kModesWithoutData;
    AM_GraphMode::showMenu(*viewMan, this, point, count, g_multiGraphMode, kFirstModeCommand);
}

bool AM_View_MultiDataGraph::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                               int32_t entryIndex, const AM_MenuEntry* entry)
{
    // The low 16 bits of the command must be the control-specific code; everything else goes to
    // the base. The high 16 bits carry the mode, offset by kFirstModeCommand.
    if (menuContext != AM_MenuType_ControlMenu || !entry ||
        (static_cast<uint32_t>(entry->command) & kCodeMask) != static_cast<uint32_t>(kOwnCommand))
        return AM_FontControl::handleMenuCommand(point, menuContext, entryIndex, entry);
    // Shifted as unsigned, so that a command with its top bit set does not drag the sign into the
    // mode. A high half of kFirstModeCommand + 2 gives mode 2.
    const int32_t mode =
        static_cast<int32_t>(static_cast<uint32_t>(entry->command) >> 16) - kFirstModeCommand;
    const int32_t offered =
        isConnected(kRenderDataPort) ? AM_View_DataGraph::kModeCount : kModesWithoutData;
    // The command was this control's own, so it counts as handled even though the mode is out of
    // range and nothing changes. The range is worked out again because the data port may have been
    // connected or released since the menu opened.
    if (mode < 0 || mode >= offered)
        return true;
    g_multiGraphMode = mode;
    // The mode already applies at this point; without a view manager it is just not stored.
    if (AM_ViewMan* viewMan = getViewMan())
        viewMan->setUserPreference(kPreferenceSection, kPreferenceKey,
                                   AM_View_DataGraph::getModeNames()[mode].c_str(), 0,
                                   modePreference(isConnected(kRenderDataPort)).kind);
    invalidate();
    return true;
}

// ------------------------------------------------------------ preferences

void AM_View_MultiDataGraph::collectPreferences(std::vector<const AM_PrefDefault*>& rows)
{
    // Hands out the address of the shared static row, so the receiver must not free it.
    rows.push_back(&modePreference(isConnected(kRenderDataPort)));
}

bool AM_View_MultiDataGraph::listensToPreference(const char* key)
{
    return key && std::strcmp(key, kPreferenceKey) == 0;
}

void AM_View_MultiDataGraph::notifyPreferenceChanged(const char* key, const char* value)
{
    (void)value;
    // Logs and leaves the mode alone; a changed preference is taken over by
    // readGraphModePreference, which openModeMenu calls before showing the choices.
    if (listensToPreference(key))
        AM_STD::log("notifyPreferenceChanged %s, %s", kPreferenceSection, key);
}

void AM_View_MultiDataGraph::readGraphModePreference()
{
    AM_GraphMode::readPreference(getViewMan(), kPreferenceSection, kPreferenceKey,
                                 g_multiGraphMode);
}

// ------------------------------------------------------------- properties

int32_t AM_View_MultiDataGraph::getPropertyDescriptors(AM_View_Property* d)
{
    using namespace AM_PropertyType;
    // The rows go after the base's, and n counts them as they are added, so the array needs room
    // for two more.
    int32_t n = AM_FontControl::getPropertyDescriptors(d);
    d[n++] = {kFloat, "Line Width Normal", nullptr, &normalLineWidth, 0.5f, 5, 1, 0.1f};
    d[n++] = {kFloat, "Line Width Thick", nullptr, &thickLineWidth, 0.5f, 5, 1, 0.1f};
    return n;
}

// ----------------------------------------------------------------- paint

void AM_View_MultiDataGraph::draw(AM_Context* context)
{
    if (!context)
        return;
    context->setFont(font);
    context->setFontSize(fontSize);
    // A paint can arrive before an image exists. The render may still leave none, for which the
    // branches below draw straight into the window.
    if (!image)
        renderMultiGraph();
    AM_Colour* background = getColour(kBackgroundColour);
    AM_Graphic* graphic = getGraphic(kBackgroundGraphic);
    if (background || graphic)
    {
        if (image)
        {
            composeBackground(context);
        }
        else
        {
            if (background)
            {
                // Without an image the colour goes first and the graphic over it, so transparent
                // parts of the graphic show the colour.
                context->setPaint(background);
                context->fillRect(bounds);
            }
            if (graphic)
                graphic->paintSimple(context, bounds, 1.0f);
        }
    }
    // Framed into the image once per picture: framed again at every paint,
    // its half-covered pixels (at 150 %) and a translucent border would
    // thicken until the next render.
    AM_Colour* border = getColour(kBorderColour);
    if (border && !(image && borderFramed))
    {
        AM_Context* target = image ? static_cast<AM_Context*>(image.get()) : context;
        // The image has its own origin at 0, while the window needs the position of the bounds.
        const float x = image ? 0.0f : bounds.x;
        const float y = image ? 0.0f : bounds.y;
        target->setPaint(border);
        // The inset of 0.5 keeps the 1 wide line inside the edge: at width 100 its centre runs
        // from 0.5 to 99.5, so it covers 0 to 100 and is not clipped.
        target->frameRect({x + 0.5f, y + 0.5f, bounds.w - 1.0f, bounds.h - 1.0f}, 1.0f);
        // Remembered just for the image, which keeps its pixels; a border drawn straight into the
        // window has to be repeated at each paint.
        borderFramed = image ? 1 : 0;
    }
    // Over the whole pixels the image holds, one image pixel on one window
    // pixel also where the bounds end within a pixel.
    if (image)
        image->drawContext(context, AM_Context::pictureRect(bounds, image->getScale()), 0);
}
