// The socket's boss operations: registration under stable keys, publishing
// the chains and colours into the two data-block parameters, taking them
// back from presets and undo, and removing orphaned chains.
#include "AM_View/AM_UndoObject.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/Controls/AM_View_Wires.h"
#include "AM_View/Controls/AM_View_WiresParts.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_AudioObject.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace AM_Wires;
using AM_WiresParts::paletteColour;

namespace
{

auto viaOf = [](AM_View_WireIn* s) { return s->getVia(); };

// A text buffer's size. Each buffer has the size of the block of its own
// port's parameter (a hand-written skin may give the two ports blocks of
// different sizes), so a text is copied within, and read from a block of,
// that size.
int32_t sizeOf(const std::vector<char>& buffer)
{
    return static_cast<int32_t>(buffer.size());
}

// The colours the cables show before and after an edit. The boss is a
// control of the tree, which the history's records do not outlive.
class CableColoursUndo : public AM_UndoObject
{
public:
    explicit CableColoursUndo(AM_View_WireIn& boss)
        : AM_UndoObject("cable colours", boss.getViewMan()), boss(boss),
          before(boss.getCableColours())
    {
    }
    bool end() override
    {
        after = boss.getCableColours();
        return after != before;
    }
    void undo() override { boss.showCableColours(before); }
    void redo() override { boss.showCableColours(after); }
    bool of(const AM_View_WireIn* wires) const { return &boss == wires; }

private:
    AM_View_WireIn& boss;
    std::vector<std::pair<std::string, int32_t>> before;
    std::vector<std::pair<std::string, int32_t>> after;
};

bool holdsColoursOf(const AM_UndoObject* record, const AM_View_WireIn* boss)
{
    if (const auto* own = dynamic_cast<const CableColoursUndo*>(record); own && own->of(boss))
        return true;
    for (const AM_UndoObject* child = record ? record->getFirstChildRecord() : nullptr; child;
         child = child->getNextRecord())
        if (holdsColoursOf(child, boss))
            return true;
    return false;
}

// A text published while an edit is being recorded (a cable plugged, moved,
// unplugged or recoloured) changes with that edit: its record joins the
// edit's group, so that one undo step gives back the chains and colours
// with the cables. A group that keeps the whole state (a preset load) holds
// the texts already.
void recordText(AM_ViewControl& control, int32_t port)
{
    AM_ViewMan* viewMan = control.getViewMan();
    const ParamInfo* text = control.getParamInfo(port);
    AM_UndoObject* pending = viewMan ? viewMan->getPendingUndo() : nullptr;
    if (!pending || AM_ViewControl_StateUndo::heldIn(pending) ||
        AM_ViewControl_ParameterUndo::heldIn(pending, text, &control))
        return;
    viewMan->beginUndo(
        new AM_ViewControl_ParameterUndo(viewMan, "Change Parameter", text, &control));
}

// Publishes a text through a data-block port: the block's bytes go to the
// host (so undo, automation and presets see them) and come back through
// setParameterValue. before is the text the engine holds: the same text
// again is not sent, since a host counts every value it is sent as a change
// of the sound.
void sendText(AM_ViewControl& control, int32_t port, const std::vector<char>& buffer,
              const std::string& before)
{
    if (buffer.empty() || !control.getParamInfo(port) ||
        before == std::string_view(buffer.data(), strnlen(buffer.data(), buffer.size())))
        return;
    recordText(control, port);
    // A data-block port passes the pointer on untouched.
    control.changeParameterValue(port, reinterpret_cast<const float*>(buffer.data()));
}

} // namespace

// ---------------------------------------------------------------- view ready

