// The view manager as its editor's preferences listener: the preferences it
// offers and acts on (the default skin, the graphics gamma, the key control,
// the audio preferences it passes to the audio side), the theme list's
// selection and lookups, the MIDI assignment file and the MIDI-learn
// requests.
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_UndoObject.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_View_AppearanceMenu.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/AM_View_ModalMessageBoxes.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_InterComSubjects.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "ObjectLibrary/AM_PreferenceLists.h"
#include "ObjectLibrary/AM_PreferencesView.h"
#include "ObjectLibrary/MidiAssignMap.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{

constexpr int32_t kNeutralGamma = 2;
constexpr const char* kGammaNames[] = {"brighter", "bright", "neutral", "dark", "darker"};
constexpr int32_t kGammaCount = 5;
constexpr int32_t kAudioScope = 3;
constexpr int32_t kViewScope = 1;
constexpr const char* kTextAntialiasingKey = "Text Antialiasing";

// The rows the view manager offers after "DefaultSkin", in their order.
struct OfferedRow
{
    const char* section;
    const char* key;
};
constexpr OfferedRow kOffered[] = {
    {"AudioPrefs", "BaseLatencyBuffer16"}, {"AudioPrefs", "SmoothMidiCtrls"},
    {"AudioPrefs", "Control A Default"},   {"AudioPrefs", "Control B Default"},
    {"AllViews", "Graphics Gamma"},        {"All", "MouseWheel Raster"},
    {"AllViews", "DefaultUISize"},         {"AllViews", "KeyControl"},
    {"AllViews", "Text Antialiasing"},     {"AudioPrefs", "NKS Auto Map"},
    {"AudioPrefs", "NKS Colour Fit"}};

bool same(const AM_String32& field, const char* text)
{
    return text && std::strcmp(field.c_str(), text) == 0;
}

const AM_PrefDefault* systemRow(const char* section, const char* key)
{
    for (const AM_PrefDefault& row : AM_PreferenceLists::defaultRows())
        if (same(row.section, section) && same(row.key, key))
            return &row;
    return nullptr;
}

// The skin preference offered while the editor has two themes or more:
// built once per theme count (the names are the process-wide table's).
AM_PrefDefault g_defaultSkinRow;
int32_t g_defaultSkinRowThemes = -1;

} // namespace

// ------------------------------------------------------ the descriptions

void AM_ViewMan::collectPreferences(std::vector<const AM_PrefDefault*>& rows)
{
    AM_String32* names = AM_PreferenceLists::defaultSkinNames();
    const auto count = static_cast<int32_t>(themes.size() < AM_PreferenceLists::kDefaultSkinNames
                                                ? themes.size()
                                                : AM_PreferenceLists::kDefaultSkinNames);
    for (int32_t i = 0; i < count; ++i)
        AM_Preferences::copyField(names[i], themes[static_cast<size_t>(i)].name.c_str());
    if (count >= 2)
    {
        if (g_defaultSkinRowThemes != count)
        {
            g_defaultSkinRow = {"AllViews", "DefaultSkin", names[0], 0, kViewScope, names, count};
            g_defaultSkinRowThemes = count;
        }
        g_defaultSkinRow.defaultValue = names[0];
        rows.push_back(&g_defaultSkinRow);
    }
    for (const OfferedRow& offered : kOffered)
        if (const AM_PrefDefault* row = systemRow(offered.section, offered.key))
            rows.push_back(row);
}

bool AM_ViewMan::listensToPreference(const char* key)
{
    if (!key)
        return false;
    if (std::strcmp(key, "DefaultSkin") == 0 || std::strcmp(key, "Graphics Gamma") == 0 ||
        std::strcmp(key, kTextAntialiasingKey) == 0)
        return true;
    std::vector<const AM_PrefDefault*> rows;
    collectPreferences(rows);
    for (const AM_PrefDefault* row : rows)
        if (row->kind == kAudioScope && same(row->key, key))
            return true;
    return false;
}

void AM_ViewMan::notifyPreferenceChanged(const char* key, const char* value)
{
    if (!key)
        return;
    value = value ? value : "";
    if (std::strcmp(key, "DefaultSkin") == 0)
    {
        selectDefaultSkin(value);
        return;
    }
    if (std::strcmp(key, "Graphics Gamma") == 0)
    {
        reloadGraphics();
        if (!AM_Preferences::isReading())
            redrawAll();
        return;
    }
    // Every draw asks the setting: an editor of another instance changes
    // its text at once only when it draws everything again.
    if (std::strcmp(key, kTextAntialiasingKey) == 0)
    {
        if (!AM_Preferences::isReading())
            redrawAll();
        return;
    }
    std::vector<const AM_PrefDefault*> rows;
    collectPreferences(rows);
    for (const AM_PrefDefault* row : rows)
    {
        if (row->kind != kAudioScope || !same(row->key, key) || !viewInterface)
            continue;
        const std::string body = std::string(key) + ":" + value;
        viewInterface->sendInterComMessage(AM_InterComAddressee::kAudioMan,
                                           AM_InterComSubject::kSetAudioPref, body.c_str());
    }
}

