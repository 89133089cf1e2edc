// The folder tree: construction, the connection to the module's list, the
// messages, the timer and the script lines.
#include "AM_View/AM_View_PresetManager.h"

#include "AM_View/AM_ScriptText.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/AM_View_ModalMessageBoxes.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/AM_ObjectMessages.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "presetdb/AM_PresetDatabaseImpl.h"
#include "presets/library/ModulePresetList.h"
#include "presets/library/PresetFolder.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{

// The order must follow the Colour enum, because getColour(kText) and the other lookups use the
// enum value as the slot index. kColourCount is passed as the length of this table, so a new
// colour needs an entry in both places.
const AM_SlotName kManagerColours[] = {
    "PresetManagerBackground", "Text", "HiliteBack", "HiliteText", "ScrollBorder", "ScrollBar"};
const AM_SlotName kManagerGraphics[] = {"PresetManagerBackground"};
const uint32_t kPortTypes[] = {AM_ParamType::kInteger};
// The port at index 0 is the one connectParameterPort reads the module name from.
const AM_ViewPortDefinition kManagerPorts[] = {{0, "MPreset", 1, kPortTypes}};

} // namespace

AM_View_PresetManager::AM_View_PresetManager(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_ViewControl(viewMan, rect)
{
    // The id keeps the names of several trees apart: id 7 gives "PresetManager 7". The same text
    // serves as the first label.
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", kTypeName, static_cast<int32_t>(getId()));
    setName(name);
    setLabelText(name);
    setFactory(&create);
    setupColoursAndGraphics(0, 1, kManagerPorts, 0, nullptr, kColourCount, kManagerColours, 1,
                            kManagerGraphics, true);
    // A skin without a "Text" colour gets black here. With no view manager the slot stays empty,
    // so the drawing code has its own fallback.
    if (!getColour(kText) && viewMan)
        setColour(viewMan->findColour("black"), kText);
    invalidate();
}

AM_View_PresetManager::~AM_View_PresetManager() = default;

AM_ViewControl* AM_View_PresetManager::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_PresetManager(viewMan, rect);
}

// One buffer shared by all trees, so text left by one input is overwritten by the next. It relies
// on everything running on the user interface thread.
char* AM_View_PresetManager::textBuffer()
{
    static char buffer[kTextBytes] = {};
    return buffer;
}

// Auto-scroll timing reads the time through here, so a clock set with setClock controls it.
std::chrono::steady_clock::time_point AM_View_PresetManager::now() const
{
    return clock ? clock() : std::chrono::steady_clock::now();
}

// ------------------------------------------------------------- connection

void AM_View_PresetManager::connectParameterPort(int32_t i, ParamInfo* parameter)
{
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    if (i == 0 && parameter && provider)
    {
        // The length is bounded by the array size, so a name that fills longName without a
        // terminator is still read correctly.
        moduleName.assign(parameter->longName,
                          strnlen(parameter->longName, sizeof parameter->longName));
        // An existing list is only logged and then reused; otherwise one is created. The maximum
        // is raised to at least 0 first, because converting a negative float to an unsigned
        // integer is undefined. Both branches go on to connectToList.
        if (provider->findModulePresetList(moduleName.c_str()))
            AM_STD::log(
                "%s",
                fmt::format(
                    "ERROR: Module '{}' got connected again with ModulePresetList in PresetManager",
                    moduleName)
                    .c_str());
        else
            provider->createPresetList(moduleName.c_str(), 2,
                                       static_cast<uint64_t>(std::max(parameter->maxValue, 0.0f)));
        connectToList();
    }
    // The base gets the connection in every case, also for other ports and a null parameter.
    AM_ViewControl::connectParameterPort(i, parameter);
}

void AM_View_PresetManager::connectToList()
{
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    if (!provider || moduleName.empty())
        return;
    // A failed lookup leaves list null, so users of list have to check it. The early return above
    // leaves the earlier connection as it was.
    list = provider->findModulePresetList(moduleName.c_str());
    // Pending means that timer() still has to announce the list. With no database the next tick
    // does so, since databaseUsable() accepts that case; with a database that is not usable yet,
    // the announcement waits until it is. A database already usable here needs none.
    connectPending = list && (!list->getDatabase() || !list->hasUsableDatabase());
}

