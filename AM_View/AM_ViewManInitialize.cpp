// Opening an editor: the start-up sequence of the view manager, the theme
// folders, switching themes, the GUI scale from the engine or the
// preferences, the error pane of a missing skin and the typed preference
// reads.
#include "AM_Files/AM_FindDirectory.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_ViewMan.h"
#include "AM_View/AM_View_IModalMessageBox.h"
#include "AM_View/AM_View_Interface.h"
#include "AudioModulesFrame/engine/AM_PluginDefinition.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_InterComSubjects.h"
#include "AudioModulesFrame/framework/AM_StopWatch.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

struct GuiScale
{
    const char* name;
    float factor;
};

constexpr GuiScale kScaleTable[AM_ViewMan::kGuiScales] = {
    {"70%", 0.7f},  {"80%", 0.8f},  {"90%", 0.9f},  {"100%", 1.0f}, {"110%", 1.1f},
    {"120%", 1.2f}, {"130%", 1.3f}, {"140%", 1.4f}, {"150%", 1.5f}, {"160%", 1.6f},
    {"170%", 1.7f}, {"180%", 1.8f}, {"190%", 1.9f}, {"200%", 2.0f}};
// The stored scale value v selects entry v + 3.
constexpr int32_t kScaleOffset = 3;

// Preferences of this kind are written to the preferences file.
constexpr int32_t kSavedPreference = 1;
// The layer bit of a pane's first layer ("Layer 1").
constexpr uint32_t kFirstLayer = 0x1;

// The sides of a main pane the editor opens at, before the scale: a pane
// beyond the longest (or no number at all) would make a window and a pixel
// buffer no host can show, one below the shortest an editor nobody can use
// (a skin that gives "3e38" for a width gives 3).
constexpr int32_t kMinPaneSide = 64;
constexpr int32_t kMaxPaneSide = 8192;
// The editor size when the plug-in definition gives none.
constexpr int32_t kDefaultEditorWidth = 1200;
constexpr int32_t kDefaultEditorHeight = 600;

bool isShowablePaneSide(float side)
{
    return std::isfinite(side) && side >= static_cast<float>(kMinPaneSide) &&
           side <= static_cast<float>(kMaxPaneSide);
}

// The error pane's script. Every line ends with a line feed.
constexpr const char* kNoGuiScript =
    "COLOUR name='defaultBackground' rgba='c0c0c0ff'\n"
    "COLOUR name='defaultBorder' rgba='000000ff'\n"
    "COLOUR name='defaultText' rgba='000000ff'\n"
    "CONTROL type='Pane' name='MsgPane' bounds='0 0 600 400' parent='root' layermask='ffffffff'\n"
    "PROPERTY control='MsgPane' name='colours' id='0' value='defaultBackground'\n"
    "PROPERTY control='MsgPane' name='colours' id='1' value='defaultBorder'\n"
    "PROPERTY control='MsgPane' name='layer' id='0' value='Layer 1'\n"
    "CONTROL type='Label' name='Message3' bounds='0 0 600 100' parent='MsgPane' "
    "layermask='ffffffff'\n"
    "CONTROL type='Label' name='Message' bounds='0 100 600 100' parent='MsgPane' "
    "layermask='ffffffff'\n"
    "CONTROL type='Label' name='Message2' bounds='0 200 600 50' parent='MsgPane' "
    "layermask='ffffffff'\n"
    "CONTROL type='Label' name='Message4' bounds='0 250 600 50' parent='MsgPane' "
    "layermask='ffffffff'\n";
constexpr float kNoGuiWidth = 600.0f;
constexpr float kNoGuiHeight = 400.0f;
// The four-character command of a web link button, "_lnk", as the
// button's ActionID property writes it.
constexpr const char* kLinkCommandHex = "5F6C6E6B";

AM_ViewControl* childNamed(AM_ViewControl* under, const char* name)
{
    return under ? dynamic_cast<AM_ViewControl*>(under->findDescendant(name)) : nullptr;
}

void showText(AM_ViewControl* label, const char* text, const char* fontSize)
{
    if (!label)
        return;
    label->setProperty("labeltext", 0, text);
    label->setProperty("FontSize", 0, fontSize);
}

// Clears the edit-mode bit of the control, its descendants and its later
// siblings, depth first; a control that keeps it is reported.
void clearEditBits(AM_ViewControl* control)
{
    for (; control; control = control->getNextControl())
    {
        control->setStateFlags(control->getStateFlags() & ~AM_ControlState::kEditMode);
        if ((control->getStateFlags() & AM_ControlState::kEditMode) != 0)
            AM_STD::log("EDITABLE: %s", control->getName());
        clearEditBits(control->getFirstChildControl());
    }
}

} // namespace

