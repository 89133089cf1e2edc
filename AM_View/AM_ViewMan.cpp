// The view manager's life (construction, beforeDelete, destruction), its
// object messages, the controls joining and leaving with the timer and
// display chains, the value-display records and the skin's colours (its
// graphics are in AM_ViewManGraphics.cpp).
#include "AM_View/AM_ViewMan.h"

#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_Layout.h"
#include "AM_View/AM_Menu.h"
#include "AM_View/AM_UndoObject.h"
#include "AM_View/AM_ViewArchives.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_ViewGraphicFilters.h"
#include "AM_View/AM_View_ControlsRegistrar.h"
#include "AM_View/AM_View_EditMenus.h"
#include "AM_View/AM_View_IModalMessageBox.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/AM_View_PlaceholderControl.h"
#include "AudioModulesFrame/engine/AM_AudioManager.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_ScriptLine.h"
#include "AudioModulesFrame/framework/AM_StopWatch.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace
{

// Construction and destruction overlapping another view manager's are only
// reported: every editor runs on the one user-interface thread.
bool g_constructing = false;
bool g_destructing = false;

// The private audio manager's output channels.
constexpr uint32_t kOwnAudioChannels = 2;

// Rows of the script attribute table.
constexpr int32_t kColourName = 22;
constexpr int32_t kColourRgba = 23;
constexpr int32_t kColourLocation = 24;
constexpr int32_t kElementName = 25;
constexpr int32_t kElementParent = 26;
constexpr int32_t kElementRgba = 27;
constexpr int32_t kElementLocation = 28;

struct ColourAttributes
{
    const char* name = nullptr;
    // Present and readable; 0 is a colour too (transparent black).
    bool hasRgba = false;
    uint32_t rgba = 0;
    bool hasLocation = false;
    float location = 0.0f;
};

// A colour word as the skin writes it: hexadecimal digits only (blanks
// around them allowed). The number reader takes any text, reading "zz" as 0.
bool isHexWord(const char* text)
{
    if (!text)
        return false;
    while (*text == ' ')
        ++text;
    const char* digits = text;
    while (std::isxdigit(static_cast<unsigned char>(*text)))
        ++text;
    const bool some = text != digits;
    while (*text == ' ')
        ++text;
    return some && *text == 0;
}

ColourAttributes readAttributes(AM_ScriptLine& line, int32_t nameRow, int32_t rgbaRow,
                                int32_t locationRow)
{
    ColourAttributes attributes;
    int32_t count = 0;
    attributes.name = line.getAttribute(nameRow, count);
    if (isHexWord(line.getAttribute(rgbaRow, count)) && count > 0)
    {
        attributes.hasRgba = true;
        attributes.rgba = line.hexValues[0];
    }
    if (line.getAttribute(locationRow, count) && count > 0)
    {
        attributes.hasLocation = true;
        attributes.location = line.floats[0];
    }
    return attributes;
}

// Searches a colour list and the elements of its gradients.
AM_Colour* findIn(AM_Colour* first, const char* wanted)
{
    for (AM_Colour* colour = first; colour; colour = dynamic_cast<AM_Colour*>(colour->getNext()))
    {
        if (std::strcmp(colour->getName(), wanted) == 0)
            return colour;
        if (AM_Colour* found = findIn(dynamic_cast<AM_Colour*>(colour->getFirstChild()), wanted))
            return found;
    }
    return nullptr;
}

// Takes control out of a chain that starts at head and runs through next.
void spliceOut(AM_ViewControl*& head, AM_ViewControl* control,
               AM_ViewControl* (AM_ViewControl::*next)() const,
               void (AM_ViewControl::*setNext)(AM_ViewControl*))
{
    if (!head)
        return;
    if (head == control)
    {
        head = (control->*next)();
        return;
    }
    for (AM_ViewControl* link = head; link; link = (link->*next)())
    {
        if ((link->*next)() == control)
        {
            (link->*setNext)((control->*next)());
            return;
        }
    }
}

// View managers alive in the process.
int32_t g_viewManCount = 0;

} // namespace

