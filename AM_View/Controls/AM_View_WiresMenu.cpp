// The socket's menu: the sources of its selector (from the product's
// "ModulationMenu" when there is one), the cable styles and transparencies
// shared by every editor, and the learn entries.
#include "AM_View/AM_ViewRecords.h"
#include "AM_View/Controls/AM_View_ControlMenus.h"
#include "AM_View/Controls/AM_View_EditMenu.h"
#include "AM_View/Controls/AM_View_Label.h"
#include "AM_View/Controls/AM_View_Wires.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_MenuRegistry.h"
#include "AudioModulesFrame/framework/AM_ParamFlags.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <cstdio>

using namespace AM_Wires;

namespace
{

// Builds the menus of sockets and jacks and carries out what is chosen in them. Each source or
// style entry packs an index and a kind into one command word, which handleMenuCommand splits
// again to change the selector value or the shared cable style. Building a socket's source menu
// also remembers that socket, and a jack's context menu later offers the remembered socket's
// source names as new names for the jack. Jacks are matched to sources by the name "Wire@"
// followed by the source name, so both the cloning and the renaming check or write that form.
constexpr int32_t kSourceKind = 23;
constexpr int32_t kStyleKind = 5;
// Weights and transparencies share one kind and are told apart by index alone. With at most five
// entries each they take 50 to 54 and 60 to 64, so the ranges must stay apart.
constexpr int32_t kFirstWeight = 50;
constexpr int32_t kFirstTransparency = 60;
constexpr int32_t kStyleEntries = 5;
constexpr uint32_t kEnabled = 0x20000;
constexpr uint32_t kTicked = 0x60000;
// Its low word equals kStyleKind, so handleMenuCommand tests it for the edit menu before it splits
// the command.
constexpr int32_t kCloneCommandWord = 0x10005; // "Create WireSource clones"

// Not owned; forgetMenuSocket has to clear it before the socket goes away.
AM_View_WireIn* g_lastMenuSocket = nullptr;

// Index in the upper 16 bits, kind in the lower: command(2, 23) is 0x20017. Both must fit 16 bits,
// or they run into each other or are cut off.
int32_t command(int32_t index, int32_t kind)
{
    return static_cast<int32_t>(static_cast<uint32_t>(index) << 16 | static_cast<uint32_t>(kind));
}

} // namespace

AM_View_WireIn* AM_View_WireIn::lastMenuSocket()
{
    return g_lastMenuSocket;
}

void AM_View_WireIn::forgetMenuSocket(const AM_View_WireIn* socket)
{
    if (g_lastMenuSocket == socket)
        g_lastMenuSocket = nullptr;
}

// Returns what addMenuItem gave for the ticked entry, or 0 when nothing was ticked or built. The
// socket is remembered before the checks, so even one that adds no entries becomes the last menu
// socket.
int32_t AM_View_WireIn::buildSourceMenu()
{
    g_lastMenuSocket = this;
    AM_ViewMan* viewMan = getViewMan();
    const ParamInfo* selector = getParamInfo(0);
    if (!viewMan || !selector || valueNames.empty())
        return 0;
    const auto* record = static_cast<const AM_MenuRegistry::Record*>(menuRecord);
    // Without a record, a long range gets no source entries: 0 to 20 still lists 21 values, 0 to
    // 21 lists none.
    if (maxValue - minValue > 20 && !record)
        return 0;
    int32_t ticked = 0;
    const auto add = [&](int32_t v, const char* text)
    {
        const bool current = v == value;
        // The index counts from minValue, which keeps it from going negative: with minValue -1,
        // value 0 is sent as index 1.
        const int32_t at = viewMan->addMenuItem(0, command(v - minValue, kSourceKind), text, this,
                                                current ? kTicked : kEnabled, 0);
        // When "default" and a listed item stand for the same current value, both are ticked and
        // the later one is returned.
        if (current)
            ticked = at;
    };
    if (!record)
    {
        for (int32_t v = minValue; v <= maxValue; ++v)
            add(v, valueNames[static_cast<size_t>(v - minValue)].c_str());
        return ticked;
    }
    for (const AM_MenuRegistry::Item& item : record->items)
    {
        if (item.label == "-")
            viewMan->addMenuItem(0, 0, "-", this, AM_MenuEntry::kSeparator, 0);
        else if (item.label == "default")
            add(defaultValue, item.label.c_str());
        else if (AM_MenuRegistry::offersValueTo(item, *selector))
            add(item.id, item.label.c_str());
    }
    return ticked;
}

