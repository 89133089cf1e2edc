// The skin-script reader: script paths, themes, the top control and root
// view, and the interpretation of CONTROL, PROPERTY, PARAMETER, LISTENER,
// COLOUR, GRAPHIC, V_PROPERTY, DEFAULT, INCLUDE, ALTERNATIVE and THEME lines
// (colours and graphics read their lines themselves).
//
// Skin scripts are outside input: every line that cannot be used is logged
// and skipped, includes nest at most kMaxScriptDepth deep and never read a
// file that is already being read, and names of included and alternative
// scripts must stay inside the Scripts folder.
#include "AM_Files/AM_FileView.h"
#include "AM_View/AM_RootView.h"
#include "AM_View/AM_ScriptText.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_ViewMan.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/AM_View_PlaceholderControl.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/foundation/AM_ScriptLine.h"
#include "AudioModulesFrame/foundation/AM_String.h"
#include "ObjectLibrary/AM_Preferences.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// Rows of the script attribute table.
namespace Row
{
constexpr int32_t kControlType = 0, kControlName = 1, kControlBounds = 2, kControlParent = 4,
                  kControlLayerMask = 5;
constexpr int32_t kPropertyControl = 11, kPropertyName = 12, kPropertyId = 13, kPropertyValue = 14;
constexpr int32_t kVPropertyName = 19, kVPropertyId = 20, kVPropertyValue = 21;
constexpr int32_t kListenerControl = 29, kListenerPort = 30, kListenerTo = 31,
                  kListenerExtPort = 32;
constexpr int32_t kParameterControl = 33, kParameterPort = 34, kParameterModule = 35,
                  kParameterName = 36, kParameterValueString = 37;
constexpr int32_t kIncludeFile = 38, kAlternativeFile = 39, kAlternativeName = 40;
constexpr int32_t kThemeName = 41;
constexpr int32_t kDefaultType = 42, kDefaultProperty = 43, kDefaultId = 44, kDefaultValue = 45;
} // namespace Row

// Preferences of kind 2 hold the default properties of control types.
constexpr int32_t kDefaultPropertyKind = 2;

// The reader's state for the script being read; process-wide, as every
// editor reads its scripts on the one user-interface thread.
AM_ViewControl* g_currentControl = nullptr;
AM_ViewControl* g_currentContainer = nullptr;
// A script being read: its canonical path, whether lines of its own (not
// INCLUDE, ALTERNATIVE or THEME lines) built something, whether it is read
// into a pane (it or a script that includes it has a placeholder parent),
// its text and the number of the line being read (from 1), for the log lines
// that name it.
struct OpenScript
{
    std::string path;
    bool ownLines = false;
    bool intoPane = false;
    const char* text = nullptr;
    int32_t line = 0;
};
// The scripts being read now, outermost first.
std::vector<OpenScript> g_openScripts;
// Why a script that a line of another script named could not be read since
// the outermost script began; empty when every one was read.
std::string g_unreadScript;

// "Main.txt line 4" for the line being read, or "a script" when the text
// being read is no file.
std::string scriptPlace()
{
    if (g_openScripts.empty())
        return "a script";
    const OpenScript& open = g_openScripts.back();
    return std::string(AM_ViewMan::fileNamePart(open.path.c_str())) + " line " +
           std::to_string(open.line);
}

// The number of line ends in text[from, to): a line feed, or a carriage
// return that no line feed follows.
int32_t lineEndsIn(const char* text, int32_t from, int32_t to, int32_t length)
{
    int32_t ends = 0;
    for (int32_t at = from; at < to; ++at)
        if (text[at] == '\n' || (text[at] == '\r' && (at + 1 >= length || text[at + 1] != '\n')))
            ++ends;
    return ends;
}

const char* attribute(AM_ScriptLine& line, int32_t row)
{
    int32_t count = 0;
    return line.getAttribute(row, count);
}

int32_t integerAttribute(AM_ScriptLine& line, int32_t row)
{
    int32_t count = 0;
    return line.getAttribute(row, count) && count > 0 ? line.integers[0] : 0;
}