bool AM_View_PresetManager::databaseUsable() const
{
    // A list without a database counts as usable, so its rows can be drawn. No list at all does
    // not.
    return list && (!list->getDatabase() || list->hasUsableDatabase());
}

// Without a list or database there is nothing to wait for, so the answer is true. Otherwise both
// conditions must hold: a Ready database with a scan state of 1, for example, still answers false.
bool AM_View_PresetManager::libraryIdle() const
{
    if (!list || !list->getDatabase())
        return true;
    AM_Presets::Database::Impl& impl = list->getDatabase()->impl();
    const int32_t scan = impl.scanState();
    return impl.state() == AM_Presets::Ready && (scan == 0 || scan == 3);
}

void AM_View_PresetManager::showForLayer(bool show, uint32_t layerBits, bool siblings)
{
    AM_ViewControl::showForLayer(show, layerBits, siblings);
    // The base call has to come first, since it may change the visibility read here.
    // lastVisibility starts at -1, so the first call always counts as a change; later calls with
    // the same result stop below.
    const int32_t shown = isVisible(false) ? 1 : 0;
    if (shown == lastVisibility)
        return;
    lastVisibility = shown;
    if (!moduleName.empty())
    {
        if (list && list->getDatabase())
            list->folderCacheRebuilt(*list->getDatabase(), true);
    }
    else
    {
        // A tree that no port or caller has given a module falls back to the library module. The
        // name is then set, so later visibility changes take the branch above.
        moduleName = ModulePresetList::kLibraryModule;
        connectToList();
    }
}

PresetFolder* AM_View_PresetManager::folderByTreePath(const std::string& treePath) const
{
    // Null is a normal result: the folder may have gone since its path was stored, and callers
    // have to handle that.
    if (!list || !list->getRoot() || treePath.empty())
        return nullptr;
    if (treePath == list->getRoot()->getTreePath())
        return list->getRoot();
    return list->getRoot()->findChildByPath(treePath, false);
}

// ------------------------------------------------------------- rows

std::vector<AM_View_PresetManager::FolderRow> AM_View_PresetManager::collectRows()
{
    std::vector<FolderRow> rows;
    if (!list)
        return rows;
    // The folder pointers are borrowed from the list's tree. Use them at once and collect again
    // later, since a rebuild of the tree can invalidate them.
    for (const auto& [level, folder] : list->collectFolderRows(false))
        rows.push_back({level, folder});
    return rows;
}

void AM_View_PresetManager::revealSelection()
{
    const std::vector<FolderRow> rows = collectRows();
    // The row count is updated even when nothing is selected or the selected folder has no row,
    // for instance inside a collapsed parent. The scroll position stays unchanged in those cases.
    rowCount = static_cast<int32_t>(rows.size());
    PresetFolder* selected = list ? list->getSelectedFolder() : nullptr;
    const auto found =
        std::find_if(rows.begin(), rows.end(),
                     [selected](const FolderRow& row) { return row.folder == selected; });
    if (!selected || found == rows.end())
        return;
    const auto index = static_cast<int32_t>(found - rows.begin());
    if (index < firstRow)
    {
        firstRow = index;
        return;
    }
    // 0.0625 is 1/16, the inverse of kRowHeight, and the cast drops a partial row: a height of 200
    // gives 12.5 and so 12 rows.
    visibleRows = static_cast<int32_t>(bounds.h * 0.0625f);
    // Scrolls only as far as needed to make the selection the last full row. With 12 visible rows
    // and firstRow 0, index 20 gives firstRow 9, which shows rows 9 to 20.
    if (index >= firstRow + visibleRows)
        firstRow = index - visibleRows + 1;
}

// ------------------------------------------------------------- messages