void AM_View_WireIn::viewReady()
{
    if (getParamInfo(1))
    {
        count = 1;
        sendMessage(0, AM_WireMsg::kCountWires, AM_WireMsg::kBossCount, &count);
        table.assign(static_cast<size_t>(count), WireTableEntry{});
        registerWith(this, table.data(), count);
        sendMessage(0, AM_WireMsg::kRegister, static_cast<uint32_t>(count), table.data());
    }
    // Opening the editor is no edit: the colours are shown, not stored.
    if (const auto own = isBoss() && colourMap ? colourMap->get(key) : std::nullopt)
    {
        int32_t stored = colourIndex;
        if (parseColourIndex(own->c_str(), stored))
            setColourIndex(stored);
    }
    else if (boss && ready && key[0])
        // A socket after the boss: the boss's pass has given it its colour
        // unless the colour map holds none for it.
        boss->showCableColours({{key, boss->shownColourIndex(this)}});
    else
        setColourIndex(nextColourIndex());
    if (getViewMan())
        readWireStyle(*getViewMan(), "Wire In");
    if (naturalAndReady())
    {
        startWireCacheUpdater();
        invalidateWire();
    }
    if (sourceMissing)
    {
        findJackAgain();
        if (sourceMissing)
        {
            const char* wanted =
                value >= minValue && value - minValue < static_cast<int32_t>(valueNames.size())
                    ? valueNames[static_cast<size_t>(value - minValue)].c_str()
                    : "";
            char name[kNameBytes + 8];
            std::snprintf(name, sizeof name, "Wire@%s", wanted);
            AM_STD::log("oopsie, still no Wiresource: %s - %s", getName(), name);
        }
    }
    reSequenceWires();
}

void AM_View_WireIn::registerWith(AM_View_WireIn* sender, WireTableEntry* entries, int32_t n)
{
    if (!sender || !entries)
        return;
    boss = sender;
    uint32_t h = 0;
    if (const ParamInfo* selector = getParamInfo(0))
    {
        char moduleName[sizeof(AM_ModuleInfo::displayName) + 1] = {};
        AM_View_Interface* provider = getViewMan() ? getViewMan()->getViewInterface() : nullptr;
        if (const AM_ModuleInfo* module =
                provider ? provider->getModuleInfo(selector->moduleIndex) : nullptr)
            std::memcpy(moduleName, module->displayName, sizeof(module->displayName));
        h = wireKeyHash(selector->longName, moduleName);
    }
    if (!registerWireKey(entries, n, h, this, key))
        // A socket made after the count (a skin-editor clone): it registers
        // with the next view-ready round.
        AM_STD::log("no room for %s in the wire table; it registers next time", getName());
}

void AM_View_WireIn::becomeBoss()
{
    AM_STD::log("no wire boss found!!!");
    sendMessage(0, AM_WireMsg::kFindBoss, 0, &boss);
    if (boss)
    {
        AM_STD::log("ALERT! Wireboss was not propagated!");
        return;
    }
    AM_STD::log("nope, none here");
    AM_View_Interface* provider = getViewMan() ? getViewMan()->getViewInterface() : nullptr;
    ParamInfo* sequence = nullptr;
    ParamInfo* colours = nullptr;
    const int32_t n = provider ? provider->getNumParameters(false) : 0;
    for (int32_t i = 0; i < n && !(sequence && colours); ++i)
        if (ParamInfo* p = provider->getParamInfo(i, false))
        {
            if (std::strcmp(p->longName, "WireSequence") == 0)
                sequence = p;
            else if (std::strcmp(p->longName, "WireColorMap") == 0)
                colours = p;
        }
    if (!sequence || !colours)
    {
        AM_STD::log("can't find wire parameters...");
        return;
    }
    connectParameterPort(1, sequence);
    connectParameterPort(2, colours);
    // The view-ready handling picks a colour of its own; the one being set
    // when this socket became the boss is the one the user chose.
    const int32_t chosen = colourIndex;
    viewReady();
    setColourIndex(chosen);
    if (boss && ready)
        boss->storeWireColour(this);
    AM_View_WireIn* found = nullptr;
    sendMessage(0, AM_WireMsg::kFindBoss, 0, &found);
    // This socket does not hear its own broadcast.
    found = found ? found : (isBoss() ? this : nullptr);
    if (!found)
        AM_STD::log("still no boss :-(");
    else
        AM_STD::log("You, %s Wireboss is %s", getName(), found->getName());
}

// ------------------------------------------------------------- publishing