// A name of the Scripts folder: no folder part, not "." or "..".
bool isPlainScriptName(const char* name)
{
    if (!name || !*name || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return false;
    return std::strchr(name, '/') == nullptr && std::strchr(name, '\\') == nullptr;
}

AM_ViewControl* containerOf(AM_ViewControl* control)
{
    while (control && !control->isContainer())
        control = control->getParentControl();
    return control;
}

// The number of controls from this one up to the top of its tree.
int32_t levelsUp(const AM_ViewControl* control)
{
    int32_t levels = 0;
    for (; control; control = control->getParentControl())
        ++levels;
    return levels;
}

// A line names a control as its CONTROL line did, which may be longer than
// the name the control keeps.
AM_ViewControl* findControl(AM_ViewControl* under, const char* name)
{
    return under && name ? dynamic_cast<AM_ViewControl*>(
                               under->findDescendant(AM_GuiObject::keptName(name).c_str()))
                         : nullptr;
}

// The control a line addresses: the current control when it has the name,
// else the first of that name below `under`.
AM_ViewControl* addressed(const char* name, AM_ViewControl* under)
{
    if (g_currentControl && g_currentControl->getName() == AM_GuiObject::keptName(name))
        return g_currentControl;
    return findControl(under, name);
}

// Whether the bounds lie on whole pixels: the sum of how far x and y lie
// above their floors and how far the right and bottom edges lie below their
// ceilings is 0.
bool onWholePixels(const AM_Rect& r)
{
    const float offBy = std::floor(r.x) - r.x + std::floor(r.y) - r.y +
                        (std::ceil(r.x + r.w) - std::floor(r.x)) - r.w +
                        (std::ceil(r.y + r.h) - std::floor(r.y)) - r.h;
    return offBy == 0.0f;
}

// Whether a script may be opened now: not while it is being read already
// (a cycle of includes), and not deeper than maxDepth scripts; logs why not.
bool mayOpen(const std::string& canonical, const std::string& path, int32_t maxDepth)
{
    for (const OpenScript& open : g_openScripts)
    {
        if (open.path == canonical)
        {
            AM_STD::log("ERROR: %s: %s is already being read; it is not read again",
                        scriptPlace().c_str(), path.c_str());
            return false;
        }
    }
    if (static_cast<int32_t>(g_openScripts.size()) >= maxDepth)
    {
        AM_STD::log("ERROR: %s: scripts nest deeper than %d; %s is not read", scriptPlace().c_str(),
                    maxDepth, path.c_str());
        return false;
    }
    return true;
}

// Logs a script named by a line of another one (nested) or read into a pane
// that is missing or empty; a nested one is remembered for the skin's end.
void reportUnread(const std::string& path, bool found, bool nested)
{
    const char* what = found ? "is empty" : "not found";
    if (!nested)
    {
        AM_STD::log("ERROR: script %s %s; the pane is left as it was", path.c_str(), what);
        return;
    }
    g_unreadScript =
        found ? "Installation Issue: GUI Script empty" : "Installation Issue: No GUI resources";
    AM_STD::log("ERROR: %s: script %s %s; the line is skipped", scriptPlace().c_str(), path.c_str(),
                what);
}

// A skin's preference lines as they reach an editor opened beside another:
// a preference the store holds keeps its value, one it lacks is added.
class MissingPreferences : public AM_IPreferencesStorage
{
public:
    explicit MissingPreferences(AM_IPreferencesStorage& target) : store(target) {}
    bool setPreference(const char* section, const char* key, const char* value, int32_t id,
                       int32_t kind, bool save) override
    {
        if (store.getPreference(section, key, id))
            return true;
        return store.setPreference(section, key, value, id, kind, save);
    }
    const char* getPreference(const char* section, const char* key, int32_t id) override
    {
        return store.getPreference(section, key, id);
    }
    void setAuthor(const char*) override {}

private:
    AM_IPreferencesStorage& store;
};

} // namespace

// ------------------------------------------------------------ paths

