// The patch cables of the editor: the jack ("Wire Out"), which stands for
// one modulation source, and the socket ("Wire In"), whose source-selector
// parameter value is the cable plugged into it. A socket draws its cable in
// the overlay pass, from its source jack (or from the socket it is chained
// through) to itself. One socket, the wire boss, keeps the chains and the
// colours of all cables in two data-block parameters so that presets
// restore them.
//
// Thread: user interface, everything; the cached cable images are rendered
// by the cable worker of AM_View_WiresCache.
#pragma once

#include "AM_View/AM_ViewControl.h"
#include "AM_View/Controls/AM_View_WireColourMap.h"
#include "AM_View/Controls/AM_View_WiresBoss.h"
#include "AM_View/Controls/AM_View_WiresCache.h"
#include "AM_View/Controls/AM_View_WiresPaint.h"
#include "AudioModulesFrame/framework/AM_ObjectMessages.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class AM_View_WireIn;

namespace AM_WireMsg
{
constexpr uint32_t kCountWires = 92; // data: int32_t counter
constexpr uint32_t kFindBoss = 93;   // data: AM_View_WireIn** (the answer)
constexpr uint32_t kRegister = 94;   // argument: count; data: the table
constexpr uint32_t kMoveAll = 95;    // data: the jack name released on, or null
constexpr uint32_t kWireMoved = 96;  // data: the socket now carrying the cable
constexpr uint32_t kStyleChanged = AM_ViewMsg::kWireStyleChanged; // argument: the menu index
constexpr uint32_t kStopWorker = 199;
constexpr uint32_t kBossCount = 99; // kCountWires's argument when the boss counts
} // namespace AM_WireMsg

// The one cable drag of the process. It runs in the editor whose jack or
// socket was pressed: the other editors' cables see no drag, and it ends
// when a cable control of its editor goes (an editor closed during the drag
// never sees the release).
struct AM_WireDragState
{
    bool cableDrag = false;             // a cable drag from a jack or a socket
    bool looseDrag = false;             // a socket without a cable is dragged
    bool cloneDrag = false;             // the drag copies a cable
    const AM_ViewMan* editor = nullptr; // the editor it runs in
};
AM_WireDragState& wireDragState();
// The drag as the cables of that editor see it: none for another editor's.
const AM_WireDragState& wireDragIn(const AM_ViewMan* viewMan);
// Ends the drag when it runs in that editor.
void forgetWireDrag(const AM_ViewMan* viewMan);

// The jack: a modulation source, named "Wire@" + the source's name.
class AM_View_WireOut : public AM_ViewControl
{
public:
    AM_View_WireOut(AM_ViewMan* viewMan, const AM_Rect& rect);
    ~AM_View_WireOut() override;
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);

    // Cable messages are the sockets' business; the rest goes to the base.
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    const char* getTypeName() const override { return "Wire Out"; }
    // A clone takes its prototype's name with the new module's name over
    // the part after "Wire@", cut to 31 characters.
    void reconnectPorts(uint32_t moduleIndex, bool siblings) override;
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    void mouseDrag(const AM_Point& point, uint32_t modifiers) override;
    void mouseUp(const AM_Point& point, uint32_t modifiers) override;
    // The skin editor's menu: the base entries and one entry per source of
    // the socket whose menu was built last that has no jack yet; choosing
    // one renames this jack to it.
    bool buildContextMenu(const AM_Point& point, bool open) override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    void draw(AM_Context* context) override;
    void paintOverlay(AM_Context* context, const AM_Rect& clip) override;
    void getBounds(AM_Rect& out) const override;
    // Moved or resized, the jack takes the ends of its cables along.
    void boundsChanged() override;
    // Taken out of the tree (deleted in the skin editor), the jack's cables
    // leave the editor's sight; put back, they show again.
    void setAttached(bool on, bool siblings) override;
    // Renamed to another source, the jack carries the cables of that
    // source, and those of its old one leave it.
    using AM_ViewControl::setName;
    void setName(const char* newName) override;

    virtual void setWireColour(AM_Colour* colour);
    virtual AM_Colour* getWireColour() const;
    // Recomputes the dragged cable (when asked) and repaints its box.
    virtual void updateDragWire(bool recompute);

    bool isMoveAll() const { return moveAll; }
    int32_t getColourIndex() const { return colourIndex; }
    AM_Point centre() const;

private:
    void invalidateLine();

    bool moveAll = false;
    AM_Point start;
    AM_Point end;
    int pathCount = 0;
    AM_Point path[AM_Wires::kMaxPathPoints * 2];
    int32_t colourIndex = 0;
};