const char* AM_ViewMan::getGuiScaleName(int32_t index)
{
    return index >= 0 && index < kGuiScales ? kScaleTable[index].name : nullptr;
}

float AM_ViewMan::getGuiScaleFactor(int32_t index)
{
    return index >= 0 && index < kGuiScales ? kScaleTable[index].factor : 1.0f;
}

float AM_ViewMan::openingScale()
{
    const int32_t index = storedScaleIndex();
    return index >= 0 ? kScaleTable[index].factor : 1.0f;
}

double AM_ViewMan::elapsedMs() const
{
    return stopWatch ? static_cast<double>(stopWatch->getElapsed()) / 1000000.0 : 0.0;
}

void AM_ViewMan::loadImages(const std::string*, uint32_t) {}

void AM_ViewMan::applyInitialScale(float factor)
{
    scale = factor;
    inverseScale = 1.0f / factor;
}

// The scale index of the "PCore" "GScale" parameter or, when it holds 0,
// of the "DefaultUISize" preference; -1 when neither gives one. Values from
// host state and presets are outside input: only -3..10 select a scale.
int32_t AM_ViewMan::storedScaleIndex()
{
    const ParamInfo* parameter =
        viewInterface ? viewInterface->findParameter("PCore", "GScale") : nullptr;
    if (!parameter)
    {
        AM_STD::log("NO GUIScale on init");
        return -1;
    }
    const float stored =
        viewInterface->getParameterValue(static_cast<int32_t>(parameter->ParamID), false);
    const float rounded = std::round(stored);
    if (rounded == 0.0f)
    {
        AM_STD::log("NO INITIAL SCALE, try to load default scale");
        const char* preferred = getPreference("AllViews", "DefaultUISize", 0);
        for (int32_t i = 0; preferred && i < kGuiScales; ++i)
            if (std::strcmp(preferred, kScaleTable[i].name) == 0)
            {
                AM_STD::log("GUIScale on init by default ui scalse from prefs %d -> %f", i,
                            static_cast<double>(kScaleTable[i].factor));
                return i;
            }
        return -1;
    }
    if (!(rounded >= -kScaleOffset && rounded <= kGuiScales - 1 - kScaleOffset))
    {
        AM_STD::log("ERROR: GUIScale %f outside -3..10 ignored, the scale stays 1",
                    static_cast<double>(stored));
        return -1;
    }
    const auto value = static_cast<int32_t>(rounded);
    AM_STD::log("GUIScale on init %d -> %f", value,
                static_cast<double>(kScaleTable[value + kScaleOffset].factor));
    return value + kScaleOffset;
}