void AM_View_PresetManager::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                           void* pointer)
{
    // The cast alone reads nothing. For kTextInputDone the pointer carries a numeric tag and not
    // an address, so text may be dereferenced only in the cases that send a string.
    const auto* text = static_cast<const char*>(pointer);
    switch (message)
    {
        case AM_ViewMsg::kTextInputDone:
            // Another text input on the control (the skin editor's rename)
            // is the base's.
            if (const auto tag = reinterpret_cast<uintptr_t>(pointer);
                tag == kCreateTag || tag == kRenameTag || tag == kDropNameTag)
            {
                // A nonzero argument means the input was cancelled. The tree's own inputs end here
                // and do not reach the base.
                textInputEnded(tag, argument != 0);
                return;
            }
            break;
        case AM_LibraryMessage::kCurrentFolderChanged:
        case AM_LibraryMessage::kFolderSelected:
            invalidate();
            // Only kFolderSelected goes on to the base; a change of the current folder is finished
            // after the repaint.
            if (message == AM_LibraryMessage::kCurrentFolderChanged)
                return;
            break;
        case AM_ViewMsg::kModuleInstalled:
            // This compares the list's module type, whereas the browser messages below compare the
            // module name.
            if (list && text && list->moduleTypeName == text && list->getDatabase())
                list->folderCacheRebuilt(*list->getDatabase(), true);
            break;
        case AM_ViewMsg::kViewInitialized:
            // Connecting comes first because revealSelection needs the list to find the selected
            // row.
            connectToList();
            revealSelection();
            break;
        case AM_ViewMsg::kBrowserFolderUp:
            if (list && text && moduleName == text)
            {
                // At the root, or without a parent, the current folder stays and only a repaint
                // follows. The name check above keeps trees of other modules from moving.
                PresetFolder* current = list->getCurrentFolder();
                if (current && !current->isRoot() && current->getParent())
                    list->setCurrentFolder(current->getParent());
                invalidate();
            }
            return;
        case AM_ViewMsg::kBrowserClearFolder:
            if (list && text && moduleName == text && list->getRoot())
            {
                list->setCurrentFolder(list->getRoot());
                invalidate();
            }
            return;
        case AM_LibraryMessage::kSaveFolderSelected:
            if (list)
            {
                revealSelection();
                invalidate();
            }
            break;
        case AM_LibraryMessage::kDatabaseReady:
            if (!list)
                return;
            // The folders may have been rebuilt, so the path of the last press is dropped. In edit
            // mode the scroll position is left alone.
            pressedPath.clear();
            if ((state & AM_ControlState::kEditMode) == 0)
                revealSelection();
            invalidate();
            break;
        default:
            break;
    }
    AM_ViewControl::receiveMessage(sender, message, argument, pointer);
}

// ------------------------------------------------------------------ timer

void AM_View_PresetManager::timer()
{
    // 1 scrolls up and 2 scrolls down; other values do nothing.
    if (autoScroll == 1 || autoScroll == 2)
    {
        const auto at = now();
        // Ticks may come faster than the scroll rate, so a step is taken only after more than 0.1
        // seconds. The stamp is renewed even at an end of the list, where firstRow no longer
        // changes. With 30 rows and 12 visible, the lower limit is 18; the inner maximum keeps it
        // at 0 when all rows fit.
        if (std::chrono::duration<double>(at - timeStamp).count() > kAutoScrollSeconds)
        {
            timeStamp = at;
            const int32_t before = firstRow;
            if (autoScroll == 1)
                firstRow = std::max(firstRow - 1, 0);
            else
                firstRow = std::min(firstRow + 1, std::max(0, rowCount - visibleRows));
            if (firstRow != before)
                invalidate();
        }
    }
    if (connectPending && databaseUsable() && list)
    {
        // Clearing the flag makes this a single announcement per connection. A requested rescan
        // waits for a later tick, because it sits in the else branch.
        connectPending = false;
        for (uint32_t message :
             {AM_LibraryMessage::kCurrentFolderChanged, AM_LibraryMessage::kPresetsChanged,
              AM_LibraryMessage::kCurrentPresetChanged})
            list->getViewMan().sendMessage(message, 0, moduleName.c_str());
    }
    else if (list && list->isRefreshPending())
        list->rescanLibrary();
    // The order of the conditions matters: while mouseMoved is set, the cache update is not even
    // called, so this path does not change the rows during a drag.
    if (list && !mouseMoved && list->updateFolderRowsCache(isVisible(false)))
        invalidate();
}

// ----------------------------------------------------------- label setters

void AM_View_PresetManager::setLabelText(const char* text)
{
    // Null becomes an empty label.
    AM_STD::sprintv(labelText, "%s", text ? text : "");
    invalidate();
}

void AM_View_PresetManager::setLabelTextSize(float size)
{
    labelTextSize = size;
    invalidate();
}

void AM_View_PresetManager::setLabelTextAlignment(int32_t alignment)
{
    labelTextAlignment = alignment;
    invalidate();
}

void AM_View_PresetManager::setLabelTextVAlignment(int32_t alignment)
{
    labelTextVAlignment = alignment;
    invalidate();
}