// The theme named by the preference becomes the skin parameter's text and
// is loaded by the next tick.
void AM_ViewMan::selectDefaultSkin(const char* value)
{
    const int32_t i = findThemeOfPreference(value);
    const AM_SkinTheme* theme = i >= 0 ? getTheme(static_cast<size_t>(i)) : nullptr;
    if (!theme)
        return;
    if (viewInterface)
        viewInterface->setParameterText(viewInterface->findParameter("PCore", "GFile"),
                                        theme->name.c_str());
    selectTheme(i);
}

int32_t AM_ViewMan::findThemeOfPreference(const char* value) const
{
    if (!value)
        return -1;
    for (size_t i = 0; i < themes.size(); ++i)
    {
        AM_String32 kept;
        AM_Preferences::copyField(kept, themes[i].name.c_str());
        if (themes[i].name == value || std::strcmp(kept.c_str(), value) == 0)
            return static_cast<int32_t>(i);
    }
    return -1;
}

// --------------------------------------------------------- registering

void AM_ViewMan::registerViewsPreferenceListeners()
{
    std::vector<const AM_PrefDefault*> rows;
    collectPreferences(rows);
    AM_PreferenceLists::buildSetupList(rows);
    if (rows.empty())
        return;
    preferencesRegistered = 1;
    for (const AM_PrefDefault* row : rows)
    {
        const char* section = row->section.c_str();
        const char* key = row->key.c_str();
        if (same(row->key, "DefaultSkin"))
        {
            if (!getPreference(section, key, row->id))
                if (const AM_SkinTheme* theme = findThemeOfPath(skinInUse()))
                    setPreference(section, key, theme->name.c_str(), row->id, kViewScope, false);
        }
        else if (!getPreference(section, key, row->id))
        {
            if (row->kind == kAudioScope)
                setPreferenceQuietly(section, key, row->defaultValue.c_str(), row->id, kAudioScope);
            else
                setPreference(section, key, row->defaultValue.c_str(), row->id, row->kind, false);
        }
        if (AM_PrefRec* record = findPreference(section, key, row->id))
        {
            if (row->options && row->optionCount > 0)
                record->setOptions(*row);
        }
        else
        {
            AM_STD::log("AM_PreferencesView::setPreferenceUIInf: can't set description because "
                        "preference is null: %s",
                        key);
        }
        if (listensToPreference(key) || row->kind == kAudioScope)
            addPreferenceListener(section, key, row->id, this);
        if (row->kind == kAudioScope && viewInterface)
            viewInterface->sendInterComMessage(AM_InterComAddressee::kAudioMan,
                                               AM_InterComSubject::kRequestAudioPref, key);
    }
}

void AM_ViewMan::storePresetBrowserDefaults()
{
    std::vector<const AM_PrefDefault*> rows;
    AM_PreferenceLists::buildSetupList(rows);
    for (const AM_PrefDefault* row : rows)
        if (!getPreference(row->section.c_str(), row->key.c_str(), row->id))
            setPreference(row->section.c_str(), row->key.c_str(), row->defaultValue.c_str(),
                          row->id, row->kind, false);
}

void AM_ViewMan::unregisterViewsPreferenceListeners()
{
    AM_STD::log("AM_ViewMan::unregisterViewsPreferenceListeners");
    if (!preferencesRegistered)
        return;
    preferencesRegistered = 0;
    std::vector<const AM_PrefDefault*> rows;
    collectPreferences(rows);
    for (const AM_PrefDefault* row : rows)
    {
        if (!listensToPreference(row->key.c_str()))
            continue;
        AM_STD::log("unregister %s from prefs", getName());
        removePreferenceListener(row->section.c_str(), row->key.c_str(), row->id, this);
    }
}