void AM_View_WireIn::openMenu(const AM_Point& point)
{
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan)
        return;
    viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
    buildSourceMenu();
    // Adds a separator, then names up to the first empty one. The position is added to the first
    // index of the range, so the third transparency is sent as 62.
    const auto addStyles = [&](const AM_String32* names, int32_t first, int32_t current)
    {
        viewMan->addMenuItem(0, 0, "-", this, AM_MenuEntry::kSeparator, 0);
        for (int32_t i = 0; i < kStyleEntries && !names[i].empty(); ++i)
            viewMan->addMenuItem(0, command(first + i, kStyleKind), names[i].c_str(), this,
                                 i == current ? kTicked : kEnabled, 0);
    };
    addStyles(weightNames(), kFirstWeight, wireStyle().weight);
    addStyles(transparencyNames(), kFirstTransparency, wireStyle().transparency);
    viewMan->addMenuItem(0, 0, "-", this, AM_MenuEntry::kSeparator, 0);
    AM_View_ControlMenus::addLearnItems(this, 0);
    viewMan->showMenu(this, AM_MenuType_ControlMenu);
}

void AM_View_WireIn::chooseStyle(int32_t index, bool transparency)
{
    AM_ViewMan* viewMan = getViewMan();
    const AM_String32* names = transparency ? transparencyNames() : weightNames();
    (transparency ? wireStyle().transparency : wireStyle().weight) = index;
    // A style that cannot be saved is told to the user; the cables reread the
    // records below and keep the look the file holds.
    if (viewMan)
        viewMan->setUserPreference("Wire In", transparency ? "WireTransparency" : "WireWeight",
                                   names[index].c_str(), kStylePreferenceId, 1);
    // Sent after the preference is written, because the cables reread the saved records on this
    // message.
    sendMessage(0, AM_WireMsg::kStyleChanged, static_cast<uint32_t>(index), nullptr);
    if (transparency && naturalAndReady())
        startWireCacheUpdater();
    invalidateWire();
}

// Returning true here ends the matter, also for an empty entry or an unknown style index; whatever
// is not recognised goes to the base class.
bool AM_View_WireIn::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                       int32_t entryIndex, const AM_MenuEntry* entry)
{
    if (!entry || entry->command == 0)
        return true;
    if (menuContext == AM_MenuType_EditMenu && entry->command == kCloneCommandWord)
    {
        createSourceClones();
        return true;
    }
    if (menuContext != AM_MenuType_ControlMenu)
        return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
    if (AM_View_ControlMenus::handleLearnCommand(this, 0, entry->command))
        return true;
    // 0x330005 splits into kind 5 and index 51, the second weight. The unsigned shift keeps an
    // index of 0x8000 or more from turning negative.
    const int32_t kind = entry->command & 0xFFFF;
    const int32_t index = static_cast<int32_t>(static_cast<uint32_t>(entry->command) >> 16);
    if (kind == kStyleKind)
    {
        if (index >= kFirstWeight && index < kFirstWeight + kWeightCount)
            chooseStyle(index - kFirstWeight, false);
        else if (index >= kFirstTransparency && index < kFirstTransparency + kTransparencyCount)
            chooseStyle(index - kFirstTransparency, true);
        else
            return true;
        AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
        return true;
    }
    if (kind == kSourceKind)
    {
        const ParamInfo* selector = getParamInfo(0);
        int32_t chosen = index;
        // Undoes the offset from buildSourceMenu: with minValue -1, index 3 is value 2.
        if (selector && selector->type == AM_ParamType::kInteger)
            chosen += minValue;
        // Choosing the current source again leaves no undo step and moves no cables.
        if (chosen == value)
            return true;
        // Recorded while the port still has its old value; leaveStackFor is likewise asked before
        // the change, and its answer is used after it.
        recordParameterUndo(selector);
        const bool leftStack = leaveStackFor(chosen);
        setPortValue(static_cast<float>(chosen));
        // Unplugged, the socket takes the cables stacked on it along, as a
        // double click does; else the chain text no longer holds the stack
        // the socket left.
        if (boss && chosen == 0)
            boss->wireChanged(this);
        else if (boss && leftStack)
            boss->publish();
        return true;
    }
    return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
}

// ------------------------------------------------------------ edit menus