void AM_View_PresetManager::setLabelTextVOffset(float offset)
{
    labelTextVOffset = offset;
    invalidate();
}

// ------------------------------------------------------------ script lines

void AM_View_PresetManager::outputControl(std::string* out)
{
    AM_ViewControl::outputControl(out);
}

void AM_View_PresetManager::outputProperties(std::string* out)
{
    if (!out)
        return;
    // Values stand between single quotes in the script, so names and labels pass through
    // quotableText first. n points into this string, which therefore has to live until the last
    // line is written.
    const std::string name = AM_STD::quotableText(getName());
    const char* n = name.c_str();
    if (AM_ViewControl* model = getPrototype())
        AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='prototype' id='0' value='%s'", n,
                              AM_STD::quotableText(model->getName()).c_str());
    AM_View_Property::writePropertyLines(*out, *this, "PROPERTY", "control", getName(), 0);
    char value[64];
    AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='labeltext' id='%d' value='%s'", n, 0,
                          AM_STD::quotableText(labelText).c_str());
    AM_STD::sprintv(value, "%d", labelTextAlignment);
    AM_ScriptText::append(
        *out, "\nPROPERTY control='%s' name='labelTextAlignment' id='%d' value='%s'", n, 0, value);
    AM_STD::sprintv(value, "%d", labelTextVAlignment);
    AM_ScriptText::append(
        *out, "\nPROPERTY control='%s' name='labelTextVAlignment' id='%d' value='%s'", n, 0, value);
    // Two decimals are kept: 11 is written as 11.00, and 11.256 comes back as 11.26 when
    // setProperty reads the line.
    std::snprintf(value, sizeof value, "%.2f", static_cast<double>(labelTextSize));
    AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='labelTextSize' id='%d' value='%s'",
                          n, 0, value);
    std::snprintf(value, sizeof value, "%.2f", static_cast<double>(labelTextVOffset));
    AM_ScriptText::append(
        *out, "\nPROPERTY control='%s' name='labelTextVOffset' id='%d' value='%s'", n, 0, value);
}

void AM_View_PresetManager::setProperty(const char* name, int32_t id, const char* value)
{
    // The base sees every property first, including those handled below and calls with a null name
    // or value.
    AM_ViewControl::setProperty(name, id, value);
    if (!name || !value)
        return;
    // A number is applied only if sscanf converts one. "abc" leaves the old setting, while "12px"
    // sets 12.
    int32_t number = 0;
    float real = 0.0f;
    if (std::strcmp(name, "labeltext") == 0)
        setLabelText(value); // cut to 63 characters
    else if (std::strcmp(name, "labelTextAlignment") == 0 && std::sscanf(value, "%d", &number) == 1)
        setLabelTextAlignment(number);
    else if (std::strcmp(name, "labelTextVAlignment") == 0 &&
             std::sscanf(value, "%d", &number) == 1)
        setLabelTextVAlignment(number);
    else if (std::strcmp(name, "labelTextSize") == 0 && std::sscanf(value, "%f", &real) == 1)
        setLabelTextSize(real);
    else if (std::strcmp(name, "labelTextVOffset") == 0 && std::sscanf(value, "%f", &real) == 1)
        setLabelTextVOffset(real);
}

int32_t AM_View_PresetManager::getPropertyDescriptors(AM_View_Property* d)
{
    using namespace AM_PropertyType;
    // The entries point straight at this control's members, so they must not be used after it is
    // destroyed. The caller's array needs room for these two plus whatever addProperties appends
    // from d + 2, and the return value counts both.
    d[0] = {kFloat, "row intend per level", nullptr, &rowIndent, 0, 99, 16, 1.0f};
    d[1] = {kFloat, "text distance to icon", nullptr, &textDistance, 0, 99, 12, 1.0f};
    return 2 + addProperties(d + 2);
}

void AM_View_PresetManager::cloned(AM_ViewControl* copy)
{
    // A null copy or a control of another type is skipped. Only the text settings are carried over
    // here, not the list connection or the scroll position.
    auto* tree = dynamic_cast<AM_View_PresetManager*>(copy);
    if (!tree)
        return;
    tree->labelTextSize = labelTextSize;
    tree->labelTextAlignment = labelTextAlignment;
    tree->labelTextVAlignment = labelTextVAlignment;
    tree->labelTextVOffset = labelTextVOffset;
    tree->invalidate();
}