// The script the editor shows: the chosen theme, else the default theme
// file when the Scripts folder has it, else the product's main script.
std::string AM_ViewMan::skinInUse()
{
    std::string path;
    const std::string defaultFile = std::string(productDescriptor.name) + "default.txt";
    if (chooseSkin(path) != 0 || path != defaultFile)
        return path;
    const std::string* scripts = getScriptPath(kScriptsFolder);
    boost::system::error_code error;
    if (scripts && boost::filesystem::exists(boost::filesystem::path(*scripts) / path, error))
        return path;
    return std::string(productDescriptor.name) + ".txt";
}

// Theme paths of index 0 are compared by their file names.
const AM_SkinTheme* AM_ViewMan::findThemeOfPath(const std::string& path) const
{
    for (const AM_SkinTheme& theme : themes)
        if (theme.path == path)
            return &theme;
    // A skin file of the Scripts folder is named by its file name alone; a
    // theme folder's script of the same name is not one of them.
    const std::string* scripts = getScriptPath(kScriptsFolder);
    const std::string folder =
        path.substr(0, static_cast<size_t>(fileNamePart(path.c_str()) - path.c_str()));
    if (scripts && !folder.empty() && folder != *scripts + "/")
        return nullptr;
    for (const AM_SkinTheme& theme : themes)
        if (theme.index == 0 &&
            std::strcmp(fileNamePart(theme.path.c_str()), fileNamePart(path.c_str())) == 0)
            return &theme;
    return nullptr;
}

// -------------------------------------------- gamma and key control

void AM_ViewMan::setGraphicsGamma(int32_t index)
{
    if (index < 0 || index >= kGammaCount)
    {
        AM_STD::log("inGamma %d", index);
        index = kNeutralGamma;
    }
    const char* name = kGammaNames[index];
    const char* stored = getPreference("AllViews", "Graphics Gamma", 0);
    if (stored && std::strcmp(stored, name) == 0)
    {
        AM_STD::log("inGamma == graphicsGamma - %d", index);
        return;
    }
    // A user's choice: saved to the preferences file; one that cannot be
    // saved keeps the old gamma and says so.
    if (!setUserPreference("AllViews", "Graphics Gamma", name, 0, kViewScope))
        return;
    AM_STD::log("graphics Gamma %s", name);
    if (firstGraphic)
    {
        AM_STD::log("RELOAD INITIATED");
        reloadGraphics();
    }
}

// The loader stops first: the graphics it decodes are about to change.
void AM_ViewMan::reloadGraphics()
{
    stopImageLoader();
    if (firstGraphic)
        firstGraphic->reload(true);
}

bool AM_ViewMan::isKeyControlEnabled()
{
    const char* value = getPreference("AllViews", "KeyControl", 0);
    return value && std::strcmp(value, "YES") == 0;
}

void AM_ViewMan::setKeyControlEnabled(bool on)
{
    setPreference("AllViews", "KeyControl", on ? "YES" : "NO", 0, kViewScope, false);
}

namespace
{

// The preferences menu script when it is a file; without one the loader
// would put its error pane over the editor, and the skin simply has no
// preferences pane.
const std::string* preferencesScript(const AM_ViewMan& viewMan)
{
    const std::string* script = viewMan.getScriptPath(AM_ViewMan::kPreferencesMenu);
    boost::system::error_code error;
    return script && boost::filesystem::is_regular_file(*script, error) ? script : nullptr;
}

} // namespace

bool AM_ViewMan::canShowPreferencesPane() const
{
    return (rootPane && rootPane->findDescendant(kPreferencesPaneName)) || preferencesScript(*this);
}

void AM_ViewMan::showPreferencesPane()
{
    if (!rootPane)
        return;
    if (!rootPane->findDescendant(kPreferencesPaneName))
    {
        AM_STD::log("rootControl.name %s", rootPane->getName());
        // The pane goes into the skin's main pane, or under the root view in
        // a skin without one: read into a pane, the script never becomes the
        // skin's own, which a save writes and the view menu ticks.
        auto* mainPane = dynamic_cast<AM_ViewControl*>(rootPane->findDescendant("MainPane"));
        AM_ViewControl* into = mainPane ? mainPane : rootView;
        if (const std::string* script = preferencesScript(*this))
        {
            if (into)
                loadSetup(*script, 0, into);
        }
        else
        {
            const std::string* path = getScriptPath(kPreferencesMenu);
            AM_STD::log("no preferences menu script at %s", path ? path->c_str() : "");
        }
    }
    auto* pane = dynamic_cast<AM_ViewControl*>(rootPane->findDescendant(kPreferencesPaneName));
    if (!pane)
    {
        AM_STD::log("preferencesPane still not loaded!!");
        return;
    }
    // Opened while MIDI learn is on, the pane ends it, as "MIDI Learn" in
    // the view menu does: the learn overlay lies above the panels and the
    // pane among them, dimmed, with every click on it going to the overlay.
    AM_ViewControl* overlay = AM_AppearanceMenu::findLearnOverlay(*this);
    if (overlay && overlay->isVisible(true))
    {
        overlay->invalidate();
        overlay->showForLayer(false, kAllLayers, false);
    }
    pane->showForLayer(true, 1, true);
}