AM_ViewMan::AM_ViewMan(AM_View_Interface* providerInterface, void* editorObject)
    : viewInterface(providerInterface), editor(editorObject)
{
    kind = AM_ViewKind::kViewMan;
    stopWatch = std::make_unique<AM_StopWatch>(nullptr, "StopWatch");
    stopWatch->run(AM_StopWatch::kStart, 0, 0.0);
    if (g_constructing)
        AM_STD::log("ALERT: MultiThreaded UI constrcution");
    g_constructing = true;
    if (g_destructing)
        AM_STD::log("ALERT: MultiThreaded UI deconstrcution/constrcution");
    ++g_viewManCount;

    objectHost = std::make_unique<AM_ObjectHost>(kHostCapacity);
    objectHost->setName("ViewHost");
    setHost(objectHost.get());
    registrar = &AM_View_ControlsRegistrar::instance();
    menuEntries.resize(kMenuEntries);

    if (viewInterface)
    {
        setParameterProvider(viewInterface);
        viewInterface->attachViewMan(this);
        seenStateLoads = viewInterface->getStateLoadCount();
    }
    interfaceUpdateRequested = 1;

    ownAudioManager = std::make_unique<AM_AudioMan>(objectHost.get(), kOwnAudioChannels);
    ownAudioManager->engage();
    openEngineFace();

    AM_STD::log("create viewMan %d", g_viewManCount);
    if (viewInterface && viewInterface->getAudioMan())
        AM_STD::log("Running View with AudioMan access.");
    else
        AM_STD::log("Running View w/o AudioMan.");
    g_constructing = false;
}

// The two core parameters the view manager keeps: "UI_op" counts the editors
// opened (a view manager that only measures the editor's size counts none),
// "updCplx" carries the data blocks to refresh.
void AM_ViewMan::openEngineFace()
{
    if (!viewInterface)
        return;
    if (const ParamInfo* opened = viewInterface->findParameter("PCore", "UI_op"))
    {
        const auto index = static_cast<int32_t>(opened->ParamID);
        const auto* value = static_cast<const float*>(viewInterface->getValuePointer(index));
        editorOpenCount = value ? static_cast<int32_t>(*value) : 0;
        const auto next = static_cast<float>(editorOpenCount + 1);
        if (!viewInterface->isMeasuringOnly())
            viewInterface->view_setParameter(index, &next);
    }
    const ParamInfo* complex = viewInterface->findParameter("PCore", "updCplx");
    complexUpdateParameter = complex ? complex->ParamID : 0;
    // The blocks changed before this editor opened show as it opens.
    if (const auto* updates = static_cast<const AM_ComplexUpdates*>(
            complex ? viewInterface->getValuePointer(static_cast<int32_t>(complexUpdateParameter))
                    : nullptr))
        complexCursor.startAt(*updates);
}

AM_ViewMan::~AM_ViewMan()
{
    if (!deleting)
        beforeDelete();
    if (g_destructing)
        AM_STD::log("ALERT: MultiThreaded UI deconstruction");
    if (inTimer)
        AM_STD::log("ALERT: UI deconstruction druing timer");
    g_destructing = true;
    if (g_constructing)
        AM_STD::log("ALERT: MultiThreaded UI constrcution/deconstruction");
    g_destructing = false;
    endMenu();
    stopWatch.reset();
}

void AM_ViewMan::beforeDelete()
{
    if (deleting)
        return;
    AM_STD::log("AM_ViewMan::beforeDelete()");
    endInputOnClose();
    deleting = 1;
    // Running soundset jobs end (joined) while the preset list they report
    // to still exists.
    archives.reset();
    // The preset lists hold preference listeners and timer tasks of this
    // view manager: they go while both still exist.
    if (viewInterface)
        viewInterface->deletePresetLists();
    if (ownAudioManager)
        ownAudioManager->disengage();
    unregisterViewsPreferenceListeners();
    if (rootPane)
        rootPane->unregisterPreferenceListeners(true);
    releaseInstanceRecord();
    if (viewInterface)
        viewInterface->viewManGoing();
    flushUndoHistory();
    deleteOwnedObjects();

    --g_viewManCount;
    setHost(nullptr);
    objectHost.reset();
    if (g_viewManCount == 0)
    {
        AM_View_ControlsRegistrar::destroy();
        AM_ViewInstanceRecord::deleteAll();
    }
    registrar = nullptr;
}