void AM_ViewMan::setScriptPath(int32_t kind, const std::string& path)
{
    if (kind < 0 || kind >= kScriptPaths)
        return;
    paths[kind] = path;
    pathSet[kind] = true;
}

void AM_ViewMan::clearScriptPath(int32_t kind)
{
    if (kind < 0 || kind >= kScriptPaths)
        return;
    paths[kind].clear();
    pathSet[kind] = false;
}

const std::string* AM_ViewMan::getScriptPath(int32_t kind) const
{
    return kind >= 0 && kind < kScriptPaths && pathSet[kind] ? &paths[kind] : nullptr;
}

void AM_ViewMan::addScriptPath(int32_t kind, const char* fileName)
{
    const std::string* scripts = getScriptPath(kScriptsFolder);
    if (getScriptPath(kind) || !scripts || !fileName)
        return;
    setScriptPath(kind, (fs::path(*scripts) / fileName).string());
}

std::string AM_ViewMan::readingPlace()
{
    return scriptPlace();
}

const char* AM_ViewMan::fileNamePart(const char* path)
{
    if (!path)
        return nullptr;
    const char* part = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\')
            part = p + 1;
    return part;
}

// ------------------------------------------------------------ themes

void AM_ViewMan::addTheme(const std::string& path, const char* name, uint32_t index,
                          bool hasEditorSetup)
{
    for (const AM_SkinTheme& theme : themes)
        if (theme.path == path)
            return;
    themes.push_back({path, name ? name : "", index, hasEditorSetup ? 1u : 0u});
}

const AM_SkinTheme* AM_ViewMan::findTheme(const char* name) const
{
    for (const AM_SkinTheme& theme : themes)
        if (name && theme.name == name)
            return &theme;
    return nullptr;
}

const AM_SkinTheme* AM_ViewMan::getTheme(size_t index) const
{
    return index < themes.size() ? &themes[index] : nullptr;
}

// ------------------------------------------- top control and root view

void AM_ViewMan::resetRootView()
{
    // A pending record may hold a control of the tree that goes now.
    dropUndoRecords();
    timerChainHead = nullptr;
    updateDisplayChain();
    // A control that left something sounding that only it can end (a
    // keyboard's latched note) ends it: its successor in the next tree never
    // started it. Only the subtree that goes is told, not its later siblings
    // (the skin editor's own panes stay).
    const auto removeSubtree = [](AM_ViewControl* top)
    {
        top->editorClosing();
        forEachViewControl(top->getFirstChild(),
                           [](AM_ViewControl* control) { control->editorClosing(); });
        top->unlink();
        delete top;
    };
    // Taken one by one from the list itself: a control that goes with
    // another (moved into it in the skin editor) leaves the list as it goes.
    while (!skinControlsBesideRoot.empty())
    {
        AM_ViewControl* control = skinControlsBesideRoot.back();
        skinControlsBesideRoot.pop_back();
        if (editRoot && control->getParent() == editRoot)
            removeSubtree(control);
    }
    if (AM_ViewControl* old = rootView)
    {
        rootView = nullptr;
        removeSubtree(old);
    }
    endMenu();
    if (!editRoot)
        return;
    AM_Rect rect;
    editRoot->getBounds(rect);
    AM_ViewControl* root = new AM_RootView(this, rect);
    editRoot->addChild(root, kAllLayers, false);
    root->moveToFront();
    rootView = root;
    updateDisplayChain();
}

// -------------------------------------------------------------- loading

