// The wavetable selector: its ports, the block it keeps and sends, the
// progress poll, listener steps, the menu and its commands, the text entry
// of a formula, and the paint of its two lines.
#include "AM_View/Controls/AM_View_WavetableSelector.h"

#include "AM_Files/AM_FilesystemSupport.h"
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_UndoObject.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/Controls/AM_View_WavetableTree.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_ObjectMessages.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "platform/AM_Reveal.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace bfs = boost::filesystem;

namespace
{

// Keeps the module's wavetable reference as a block and lets a menu choice, a listener step or a
// typed formula replace it. An arriving block passes through setParameterValue, which turns its
// relative path into resolvedPath, the place from which steps, the menu and the file manager
// start. File choices leave through loadWavetableFile, which checks the path, and then sendBlock;
// a formula or an unload goes to sendBlock directly. The tree of files is shared and can be
// rebuilt, so places in it are remembered as paths, and menu entries are checked against the
// tree's generation.
const uint32_t kBlockTypes[] = {AM_ParamType::kDataBlock};
const uint32_t kMeterTypes[] = {AM_ParamType::kMeter};
const AM_ViewPortDefinition kPorts[] = {
    {0, "Wavetable File", 1, kBlockTypes},
    {1, "Wavetable Status", 1, kMeterTypes},
};
// The ids are the step numbers that listenerValueChanged receives; their order must match kSteps
// there.
const AM_ViewPortDefinition kListeners[] = {
    {0, "Prev Folder", 0, nullptr},
    {1, "Next Folder", 0, nullptr},
    {2, "Prev Table", 0, nullptr},
    {3, "Next Table", 0, nullptr},
};
const AM_SlotName kColours[] = {"Background", "Border", "Text", "BackgroundHilite", "TextHilite"};
const AM_SlotName kGraphics[] = {"WavetableSelectorBackground", "WavetableSelectorArrowPrevOff",
                                 "WavetableSelectorArrowPrevOn", "WavetableSelectorArrowNextOff"};

constexpr int32_t kOwnCommand = AM_EditMenuCmd_ControlSpecific;
constexpr int32_t kListCommand = AM_EditMenuCmd_Object;
// The low 16 bits of a menu command tell whose entry it is, and the bits above them which action
// it stands for; handleMenuCommand tests the two separately.
constexpr uint32_t kCodeMask = 0xFFFF;
constexpr const char* kInitialFormula = "sin(pi*2*phase)";
// The entries the menu adds after the tree's: a separator, "Refresh
// Wavetables", "Show in Explorer" and "Unload Current".
constexpr int32_t kCommandEntries = 4;
// Resolved paths shorter than this are no file: the wavetable folder is
// looked up to tell "Factory" apart.
constexpr size_t kShortPath = 5;

// The text cut to fit a field of bytes (terminator included), between UTF-8
// characters.
std::string fitting(const std::string& text, size_t bytes)
{
    if (text.size() < bytes)
        return text;
    // Starts at the first byte that would be cut and moves back while that byte continues a
    // character. With a field of 5 bytes and "abc" followed by a two-byte letter, n goes from 4 to
    // 3 and "abc" remains.
    size_t n = bytes - 1;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return text.substr(0, n);
}

// The leading characters (not bytes) of a UTF-8 text.
std::string leadingCharacters(const std::string& text, size_t characters)
{
    size_t n = 0;
    size_t counted = 0;
    while (n < text.size())
    {
        // Only bytes that start a character are counted, and the loop stops at the start of the
        // first one too many, so the last character kept has all its bytes.
        if ((static_cast<unsigned char>(text[n]) & 0xC0) != 0x80 && counted++ == characters)
            break;
        ++n;
    }
    return text.substr(0, n);
}

// Whether the canonical form of path lies in (or is) the folder.
bool liesInside(const bfs::path& path, const bfs::path& folder)
{
    boost::system::error_code error;
    // The canonical form resolves links and ".." and needs an existing path; a path that can't be
    // resolved counts as outside.
    const bfs::path p = bfs::canonical(path, error);
    if (error)
        return false;
    const bfs::path f = bfs::canonical(folder, error);
    if (error)
        return false;
    // Compares whole components, not text, so /w/tables2 is not taken to lie inside /w/tables.
    auto pi = p.begin();
    for (auto fi = f.begin(); fi != f.end(); ++fi, ++pi)
        if (pi == p.end() || *pi != *fi)
            return false;
    return true;
}

} // namespace