AM_View_WireIn* AM_View_WireIn::findWireByKey(const char* wanted)
{
    return wanted ? findKeyInTable(table.data(), static_cast<int32_t>(table.size()), wanted)
                  : nullptr;
}

void AM_View_WireIn::wireChanged(AM_View_WireIn* changed)
{
    // Following a chain re-plugs its sockets, which tell the boss again, so
    // the chain is followed to its end; a socket already being followed is
    // not followed again (a chain read from outside may be a cycle), and
    // the texts are published once, when the outermost change is done.
    if (std::find(changing.begin(), changing.end(), changed) != changing.end() ||
        changing.size() > table.size())
        return;
    changing.push_back(changed);
    for (const WireTableEntry& entry : table)
        if (AM_View_WireIn* c = entry.key[0] ? entry.socket : nullptr;
            c && c != changed && c->via == changed)
        {
            c->receiveMessage(changed, AM_WireMsg::kWireMoved, 0, changed);
            // Unplugged with it, c takes the cables stacked on it along, as
            // a re-plugged c does through its "WireUp!".
            if (c->value == 0 || !c->source)
                wireChanged(c);
        }
    changing.pop_back();
    if (changing.empty())
        publish();
}

void AM_View_WireIn::publish()
{
    if (count == 0 || table.empty() || sequenceText.empty())
        return;
    const std::string sequenceBefore(sequenceText.data());
    std::vector<std::pair<std::string, std::string>> links;
    for (const WireTableEntry& entry : table)
    {
        AM_View_WireIn* c = entry.key[0] ? entry.socket : nullptr;
        if (!c || !c->via)
            continue;
        links.emplace_back(c->key, c->via->key);
        if (colourMap)
            colourMap->set(c->key, std::to_string(c->colourIndex));
    }
    writeSequenceText(links, sequenceText.data(), sizeOf(sequenceText));
    AM_STD::log("%s", sequenceText.data());
    if (colourMap)
        publishColourMap();
    sendText(*this, 1, sequenceText, sequenceBefore);
}

void AM_View_WireIn::publishColourMap()
{
    if (!colourMap || colourMapText.empty())
        return;
    const std::string before(colourMapText.data());
    std::string text = colourMap->toString();
    // A text taken from outside may hold entries of inputs this skin lacks
    // (or none at all) that leave no room: those go, in key order, until the
    // colours of these cables fit whole, rather than the end of the text
    // being cut off whatever it names.
    const size_t room = colourMapText.size() - 1;
    if (text.size() > room)
    {
        int32_t dropped = 0;
        for (const std::string& other : colourMap->keys())
        {
            if (findWireByKey(other.c_str()))
                continue;
            colourMap->erase(other);
            ++dropped;
            text = colourMap->toString();
            if (text.size() <= room)
                break;
        }
        AM_STD::log("cable colours: %d entries naming no input here dropped to make room", dropped);
    }
    copyBlockText(colourMapText.data(), sizeOf(colourMapText), text.c_str(), text.size());
    sendText(*this, 2, colourMapText, before);
}

int32_t AM_View_WireIn::shownColourIndex(const AM_View_WireIn* socket) const
{
    const auto storedFor = [this](const AM_View_WireIn* s, int32_t& index)
    {
        const auto stored = colourMap ? colourMap->get(s->key) : std::nullopt;
        return stored && parseColourIndex(stored->c_str(), index);
    };
    int32_t index = socket->colourIndex;
    if (storedFor(socket, index))
        return index;
    // The chain is followed at most once round the table: a chain read from
    // outside may be a cycle.
    const AM_View_WireIn* first = socket;
    for (size_t hops = 0; first->via && hops < table.size(); ++hops)
    {
        first = first->via;
        if (storedFor(first, index))
            return index;
    }
    for (size_t k = 0; k < table.size(); ++k)
        if (table[k].key[0] && table[k].socket == first)
            return static_cast<int32_t>(k % static_cast<size_t>(kPaletteSize));
    return index;
}

void AM_View_WireIn::redrawChainedThrough(AM_View_WireIn* anchor)
{
    for (const WireTableEntry& entry : table)
        if (AM_View_WireIn* c = entry.key[0] ? entry.socket : nullptr;
            c && c != anchor && c->via == anchor)
            c->relayCable();
}