// The socket: port 0 is the destination's source selector.
class AM_View_WireIn : public AM_ViewControl, public WireCacheTarget
{
public:
    AM_View_WireIn(AM_ViewMan* viewMan, const AM_Rect& rect);
    ~AM_View_WireIn() override;
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);

    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    const char* getTypeName() const override { return "Wire In"; }
    void connectParameterPort(int32_t i, ParamInfo* parameter) override;
    void setParameterValue(int32_t i, const void* value) override;
    void mouseDoubleClick(const AM_Point& point, uint32_t modifiers) override;
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    void mouseDrag(const AM_Point& point, uint32_t modifiers) override;
    void mouseUp(const AM_Point& point, uint32_t modifiers) override;
    void timer() override;
    // The skin editor's menu: the base entries and, with a source, "Create
    // WireSource clones", which clones the source jack for every source
    // that has no jack yet.
    bool buildContextMenu(const AM_Point& point, bool open) override;
    // The socket's own menu: source choices, styles, transparencies, and
    // the learn entries of port 0.
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    void draw(AM_Context* context) override;
    void paintOverlay(AM_Context* context, const AM_Rect& clip) override;
    void boundsChanged() override;
    // Taken out of the tree (deleted in the skin editor), the socket's cable
    // leaves the editor's sight and the cables stacked on it are drawn from
    // their jacks; put back, the port takes the value again and they show
    // as before.
    void setAttached(bool on, bool siblings) override;
    void wireHook(AM_ViewControl** list, AM_ViewControl** raised, bool inserted) override;
    void getBounds(AM_Rect& out) const override;
    // "WireUp!" plugs the socket into the jack named; "WireColor" sets (or,
    // with no value, forgets) the cable colour; the rest goes to the base.
    void setProperty(const char* name, int32_t id, const char* value) override;
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;
    void collectPreferences(std::vector<const AM_PrefDefault*>& rows) override;

    // A cable dropped on the socket from the jack named: plugged in with the
    // colour index given; or, when the socket's sources do not hold the
    // jack's, refused with value info that says so (the socket keeps its
    // cable and colour). True when plugged.
    bool plugDropped(const char* jackName, int32_t colour);
    // A new cable dragged out of the jack named and dropped on the socket:
    // as plugDropped, and a socket stacked on a cable of another source
    // leaves that stack (it now carries a cable of its own).
    bool plugNewCable(const char* jackName, int32_t colour);

    // Appends the source entries to the open menu and answers the ticked
    // entry's index (0 when none).
    virtual int32_t buildSourceMenu();

    // The boss operations.
    virtual void wireChanged(AM_View_WireIn* socket);
    virtual void storeWireColour(AM_View_WireIn* socket);
    virtual void notifyBossAboutWireColourRemoval(AM_View_WireIn* socket);
    virtual AM_View_WireIn* findWireByKey(const char* key);
    virtual void reSequenceWires();
    // The boss: while an edit is being recorded, the colours its cables
    // show join the edit's undo group before the first of them changes
    // (some were never stored in the colour text, so the text alone cannot
    // give them back).
    void recordCableColours();
    // The colour each registered cable shows, by key.
    std::vector<std::pair<std::string, int32_t>> getCableColours() const;
    // The cables with these keys show these colours again (an undo or redo
    // step), without storing them: the colour text comes back with the step.
    void showCableColours(const std::vector<std::pair<std::string, int32_t>>& colours);

    virtual void setWireColour(AM_Colour* colour);
    virtual void pickNextColour();
    // Paints the cable lit and shaded straight into the context.
    virtual void paintShadedWire(AM_Context* context);
    virtual void startWireCacheUpdater();
    virtual void updateWirePath(bool recompute);
    virtual void invalidateWire();
    // The cable is laid again after one of its ends moved: its old and new
    // places are repainted and a natural cable's image is rendered anew.
    void relayCable();
    virtual void getPath(const AM_Point*& points, int& count) const;

    // What the tests and the boss read.
    int32_t getIntValue() const { return value; }
    AM_View_WireOut* getSource() const { return source; }
    AM_View_WireIn* getVia() const { return via; }
    AM_View_WireIn* getBoss() const { return boss; }
    const char* getKey() const { return key; }
    int32_t getColourIndex() const { return colourIndex; }
    bool isReady() const { return ready; }
    bool isSourceMissing() const { return sourceMissing; }
    bool isBoss() const;
    const char* getSequenceText() const
    {
        return sequenceText.empty() ? nullptr : sequenceText.data();
    }
    const char* getColourMapText() const
    {
        return colourMapText.empty() ? nullptr : colourMapText.data();
    }
    int32_t getRegisteredCount() const { return count; }
    const std::vector<AM_String32>& getValueNames() const { return valueNames; }
    bool hasMenuRecord() const { return menuRecord != nullptr; }

    // A jack goes: no socket keeps it as its source.
    static void forgetJack(const AM_View_WireOut* jack);
    // A jack was moved or resized: the cables plugged into it follow.
    static void jackMoved(const AM_View_WireOut* jack);
    // A jack was deleted, put back or renamed: every socket of its editor
    // that was plugged into it, or missed its jack, takes the jack its value
    // names now, and shows its cable from it, or none.
    static void findJacksAgain(const AM_View_WireOut* jack);
    // The socket whose source menu was built last (process-wide).
    static AM_View_WireIn* lastMenuSocket();