AM_View_WavetableSelector::AM_View_WavetableSelector(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_FontControl(viewMan, rect)
{
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", "WavetableSelector On-Off", static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    // The counts must follow the tables above: two ports, four listeners, five colours and four
    // graphics.
    setupColoursAndGraphics(0, 2, kPorts, 4, kListeners, 5, kColours, 4, kGraphics, true);
    // Gives the text entry something to start from; nothing is sent until an entry is finished.
    std::snprintf(formula.text, sizeof formula.text, "%s", kInitialFormula);
}

AM_View_WavetableSelector::~AM_View_WavetableSelector()
{
    // Leaves the timer before the members that timer() reads are destroyed.
    setTimer(false);
}

AM_ViewControl* AM_View_WavetableSelector::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_WavetableSelector(viewMan, rect);
}

bool AM_View_WavetableSelector::isConnected(int32_t port)
{
    return getParamInfo(port) != nullptr;
}

// ------------------------------------------------------------------ ports

void AM_View_WavetableSelector::setParameterValue(int32_t i, const void* value)
{
    if (i != kFilePort || !value)
        return;
    // A bound block may be smaller than ours: read no more than it holds.
    size_t bytes = WavetableReference::kBytes;
    // For a data block maxValue is its size in bytes. It is capped while still a float, because
    // converting a float too large for size_t is undefined. A 512-byte block fills only the text,
    // and the fields after it read as zero.
    if (const ParamInfo* info = getParamInfo(kFilePort); info && info->maxValue >= 0.0f)
        bytes = std::min(bytes, static_cast<size_t>(std::min(info->maxValue, 1.0e6f)));
    // Kept for the comparison below, since current is replaced before the two can be compared.
    const WavetableReference previous = current;
    current = WavetableReference::fromBytes(value, bytes);
    // Another table (a step, a preset, an undo) ends the browsing of a
    // folder: the upper line and the lower half's list then follow the table
    // the module holds. The same one again (a finished load) keeps it.
    if (current.contentKind != previous.contentKind ||
        current.textString() != previous.textString())
        browsing = 0;
    WaveTableTree::buildShared(false);
    // Both are reset first, so a formula or a refused path leaves resolvedPath empty instead of
    // keeping the path of the table before.
    resolvedPath.clear();
    refusedPath = false;
    if (current.contentKind != WavetableReference::kFormula)
    {
        const std::string text = current.textString();
        if (text.empty())
        {
            // The root node's name is the full path of the wavetable folder, so an empty text
            // resolves to that folder.
            resolvedPath = WaveTableTree::getShared()->getNodeName();
        }
        else if (WavetableReference::isContainedRelativePath(text))
        {
            // Joined only after the check that the text is relative and has no "..", so the result
            // can't name a place above the folder.
            resolvedPath = (bfs::path(WaveTableTree::getShared()->getNodeName()) / text).string();
        }
        else
        {
            AM_STD::log("AM_View_WavetableSelector: refused the path '%s' (it leaves the "
                        "wavetable folder)",
                        text.c_str());
            refusedPath = true;
        }
    }
    invalidate();
}

void AM_View_WavetableSelector::timer()
{
    const ParamInfo* status = getParamInfo(kStatusPort);
    AM_View_Interface* provider = getViewMan() ? getViewMan()->getViewInterface() : nullptr;
    if (!isVisible(true) || !status || !provider)
        return;
    const auto* value =
        static_cast<const float*>(provider->getValuePointer(static_cast<int32_t>(status->ParamID)));
    const float v = value ? *value : 0.0f;
    // An unchanged status ends the tick here, so the block is fetched once when the status reaches
    // 1 and not on each later tick.
    if (v == progress)
        return;
    progress = v;
    AM_STD::log("AM_View_WavetableSelector progress %f", static_cast<double>(v));
    // At 1 the block is read again from the provider, which brings in the location kind that the
    // module reports for the table.
    if (v == 1.0f)
        if (const ParamInfo* file = getParamInfo(kFilePort))
            if (const void* block = provider->getValuePointer(static_cast<int32_t>(file->ParamID)))
                setParameterValue(kFilePort, block);
    invalidate();
}