namespace
{

// Searches from the root view, or from the root pane when there is no root view. A control of that
// name that is not a jack counts as none.
AM_ViewControl* jackNamed(AM_ViewMan* viewMan, const char* name)
{
    AM_ViewControl* root =
        viewMan ? (viewMan->getRootView() ? viewMan->getRootView() : viewMan->getRootPane())
                : nullptr;
    return root ? dynamic_cast<AM_View_WireOut*>(root->findDescendant(name)) : nullptr;
}

void setJackLabel(AM_ViewControl& jack, const char* text)
{
    for (AM_ViewControl* child = jack.getFirstChildControl(); child;
         child = child->getNextControl())
        if (auto* label = dynamic_cast<AM_View_Label*>(child))
        {
            label->setText(text);
            return;
        }
}

} // namespace

bool AM_View_WireIn::buildContextMenu(const AM_Point& point, bool open)
{
    if (!AM_View_EditMenu::begin(*this, point, open))
        return false;
    if (source)
        getViewMan()->addMenuItem(0, kCloneCommandWord, "Create WireSource clones", this, 0, 0);
    return AM_View_EditMenu::finish(*this, open);
}

// Makes one copy of the source jack for each value that has no jack of its name yet, so running it
// a second time adds only what is absent.
void AM_View_WireIn::createSourceClones()
{
    if (valueNames.empty() || maxValue <= minValue || !source)
        return;
    AM_ViewMan* viewMan = getViewMan();
    float dx = 0.0f;
    for (int32_t v = minValue; v <= maxValue; ++v)
    {
        const char* sourceName = valueNames[static_cast<size_t>(v - minValue)].c_str();
        char name[kNameBytes + 8];
        std::snprintf(name, sizeof name, "Wire@%s", sourceName);
        if (jackNamed(viewMan, name))
            continue;
        // Side by side to the right of the source jack, for the skin
        // editor to place.
        dx += source->getRect()->w + 4.0f;
        if (AM_ViewControl* copy = source->clone(false, nullptr, dx, 0.0f))
        {
            copy->setName(name);
            setJackLabel(*copy, sourceName);
            // The new jacks together are one step of the history: undo
            // takes them all away again.
            if (viewMan)
                viewMan->beginUndo(new AM_ViewControl_CloneUndo(copy, "create WireSource clones"));
        }
    }
    if (viewMan)
        viewMan->endUndo();
}

bool AM_View_WireOut::buildContextMenu(const AM_Point& point, bool open)
{
    if (!AM_View_EditMenu::begin(*this, point, open))
        return false;
    AM_View_WireIn* socket = AM_View_WireIn::lastMenuSocket();
    // Names are offered only from a socket that has a selector, has value names and has no menu
    // record of its own.
    if (socket && socket->getParamInfo(0) && !socket->getValueNames().empty() &&
        !socket->hasMenuRecord())
        for (const AM_String32& sourceName : socket->getValueNames())
        {
            char name[kNameBytes + 8];
            std::snprintf(name, sizeof name, "Wire@%s", sourceName.c_str());
            if (jackNamed(getViewMan(), name))
            {
                AM_STD::log("%s already exists", name);
                continue;
            }
            // The address of the source name travels in the entry's data; handleMenuCommand turns
            // it back into text to compose the new name.
            getViewMan()->addMenuItem(0, kCloneCommandWord, sourceName.c_str(), this,
                                      AM_MenuEntry::kOwnedText,
                                      reinterpret_cast<uintptr_t>(sourceName.c_str()));
        }
    return AM_View_EditMenu::finish(*this, open);
}

bool AM_View_WireOut::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                        int32_t entryIndex, const AM_MenuEntry* entry)
{
    if (!entry || entry->command == 0)
        return true;
    // Only entries that carry a source name in their data rename the jack; in either case the
    // command then goes on to the base class.
    if (menuContext == AM_MenuType_EditMenu && entry->command == kCloneCommandWord && entry->data)
    {
        const char* sourceName = reinterpret_cast<const char*>(static_cast<uintptr_t>(entry->data));
        char name[kNameBytes + 8];
        std::snprintf(name, sizeof name, "Wire@%s", sourceName);
        // The new name is saved with the skin: one step of the history.
        AM_ViewMan* viewMan = getViewMan();
        // The undo step is opened before setName, while the jack still has its old name.
        if (viewMan)
            viewMan->beginUndo(new AM_ViewControl_SkinUndo(this, "Name"));
        setName(name);
        if (viewMan)
            viewMan->endUndo();
    }
    return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
}