bool AM_ViewMan::loadSetup(const std::string& requested, int32_t editable,
                           AM_ViewControl* placeholderParent)
{
    std::string path = requested;
    if (path.empty() && editable == -1)
    {
        const std::string* main = getScriptPath(kMainScript);
        if (!main)
        {
            AM_STD::log("ERROR(AM_ViewMan::loadSetup): view setup path invalid.");
            showNoGuiPane("Installation Issue: No GUI resources", false);
            return false;
        }
        path = *main;
    }
    AM_STD::log("LOADING %s", path.c_str());

    std::error_code error;
    const std::string canonical = fs::weakly_canonical(fs::path(path), error).string();
    // A script named by a line of another one (INCLUDE, THEME), or read into
    // a pane, that cannot be read costs that line or that pane only: the skin
    // read so far stays, and the log names the line.
    const bool nested = !g_openScripts.empty();
    // What a pane's script includes belongs to the pane: it is not the skin
    // that a save writes back.
    const bool intoPane = placeholderParent || (nested && g_openScripts.back().intoPane);
    if (!mayOpen(canonical, path, kMaxScriptDepth))
        return false;

    AM_FileView::FileMap::Impl file;
    const bool found = fs::is_regular_file(path, error);
    const bool readable =
        found && fs::file_size(path, error) != 0 && !error && file.load(path) && file.data();
    if ((nested || intoPane) && !readable)
    {
        reportUnread(path, found, nested);
        return false;
    }
    if (!intoPane)
        currentSetupPath = path;
    if (!found)
    {
        AM_STD::log("ALERT Installation Issue: No GUI resources");
        showNoGuiPane("Installation Issue: No GUI resources", false);
        return false;
    }
    if (!readable)
    {
        AM_STD::log("ALERT Installation Issue: GUI Script empty");
        showNoGuiPane("Installation Issue: GUI Script empty", false);
        return false;
    }
    g_currentControl = g_currentContainer = editRoot;
    const std::string onDisk(file.data(), file.size());
    // A script a text editor saved as UTF-16 ("Unicode") is read as its
    // text; byte by byte its every letter would be a line of its own.
    std::string text;
    if (AM_STD::utf16Text(onDisk, text))
        AM_STD::log("%s is UTF-16 text; it is read as such and saved as UTF-8", path.c_str());
    else
        text = onDisk;
    if (placeholderParent && !AM_ScriptText::replacePlaceholder(text, placeholderParent->getName()))
    {
        AM_STD::log("'*placeholder*' not found but parent set in loadSetup!");
        return false;
    }
    if (!intoPane)
        lastLoadedPath = path;
    // A skin read anew offers only the alternatives its own scripts name.
    if (g_openScripts.empty() && !placeholderParent)
    {
        for (AM_SkinTheme& theme : themes)
            theme.offeredByScript = 0;
        scriptVProperties.clear();
        scriptDefaults.clear();
    }
    if (!nested)
        g_unreadScript.clear();
    g_openScripts.push_back({canonical, false, intoPane, text.c_str(), 0});
    parseSetup(text.c_str(), static_cast<int32_t>(text.size()), editable != 0);
    const bool ownLines = g_openScripts.back().ownLines;
    g_openScripts.pop_back();
    // A skin that is nothing but a pointer at a script that is not there
    // shows why the editor is empty.
    if (!nested && !g_unreadScript.empty() && rootView && !rootView->getFirstChildControl())
        showNoGuiPane(g_unreadScript.c_str(), false);
    // The whole skin is written back into the script that holds it: this
    // one when its own lines built part of the skin, whatever it included
    // (an included script written over with the whole skin would bring
    // every control twice), else the script that it points at.
    if (!intoPane && ownLines)
    {
        currentSetupPath = path;
        stampSetup(path, onDisk);
    }
    if (rootView)
        rootView->showForLayer(true, kAllLayers, false);
    return true;
}

void AM_ViewMan::parseSetupWithParent(const char* text, bool editable,
                                      AM_ViewControl* placeholderParent)
{
    std::string copy = text ? text : "";
    if (placeholderParent && !AM_ScriptText::replacePlaceholder(copy, placeholderParent->getName()))
    {
        AM_STD::log("'*placeholder*' not found but parent set in loadSetup!");
        return;
    }
    parseSetup(copy.c_str(), static_cast<int32_t>(copy.size()), editable);
}