// The control tree, the graphics, the colours and the private audio
// manager. The image loader stops before the bitmaps it loads go, and the
// controls before the graphics and colours they paint with.
void AM_ViewMan::deleteOwnedObjects()
{
    stopImageLoader();
    modalBoxQueue.clear();
    currentModalBox.reset();
    AM_ViewControl* tree = rootPane;
    rootPane = nullptr;
    rootView = nullptr;
    editRoot = nullptr;
    delete tree;
    firstSelected = nullptr;
    timerChainHead = nullptr;
    displayChainHead = nullptr;
    copiedGraphic = nullptr;
    AM_Graphic* graphics = firstGraphic;
    firstGraphic = nullptr;
    delete graphics;
    AM_Colour* colours = firstColour;
    firstColour = nullptr;
    delete colours;
    AM_Colour* retired = retiredColours;
    retiredColours = nullptr;
    delete retired;
    ownAudioManager.reset();
    overlayList.clear();
    overlayCompanion.clear();
}

const char* AM_ViewMan::getName() const
{
    return "ViewMan";
}

int32_t AM_ViewMan::getViewManCount()
{
    return g_viewManCount;
}

// ------------------------------------------------------------ controls

void AM_ViewMan::addControl(AM_ViewControl* control, AM_ViewControl* parent)
{
    if (!control)
        return;
    control->setHost(objectHost.get());
    if (!parent)
    {
        if (!rootPane)
            rootPane = control;
        else if (rootPane != control)
            rootPane->appendSibling(control);
    }
    if (control->receivesUnhandledKeys())
        defaultKeyReceiver = control;
    if (control->hasKind(AM_ViewKind::kTimer))
        updateTimerChain();
    if (control->hasKind(AM_ViewKind::kDisplay))
        updateDisplayChain();
}

void AM_ViewMan::controlDestroyed(AM_ViewControl* control)
{
    spliceOut(timerChainHead, control, &AM_ViewControl::getNextInTimerChain,
              &AM_ViewControl::setNextInTimerChain);
    spliceOut(displayChainHead, control, &AM_ViewControl::getNextInDisplayChain,
              &AM_ViewControl::setNextInDisplayChain);
    for (AM_ViewControl** held :
         {&rootPane, &currentControl, &pressedControl, &defaultKeyReceiver, &wheelGestureControl,
          &hoverControl, &menuOwner, &rootView, &editRoot, &navigationAnchor, &keyStepControl})
        if (*held == control)
            *held = nullptr;
    removeFromOverlayList(control);
    std::erase(skinControlsBesideRoot, control);
    for (int32_t i = 1; i <= lastMenuEntry && menuOpen; ++i)
        if (menuEntries[static_cast<size_t>(i)].target == control)
            menuEntries[static_cast<size_t>(i)].target = nullptr;
    // A text input of a control that goes has no buffer to write into.
    if (textInputTarget == control)
    {
        textInputTarget = nullptr;
        textInputBuffer = nullptr;
    }
    // Steps made after its deletion may keep links into it.
    for (AM_UndoObject* records : {pendingUndo, undoHistory})
        if (records)
            records->controlGoesWalk(control);
}

void AM_ViewMan::updateTimerChain()
{
    timerChainHead = nullptr;
    AM_ViewControl** tail = &timerChainHead;
    AM_ViewControl::collectTimerChain(rootPane, tail);
}

void AM_ViewMan::updateDisplayChain()
{
    displayChainHead = nullptr;
    AM_ViewControl** tail = &displayChainHead;
    AM_ViewControl::collectDisplayChain(rootPane, tail);
}

void AM_ViewMan::requestInterfaceUpdate(bool flag)
{
    interfaceUpdateArgument = (flag || interfaceUpdateArgument) ? 1 : 0;
    interfaceUpdateRequested = 1;
}