void AM_View_WavetableSelector::showForLayer(bool show, uint32_t layerBits, bool siblings)
{
    const bool before = isVisible(false);
    AM_FontControl::showForLayer(show, layerBits, siblings);
    // Only a real change of visibility ends the browsing; a layer call that leaves the control as
    // it was keeps the folder.
    if (isVisible(false) != before)
        browsing = 0;
}

bool AM_View_WavetableSelector::mouseEnter(const AM_Point& previous, const AM_Point& point)
{
    (void)previous;
    (void)point;
    const ParamInfo* file = getParamInfo(kFilePort);
    return !(file && (file->flags & kNoHoverFlag) != 0);
}

// ------------------------------------------------------------ stepping

void AM_View_WavetableSelector::listenerValueChanged(int32_t k, const void* value)
{
    const float v = value ? *static_cast<const float*>(value) : 0.0f;
    const auto shown = static_cast<int32_t>(v);
    AM_STD::log("AM_View_WavetableSelector::listenerValueChanged %d %d", k, shown);
    // A value of 0 is no step. The range test also guards the index into kSteps below.
    if (v == 0.0f || k < kPrevFolder || k > kNextTable)
        return;
    AM_ViewMan* viewMan = getViewMan();
    const ParamInfo* file = getParamInfo(kFilePort);
    // A step from a button press joins the press's undo record; a step of
    // its own closes its record at once.
    const bool ownRecord = viewMan && file && !viewMan->getPendingUndo();
    // The record is made before the step changes the parameter. It needs both a view manager and a
    // bound file port; without them the step runs with no record.
    if (viewMan && file)
        viewMan->beginUndo(
            new AM_ViewControl_ParameterUndo(viewMan, "Change Wave Table", file, this));
    static const char* const kSteps[] = {"PREVIOUS FOLDER", "NEXT FOLDER", "PREVIOUS FILE",
                                         "NEXT FILE"};
    AM_STD::log("%s", kSteps[k]);
    step(k == kPrevFolder || k == kNextFolder, k == kNextFolder || k == kNextTable);
    if (ownRecord)
        viewMan->endUndo();
    invalidate();
}

void AM_View_WavetableSelector::step(bool folderMode, bool forwards)
{
    WaveTableTree::buildShared(false);
    WaveTableTree* root = WaveTableTree::getShared();
    // The place is found again by its path, because a rebuild of the shared tree may have replaced
    // the nodes. An unknown path, such as that of a formula, starts from the root.
    const WaveTableTree* at = WaveTableTree::findByFullPath(root, resolvedPath);
    if (!at)
        at = root;
    // Depth first: the node, its children, its following siblings.
    std::vector<const WaveTableTree*> order;
    std::vector<const WaveTableTree*> pending{root};
    while (!pending.empty())
    {
        const WaveTableTree* node = pending.back();
        pending.pop_back();
        if (!node)
            continue;
        order.push_back(node);
        // The sibling is pushed before the child so that the child is popped first; the other way
        // round, whole levels would come before the contents of a folder.
        pending.push_back(node->nextNode());
        pending.push_back(node->firstChildNode());
    }
    // Null when the place is the root; every file then counts as lying in another folder.
    const WaveTableTree* folder = at->parentNode();
    const WaveTableTree *first = nullptr, *last = nullptr;
    const WaveTableTree *before = nullptr, *beforeElsewhere = nullptr;
    const WaveTableTree *after = nullptr, *afterElsewhere = nullptr;
    bool passed = false;
    for (const WaveTableTree* node : order)
    {
        if (node == at)
        {
            // Set before the folder test below, because the place itself can be a folder and must
            // still divide the list.
            passed = true;
            continue;
        }
        if (node->isFolder())
            continue;
        first = first ? first : node;
        last = node;
        const bool elsewhere = node->parentNode() != folder;
        if (!passed)
        {
            // Overwritten by each file up to the place, so the nearest one remains; the two
            // "after" pointers instead keep the first file they meet.
            before = node;
            if (elsewhere)
                beforeElsewhere = node;
        }
        else
        {
            if (!after)
                after = node;
            if (!afterElsewhere && elsewhere)
                afterElsewhere = node;
        }
    }
    // With A/1, A/2, B/1, B/2 and the place at B/2, the previous table is B/1 and the previous
    // folder leads to A/2, the last file before B. The next table and the next folder both find
    // nothing and wrap to A/1 below.
    const WaveTableTree* chosen =
        forwards ? (folderMode ? afterElsewhere : after) : (folderMode ? beforeElsewhere : before);
    if (!chosen)
        chosen = forwards ? first : last;
    // A tree without files has no first or last one either, so nothing is sent.
    if (!chosen)
        return;
    // Set before sending, so the next step starts from this file even if no block has come back
    // yet.
    resolvedPath = WaveTableTree::getFullPath(chosen);
    loadWavetableFile(WaveTableTree::getRelativePath(chosen).c_str());
}