private:
    // Every socket that exists, in every editor of the process.
    static std::vector<AM_View_WireIn*>& liveSockets();
    static void forgetMenuSocket(const AM_View_WireIn* socket);
    void openMenu(const AM_Point& point);
    void createSourceClones();
    // The release of a dragged plugged end; true when the release is
    // complete (a clone drop). handled: the cable was moved or unplugged.
    bool dropPluggedEnd(const AM_Point& point, uint32_t modifiers, bool& handled);
    // The release of a loose cable dragged out of an empty socket.
    void dropLooseEnd(const AM_Point& point);
    void chooseStyle(int32_t index, bool transparency);
    // View-ready (message 74) handling: registration when boss, the colour,
    // the style, a second search for a missing jack, the chains.
    void viewReady();
    void registerWith(AM_View_WireIn* sender, AM_Wires::WireTableEntry* table, int32_t entries);
    void followMovedWire(AM_View_WireIn* sender, AM_View_WireIn* target, int32_t depth);
    void moveAllFrom(AM_View_WireOut* jack, const char* jackName);
    void becomeBoss();
    void takeSequenceText(const void* block);
    void takeColourMapText(const void* block);
    void removeOrphans();
    void publish();
    // The boss: the colour index the socket shows. The one the colour map
    // holds for it; else the one it holds for a cable the socket is stacked
    // on; else one given by the place of the chain's first socket in the
    // table. It depends only on the skin and the patch, so a patch without
    // stored colours shows the same colours at every opening and load, and
    // nothing is written into it for them.
    int32_t shownColourIndex(const AM_View_WireIn* socket) const;
    // The boss: port 2 gets the colour map's text when it differs from the
    // text the engine holds; an unchanged text is no edit for the host.
    void publishColourMap();
    // The sockets chained through anchor draw their cables again, after the
    // anchor's value changed outside a cable edit.
    void redrawChainedThrough(AM_View_WireIn* anchor);
    // Out of the control tree: deleted in the skin editor, held by undo.
    bool isTakenOut() const;
    // Where the cable starts: the centre of the socket it is stacked on
    // while that carries the same source and is in the tree, else the
    // centre of the source jack.
    AM_Point cableStart() const;
    // The jack the value names is sought again: found, the cable shows
    // from it; else there is none to show.
    void findJackAgain();
    void unplug(bool withUndo);
    // The user gives the socket the source of newValue: stacked on a cable
    // of another source, it leaves the stack, so that the chains it was in
    // no longer move or unplug its cable. True when it left one.
    bool leaveStackFor(int32_t newValue);
    // The boss's chain and colour texts join the edit being recorded.
    void recordBossTexts();
    void setPortValue(float v);
    void setColourIndex(int32_t index);
    AM_View_WireOut* findJack(int32_t forValue) const;
    AM_View_WireOut* findJackNamed(const char* name) const;
    AM_ViewControl* controlAt(const AM_Point& point) const;
    // The position of the jack's source in the value names, or -1.
    int32_t sourceIndex(const char* jackName) const;
    void setColourProperty(int32_t index);
    void clearColourProperty();
    bool naturalAndReady() const;

    std::chrono::steady_clock::time_point pressTime;
    std::vector<AM_String32> valueNames;
    const void* menuRecord = nullptr;
    int32_t minValue = 0;
    int32_t maxValue = 0;
    int32_t defaultValue = 0;
    int32_t value = 0;
    AM_View_WireOut* source = nullptr;
    AM_View_WireIn* via = nullptr;
    AM_View_WireIn* boss = nullptr;
    AM_Point start;
    AM_Point end;
    int pathCount = 0;
    AM_Point path[PaintWireJob::kPoints];
    char key[4] = {};
    bool sourceMissing = false;
    bool draggingPlugged = false;
    bool beingDragged = false;
    int32_t colourIndex = 0;
    // False while the colour is the provisional one of construction: the
    // view-ready handling and the boss's pass give the one that counts.
    bool colourGiven = false;
    bool ready = false;
    // Boss state.
    std::vector<AM_Wires::WireTableEntry> table;
    int32_t count = 0;
    std::vector<char> sequenceText;
    std::vector<char> colourMapText;
    int32_t bufferSize = 0;
    std::unique_ptr<WireColourMap> colourMap;
    bool resequencePending = false;
    std::vector<AM_View_WireIn*> changing; // the sockets whose chains are being followed
};