void AM_ViewMan::injectSetup(bool editable, AM_ViewControl* placeholderParent)
{
    const std::string* inject = getScriptPath(kInjectScript);
    if (!inject)
    {
        AM_STD::log("ERROR(AM_ViewMan::injectSetup): could not load inject file.");
        return;
    }
    loadSetup(*inject, editable ? 1 : 0, placeholderParent);
}

void AM_ViewMan::loadSkinFile(const char* name)
{
    AM_STD::log("filename %s", name ? name : "");
    const std::string* scripts = getScriptPath(kScriptsFolder);
    std::string file;
    if (name && std::strcmp(name, "default") == 0)
    {
        std::string chosen;
        currentTheme = chooseSkin(chosen);
        if (currentTheme != 0)
            file = chosen;
        else if (scripts && isPlainScriptName(chosen.c_str()))
            file = (fs::path(*scripts) / chosen).string();
    }
    else if (!isPlainScriptName(name))
    {
        AM_STD::log("ERROR: script name '%s' would leave the Scripts folder; not loaded",
                    name ? name : "");
        return;
    }
    else if (scripts)
    {
        file = (fs::path(*scripts) / name).string();
    }
    if (file.empty())
    {
        AM_STD::log("ERROR: no Scripts folder to load '%s' from", name ? name : "");
        return;
    }
    AM_STD::log("loadSetup %s", file.c_str());
    loadSetup(file, editorSession ? 1 : 0, nullptr);
}

uint32_t AM_ViewMan::chooseSkin(std::string& path)
{
    if (viewInterface)
    {
        const ParamInfo* skin = viewInterface->findParameter("PCore", "GFile");
        const auto* text = skin ? static_cast<const char*>(viewInterface->getValuePointer(
                                      static_cast<int32_t>(skin->ParamID)))
                                : nullptr;
        const std::string chosen = text ? std::string(text, strnlen(text, 256)) : std::string();
        if (const AM_SkinTheme* theme = chosen.empty() ? nullptr : findTheme(chosen.c_str()))
        {
            AM_STD::log("!AM_STD::Strcmp( G_File, AScript->name ) %s", chosen.c_str());
            path = theme->path;
            return theme->index;
        }
    }
    if (const char* preferred = getPreference("AllViews", "DefaultSkin", 0))
    {
        const int32_t named = findThemeOfPreference(preferred);
        if (const AM_SkinTheme* theme = named >= 0 ? getTheme(static_cast<size_t>(named)) : nullptr)
        {
            AM_STD::log("will load %s, because it's set as user preference default skin",
                        preferred);
            path = theme->path;
            return theme->index;
        }
    }
    path = std::string(productDescriptor.name) + "default.txt";
    return 0;
}

// -------------------------------------------------------------- reading

void AM_ViewMan::parseSetup(const char* text, int32_t length, bool editable)
{
    if (!text || length <= 0)
        return;
    if (!editRoot)
    {
        AM_STD::log("ERROR: no top control to read a script into");
        return;
    }
    g_currentControl = g_currentContainer = editRoot;
    // The line count of the script being read, when this is its text (by
    // index: an INCLUDE line adds records behind it).
    const size_t open = !g_openScripts.empty() && g_openScripts.back().text == text
                            ? g_openScripts.size() - 1
                            : g_openScripts.size();
    AM_ScriptLine line;
    // A script saved by a text editor may begin with a UTF-8 byte-order
    // mark; its first keyword begins after it.
    int32_t cursor = static_cast<int32_t>(
        AM_STD::byteOrderMarkLength(std::string_view(text, static_cast<size_t>(length))));
    int32_t lineNumber = 1;
    while (cursor < length)
    {
        const int32_t before = cursor;
        // A number the line leaves out reads 0, not the previous line's.
        line.clear();
        line.read(cursor, text, length);
        if (cursor <= before)
            break;
        if (open < g_openScripts.size())
            g_openScripts[open].line = lineNumber;
        lineNumber += lineEndsIn(text, before, cursor, length);
        if (line.commentLeftOpen)
            AM_STD::log("ERROR: %s: a comment opened with /* is never closed; the rest of the "
                        "script is left out",
                        scriptPlace().c_str());
        readLine(line, editable);
    }
}