// -------------------------------------------------------------- themes

void AM_ViewMan::selectTheme(int32_t index)
{
    pendingThemeLoad = index;
    if (rootPane)
        rootPane->unregisterPreferenceListeners(true);
}

const AM_SkinTheme* AM_ViewMan::findThemeOfLoadedSetup() const
{
    return lastLoadedPath.empty() ? nullptr : findThemeOfPath(lastLoadedPath);
}

// ---------------------------------------------------------- MIDI learn

void AM_ViewMan::loadMidiAssignFile()
{
    const auto path = MidiAssignMap::getMidiAssignFilePath(
        productDescriptor.makerName, productDescriptor.productName, productDescriptor.name);
    if (!path)
    {
        AM_STD::log("ERROR: Can't load MIDI assign file.");
        return;
    }
    if (AM_PreferencesView* view = getPreferencesView())
        MidiAssignMap::readMidiAssignFile(*path, &view->getMidiAssignMap(), viewInterface);
}

// False, with nothing changed, when the engine has no learn command.
bool AM_ViewMan::sendMidiLearn(int32_t parameter, int32_t command)
{
    const ParamInfo* learn =
        viewInterface ? viewInterface->findParameter("PCore", "MidiC") : nullptr;
    if (!learn)
        return false;
    const int32_t request[2] = {parameter, command};
    viewInterface->view_setParameter(static_cast<int32_t>(learn->ParamID), request);
    return true;
}

bool AM_ViewMan::canLearn() const
{
    return viewInterface && viewInterface->findParameter("PCore", "MidiC");
}

void AM_ViewMan::startMidiLearn(int32_t parameter)
{
    if (!canLearn())
        return;
    setMidiLearnSelection(parameter);
    sendMidiLearn(parameter, 1);
}

void AM_ViewMan::addMidiLearnParameter(int32_t parameter)
{
    if (!canLearn())
        return;
    if (midiLearnCount < kMidiLearnSlots)
        midiLearnSet[midiLearnCount++] = parameter;
    sendMidiLearn(parameter, 3);
}

namespace
{

// The lines of the assignments in the assignment file at path, in the
// file's order; none without a file.
std::vector<std::string> assignLines(const std::optional<boost::filesystem::path>& path,
                                     AM_View_Interface* provider)
{
    std::vector<std::string> lines;
    MidiAssignMap file;
    if (!path || !MidiAssignMap::readMidiAssignFile(*path, &file, provider))
        return lines;
    for (uint32_t i = 0; i < file.getNumberOfMIDIassigns(); ++i)
    {
        char line[512] = {};
        MidiAssignMap::formatAssignLine(line, sizeof line, file.getAssigns()[i], provider);
        lines.emplace_back(line);
    }
    return lines;
}

// The lines of before that after no longer holds, in before's order (a line
// held twice and kept once is lost once).
std::vector<std::string> lostLines(const std::vector<std::string>& before,
                                   const std::vector<std::string>& after)
{
    std::multiset<std::string> kept(after.begin(), after.end());
    std::vector<std::string> lost;
    for (const std::string& line : before)
    {
        const auto at = kept.find(line);
        if (at != kept.end())
            kept.erase(at);
        else
            lost.push_back(line);
    }
    return lost;
}

// An unlearn or a clearing of all assignments made in the editor, for the
// history: undo gives the audio side back the assignments it removed (as it
// takes new ones, after the others, in the order they had), redo has it
// remove them again.
class MidiForgetUndo : public AM_UndoObject
{
public:
    MidiForgetUndo(const char* name, AM_ViewMan* viewMan, std::vector<std::string> lostLines,
                   std::function<void()> forgetAgain)
        : AM_UndoObject(name, viewMan), lost(std::move(lostLines)), forget(std::move(forgetAgain))
    {
    }
    bool end() override { return !lost.empty(); }
    // The assignments are the product's: a sound from outside keeps the
    // step.
    bool outlivesSound() const override { return true; }
    // The lines go as one run of additions, which the audio side saves in
    // one write of the file (a clearing may give back a thousand). The
    // audio side rewrites the file, which moves its version, only when it
    // took them; else (the file not writable, the map full) a message box
    // says they did not come back.
    void undo() override
    {
        AM_ViewMan* viewMan = getOwnerViewMan();
        AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
        if (!provider)
            return;
        const uint32_t versionBefore = MidiAssignMap::getChangeCounter();
        provider->sendInterComMessage(AM_InterComAddressee::kPreferences,
                                      AM_InterComSubject::kMidiAssignsAddBegin, "");
        for (const std::string& line : lost)
            provider->sendInterComMessage(AM_InterComAddressee::kPreferences,
                                          AM_InterComSubject::kMidiAssignAdded, line.c_str());
        provider->sendInterComMessage(AM_InterComAddressee::kPreferences,
                                      AM_InterComSubject::kMidiAssignsAddEnd, "");
        if (MidiAssignMap::getChangeCounter() != versionBefore)
            return;
        AM_STD::log("AM_ViewMan: %d MIDI assignments were not given back",
                    static_cast<int>(lost.size()));
        viewMan->queueModalBox(new AM_View_SimpleMessageBox(
            viewMan, "MIDI Assignments Not Restored",
            "The MIDI assignments were not given back: their file could not be written, or the "
            "MIDI map is full."));
    }
    void redo() override { forget(); }

private:
    std::vector<std::string> lost;
    std::function<void()> forget;
};

std::optional<boost::filesystem::path> assignFilePath(const AM_ViewMan& viewMan)
{
    const ProcessDescription& product = viewMan.getProductDescriptor();
    return MidiAssignMap::getMidiAssignFilePath(product.makerName, product.productName,
                                                product.name);
}

// An unlearn or a clearing of all assignments, which the audio side makes
// and saves.
void forgetMidiAssigns(AM_ViewMan& viewMan, const char* stepName,
                       const std::function<void()>& forget)
{
    viewMan.recordMidiAssignsForgotten(stepName, forget);
}

} // namespace