void AM_View_WireIn::storeWireColour(AM_View_WireIn* w)
{
    if (!colourMap || !w)
        return;
    const std::string index = std::to_string(w->colourIndex);
    for (const WireTableEntry& entry : table)
        if (AM_View_WireIn* c = entry.key[0] ? entry.socket : nullptr; c && c != w && c->via == w)
        {
            colourMap->set(c->key, index);
            c->setColourIndex(w->colourIndex);
            // The stacked cable shows it: painted again, and a natural
            // cable's image rendered anew in the colour.
            if (c->naturalAndReady())
                c->startWireCacheUpdater();
            c->invalidateWire();
        }
    colourMap->set(w->key, index);
    publishColourMap();
}

void AM_View_WireIn::recordCableColours()
{
    AM_ViewMan* viewMan = getViewMan();
    AM_UndoObject* pending = viewMan ? viewMan->getPendingUndo() : nullptr;
    if (!pending || AM_ViewControl_StateUndo::heldIn(pending) || holdsColoursOf(pending, this))
        return;
    viewMan->beginUndo(new CableColoursUndo(*this));
}

std::vector<std::pair<std::string, int32_t>> AM_View_WireIn::getCableColours() const
{
    std::vector<std::pair<std::string, int32_t>> colours;
    for (const WireTableEntry& entry : table)
        if (const AM_View_WireIn* c = entry.key[0] ? entry.socket : nullptr)
            colours.emplace_back(c->key, c->colourIndex);
    return colours;
}

void AM_View_WireIn::showCableColours(const std::vector<std::pair<std::string, int32_t>>& colours)
{
    for (const auto& [wireKey, index] : colours)
    {
        AM_View_WireIn* c = findWireByKey(wireKey.c_str());
        if (!c || (c->colourGiven && c->colourIndex == index))
            continue;
        c->setColourIndex(index);
        if (c->value != 0 && c->source && !c->via)
            c->source->setWireColour(paletteColour(getViewMan(), c->colourIndex));
        if (c->naturalAndReady())
            c->startWireCacheUpdater();
        c->invalidateWire();
    }
}

void AM_View_WireIn::notifyBossAboutWireColourRemoval(AM_View_WireIn* w)
{
    AM_STD::log("AM_View_WireIn::notifyBossAboutWireColourRemoval");
    if (!colourMap || !w)
        return;
    colourMap->erase(w->key);
    publishColourMap();
}

// ---------------------------------------------------------- taking texts

void AM_View_WireIn::takeSequenceText(const void* block)
{
    if (sequenceText.empty())
        return;
    const std::string before(sequenceText.data());
    // The boss's own publication comes back from its own buffer; a text
    // from the engine (a preset the host loads during a drag) is no cable
    // edit, and the chains of the patch it replaces orphan none of its
    // cables.
    const bool own = block == sequenceText.data();
    copyBlockText(sequenceText.data(), sizeOf(sequenceText), static_cast<const char*>(block),
                  sequenceText.size());
    if (!sequenceText[0])
        AM_STD::log("empty wire sequence set");
    if (own && wireDragIn(getViewMan()).cableDrag)
        removeOrphans();
    // The boss's own publication comes back here: applying an unchanged
    // text again would re-publish the colours, which come back too, and so
    // on every tick. Another text (a preset loaded, also while a cable is
    // dragged) is applied at the next tick, before the drop stores the
    // chains the cables then show.
    if (before != sequenceText.data())
        resequencePending = true;
}

void AM_View_WireIn::takeColourMapText(const void* block)
{
    if (colourMapText.empty())
        return;
    const std::string before(colourMapText.data());
    copyBlockText(colourMapText.data(), sizeOf(colourMapText), static_cast<const char*>(block),
                  colourMapText.size());
    // The boss's own text coming back changes nothing.
    if (before == colourMapText.data())
        return;
    // A state without cable colours (a factory preset, an older song) loaded
    // into the open editor: the resequencing shows the colours such a state
    // always shows, and stores none of them, so the state stays as loaded.
    if (!colourMapText[0])
    {
        if (colourMap)
            colourMap->clear();
        resequencePending = true;
        return;
    }
    for (const WireTableEntry& entry : table)
        if (entry.key[0] && entry.socket)
            removePaintWireJobs(entry.socket);
    if (colourMap)
        colourMap->parse(colourMapText.data());
    resequencePending = true;
}