void AM_ViewMan::readLine(AM_ScriptLine& line, bool editable)
{
    const char* keyword = line.tokens[0];
    if (!keyword || !*keyword)
        return;
    if (keyword[0] == '.')
    {
        scriptDotLine(line);
        return;
    }
    if (keyword[0] < 'A')
        return;
    const bool pointer = std::strcmp(keyword, "INCLUDE") == 0 ||
                         std::strcmp(keyword, "ALTERNATIVE") == 0 ||
                         std::strcmp(keyword, "THEME") == 0;
    if (!pointer && !g_openScripts.empty())
        g_openScripts.back().ownLines = true;
    if (std::strcmp(keyword, "CONTROL") == 0)
        readControlLine(line, editable);
    else if (std::strcmp(keyword, "PROPERTY") == 0)
        readPropertyLine(line);
    else if (std::strcmp(keyword, "PARAMETER") == 0 || std::strcmp(keyword, "LISTENER") == 0)
        readReferenceLine(line);
    else if (std::strcmp(keyword, "COLOUR") == 0 || std::strcmp(keyword, "COL_ELEMENT") == 0)
        readColourLine(line, editable);
    else if (std::strcmp(keyword, "V_PROPERTY") == 0)
        readVPropertyLine(line, editable);
    else if (std::strcmp(keyword, "DEFAULT") == 0)
        readDefaultLine(line);
    else if (std::strcmp(keyword, "INCLUDE") == 0 || std::strcmp(keyword, "ALTERNATIVE") == 0)
        readIncludeLine(line);
    else if (std::strcmp(keyword, "THEME") == 0)
        readThemeLine(line);
    else if (std::strcmp(keyword, "GRAPHIC") == 0 || std::strcmp(keyword, "GR_PROPERTY") == 0)
        readGraphicLine(line, editable);
    else
        AM_STD::log("ERROR: %s: unknown keyword '%s'; the line is skipped", scriptPlace().c_str(),
                    keyword);
}

void AM_ViewMan::readControlLine(AM_ScriptLine& line, bool editable)
{
    const char* type = attribute(line, Row::kControlType);
    if (!type)
        return;
    const char* name = attribute(line, Row::kControlName);
    int32_t count = 0;
    const bool hasBounds = line.getAttribute(Row::kControlBounds, count) != nullptr;
    const AM_Rect bounds{line.floats[0], line.floats[1], line.floats[2], line.floats[3]};
    if (hasBounds && !onWholePixels(bounds))
    {
        AM_STD::log("Crazy Bounds - %s", name ? name : "");
        AM_STD::log("%s: %f %f %f %f", "Bounds", bounds.x, bounds.y, bounds.w, bounds.h);
    }
    AM_ViewControl* control = createControl(type, hasBounds ? &bounds : nullptr);
    if (!control)
    {
        AM_STD::log("ERROR: %s: no control of type '%s'; the line is skipped",
                    scriptPlace().c_str(), type);
        return;
    }
    if (editable)
    {
        control->setStateFlags(control->getStateFlags() | AM_ControlState::kEditMode);
    }
    else
    {
        control->setScriptFlags(false, true, false);
        control->setStateFlags(control->getStateFlags() & ~AM_ControlState::kEditMode);
    }
    if (name)
        control->setName(name);
    int32_t maskCount = 0;
    const uint32_t mask = line.getAttribute(Row::kControlLayerMask, maskCount) && maskCount > 0
                              ? line.hexValues[0]
                              : kAllLayers;
    const char* parentName = attribute(line, Row::kControlParent);
    AM_ViewControl* parent = nullptr;
    const std::string wanted = parentName ? AM_GuiObject::keptName(parentName) : std::string();
    for (AM_ViewControl* up = g_currentControl; parentName && up && !parent;
         up = up->getParentControl())
        if (up->getName() == wanted)
            parent = up;
    if (!parent && parentName)
        parent = findControl(editRoot, parentName);
    if (!parent)
    {
        AM_STD::log("CONSISTENCY ERROR: Control %s wants parent %s, but couldn't find it",
                    control->getName(), parentName ? parentName : "");
        parent = editRoot;
    }
    if (levelsUp(parent) >= kMaxControlDepth)
    {
        AM_STD::log("ERROR: control %s would nest deeper than %d controls; not created",
                    control->getName(), kMaxControlDepth);
        delete control;
        return;
    }
    if (parent->getViewMan() != this)
        AM_STD::log("NOT SAME VIEWMAN - newParent->getViewMan() != this");
    parent->addChild(control, mask, true);
    if (parent == editRoot && rootView)
        skinControlsBesideRoot.push_back(control);
    g_currentControl = control;
    if (parent->isContainer())
        g_currentContainer = parent;
}