void AM_ViewMan::recordMidiAssignsForgotten(const char* stepName,
                                            const std::function<void()>& forget,
                                            const std::function<void()>& forgetAgain)
{
    AM_View_Interface* provider = getViewInterface();
    const auto path = assignFilePath(*this);
    const std::vector<std::string> before = assignLines(path, provider);
    forget();
    std::vector<std::string> lost = lostLines(before, assignLines(path, provider));
    if (lost.empty())
        return;
    const bool ownStep = getPendingUndo() == nullptr;
    beginUndo(
        new MidiForgetUndo(stepName, this, std::move(lost), forgetAgain ? forgetAgain : forget));
    if (ownStep)
        endUndo();
}

int32_t AM_ViewMan::findMidiAssignLine(const std::string& line)
{
    const std::vector<std::string> lines = assignLines(assignFilePath(*this), getViewInterface());
    const auto at = std::find(lines.begin(), lines.end(), line);
    return at == lines.end() ? -1 : static_cast<int32_t>(at - lines.begin());
}

bool AM_ViewMan::deleteMidiAssignLine(const std::string& line)
{
    AM_View_Interface* provider = getViewInterface();
    const int32_t at = findMidiAssignLine(line);
    if (!provider || at < 0)
        return false;
    const std::string number = std::to_string(at);
    provider->sendInterComMessage(AM_InterComAddressee::kPreferences,
                                  AM_InterComSubject::kMidiAssignDeleted, number.c_str());
    return true;
}

void AM_ViewMan::unlearnMidiController(int32_t parameter)
{
    if (!canLearn())
        return;
    clearMidiLearnSelection();
    forgetMidiAssigns(*this, "MIDI Unlearn", [this, parameter] { sendMidiLearn(parameter, 0); });
}

void AM_ViewMan::stopMidiLearn()
{
    if (!canLearn())
        return;
    clearMidiLearnSelection();
    sendMidiLearn(-1, 1);
}

void AM_ViewMan::clearAllMidiAssigns()
{
    if (!canLearn())
        return;
    clearMidiLearnSelection();
    forgetMidiAssigns(*this, "Clear MIDI Assigns", [this] { sendMidiLearn(0, 4); });
}

void AM_ViewMan::clearMidiLearnSelection()
{
    midiLearnSet[0] = -1;
    midiLearnCount = 0;
}

void AM_ViewMan::setMidiLearnSelection(int32_t parameter)
{
    midiLearnSet[0] = parameter;
    midiLearnCount = 1;
}

bool AM_ViewMan::isInMidiLearnSelection(int32_t parameter) const
{
    for (int32_t i = 0; i < midiLearnCount; ++i)
        if (midiLearnSet[i] == parameter)
            return true;
    return false;
}