// ------------------------------------------------------------- sending

void AM_View_WavetableSelector::loadWavetableFile(const char* relativePath)
{
    const std::string path = relativePath ? relativePath : "";
    // A null or empty path has no wavetable extension and ends here, as does a folder.
    if (!WaveTableTree::hasWavetableExtension(bfs::path(path).filename().string()))
        return;
    // The text field also holds the terminator, so 511 bytes is the longest path that can go out.
    if (path.size() >= WavetableReference::kTextBytes)
    {
        AM_STD::log("AM_View_WavetableSelector: the path %s is too long to send (%d bytes)",
                    path.c_str(), static_cast<int32_t>(path.size()));
        return;
    }
    // The same test that setParameterValue applies, so a block sent from here is not refused when
    // it comes back.
    if (!WavetableReference::isContainedRelativePath(path))
    {
        AM_STD::log("AM_View_WavetableSelector: refused to send the path '%s'", path.c_str());
        return;
    }
    WavetableReference block;
    std::memcpy(block.text, path.c_str(), path.size() + 1);
    block.locationKind = WavetableReference::kChosen;
    block.contentKind = WavetableReference::kFile;
    sendBlock(block);
}

void AM_View_WavetableSelector::sendBlock(const WavetableReference& block)
{
    // The block goes out from a copy (the echo replaces the current block)
    // as large as the bound parameter's: the provider copies that many
    // bytes, so a larger block gets the reference followed by zeros.
    size_t bytes = WavetableReference::kBytes;
    // With a bound size of 1024 the copy is 624 bytes of reference and 400 zeros. A smaller bound
    // size still gets a copy of 624, which the memcpy below needs.
    if (const ParamInfo* info = getParamInfo(kFilePort); info && info->maxValue > 0.0f)
        bytes = std::max(bytes, static_cast<size_t>(info->maxValue));
    std::vector<uint8_t> copy(bytes, 0);
    std::memcpy(copy.data(), &block, sizeof block);
    // The pointer is cast only to fit the parameter interface; the bytes are a block and not a
    // float.
    changeParameterValue(kFilePort, reinterpret_cast<const float*>(copy.data()));
}

void AM_View_WavetableSelector::unloadCurrent()
{
    WavetableReference block;
    block.locationKind = WavetableReference::kNotFound;
    block.contentKind = WavetableReference::kNothing;
    // Set at once, so the display invites browsing without waiting for the module's answer.
    current = block;
    resolvedPath.clear();
    sendBlock(block);
}

// ---------------------------------------------------------------- menu

bool AM_View_WavetableSelector::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    openMenu(point);
    return false;
}

void AM_View_WavetableSelector::mouseDoubleClick(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    openMenu(point);
}