void AM_ViewMan::initialize(AM_Rect& windowRect)
{
    AM_STD::log("AM_ViewMan::initialize");
    // Only the only editor reads the file again after its skin (below).
    openingBesideOthers = getViewManCount() != 1;
    countEditorInRecord();
    registerControls();
    if (getInstanceUseCount() == 1)
        readPreferences();
    storePresetBrowserDefaults();
    if (viewInterface && viewInterface->findParameter("PCore", "GFile"))
        viewInterface->openPresetList("Presets", "main");
    getTextPreference("AllViews", "Graphics Gamma", 0, "neutral", kSavedPreference);
    const int32_t scaleIndex = storedScaleIndex();
    if (scaleIndex >= 0)
        applyInitialScale(kScaleTable[scaleIndex].factor);

    if (const std::string* images = getScriptPath(kImagesFolder))
        loadImages(images, 0);
    else
    {
        // Without the data folder every editor of the process meets this:
        // the first one tells the user, later ones the debug level.
        static std::atomic<bool> reported{false};
        AM_STD::logFirstThenDebug(reported, "ERROR(AM_ViewMan::initialize): image path not set.");
    }
    createDataFolders();

    editorRect = windowRect;
    createTopControl(windowRect);
    if (editorSession)
    {
        editMode = 1;
        editRoot->setEditMode(true);
        addScriptPath(kEditorSetup, "EditorSetup.txt");
        const std::string* setup = getScriptPath(kEditorSetup);
        std::error_code error;
        if (setup && fs::is_regular_file(*setup, error))
            loadSetup(*setup, 0, nullptr);
        editRoot->showForLayer(true, kFirstLayer, false);
        if (AM_ViewControl* first = editRoot->getFirstChildControl())
            first->showForLayer(false, kFirstLayer, false);
    }
    addScriptPath(kPreferencesMenu, "PreferencesMenu.txt");
    addScriptPath(kInjectScript, "Inject.txt");
    const std::string mainScript = std::string(productDescriptor.name) + ".txt";
    addScriptPath(kMainScript, mainScript.c_str());
    resetRootView();
    loadMainScript(windowRect);

    if (getViewManCount() == 1)
        readPreferences();
    openingBesideOthers = false;
    AM_STD::log("AM_ViewMan::initialize after loadPreferences %f", elapsedMs());
    registerViewsPreferenceListeners();
    AM_STD::log("AM_ViewMan::initialize before collectPreferencesFromControls %f", elapsedMs());
    std::vector<const AM_PrefDefault*> offered;
    if (rootPane)
        rootPane->registerPreferenceListeners(true, offered);

    AM_STD::log("AM_ViewMan::initialize before AM_Message_ViewInitialized %f", elapsedMs());
    editRoot->receiveMessage(this, AM_ViewMsg::kViewInitialized, 0, &windowOffset);
    editRoot->sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kViewInitialized, 0, &windowOffset);
    if (viewInterface)
        viewInterface->sendInterComMessage(AM_InterComAddressee::kAudioMan,
                                           AM_InterComSubject::kViewInitialized, "");
    AM_STD::log("AM_ViewMan::initialize after AM_Message_ViewInitialized %f", elapsedMs());

    updateUndoButtons();
    int32_t sizes = 0;
    editRoot->sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kInstanceSize, 0, &sizes);
    requestInterfaceUpdate(true);
    AM_STD::log("AM_ViewMan::initialize after scheduleModulatorActivityUpdate %f", elapsedMs());
    if (getViewManCount() == 1)
        imageLoaderRequested = 1;
    if (viewInterface)
        viewInterface->reportUnconnectedParameters();
    AM_STD::log("AM_ViewMan::initialize ended %f", elapsedMs());
    editRoot->setEditMode(editMode != 0);
}

void AM_ViewMan::loadMainScript(AM_Rect& windowRect)
{
    const std::string* main = getScriptPath(kMainScript);
    if (editorSession)
    {
        if (main)
            loadSetup(*main, 1, nullptr);
        return;
    }
    AM_STD::log("AM_ViewMan::initialize before loadSetup %f", elapsedMs());
    // The theme folder that the instance's state or the "make default"
    // preference names opens in place of the product's own skin, so that
    // the skin chosen in the view menu is shown again on the next open.
    std::string chosen;
    const uint32_t theme = main ? chooseSkin(chosen) : 0;
    std::error_code error;
    if (theme != 0 && fs::is_regular_file(chosen, error))
    {
        currentTheme = theme;
        loadSetup(chosen, 0, nullptr);
    }
    else if (main)
        loadSetup(*main, 0, nullptr);
    else
        showNoGuiPane("Installation Issue: No GUI resources", false);
    fitToMainPane(&windowRect);
    AM_STD::log("AM_ViewMan::initialize after loadSetup %f", elapsedMs());
    editRoot->showForLayer(true, kFirstLayer, false);
    clearEditBits(editRoot);
}

void AM_ViewMan::createTopControl(const AM_Rect& rect)
{
    AM_ViewControl* top = createControl("Pane", &rect);
    if (!top)
        return;
    top->setName("editRootControl");
    top->setStateFlags(0);
    addControl(top, nullptr);
    editRoot = top;
}

void AM_ViewMan::setUpTopControl(const AM_Rect& rect)
{
    createTopControl(rect);
    resetRootView();
}

void AM_ViewMan::fitToMainPane(AM_Rect* windowRect)
{
    AM_ViewControl* main = rootView ? rootView->getFirstChildControl() : nullptr;
    if (!main || !editRoot)
        return;
    const AM_Rect declared = *main->getRect();
    if (!isShowablePaneSide(declared.w) || !isShowablePaneSide(declared.h))
    {
        const AM_PluginDefinition* definition =
            AM_getPluginDefinitionByName(productDescriptor.name);
        const float width = definition ? static_cast<float>(definition->editorWidth)
                                       : static_cast<float>(kDefaultEditorWidth);
        const float height = definition ? static_cast<float>(definition->editorHeight)
                                        : static_cast<float>(kDefaultEditorHeight);
        AM_logFormatted("ERROR: the main pane '{}' of the skin is {} x {}, which the editor "
                        "cannot open at (each side from {} to {}); it opens at {} x {}",
                        main->getName(), declared.w, declared.h, kMinPaneSide, kMaxPaneSide, width,
                        height);
        main->resizeTo(width, height);
    }
    const AM_Rect pane = *main->getRect();
    main->moveBy(editRoot->getRect()->x - pane.x, editRoot->getRect()->y - pane.y, false, false);
    for (AM_ViewControl* grown : {editRoot, rootView})
    {
        const AM_Rect now = *grown->getRect();
        grown->growBy(0.0f, 0.0f, pane.w - now.w, pane.h - now.h, false);
    }
    if (windowRect)
    {
        // Whole pixels, as setScale asks the host for: a window of a
        // fraction more than the drawing buffer would present rows it
        // does not have.
        windowRect->w = std::floor(pane.w * scale);
        windowRect->h = std::floor(pane.h * scale);
        editorRect = *windowRect;
    }
    clearDirtyRegion();
}