void AM_View_WireIn::reSequenceWires()
{
    if (sequenceText.empty())
        return;
    for (const WireTableEntry& entry : table)
    {
        AM_View_WireIn* c = entry.key[0] ? entry.socket : nullptr;
        if (!c)
            continue;
        c->ready = true;
        if (c->via)
        {
            c->invalidateWire();
            c->via = nullptr;
            c->updateWirePath(true);
            if (naturalAndReady())
                c->startWireCacheUpdater();
            c->invalidateWire();
        }
    }
    // Every cable shows its colour once the chains are known (a stacked
    // cable without a stored colour shows the colour of the one under it).
    const auto showColours = [this]
    {
        std::vector<std::pair<std::string, int32_t>> colours;
        for (const WireTableEntry& entry : table)
            if (const AM_View_WireIn* c = entry.key[0] ? entry.socket : nullptr)
                colours.emplace_back(c->key, shownColourIndex(c));
        showCableColours(colours);
    };
    const size_t length = strnlen(sequenceText.data(), sequenceText.size());
    if (length > kMaxSequenceChars)
    {
        AM_STD::log("AM_View_WireIn::reSequenceWires exceeds max length of 10kB");
        showColours();
        return;
    }
    for (const auto& [aKey, bKey] : sequencePairs({sequenceText.data(), length}))
    {
        AM_View_WireIn* a = findWireByKey(aKey.c_str());
        AM_View_WireIn* b = findWireByKey(bKey.c_str());
        // Two sockets without a cable stack nothing: chained, a cable
        // plugged into b later would plug a as well.
        if (!a || !b || a->value != b->value || a->value == 0)
            continue;
        // A link that would close a cycle is refused: following it would
        // never end.
        if (chainReaches(b, a, viaOf, count))
        {
            AM_STD::log("refusing wire chain %s>%s: it closes a cycle", aKey.c_str(), bKey.c_str());
            continue;
        }
        a->via = b;
        a->updateWirePath(true);
        a->invalidateWire();
        if (wireStyle().weight == kNatural && a->ready)
            a->startWireCacheUpdater();
    }
    showColours();
}

void AM_View_WireIn::removeOrphans()
{
    WireColourMap links(kOrphanMapEntries);
    std::vector<std::string> roots;
    for (const WireTableEntry& entry : table)
    {
        AM_View_WireIn* r = entry.key[0] ? entry.socket : nullptr;
        if (!r)
            continue;
        // A root is plugged straight into a jack: its input has a source,
        // also while the jack is out of the editor (deleted in the skin
        // editor, or missing).
        if (r->via)
            links.set(r->key, r->via->key);
        else if (r->value != 0)
            roots.emplace_back(r->key);
    }
    const std::vector<std::string> orphans = findOrphanKeys(links, roots);
    AM_STD::log("orphan wires:\n");
    AM_UndoObject* first = nullptr;
    for (const std::string& orphanKey : orphans)
    {
        AM_STD::log("will remove orphan wire: %s\n", orphanKey.c_str());
        AM_View_WireIn* socket = findWireByKey(orphanKey.c_str());
        if (!socket || !getViewMan())
            continue;
        const ParamInfo* selector = socket->getParamInfo(0);
        if (selector)
        {
            auto* record = new AM_ViewControl_ParameterUndo(getViewMan(), "Change Parameter",
                                                            selector, socket);
            if (!first)
            {
                getViewMan()->beginUndo(record);
                first = record;
            }
            else
                first->addChild(record);
        }
        socket->via = nullptr;
        socket->setPortValue(0.0f);
        socket->clearColourProperty();
    }
    // The stored chains must not name the cables just removed. The text
    // comes back here, and then finds no orphan.
    if (!orphans.empty())
        publish();
}