void AM_View_WavetableSelector::openMenu(const AM_Point& point)
{
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan)
        return;
    WaveTableTree::buildShared(false);
    WaveTableTree* root = WaveTableTree::getShared();
    const WaveTableTree* at = WaveTableTree::findByFullPath(root, resolvedPath);
    if (!at)
        AM_STD::log("current == nullptr");
    // No menu opens without a tree, or when the place is a file with no folder above it.
    if ((at && !at->isFolder() && !at->parentNode()) || (!at && !root))
    {
        AM_STD::log("current still == nullptr");
        return;
    }
    viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
    // Noted before the entries are added, since they carry node pointers that are valid only for
    // this generation of the tree.
    menuTreeGeneration = WaveTableTree::sharedGeneration();
    const WaveTableTree* start = root;
    // Levels with a single child offer no choice and are skipped: if the root holds only one
    // folder and that folder holds twelve, the menu starts with the twelve.
    if (start->numChildren() == 1)
        start = start->firstChildNode();
    while (start->numChildren() == 1)
        start = start->firstChildNode();
    // A small tree goes into the menu whole. For a large one the upper half of the control lists
    // folders and the lower half the files of one folder, matching the two lines drawn there.
    if (!WaveTableTree::isLargeTree())
    {
        if (start->firstChildNode())
            WaveTableTree::addMenuTree(start->firstChildNode(), viewMan, 0, this, at, true);
        else
            WaveTableTree::addMenuTree(start, viewMan, 0, this, at, false);
    }
    else if (point.y < bounds.y + bounds.h / 2.0f)
    {
        WaveTableTree::addFolderMenuList(start, viewMan, 0, this, at);
    }
    else
    {
        // The folder the user is browsing comes first, then that of the current file, then the
        // start of the tree. The browsed one is looked up by path and may be gone after a rebuild,
        // hence the fallbacks.
        const WaveTableTree* folder = nullptr;
        if (browsing)
            folder = WaveTableTree::findByFullPath(root, browsedPath);
        if (!folder && at && !at->isFolder())
            folder = at->parentNode();
        if (!folder)
            folder = start;
        WaveTableTree::addFileMenuList(folder->firstChildNode(), viewMan, 0, this, at,
                                       kCommandEntries);
    }
    viewMan->addMenuItem(0, 0, "-", this, AM_MenuEntry::kSeparator, 0);
    viewMan->addMenuItem(0, AM_menuCommand(kRefresh, kOwnCommand), "Refresh Wavetables", this, 0,
                         0);
    viewMan->addMenuItem(0, AM_menuCommand(kShowInExplorer, kOwnCommand), "Show in Explorer", this,
                         0, 0);
    // Left out when nothing is loaded, so the count of entries after the list varies between three
    // and four.
    if (current.contentKind != WavetableReference::kNothing)
        viewMan->addMenuItem(0, AM_menuCommand(kUnloadCurrent, kOwnCommand), "Unload Current", this,
                             0, 0);
    viewMan->showMenu(this, AM_MenuType_ControlMenu);
}

bool AM_View_WavetableSelector::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                                  int32_t entryIndex, const AM_MenuEntry* entry)
{
    // Made unsigned so that the shift below brings in zeros, whatever the top bit is.
    const uint32_t command = entry ? static_cast<uint32_t>(entry->command) : 0u;
    // These entries of the edit menu are reported as handled without doing anything, and so don't
    // reach the base class.
    if (entry && menuContext == AM_MenuType_EditMenu &&
        (command & kCodeMask) == static_cast<uint32_t>(kListCommand))
        return true;
    if (!entry || menuContext != AM_MenuType_ControlMenu ||
        (command & kCodeMask) != static_cast<uint32_t>(kOwnCommand))
        return AM_FontControl::handleMenuCommand(point, menuContext, entryIndex, entry);
    switch (static_cast<int32_t>(command >> 16))
    {
        case kChooseNode:
        {
            // The entry's node is taken only from the tree the menu was
            // built from: another selector may have rebuilt it since, and
            // the new tree's nodes can sit at the old addresses.
            const WaveTableTree* root = WaveTableTree::getShared();
            const auto* node = reinterpret_cast<const WaveTableTree*>(entry->data);
            if (!node || menuTreeGeneration != WaveTableTree::sharedGeneration() ||
                !WaveTableTree::contains(root, node))
            {
                AM_STD::log("AM_View_WavetableSelector: the chosen entry is no longer in the tree");
                return true;
            }
            // A file is sent at once. A folder in a large tree sends nothing: it becomes the
            // folder whose files the lower half lists at the next press.
            if (!node->isFolder())
            {
                chooseNode(node);
                return true;
            }
            if (WaveTableTree::isLargeTree())
            {
                browsing = 1;
                // Kept as a path and not as a node, because a rebuild of the tree would leave the
                // pointer dangling.
                browsedPath = WaveTableTree::getFullPath(node);
                // The name its menu entry showed: the wavetable folder's own
                // is its whole path on the disk.
                setLine(browsedName, node->getName());
                setLine(locationLine, node->getName());
                invalidate();
                return true;
            }
            AM_STD::log("user chose wavtebale directory... why?");
            break;
        }
        case kEnterTerm:
            // The entry edits formula.text in place, so its size is passed along; receiveMessage
            // sends the result when the entry ends.
            if (entry->text && std::strcmp(entry->text, "Enter Term") == 0 && getViewMan())
                getViewMan()->beginTextInput(this, sizeof formula.text, formula.text, nullptr,
                                             false);
            break;
        case kRefresh:
            WaveTableTree::buildShared(true);
            return true;
        case kShowInExplorer:
            showInExplorer();
            return true;
        case kUnloadCurrent:
            unloadCurrent();
            return true;
        default:
            break;
    }
    return AM_FontControl::handleMenuCommand(point, menuContext, entryIndex, entry);
}