void AM_ViewMan::createDataFolders()
{
    // The product's own skin (the main script of the Scripts folder) comes
    // first, so that the theme menu always leads back to it.
    const std::string mainScript = std::string(productDescriptor.name) + ".txt";
    if (getScriptPath(kScriptsFolder))
        addTheme(mainScript, kDefaultThemeName, 0, false);
    const AM_ProductNames names = productNames();
    const auto folder = SFindDirectoryForProduct(SDir_Themes, 0, &names, 0);
    if (!folder)
        return;
    std::error_code error;
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(folder->string(), error), end; !error && it != end;
         it.increment(error))
        if (it->is_directory(error))
            entries.push_back(it->path());
    // Directory order is name order, so that theme numbers are the same on
    // every machine.
    std::sort(entries.begin(), entries.end());
    uint32_t index = 1;
    for (const fs::path& theme : entries)
    {
        const fs::path scripts = theme / "Scripts";
        if (!fs::is_directory(scripts, error) && !fs::create_directories(scripts, error))
            AM_STD::log("ERROR: could not create %s folder at %s\n", "Scripts",
                        scripts.string().c_str());
        if (!fs::is_directory(scripts, error))
            continue;
        const bool editorSetup = fs::is_regular_file(theme / "EditorSetup.txt", error);
        // A theme is loaded from the product's script inside its Scripts
        // folder, and that is the path the loaded script is compared with.
        addTheme((scripts / mainScript).string(), theme.filename().string().c_str(), index,
                 editorSetup);
        const std::string images = (theme / "Images").string();
        loadImages(&images, index);
        ++index;
    }
}

const AM_SkinTheme* AM_ViewMan::loadTheme(int32_t index)
{
    absolutelyNoDrawing = 1;
    const AM_SkinTheme* found = index >= 0 ? getTheme(static_cast<size_t>(index)) : nullptr;
    if (!found)
    {
        absolutelyNoDrawing = 0;
        return nullptr;
    }
    const AM_SkinTheme chosen = *found;
    // The loader's list names graphics of the theme that goes.
    stopImageLoader();
    // What the controls that go have under way ends with them, as when the
    // editor closes: a press held is released and a wheel turn or key step
    // closes its host gesture (their successors never began one), and a
    // MIDI learn waiting for a controller is withdrawn, since the new skin
    // does not show it.
    endInputOnClose();
    endOpenWheelGesture();
    endKeyStep();
    const AM_Rect shown = editRoot ? *editRoot->getRect() : AM_Rect{};
    resetRootView();
    currentTheme = chosen.index;
    // The colours stay objects across themes (graphics of the skin before
    // may paint with them), but the theme's lines describe each one anew.
    std::vector<const AM_Colour*> described;
    struct ColourRead
    {
        std::vector<const AM_Colour*>*& into;
        ~ColourRead() { into = nullptr; }
    } colourRead{themeColours};
    themeColours = &described;
    if (chosen.index != 0)
    {
        loadSetup(chosen.path, editorSession ? 1 : 0, nullptr);
    }
    else if (const std::string* scripts = getScriptPath(kScriptsFolder))
    {
        setScriptPath(kMainScript, (fs::path(*scripts) / chosen.path).string());
        loadSetup(*getScriptPath(kMainScript), editorSession ? 1 : 0, nullptr);
    }
    // A theme that could not be read shows the error pane over the whole
    // window, so that nothing of the skin that went stays on the screen.
    if (AM_ViewControl* error = childNamed(rootView, "MsgPane"))
        coverWithErrorPane(error, shown);
    if (!editorSession)
        fitToMainPane(&editorRect);
    // The theme's controls listen to the preferences as the first skin's
    // did at opening; selectTheme took the old ones off the lists.
    std::vector<const AM_PrefDefault*> offered;
    if (rootPane)
        rootPane->registerPreferenceListeners(true, offered);
    if (editRoot)
    {
        editRoot->showForLayer(true, kFirstLayer, false);
        // A fresh root view starts in edit mode, and the skin editor reads
        // every skin as editable: outside the skin editor they leave the
        // mode, as at opening, or the root view paints the edit background;
        // in it they take the mode the editor is in (its preview plays).
        if (!editorSession)
            clearEditBits(editRoot);
        else
            setEditMode(editMode != 0);
        editRoot->receiveMessage(this, AM_ViewMsg::kViewInitialized, 0, &windowOffset);
        editRoot->sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kViewInitialized, 0,
                              &windowOffset);
    }
    // A box still waiting for its answer is built again over the new skin
    // and shown in its middle: the message above hid the blocker pane, and
    // a blocker pane of the skin that went took the box's controls with it.
    if (currentModalBox && !currentModalBox->isDone())
    {
        if (currentModalBox->init())
            currentModalBox->show();
        else
            currentModalBox.reset();
    }
    const std::string* main = getScriptPath(kMainScript);
    AM_STD::log("done loading '%s'", main ? main->c_str() : "");
    updateDisplayChain();
    // The new skin's display names the preset loaded, as the old one did.
    announcePresetName();
    updateTimerChain();
    // The new skin's Undo and Redo buttons show what the history, dropped
    // with the old tree, still holds.
    updateUndoButtons();
    absolutelyNoDrawing = 0;
    // The drawing buffer and the window take the new skin's size.
    setScale(scale);
    // The new skin's controls have heard of no source yet: the update tells
    // every one, as at opening.
    requestInterfaceUpdate(true);
    redrawAll();
    return getTheme(static_cast<size_t>(index));
}