void AM_ViewMan::readPropertyLine(AM_ScriptLine& line)
{
    const char* controlName = attribute(line, Row::kPropertyControl);
    const char* name = attribute(line, Row::kPropertyName);
    const char* value = attribute(line, Row::kPropertyValue);
    if (!controlName)
        return;
    AM_ViewControl* target = addressed(controlName, g_currentContainer);
    if (!target)
        target = findControl(editRoot, controlName);
    if (!target)
    {
        AM_STD::log("ERROR: %s: no control named '%s'; the line is skipped", scriptPlace().c_str(),
                    controlName);
        return;
    }
    g_currentControl = target;
    g_currentContainer = containerOf(target);
    target->setProperty(name, integerAttribute(line, Row::kPropertyId), value ? value : "");
}

// PARAMETER and LISTENER lines: the current control and container stay.
void AM_ViewMan::readReferenceLine(AM_ScriptLine& line)
{
    if (std::strcmp(line.tokens[0], "PARAMETER") == 0)
    {
        const char* controlName = attribute(line, Row::kParameterControl);
        if (!controlName)
            return;
        if (AM_ViewControl* target = addressed(controlName, editRoot))
            target->connectParameter(
                attribute(line, Row::kParameterPort), attribute(line, Row::kParameterModule),
                attribute(line, Row::kParameterName), attribute(line, Row::kParameterValueString));
        else
            AM_STD::log("ERROR: %s: no control named '%s'; the line is skipped",
                        scriptPlace().c_str(), controlName);
        return;
    }
    const char* listenerName = attribute(line, Row::kListenerControl);
    const char* providerName = attribute(line, Row::kListenerTo);
    AM_ViewControl* listener = findControl(editRoot, listenerName);
    AM_ViewControl* provider = findControl(editRoot, providerName);
    const char* port = attribute(line, Row::kListenerPort);
    const char* providerPort = attribute(line, Row::kListenerExtPort);
    if (!listener)
    {
        AM_STD::log("ERROR: %s: no control named '%s'; the line is skipped", scriptPlace().c_str(),
                    listenerName ? listenerName : "");
        return;
    }
    if (provider && listener->connectListener(port, provider, providerPort))
        return;
    // A provider (or its port) of a skin made for another version stays
    // named in the listener's line until the designer links the port.
    const bool kept = listener->keepUnlinkedListener(port, providerName, providerPort);
    const char* outcome = kept ? "the line is kept for the save" : "the line is skipped";
    if (!provider)
        AM_STD::log("ERROR: %s: no control named '%s'; %s", scriptPlace().c_str(),
                    providerName ? providerName : "", outcome);
    else
        AM_STD::log("ERROR: %s: control %s cannot listen on port '%s' to the port '%s' of %s; %s",
                    scriptPlace().c_str(), listener->getName(), port ? port : "",
                    providerPort ? providerPort : "", provider->getName(), outcome);
}