AM_ValueHint* AM_ViewMan::getValueHint(int32_t index)
{
    return index >= 0 && index < kValueHints ? &valueHints[index] : nullptr;
}

void AM_ViewMan::setValueHintShown(int32_t index, bool shown)
{
    AM_ValueHint* hint = getValueHint(index);
    if (!hint)
        return;
    hint->shown = shown ? 1 : 0;
    if (displayChainHead)
        displayChainHead->receiveMessage(this, AM_ViewMsg::kValueHint, static_cast<uint32_t>(index),
                                         hint);
}

// ---------------------------------------------------- skin resources

void AM_ViewMan::addColour(AM_Colour* colour)
{
    if (!colour)
        return;
    colour->setHost(objectHost.get());
    if (firstColour)
        firstColour->appendSibling(colour);
    else
        firstColour = colour;
}

void AM_ViewMan::retireColour(AM_Colour* colour)
{
    if (!colour)
        return;
    if (colour == firstColour)
        firstColour = dynamic_cast<AM_Colour*>(colour->getNext());
    // Unlinked first: the host is taken from a node and its later siblings.
    colour->unlink();
    colour->setHost(nullptr);
    if (retiredColours)
        retiredColours->appendSibling(colour);
    else
        retiredColours = colour;
}

void AM_ViewMan::restoreColour(AM_Colour* colour, AM_Colour* parent)
{
    if (!colour)
        return;
    if (colour == retiredColours)
        retiredColours = dynamic_cast<AM_Colour*>(colour->getNext());
    colour->unlink();
    if (parent)
        parent->addElement(colour);
    else
        addColour(colour);
}

AM_Colour* AM_ViewMan::findColour(const char* colourName) const
{
    if (!colourName)
        return firstColour;
    // A script may name a colour by a longer name than the colour keeps.
    return findIn(firstColour, AM_GuiObject::keptName(colourName).c_str());
}

bool AM_ViewMan::readColourLine(AM_ScriptLine& line, bool editable)
{
    const char* keyword = line.tokens[0];
    const bool element = keyword && std::strcmp(keyword, "COL_ELEMENT") == 0;
    if (!keyword || (!element && std::strcmp(keyword, "COLOUR") != 0))
        return false;
    const ColourAttributes a =
        element ? readAttributes(line, kElementName, kElementRgba, kElementLocation)
                : readAttributes(line, kColourName, kColourRgba, kColourLocation);
    if (!a.name || a.name[0] == 0 || !a.hasRgba)
    {
        AM_STD::log("ERROR: %s line without a name or a colour ignored", keyword);
        return false;
    }
    AM_Colour* parent = nullptr;
    if (element)
    {
        int32_t count = 0;
        const char* parentName = line.getAttribute(kElementParent, count);
        parent = parentName ? findColour(parentName) : nullptr;
        if (!parent)
        {
            AM_STD::log("ERROR: COL_ELEMENT %s without its parent ignored", a.name);
            return false;
        }
    }
    AM_Colour* colour = findColour(a.name);
    // A line updates a colour only in its own place (the list, or under the
    // same parent); taking over another would move it out of its gradient or
    // the list when the skin is written again.
    if (colour && colour->getParent() != parent)
    {
        AM_STD::log("ERROR: %s %s names a colour of another place, ignored", keyword, a.name);
        return false;
    }
    const bool firstOfTheme = themeColours && std::find(themeColours->begin(), themeColours->end(),
                                                        colour) == themeColours->end();
    if (colour && firstOfTheme)
        describeAnew(*colour);
    if (colour)
        colour->setRGBA(a.rgba);
    else
    {
        colour = new AM_Colour(this, a.name, a.rgba);
        if (element)
            parent->addChild(colour);
        else
            addColour(colour);
        if (!editable)
            colour->setScriptFlags(true, true, false);
    }
    if (firstOfTheme)
        themeColours->push_back(colour);
    if (element)
        colour->setElement(true);
    if (a.hasLocation)
        colour->setLocation(a.location);
    return true;
}