void AM_View_WavetableSelector::chooseNode(const WaveTableTree* node)
{
    // Needed here as well as in setParameterValue, which keeps the browsing when the same table is
    // chosen again.
    browsing = 0;
    resolvedPath = WaveTableTree::getFullPath(node);
    const std::string relative = WaveTableTree::getRelativePath(node);
    AM_STD::log("before pathChanged() %s", resolvedPath.c_str());
    AM_STD::log("relative File %s", relative.c_str());
    loadWavetableFile(relative.c_str());
    invalidate();
}

void AM_View_WavetableSelector::showInExplorer()
{
    if (resolvedPath.empty())
        return;
    // Without a tree the root is empty, and the test below then ends the call.
    const std::string root =
        WaveTableTree::getShared() ? WaveTableTree::getShared()->getNodeName() : std::string();
    // A block naming no file resolves to the wavetable folder itself: that
    // folder is the one to show, not the data folder around it.
    const bool atRoot = !root.empty() && bfs::path(resolvedPath) == bfs::path(root);
    const bfs::path folder = atRoot ? bfs::path(root) : bfs::path(resolvedPath).parent_path();
    boost::system::error_code error;
    // The error code keeps a failing lookup from throwing; it counts as no folder.
    if (folder.empty() || root.empty() || !bfs::is_directory(folder, error))
        return;
    // Only folders of the wavetable folder are shown, and never by opening a
    // file: the file manager shows the folder, or xdg-open opens a folder.
    if (!liesInside(folder, root))
    {
        AM_STD::log("AM_View_WavetableSelector: %s lies outside the wavetable folder, not shown",
                    folder.string().c_str());
        return;
    }
    const bfs::path canonicalRoot = bfs::canonical(root, error);
    const bfs::path canonicalFolder = bfs::canonical(folder, error);
    if (error)
        return;
    // The canonical forms are compared, so a root reached through a link is still recognised as
    // the root.
    if (canonicalFolder == canonicalRoot)
        AM_Platform::openExternal(canonicalRoot.string(), {canonicalRoot.string()});
    else
        AM_FilesystemSupport::revealInExplorer(canonicalFolder);
}

// ------------------------------------------------------ object messages

void AM_View_WavetableSelector::receiveMessage(AM_Object* sender, uint32_t message,
                                               uint32_t argument, void* pointer)
{
    if (message == AM_ViewMsg::kTextInputDone)
    {
        // An aborted entry leaves the module as it is.
        if (argument != 0)
            return;
        // The text was edited outside this class, so the last byte is set to zero before the text
        // is read as a string.
        formula.text[WavetableReference::kTextBytes - 1] = 0;
        AM_STD::log("Input: %s", formula.text);
        // The content kind is what makes a receiver take the text as a formula; without it the
        // block would say that it names a file.
        formula.contentKind = WavetableReference::kFormula;
        sendBlock(formula);
        return;
    }
    if (message == kRescanMessage)
    {
        WaveTableTree::buildShared(true);
        return;
    }
    AM_FontControl::receiveMessage(sender, message, argument, pointer);
}

// ---------------------------------------------------------------- paint

void AM_View_WavetableSelector::setLine(char* line, const std::string& text)
{
    // The cut leaves room for the terminator copied with it, so line must point at kLineBytes
    // bytes.
    const std::string cut = fitting(text, kLineBytes);
    std::memcpy(line, cut.c_str(), cut.size() + 1);
}