void AM_ViewMan::coverWithErrorPane(AM_ViewControl* pane, const AM_Rect& area)
{
    const AM_Rect now = *pane->getRect();
    const float dx = std::max(area.w - now.w, 0.0f);
    const float dy = std::max(area.h - now.h, 0.0f);
    if (dx == 0.0f && dy == 0.0f)
        return;
    // The messages stay together in the middle of the larger pane.
    for (AM_ViewControl* child = pane->getFirstChildControl(); child;
         child = child->getNextControl())
        child->moveBy(dx / 2, dy / 2, false, false);
    pane->growBy(0.0f, 0.0f, dx, dy, false);
}

void AM_ViewMan::showNoGuiPane(const char* message, bool centre)
{
    noGuiMessage = message ? message : "unspecified error";
    parseSetup(kNoGuiScript, static_cast<int32_t>(std::strlen(kNoGuiScript)), false);
    AM_ViewControl* pane = childNamed(rootView, "MsgPane");
    if (!pane)
    {
        AM_STD::log("ERROR: the error pane could not be built: %s", noGuiMessage.c_str());
        return;
    }
    showText(childNamed(pane, "Message"), noGuiMessage.c_str(), "20");
    showText(childNamed(pane, "Message2"), "click link below to open FAQ in web browser", "20");
    const std::string support = quintarProductNames().supportPage;
    const std::string contact = "If the problem persists, please contact support at " + support;
    showText(childNamed(pane, "Message4"), contact.c_str(), "12");
    noGuiTitleLabel = childNamed(pane, "Message3");
    showText(noGuiTitleLabel,
             productDescriptor.displayName[0] ? productDescriptor.displayName
                                              : productDescriptor.name,
             "20");
    const AM_Rect linkRect{0.0f, 250.0f, kNoGuiWidth, 50.0f};
    if (AM_ViewControl* link = createControl("Button On-Off", &linkRect))
    {
        link->setName("link");
        link->setScriptFlags(false, true, false);
        // The link is the support line under it: the button itself draws
        // nothing, so that the line stays readable.
        for (int32_t i = 0; i < link->getColourCount(); ++i)
            link->setColour(nullptr, i);
        pane->addChild(link, kAllLayers, true);
        link->setProperty("ActionID", 1, kLinkCommandHex);
        // The link's target is the page of the line it lies over.
        link->setText(support.c_str());
    }
    if (centre && editRoot)
    {
        const AM_Rect top = *editRoot->getRect();
        const AM_Rect now = *pane->getRect();
        pane->moveBy(top.x + (top.w - kNoGuiWidth) / 2 - now.x,
                     top.y + (top.h - kNoGuiHeight) / 2 - now.y, false, false);
    }
    AM_STD::log("no GUI: %s", noGuiMessage.c_str());
}