void AM_ViewMan::describeAnew(AM_Colour& colour)
{
    colour.setLocation(0.0f);
    while (auto* stop = dynamic_cast<AM_Colour*>(colour.getFirstChild()))
    {
        stop->unlink();
        // Out of the host: a retired element answers no menu and writes no
        // line.
        stop->setHost(nullptr);
        if (retiredColours)
            retiredColours->appendSibling(stop);
        else
            retiredColours = stop;
    }
}

void AM_ViewMan::writeColours(std::string& script) const
{
    if (!firstColour)
        return;
    // The first colour writes its own line, then has every other colour
    // (each carrying the colour bit) write theirs, in registration order.
    if (firstColour->isSavedToScript())
        firstColour->writeScript(&script);
    firstColour->sendMessage(AM_ViewKind::kColour, AM_ViewMsg::kWriteScript, 0, &script);
}

void AM_ViewMan::registerControls()
{
    struct Named
    {
        const char* name;
        uint32_t rgba;
    };
    static constexpr Named kBuiltIn[] = {
        {"black", 0x000000FF},       {"white", 0xFFFFFFFF},      {"grey", 0x7F7F7FFF},
        {"red", 0xFF0000FF},         {"green", 0x00FF00FF},      {"blue", 0x0000FFFF},
        {"yellow", 0xFFFF00FF},      {"orange", 0xFF8800FF},     {"trans white", 0xFFFFFF80},
        {"trans black", 0x00000080}, {"trans red", 0xFF000080},  {"trans green", 0x00FF0080},
        {"trans blue", 0x0000FF80},  {"trans grey", 0x7F7F7F80}, {"invisible", 0x00000000},
        {"grey20", 0x202020FF},      {"grey40", 0x404040FF},     {"grey60", 0x606060FF},
        {"greyA0", 0xA0A0A0FF},      {"greyC0", 0xC0C0C0FF}};
    static constexpr Named kWorkColours[] = {
        {"WireC1", 0xFF8800FF},   {"WireC2", 0x8080FFFF}, {"WireC3", 0xFF0000FF},
        {"WireC4", 0xFFFF00FF},   {"WireC5", 0x60FF60FF}, {"WireC6", 0xAFAFAFFF},
        {"CC unset", 0x00FF003F}, {"CC set", 0x00FF005F}, {"CC select", 0x00FF00FF}};
    AM_Colour* firstBuiltIn = nullptr;
    for (const Named& named : kBuiltIn)
    {
        auto* colour = new AM_Colour(this, named.name, named.rgba);
        firstBuiltIn = firstBuiltIn ? firstBuiltIn : colour;
        addColour(colour);
    }
    // Editable in the skin editor, never written into a skin script.
    firstBuiltIn->setScriptFlags(true, true, true);
    for (const Named& named : kWorkColours)
        addColour(new AM_Colour(this, named.name, named.rgba));
    if (!registrar)
        return;
    AM_View_PlaceholderControl::registerTypes(*registrar);
    registrar->takeOverType("EditMenus", &AM_View_EditMenus::create, sizeof(AM_View_EditMenus));
    AM_Layout::registerTypes(*registrar);
    AM_ViewGraphicFilters::registerTypes(*registrar);
    registrar->runTypeInstallers();
    registrar->getFormatters().registerStandardFormatters();
}

void AM_ViewMan::addValueToStringObject(std::unique_ptr<AM_ValueToStringObject> formatter)
{
    if (registrar)
        registrar->getFormatters().registerValueToString(std::move(formatter));
}

AM_ValueToStringObject* AM_ViewMan::findValueToStringObject(const char* formatterName)
{
    AM_ValueToStringObject* found =
        registrar ? registrar->getFormatters().find(formatterName) : nullptr;
    if (!found)
        AM_STD::log("WARNING: NO SUCH VALUE TO STRING OBJECT KNOWN: %s",
                    formatterName ? formatterName : "");
    return found;
}

uint32_t AM_ViewMan::getControlInstanceSize(AM_ControlFactory factory)
{
    return registrar ? registrar->getInstanceSize(factory) : 0;
}