void AM_View_WavetableSelector::updateDisplayTexts()
{
    // The kinds without a path are settled first, as everything further down works on
    // resolvedPath. The dots follow even a formula short enough to be shown whole.
    if (current.contentKind == WavetableReference::kFormula)
    {
        setLine(locationLine, "<formula>");
        setLine(fileLine, leadingCharacters(current.textString(), kFormulaShown) + "...");
        return;
    }
    if (current.contentKind == WavetableReference::kNothing)
    {
        setLine(locationLine, "Click here to");
        setLine(fileLine, "Browse Wavetables");
        return;
    }
    if (refusedPath)
    {
        setLine(locationLine, "File Not Found");
        setLine(fileLine, bfs::path(current.textString()).filename().string());
        return;
    }
    // The folder lookup runs only for a short path. The name is written into resolvedPath itself,
    // so later paints find it there and skip the lookup.
    if (resolvedPath.size() < kShortPath && WaveTableTree::findWavetableFolder().empty())
        resolvedPath = "Factory";
    const bfs::path resolved(resolvedPath);
    setLine(fileLine, resolved.filename().string());
    // A kind with a text of its own returns here; the others, kChosen among them, go on to the
    // check on the disk.
    switch (current.locationKind)
    {
        case WavetableReference::kEmbedded:
            setLine(locationLine, "Embedded in Preset");
            return;
        case WavetableReference::kNotFound:
            setLine(locationLine, "File Not Found");
            return;
        case WavetableReference::kPresetDirectory:
            setLine(locationLine, "Preset Diretcory");
            return;
        default:
            break;
    }
    // A failed lookup also ends in "<empty>". For an existing file Basic/Saw below the wavetable
    // folder the upper line is "Basic" and the lower one "Saw".
    boost::system::error_code error;
    // Only an absolute path is asked about: a relative one would be looked
    // up from the process's working folder.
    if (resolved.is_absolute() && bfs::is_regular_file(resolved, error))
        setLine(locationLine, resolved.parent_path().filename().string());
    else
        setLine(locationLine, "<empty>");
}

std::string AM_View_WavetableSelector::shortenToWidth(AM_Context* context, const std::string& text,
                                                      float width)
{
    std::string shown = text;
    // Measures again after each character removed; the test for an empty text ends the loop even
    // if no width is left.
    while (!shown.empty() && context->textWidth(shown.c_str()) > width)
    {
        size_t n = shown.size() - 1;
        // Moves back to the byte that starts the last character, so the resize drops all of its
        // bytes: "a" plus a two-byte letter goes from 3 bytes to 1.
        while (n > 0 && (static_cast<unsigned char>(shown[n]) & 0xC0) == 0x80)
            --n;
        shown.resize(n);
    }
    return shown;
}

void AM_View_WavetableSelector::draw(AM_Context* context)
{
    if (!context)
        return;
    context->setFont(font);
    context->setFontSize(fontSize);
    if (AM_Graphic* graphic = getGraphic(kBackgroundGraphic))
        graphic->paintSimple(context, bounds, 1.0f);
    if (AM_Colour* background = getColour(kBackgroundColour))
    {
        context->setPaint(background);
        context->fillRect(bounds);
    }
    if (AM_Colour* border = getColour(kBorderColour))
    {
        context->setPaint(border);
        context->frameRect({bounds.x + 0.5f, bounds.y + 0.5f, bounds.w - 1.0f, bounds.h - 1.0f},
                           1.0f);
    }
    AM_Colour* text = getColour(kTextColour);
    // Without a text colour the lines are neither updated nor drawn.
    if (!text)
        return;
    context->setPaint(text);
    // Must come before the lines are picked below, since it fills the buffers they point to.
    updateDisplayTexts();
    const float band = bounds.h / 2.0f;
    // Text widths are compared with the width times the context's scale: a control 120 wide at
    // scale 2 has room for 240.
    const float room = bounds.w * context->getScale();
    // Browsing replaces only the upper line; the lower one goes on naming the table that is
    // loaded.
    const char* lines[] = {browsing ? browsedName : locationLine, fileLine};
    for (int32_t i = 0; i < 2; ++i)
    {
        const std::string shown = shortenToWidth(context, lines[i], room);
        context->drawText(
            shown.c_str(),
            {bounds.x, bounds.y + static_cast<float>(i) * band + fontVOffset, bounds.w, band},
            fontAlignment, fontVAlignment);
    }
}