void AM_ViewMan::readDefaultLine(AM_ScriptLine& line)
{
    const char* type = attribute(line, Row::kDefaultType);
    const char* property = attribute(line, Row::kDefaultProperty);
    const char* value = attribute(line, Row::kDefaultValue);
    if (!type || !property || !value)
    {
        AM_STD::log(!type ? "type NULL" : (!property ? "property NULL" : "value NULL"));
        return;
    }
    const int32_t id = integerAttribute(line, Row::kDefaultId);
    setPreference(type, property, value, id, kDefaultPropertyKind, false);
    if (!g_openScripts.empty() && g_openScripts.back().intoPane)
        return;
    for (ScriptDefault& known : scriptDefaults)
    {
        if (known.type == type && known.property == property && known.id == id)
        {
            known.value = value;
            return;
        }
    }
    scriptDefaults.push_back({type, property, id, value});
}

void AM_ViewMan::readIncludeLine(AM_ScriptLine& line)
{
    if (std::strcmp(line.tokens[0], "INCLUDE") == 0)
    {
        if (const char* file = attribute(line, Row::kIncludeFile))
            loadSkinFile(file);
        return;
    }
    const char* file = attribute(line, Row::kAlternativeFile);
    const char* name = attribute(line, Row::kAlternativeName);
    if (!file || !name)
        return;
    if (!isPlainScriptName(file))
    {
        AM_STD::log("ERROR: script name '%s' would leave the Scripts folder; not offered", file);
        return;
    }
    addTheme(file, name, 0, false);
    for (AM_SkinTheme& theme : themes)
        if (theme.path == file)
            theme.offeredByScript = 1;
}

void AM_ViewMan::readThemeLine(AM_ScriptLine& line)
{
    const char* named = attribute(line, Row::kThemeName);
    // A name is written as the preferences file writes its values.
    const AM_SkinTheme* theme =
        named ? findTheme(AM_Preferences::decodeValue(named).c_str()) : nullptr;
    if (!theme)
    {
        AM_STD::log("Script doesn't exist, can't load Theme");
        return;
    }
    const AM_SkinTheme chosen = *theme;
    currentTheme = chosen.index;
    if (chosen.index != 0)
        loadSetup(chosen.path, 0, nullptr);
    else
        loadSkinFile(chosen.path.c_str());
}

void AM_ViewMan::readVPropertyLine(AM_ScriptLine& line, bool editable)
{
    const char* name = attribute(line, Row::kVPropertyName);
    const int32_t id = integerAttribute(line, Row::kVPropertyId);
    const char* value = attribute(line, Row::kVPropertyValue);
    setVProperty(name, id, value);
    // The skin's author and its preferences are kept for the save of a skin
    // file being edited; a pane's script or text read without a file is no
    // part of what the save writes. The object-instance counter is written
    // anew from the editor's own.
    const bool ofSkinFile = editable && !g_openScripts.empty() && !g_openScripts.back().intoPane;
    if (ofSkinFile && name && value &&
        (std::strcmp(name, "Author") == 0 || std::strcmp(name, "Preference") == 0))
        scriptVProperties.push_back({name, id, value});
}

void AM_ViewMan::setVProperty(const char* name, int32_t id, const char* value)
{
    if (!name || !value)
        return;
    if (std::strcmp(name, "ObjectInstance") == 0)
    {
        setObjectCounter(static_cast<uint32_t>(std::strtoul(value, nullptr, 10)));
    }
    else if (std::strcmp(name, "Author") == 0)
    {
        // A script's values are written as the preferences file writes them.
        if (openingBesideOthers)
            AM_STD::log("the skin's author is not taken: the open editors keep theirs");
        else
            setAuthor(AM_Preferences::decodeValue(value).c_str());
    }
    else if (std::strcmp(name, "Preference") == 0)
    {
        const std::string cut(value, AM_Preferences::escapedCutLength(value, 255));
        if (openingBesideOthers)
        {
            MissingPreferences missing(*this);
            AM_Preferences::splitPreferenceValue(id, cut.c_str(), missing);
        }
        else
            AM_Preferences::splitPreferenceValue(id, cut.c_str(), *this);
    }
}

void AM_ViewMan::scriptDotLine(AM_ScriptLine& line)
{
    sendMessage(0, AM_ViewMsg::kDotLine, static_cast<uint32_t>(line.separatorCount + 1), &line);
}
