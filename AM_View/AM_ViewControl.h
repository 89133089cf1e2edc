// The base of every control of the editor: a named node of the control tree
// with its rectangle in root coordinates, layer mask, z layer and state
// flags, its colour and graphic slots, its parameter ports and listener
// links, and its place in the view manager's timer and display chains.
//
// A control owns its first child and its next sibling. Concrete types store
// their factory, set their own members and call setupColoursAndGraphics
// right after the constructor.
//
// Thread: user interface, everything.
#pragma once

#include "AM_View/AM_Geometry.h"
#include "AM_View/AM_ViewMan.h"
#include "AM_View/AM_ViewMessages.h"
#include "AM_View/AM_ViewPort.h"
#include "AudioModulesFrame/framework/AM_GuiObject.h"
#include "ObjectLibrary/AM_Preferences.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class AM_Colour;
class AM_Context;
class AM_Graphic;
class AM_ViewControl;
class View_AbstractButtonActionProvider;
struct AM_ControlTypeRecord;
struct AM_MenuEntry;

// A slot name of a control type's colour or graphic table.
using AM_SlotName = char[32];

// The record of message 49: the controls of the type list themselves in a
// menu, the one named checked with a check mark.
struct AM_TypeEntryQuery
{
    char typeName[32] = {};
    AM_ViewControl* checked = nullptr;
};

// The record of message 51: a colour adds itself to the menu (or to the
// submenu after it for colours not saved to scripts, the second one after it
// for the skin's default colours) as the entry that sets the slot.
struct AM_ColourMenuRecord
{
    uint32_t menu = 0;
    uint32_t unused = 0;
    uint32_t slot = 0;
};

class AM_ViewControl : public AM_GuiObject, public AM_View_IPreferenceListener
{
public:
    using PortDefinition = AM_ViewPortDefinition;
    using Port = AM_ViewPort;
    using AM_Tree::addChild;

    static constexpr int32_t kMenuParameters = 20;

    // Named "Control <id>", in edit mode, invisible, with every layer, no
    // host and no slots, ports or links.
    AM_ViewControl(AM_ViewMan* viewMan, const AM_Rect& rect);
    // Disconnects the ports, leaves the chains, the selection and the view
    // manager's records, and tells the other controls (message 38) that it
    // goes, whatever its flags; then deletes its children and next sibling.
    ~AM_ViewControl() override;
    AM_ViewControl(const AM_ViewControl&) = delete;
    AM_ViewControl& operator=(const AM_ViewControl&) = delete;

    // What every concrete type does right after construction: adds kind
    // bits (and the timer bit when joinTimerChain), and sets up the slots,
    // ports and listener links from its static tables. Colour slots take the
    // skin's colours named "default<slot>".
    void setupColoursAndGraphics(uint32_t kindBits, int32_t portCount,
                                 const PortDefinition* portDefinitions, int32_t listenerCount,
                                 const PortDefinition* listenerDefinitions, int32_t colourCount,
                                 const AM_SlotName* colourNames, int32_t graphicCount,
                                 const AM_SlotName* graphicNames, bool joinTimerChain);

    // -------------------------------------------------- object face
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    AM_ViewMan* getViewMan() const override { return owner; }
    // Every concrete control answers its type name.
    virtual const char* getTypeName() const = 0;
    // The query of a snapshot dial's rebase (message kRebase): whether the
    // control lets its ports move to another parameter base.
    virtual bool acceptsRebase() { return true; }

    // -------------------------------------------------------- ports
    // Binds port i to the parameter (null unbinds). A parameter of a type
    // the port does not accept is refused with a line on standard output;
    // the port keeps its binding. When the parameter's eight connections
    // are taken the port keeps the parameter (the skin saves it, an edit
    // sends to it) but hears none of its changes until one of them frees
    // (isPortConnected).
    virtual void connectParameterPort(int32_t i, ParamInfo* parameter);
    // Whether port i is bound and among its parameter's connections, so
    // that the engine's and the host's changes reach it (a meter port,
    // read rather than connected, answers false).
    bool isPortConnected(int32_t i);
    // Gives back (out) or takes again the connections of the bound ports;
    // the ports keep their parameters either way.
    void holdPortConnections(bool out);
    // Moves every bound port of this subtree (and of the later siblings when
    // asked) to the parameter of the same short name in another module.
    virtual void reconnectPorts(uint32_t moduleIndex, bool siblings);
    virtual int32_t getPortCount() const { return portCount; }
    // Null for an index outside the ports.
    virtual const PortDefinition* getPortDefinition(int32_t i) const;
    virtual Port* findPort(const char* portName);
    virtual Port* getPort(int32_t i);
    virtual void notifyParent(AM_ViewControl* child);
    virtual void notifyParentSecond(AM_ViewControl* child);
    virtual void addPortListener(int32_t i, bool add);
    virtual const void* getPortValuePointer(int32_t i);
    // The display path: shows a value (converted for float and integer
    // types), tells the listeners and invalidates. Sends nothing.
    virtual void setParameterValue(int32_t i, const void* value);
    // The edit path: converts and rounds, sends, then shows.
    virtual void changeParameterValue(int32_t i, const float* value);
    virtual void sendParameterValue(int32_t i, const void* value);
    virtual void updateValueString(int32_t i, const void* value);
    // Maps a value through the parameter's skew: direction 0 from the
    // control's travel to parameter units, 1 back. Integers round to whole
    // numbers and every result to hundredths.
    virtual float convertValue(int32_t i, int32_t direction, float value);
    virtual float getValue(int32_t i);
    virtual float getMinValue(int32_t i);
    virtual float getMaxValue(int32_t i);
    virtual ParamInfo* getParamInfo(int32_t i);
    // The engine's current value of the float parameter on port i, read
    // through the editor's provider; null without a parameter or provider.
    const float* engineFloat(int32_t i);
    virtual int32_t getListenerPortCount() const { return listenerCount; }
    // Null for an index outside the listener ports.
    virtual const PortDefinition* getListenerPort(int32_t k) const;
    virtual void setListener(int32_t k, Port* provider);
    virtual Port* getListenerLink(int32_t k) const;
    virtual void listenerValueChanged(int32_t k, const void* value);
    virtual int32_t findListenerPort(const char* portName) const;
    // Appends the bound parameters that MIDI learn may offer.
    virtual void collectLearnablePorts(std::vector<ParamInfo*>& list);
    // Whether the MIDI-learn overlay learns this control's parameters: the
    // value controls answer true (a control link as its property says).
    virtual bool isMidiLearnable() const { return false; }

    // ------------------------------------------ colours and graphics
    virtual void setGraphicByName(AM_Graphic* graphic, const char* slotName);
    // Index outside the slots: logged, nothing changes.
    virtual void setGraphic(AM_Graphic* graphic, int32_t index);
    virtual void setColourByName(AM_Colour* colour, const char* slotName);
    virtual void setColour(AM_Colour* colour, int32_t index);
    virtual const char* getGraphicSlotName(int32_t index) const;
    virtual int32_t getGraphicCount() const { return graphicCount; }
    virtual AM_Graphic* getGraphic(int32_t index) const;
    virtual const char* getColourSlotName(int32_t index) const;
    virtual AM_Colour* getColour(int32_t index) const;
    virtual int32_t getColourCount() const { return colourCount; }

    // ---------------------------------------------------------- timer
    virtual void timer() {}
    virtual bool hasTimer() const { return hasKind(AM_ViewKind::kTimer); }
    virtual void setTimer(bool on);

    // ------------------------------------- tree, layers and geometry
    // Appends the child (taking this control's host), turns its coordinates
    // relative to this control into root coordinates when asked, gives it
    // the layer mask, registers it with the view manager and shows it as
    // this control is shown.
    virtual void addChild(AM_ViewControl* child, uint32_t layerMask, bool offsetToParent);
    virtual void showForLayer(bool show, uint32_t layerBits, bool siblings);
    virtual bool isVisible(bool considerHidden) const;
    virtual bool checkVisibleOrTellParent();
    // ------------------- geometry and hit testing (AM_ViewControlGeometry.cpp)
    // Moves this control by d and its children by this control's new origin
    // (the subtree was given in parent-relative coordinates), and the later
    // siblings by d.
    virtual void offsetBy(const AM_Point& d);
    // Moves the edges outward (left and top move up and left); no edge
    // closer than 6 to its opposite. Children stay where they are.
    virtual void growBy(float left, float top, float right, float bottom, bool selection);
    virtual void boundsChanged() {}
    // Moves the control and its children, the later siblings with theirs
    // when asked, and with selection the other selected controls.
    virtual void moveBy(float dx, float dy, bool siblings, bool selection);
    virtual void moveTo(const AM_Point& point, bool selection);
    // Scales the sizes of the subtree and keeps the children's places
    // relative to this control's origin.
    virtual void scaleBy(float sx, float sy, bool siblings, bool selection);
    // Aligns the control inside the rectangle by the alignment code of
    // alignRectToRect (the selection to the same rectangle).
    virtual void moveToRect(const AM_Rect& rect, uint32_t alignment, bool selection);
    // With siblings the rectangle grows by this control and the later
    // siblings, else it becomes the bounds; in edit mode the subtree widens
    // it.
    virtual void includeRect(AM_Rect& rect, bool siblings);
    // The rectangle this control paints into (image filters answer their
    // parent's).
    virtual const AM_Rect* getDrawBounds() const { return &bounds; }
    // The area the control shows: cut to a container parent; in edit mode
    // the whole subtree's.
    virtual AM_Rect& getScreenBounds(AM_Rect& out);
    // The position relative to the parent (the position itself without one).
    virtual float getRelativeX() const;
    virtual float getRelativeY() const;
    // Asked of the root pane with no best: the control that receives a
    // press at the point (edges count as inside). Later siblings win over
    // earlier ones, raised controls over lower ones, and among equal z
    // layers the later in the overlay list.
    virtual AM_ViewControl* getControlInPoint(const AM_Point& point, bool relative,
                                              AM_ViewControl* best);
    // The nearest visible earlier sibling that contains the point.
    virtual AM_ViewControl* findChildAt(const AM_Point& point);
    // The deepest visible control whose area overlaps the rectangle.
    virtual AM_ViewControl* getControlInRect(const AM_Rect& rect, bool relative);
    // Appends the controls of the subtree up to the z layer that a press at
    // their centre reaches.
    virtual void checkTopmost(std::vector<AM_ViewControl*>& list, int32_t maxZLayer);
    // Hands the screen bounds to the view manager's dirty region, unless
    // they are empty or covered by a raised pane above a control that is
    // not raised itself.
    virtual void invalidate();
    // The same for the part of the control inside the rectangle (root
    // coordinates), for a control that knows which of its parts changed;
    // in edit mode the whole control with its decorations.
    void invalidatePart(const AM_Rect& part);

    // --------------------------------------- painting (AM_ViewControlPaint.cpp)
    // Paints the control, its decorations and its children where they meet
    // the dirty rectangle, and the later siblings when asked.
    virtual void paintTree(AM_Context* context, const AM_Rect& dirty, bool drawControls,
                           bool decorations, bool siblings);
    // The subtree without clipping or visibility tests (off-screen pictures).
    virtual void drawTreeSimple(AM_Context* context, bool siblings);
    virtual void draw(AM_Context* context) { (void)context; }
    // The skin editor's frames and handles, or the key-focus frame.
    virtual void drawDecorations(AM_Context* context);
    virtual void drawAfterChildren(AM_Context* context);
    virtual void paintOverlay(AM_Context* context, const AM_Rect& clip)
    {
        (void)context;
        (void)clip;
    }
    // Whether the control paints every pixel of the rectangle.
    virtual bool coversRect(const AM_Rect& rect)
    {
        (void)rect;
        return false;
    }
    // A frame one unit inside the bounds, round for round controls; null
    // colours leave the current one.
    virtual void drawEditFrame(AM_Context* context, bool fill, AM_Colour* outline,
                               AM_Colour* fillColour);
    // The "Lock" graphic or the word "locked" over a locked parameter.
    virtual void paintLockState(AM_Context* context, const AM_Rect& rect);
    // The MIDI-learn overlay's frame: filled when a learnable parameter is
    // assigned, outlined "CC select" while one is being learnt.
    virtual void paintMidiLearnState(AM_Context* context);
    virtual bool isRound() const { return false; }
    // Whether the arrow keys may give this control the key focus.
    virtual bool acceptsKeyControl();
    virtual bool redrawsOnFocusLoss() const { return focusFrameShown != 0; }
    // The overlay list tells its members of their place; nothing here.
    virtual void wireHook(AM_ViewControl** list, AM_ViewControl** companion, bool inserted)
    {
        (void)list;
        (void)companion;
        (void)inserted;
    }
    // A run of wheel events on the control (the view manager's wheel
    // gesture): a wheel-driven control with bound parameters frames it with
    // a "Wheel Parameter" record per parameter and, from the first value it
    // sends for a parameter, with the host's edit gesture of that parameter
    // (AM_ViewControlInput.cpp).
    virtual void beginWheelGesture();
    virtual void endWheelGesture();
    // Whether the wheel moves the port's parameter: a control whose wheel
    // moves only some of its ports keeps the others out of the gesture and
    // its record.
    virtual bool wheelMovesPort(int32_t port) const
    {
        (void)port;
        return true;
    }
    // Whether the control changes values with the wheel.
    virtual bool wheelChangedValue() const { return wheelDriven != 0; }
    // A chosen menu entry of this control; false: not handled.
    virtual bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                                   const AM_MenuEntry* entry);
    virtual void setLayerMask(uint32_t mask) { layerMask = mask; }
    virtual uint32_t getLayerMask() const { return layerMask; }
    virtual bool isContainer() const { return container != 0; }
    // The layers of a container: the base has none to name or add.
    virtual const char* getLayerName(int32_t index) const
    {
        (void)index;
        return nullptr;
    }
    virtual void addLayer() {}
    virtual int32_t getLayerCount() const { return layerCount; }
    virtual int32_t getCurrentLayer() const { return currentLayer; }
    // A container shows one of its layers (or pages); the children on the
    // others are hidden. Here the number is kept and the control redrawn.
    virtual void setCurrentLayer(int32_t layer)
    {
        currentLayer = static_cast<uint8_t>(layer);
        invalidate();
    }
    virtual uint32_t getZLayer() const { return zLayer; }
    virtual void setZLayer(uint32_t layer) { zLayer = layer; }
    virtual const AM_Rect* getRect() const { return &bounds; }
    // Writes the width and height as they are: no minimum, no invalidation.
    void resizeTo(float w, float h)
    {
        bounds.w = w;
        bounds.h = h;
    }
    virtual void getBounds(AM_Rect& out) const { out = bounds; }
    // The text of the caption label: the first child, when it is a "Label"
    // (containers do not look at their children).
    virtual void setParentLabelText(const char* text);

    // The off-screen buffer the control renders through; none in the base.
    virtual AM_Context* getOffscreenContext() { return nullptr; }
    // The rectangle an effect control (a filter) works on; the own bounds
    // here.
    virtual AM_Rect getFilterArea() const { return bounds; }

    // ------------------------------------------- state and selection
    virtual void setEditMode(bool on);
    virtual void setStateFlags(uint32_t flags) { state = flags; }
    virtual uint32_t getStateFlags() const { return state; }
    // Walks the whole tree from the root: clears, marks the clicked control
    // and the group, and links the selected controls at *tail.
    virtual void setSelection(AM_ViewControl**& tail, AM_ViewControl* clicked, bool group,
                              bool clear);
    virtual void selectionMessage(AM_Object* target, uint32_t message, uint32_t argument,
                                  void* pointer);
    virtual void printSelection();
    virtual AM_ViewControl* getNextSelected() const { return nextSelected; }
    virtual bool isSelected() const { return (state & AM_ControlState::kSelected) != 0; }
    // Binds the skin editor's inspector fields to this control's colours,
    // graphics, ports, name and properties, cloning rows it lacks and hiding
    // rows it does not use (AM_ViewControlInspector.cpp).
    virtual void fillInspector();
    // Sizes one section of the inspector to rows of 20 units: the pane, its
    // rider (header) and the pane's place below the rider.
    void sizeInspector(const char* riderName, const char* paneName, int32_t rows);
    // Unbinds every inspector field whose target is this control or lies
    // inside it, for a control taken out of the tree (a deletion or an undone
    // copy, which the undo history keeps): the inspector then shows nothing,
    // so that no edit reaches a control that is not shown, nor records a step
    // on it that would outlive it.
    void releaseInspector();
    // Sends each swatch row of the inspector ("*i*Ctrl_Co" from 1) the
    // colour of its slot, none past the slots: filling the inspector does,
    // and an undo or redo does again, which may have changed a slot.
    void showColoursInInspector();
    // Marks the control (its children, and its later siblings when asked)
    // taken out of the tree by a deletion (on) or put back (off). A control
    // taken out gives its ports' connections back, keeping the parameters,
    // so that a control shown takes them; put back it connects them again
    // and shows the values the engine holds now.
    virtual void setAttached(bool on, bool siblings);
    virtual void setPrototype(AM_ViewControl* control) { prototype = control; }
    virtual AM_ViewControl* getPrototype() const { return prototype; }
    // ------------------------------------------------- script lines
    // Reads a PROPERTY line: "colours" and "graphics" fill a slot, the
    // records of getPropertyDescriptors take their values, "prototype" (in
    // edit mode) links the control it names; propertyChanged follows floats,
    // texts and names that nothing took.
    virtual void setProperty(const char* name, int32_t id, const char* value);
    virtual void propertyChanged(const char* name) { (void)name; }
    // Reads a PARAMETER line: binds the named port to the module's
    // parameter, with the named formatter when it has one.
    virtual void connectParameter(const char* portName, const char* moduleName,
                                  const char* parameterName, const char* valueStringName);
    // Reads a LISTENER line: the named listener port listens to the provider
    // control's named port. False when either is missing.
    virtual bool connectListener(const char* portName, AM_ViewControl* provider,
                                 const char* providerPort);
    // Keeps a LISTENER line whose provider control or port the skin does not
    // have for the save, until the named listener port is linked. False
    // (nothing kept) when the control has no such listener port.
    bool keepUnlinkedListener(const char* portName, const char* providerName,
                              const char* providerPort);
    // The CONTROL line with its colour, graphic and PARAMETER lines.
    virtual void outputControl(std::string* out);
    // The prototype, LISTENER and PROPERTY lines.
    virtual void outputProperties(std::string* out);
    // outputControl (outputProperties) over the control, its children and
    // its later siblings; a control not saved to scripts hides its subtree.
    virtual void writeControlTree(std::string* out);
    virtual void writePropertiesTree(std::string* out);
    // Appends every control of the type, from here in tree order.
    virtual void isOfType(const char* typeName, std::vector<AM_ViewControl*>& list);

    // ----------------------------------- drags (AM_ViewControlDrag.cpp)
    virtual void mouseLeave(const AM_Point& previous, const AM_Point& point);
    // The pointer moved over a control whose mouseEnter answered true.
    virtual void mouseMove(const AM_Point& previous, const AM_Point& point)
    {
        (void)previous;
        (void)point;
    }
    // A press: outside edit mode the value drag (gestures, an undo record,
    // then mouseDown); in edit mode the move or resize of the selection.
    // True keeps the drag going.
    virtual bool beginDrag(const AM_Point& point, uint32_t modifiers);
    // Whether a press outside edit mode records undo of the parameters it
    // changes. A control that plays (an on-screen keyboard's notes) edits
    // nothing of the sound: its presses take no place in the undo history.
    virtual bool pressRecordsUndo() const { return true; }
    // Whether the second press of a double click is one more press of the
    // control (an on-screen keyboard's key struck again): the view manager
    // then tracks it as a press, so that its release reaches the control.
    virtual bool doubleClickIsPress() const { return false; }
    // The editor closes (AM_ViewMan::endInputOnClose) or the tree the
    // control stands in is replaced (a theme chosen), every control still in
    // place and the provider still reaching the engine: a control that left
    // something sounding that only it can end (an on-screen keyboard's
    // latched note) ends it. Nothing here.
    virtual void editorClosing() {}
    virtual void dragTo(const AM_Point& point, uint32_t modifiers);
    virtual void endDrag(const AM_Point& point, uint32_t modifiers);
    // The end of the edit gesture a value press began, once: at the release,
    // or when a press interrupts a drag that never saw its release.
    void endDragGesture();
    // Begins or ends the host's edit gesture of port i's parameter when it
    // is published, for a control whose press moves only some of its ports:
    // it answers false to pressEditsParameters and holds the gestures of the
    // ports it moves (AM_PortGestures). The provider counts them: each begin
    // needs its end.
    void portGesture(int32_t i, bool begin);
    // Edit mode only: the bounds in value-display record 1, "Bounds".
    virtual void showBoundsInfo();

    // ---------------------- modulation drops (AM_ViewModSources.cpp)
    // A modulation source dragged over the control, by name and optionally
    // by its index in the provider's table (null or negative: by name).
    // Kind 0: a port's parameter selects sources and allows this one.
    virtual bool canAcceptModSource(int32_t kind, const char* name, int32_t* index);
    // Kind 1: a port's parameter is a modulation destination that allows it.
    virtual bool canAcceptModSource1(int32_t kind, const char* name, int32_t* index);
    // Kind 0 dropped: the first source selector that allows it takes the
    // source as its value; a destination met first is logged and left.
    virtual void assignModSource(int32_t kind, const char* name, int32_t* index);
    // Kind 1 dropped: the first port's parameter that is a modulation
    // destination allowing the source (any, for an unknown source), which
    // the caller routes; null when there is none.
    virtual ParamInfo* assignModSourceKind1(int32_t kind, const char* name, int32_t* index);

    // --------------------- skin-editor menu (AM_ViewControlMenus.cpp)
    // The module whose parameters the parameter menus list (process-wide).
    static int32_t getMenuModule();
    static void setMenuModule(int32_t index);

    // ---------- normal popup entries (AM_ViewControlLearnMenu.cpp)
    // MIDI learn offers a parameter that is no meter, data block or
    // reference, is stored, shown and learnable, and has a range; a lock a
    // parameter that is no meter and is stored, shown and not specific to
    // the instance.
    static bool isLearnableParameter(const ParamInfo* parameter);
    static bool isLockableParameter(const ParamInfo* parameter);
    // The lock entry ("Lock", or "Locked" ticked while any lockable one is
    // locked), then, unless the skin has a "MidiLearnPane" or nothing is
    // learnable, the learn and unlearn entries and "MouseWheel is rastered"
    // (ticked while the preference "All" "MouseWheel Raster" is "YES"). The
    // entries name the target control.
    static void addMidiLearnMenu(int32_t menu, AM_ViewMan* viewMan, ParamInfo* const* list,
                                 int32_t count, AM_ViewControl* target);
    // The learn and unlearn entries alone.
    static void addMidiLearnItems(int32_t menu, AM_ViewMan* viewMan, ParamInfo* const* list,
                                  int32_t count, AM_ViewControl* target);
    // addMidiLearnMenu over the parameters of the ports (at most 20).
    virtual void collectPortParams(int32_t menu);
    // addMidiLearnItems over the learnable parameters of the ports.
    virtual void collectLearnableParams(int32_t menu);
    // Per float port whose parameter may be assigned to a meta controller,
    // the submenu "assign to" with an entry per meta parameter, ticked when
    // one of its columns holds the port's parameter.
    virtual void buildAssignMenu(int32_t menu);

    // --------------------------- rename (AM_ViewControlRename.cpp)
    // "Rename Control": the name is typed into the rename buffer through the
    // view manager's text input.
    virtual void startRename();
    // The end of the text input (message 67) of this control's rename: a
    // name shorter than 3 characters, taken by another control under the
    // root pane ("A Control called %s already exists!" on the standard
    // output), longer than 31 characters or holding a quote, a line break
    // or "->" leaves the old name. False when the input was not this
    // control's rename.
    bool finishRename(uint32_t aborted, const void* cookie);
    // Gives the control the typed name by the rules of finishRename, as one
    // step of the undo history; a refused name leaves (or puts back) the
    // previous one. The typed text may lie in the control's own name; the
    // previous one must not.
    void renameTo(const char* typed, const char* previous);
    // The process-wide buffer the rename is typed into.
    static char* getRenameBuffer();
    static size_t getRenameBufferBytes();

    // ------------------------------------ clone (AM_ViewControlClone.cpp)
    // A copy of this control of the same type, dx and dy further from its
    // parent's origin, under the new parent (this control's parent for
    // null), with the colours, graphics, state, properties, children and
    // ports the clone mode gives; the copy follows this control as its
    // prototype. With siblings the later siblings are copied too, and the
    // next selected control always is. Null for a control without a factory
    // or a parent.
    virtual AM_ViewControl* clone(bool siblings, AM_ViewControl* newParent, float dx, float dy);
    // Lets a type copy its own state into the copy; nothing here.
    virtual void cloned(AM_ViewControl* copy) { (void)copy; }
    // Whether two copies came from one clone in the skin editor: both in the
    // copied selection (the copies take the originals' selected mark while
    // the selection's chain still runs through the originals), or both under
    // a parent that is itself a new copy. A copy a former clone left
    // selected is still in the chain: it is an original of this clone, not a
    // copy. Controls naming each other (an order row and its editor, an
    // envelope and its magnifier, a control link and its knobs, chained
    // tables) use it to link their copies to each other.
    static bool copiedTogether(const AM_ViewControl& a, const AM_ViewControl& b);
    // For the skin editor's copy of a control that names another: whether
    // made, a control the clone has just made, stands for the control the
    // prototype names (named), being a live copy of it copied together with
    // this copy.
    bool isCopyMadeWith(const AM_ViewControl& made, const AM_ViewControl* named) const;
    // The same for a field that names the other control (a pane it opens, a
    // table it continues): made takes the field when the field still names
    // what the prototype names. True when it did.
    bool takeCopyFor(AM_ViewControl*& field, const AM_ViewControl* named,
                     AM_ViewControl& made) const;
    // Hands every control of this control's editor (the root pane and all
    // below it) to visit; nothing without an editor. A copy's `cloned` takes
    // through it the copies the clone made before it (the later ones
    // announce themselves, kControlCloned).
    void forEachControlOfEditor(const std::function<void(AM_ViewControl*)>& visit) const;
    // For the skin editor's copy of a listening control: each listener port
    // that still listens where the prototype's does, to a control of which
    // made (a control the clone has just made) is a copy made together with
    // this copy, listens to made's port of the same number instead.
    void takeCopyOfProvider(AM_ViewControl& made);

    // --------------------------------------------------------- undo
    // Opens a record of the control's change in the view manager's history:
    // kind 0 a resize, 1 a move, 4 the deletion; with children and siblings
    // for those too, and always for the next selected control.
    virtual void recordUndo(const char* name, int32_t kind, bool children, bool siblings);
    // Records the deletion ("delete control").
    virtual void deleteControl();
    // Opens a record of the parameter's value ("Change Parameter"), nothing
    // without the parameter or a view manager. With keepOpen the record
    // stays open over the steps that follow (a wheel's notches), and none is
    // opened while one is kept open already.
    void recordParameterUndo(const ParamInfo* parameter, bool keepOpen = false);
    // The two ends of a skin-editor menu: when open, the menu begins at the
    // point with the control's name as its title (answers the view manager,
    // null without one), and it is shown at the end (answers true when the
    // entries only join a menu that is already open).
    AM_ViewMan* beginEditMenu(const AM_Point& point, bool open);
    bool endEditMenu(bool open);
    virtual uint32_t getDragModifiers() const { return dragModifiers; }
    virtual bool isValueEntryEnabled() const { return valueEntryEnabled != 0; }
    virtual void setValueEntryEnabled(bool enabled);
    virtual void preferencesReloaded() {}
    // Whether the control takes the keys that no other control handles.
    virtual bool receivesUnhandledKeys() const { return false; }
    // The part of a control that publishes button actions; none here.
    virtual View_AbstractButtonActionProvider* getButtonActionProvider() { return nullptr; }

    // ------------------------- input hooks (AM_ViewControlInput.cpp)
    // What the view manager's mouse and key dispatch hands the control;
    // control types give them meaning. Points are in root coordinates;
    // modifiers: 1 Shift, 2 secondary button, 4 Control, 8 Alt.
    // The view manager's question about a point of the control; true here.
    virtual bool pointQuery(const AM_Point& point, uint32_t modifiers)
    {
        (void)point;
        (void)modifiers;
        return true;
    }
    virtual void mouseDoubleClick(const AM_Point& point, uint32_t modifiers);
    // Whether the control follows the drag that the press starts.
    virtual bool mouseDown(const AM_Point& point, uint32_t modifiers);
    // Whether a press with the modifiers only opens a menu of values (no
    // edit, so it begins no gesture with the host).
    virtual bool pressOpensMenu(uint32_t modifiers)
    {
        (void)modifiers;
        return false;
    }
    // Whether a press can change the control's parameters; a control that
    // only shows them begins no gesture with the host, which in a touch
    // mode would write automation of a parameter nobody changed.
    // A control that takes presses only on a part of it answers for the
    // point pressed.
    virtual bool pressEditsParameters(const AM_Point& point) const
    {
        (void)point;
        return true;
    }
    // The port whose parameter a press at the point takes hold of: the one
    // the view manager names to the host's automation click and keeps among
    // the recent parameters. Port 0 here; a control whose parts edit
    // parameters of their own (bands, handles, steps) answers for the part
    // under the point, and -1 where a press edits none.
    virtual int32_t portAtPoint(const AM_Point& point)
    {
        (void)point;
        return 0;
    }
    virtual void mouseDrag(const AM_Point& point, uint32_t modifiers);
    virtual void mouseUp(const AM_Point& point, uint32_t modifiers);
    // One wheel step (+1 or -1 per notch); the base passes it to the parent.
    virtual void mouseWheel(int32_t delta, uint32_t modifiers);
    // The pointer came over the control: whether it follows the hover.
    virtual bool mouseEnter(const AM_Point& previous, const AM_Point& point);
    // ------------------------ typed value entry (AM_ViewControlTyping.cpp)
    // A key for the focused control: enterValueText while value entry is
    // enabled, else false.
    virtual bool requestValueEntry(int32_t key, uint32_t modifiers);
    // Typed entry into the port keys edit (keyPort; an integer or float
    // parameter that allows it): digits and '.' collect in a buffer of 10
    // that the value display shows and Enter applies, clamped to the values
    // keyPort allows; '+' and '-' step the value (0.01
    // with Shift on a float, 10 with Control, else 1). On a port with named
    // values the letters pick the entry their text finds. True only when a
    // named-value Enter found nothing.
    virtual bool enterValueText(int32_t key, uint32_t modifiers);
    // The named menu whose entries name the port's values, in which typed
    // entry looks values up; none here.
    virtual const AM_MenuRegistry::Record* getValueMenu(int32_t port, uint32_t modifiers) const
    {
        (void)port;
        (void)modifiers;
        return nullptr;
    }
    // The value display shows the value of the port keys edit (the key
    // focus moved here).
    virtual void updatePortValueString();
    // Ends a typed value entry of this control's editor (a press does, and
    // the skin editor's Escape), and gives its value display back what it
    // showed before the entry, unless something has written to it since.
    void dropTypedEntry();
    // Whether port 0 holds a value the control edits, so that keys may edit
    // it too: the arrow keys give it the focus, typed digits with Enter and
    // '+' or '-' change it. A control whose port 0 it only shows or names
    // (a readout, a curve drawn from it, a list of the presets it names)
    // answers false, and keys typed at it then change nothing there and
    // begin no edit with the host. Containers never take typed values.
    virtual bool keysEditFirstPort() const { return true; }
    // The port typed keys edit and the values they may set there: port 0
    // over its parameter's whole range here. A control whose parts edit
    // parameters of their own (an interval's two ends, a range's two
    // offsets) answers the part last pressed, and may narrow the values (so
    // that an interval's ends keep their order); the parameter's range
    // still bounds them.
    virtual int32_t keyPort(float& minimum, float& maximum)
    {
        (void)minimum;
        (void)maximum;
        return 0;
    }

    // -------------------------------- context menu (AM_ViewControlInput.cpp)
    // The control's skin-editor menu (context AM_MenuType_EditMenu): when
    // open, a menu of the view manager at the point with the control's name
    // as its title, shown at the end; subclasses add their entries between.
    virtual bool buildContextMenu(const AM_Point& point, bool open);

    // ------------------------------------------------ caption labels
    // A "Label" over the control's rectangle as its caption (the placement
    // code in bits 8 to 13), in edit mode and shown on all layers; nothing
    // when no label can be made.
    virtual void createParentLabel(uint32_t code);
    // The text of a text control (labels answer theirs); nothing here.
    virtual void setText(const char* text) { (void)text; }
    virtual const char* getText() const { return nullptr; }
    // The first child's text when that child is a "Label", else the
    // control's own text; containers do not look at their children.
    virtual const char* getLabelText();

    // ----------------------------------------------------- preferences
    virtual void registerPreferenceListeners(bool siblings,
                                             std::vector<const AM_PrefDefault*>& list);
    virtual void unregisterPreferenceListeners(bool siblings);

    // -------------------------------------------- chains and factory
    // Links every control of the kind of the chain, from node on in tree
    // order, at *tail; the timer chain leaves out controls in edit mode.
    static void collectTimerChain(AM_ViewControl* node, AM_ViewControl**& tail);
    static void collectDisplayChain(AM_ViewControl* node, AM_ViewControl**& tail);
    // Runs the timers of the chain that starts at control.
    static void runTimerChain(AM_ViewControl* control);
    AM_ViewControl* getNextInTimerChain() const { return nextInTimerChain; }
    AM_ViewControl* getNextInDisplayChain() const { return nextInDisplayChain; }
    void setNextInTimerChain(AM_ViewControl* next) { nextInTimerChain = next; }
    void setNextInDisplayChain(AM_ViewControl* next) { nextInDisplayChain = next; }
    void setNextSelected(AM_ViewControl* next) { nextSelected = next; }
    AM_ControlFactory getFactory() const { return factory; }
    // Sets the rectangle alone: children and siblings stay where they are
    // (layout containers place their children this way).
    void setRectDirect(const AM_Rect& rect) { bounds = rect; }
    uint32_t getId() const { return getNumber(); }
    uint32_t getInvalidationCount() const { return invalidationCount; }
    AM_ViewControl* getParentControl() const;
    AM_ViewControl* getFirstChildControl() const;
    AM_ViewControl* getNextControl() const;

protected:
    void setFactory(AM_ControlFactory typeFactory) { factory = typeFactory; }
    // Keeps the name a script gave to a graphic or colour slot (or a pane's
    // layer) the skin had nothing of; a null name forgets the slot's.
    void keepUnfoundName(bool colour, int32_t slot, const char* name);
    // The kept name of the slot, or null.
    const std::string* unfoundName(bool colour, int32_t slot) const;
    // Texts kept by slot or port number.
    using KeptTexts = std::vector<std::pair<int32_t, std::string>>;
    // Replaces the text of the number with `text`, or forgets it when null.
    static void keepText(KeptTexts& kept, int32_t number, const char* text);
    static const std::string* keptText(const KeptTexts& kept, int32_t number);
    // Keeps the texts of `from` whose number is below `count` in `to`.
    static void copyKeptTexts(const KeptTexts& from, KeptTexts& to, int32_t count);
    // Gives the copy this control's listener links and kept LISTENER lines,
    // a link to a control copied with it turned to that control's copy.
    void copyListenerLinks(AM_ViewControl& copy) const;
    void setContainer(bool on) { container = on ? 1 : 0; }
    // Every press and every new control ends a typed value entry.
    static void endTypedEntry();
    // An integer or float parameter that allows key control and typing.
    static bool isTypable(const ParamInfo* info);
    // The parameter of the port keys edit (keyPort, which also gets the
    // values they may set: the parameter's range narrowed by the control)
    // when keys may edit it: typable, bound to a control that is no
    // container and edits its ports (keysEditFirstPort); else null.
    ParamInfo* typedParameter(int32_t& port, float& minimum, float& maximum);
    void setWheelDriven(bool on) { wheelDriven = on ? 1 : 0; }
    void setLayerCount(int32_t count) { layerCount = static_cast<uint8_t>(count); }
    // The normal popup's commands (context AM_MenuType_ControlMenu).
    bool handleControlMenuCommand(const AM_MenuEntry& entry);
    // A plain face over the control's rectangle, each part when set: the
    // graphic at full opacity, a fill, and an outline inset by half a pixel.
    void paintPlate(AM_Context* context, AM_Graphic* graphic, AM_Colour* fill, AM_Colour* border,
                    float lineWidth);

    // Hands a part of the screen bounds (outside edit mode) to the dirty
    // region unless it is empty or an overlay covers it.
    void invalidateShown(const AM_Rect& rect);

    uint32_t invalidationCount = 0;
    AM_Rect bounds;
    uint32_t layerMask = kAllLayers;
    uint8_t layerCount = 0;
    uint8_t currentLayer = 0;
    uint8_t focusFrameShown = 0;
    uint8_t dragging = 0;
    // A value press began the gesture of the published ports.
    uint8_t dragGestureOpen = 0;
    uint8_t wheelGestureOpen = 0;
    uint8_t wheelDriven = 0;
    uint8_t visible = 0;
    uint8_t inTimer = 0;
    uint8_t container = 0;
    AM_Point dragStart;
    uint32_t dragModifiers = 0;
    uint32_t zLayer = 0;
    uint32_t state = AM_ControlState::kEditMode;
    AM_Rect dragOrigin;
    ParamInfo* menuParameters[kMenuParameters] = {};
    uint8_t valueEntryEnabled = 1;

private:
    // Restores slots the way a user set them, past the selection.
    friend class AM_ViewControl_SkinUndo;

    // The parts of the skin-editor menu (AM_ViewControlContextMenu.cpp).
    void addCreateMenus(AM_ViewMan& viewMan);
    void addParameterMenus(AM_ViewMan& viewMan);
    void addModuleParameters(AM_ViewMan& viewMan, int32_t menu, int32_t port, int32_t moduleIndex);
    void addSlotMenus(AM_ViewMan& viewMan);
    void addLayerMenus(AM_ViewMan& viewMan);
    void addEditingEntries(AM_ViewMan& viewMan);
    // Its commands (AM_ViewControlMenus.cpp).
    bool handleEditCommand(const AM_Point& point, int32_t command, int32_t index, void* data);
    void createChildOfType(const AM_Point& point, const AM_ControlTypeRecord* type);
    void moveInSiblingOrder(bool toBack);
    void toggleLayerBit(int32_t index);
    void sizeToFit(AM_Graphic* graphic);
    bool assignMeta(int32_t port, int32_t meta);
    void lockPorts(bool lock);
    static void forgetRename(const AM_ViewControl* control);
    void addMenuEntryForMessage(uint32_t message, uint32_t argument, void* pointer);
    void addColourEntry(AM_Object* sender, void* pointer);
    void writeTree(std::string* out, void (AM_ViewControl::*writer)(std::string*));
    void offerPortsTo(AM_Object* sender, uint32_t listener, void* pointer);
    void rebasePorts(uint32_t relative, uint32_t newBase);
    void reloadPreferences();
    void storeGraphic(AM_Graphic* graphic, int32_t index);
    void leaveViewMan();
    bool preferenceSection(int32_t scope, const char*& section) const;

    AM_ViewMan* owner = nullptr;
    AM_ViewControl* nextInTimerChain = nullptr;
    AM_ViewControl* nextInDisplayChain = nullptr;
    const AM_SlotName* graphicSlotNames = nullptr;
    std::vector<AM_Graphic*> graphics;
    const AM_SlotName* colourSlotNames = nullptr;
    std::vector<AM_Colour*> colours;
    // The names that "graphics" and "colours" lines gave to slots of which
    // the skin had no graphic or colour (an image missing from the Images
    // folder, a colour of a script not read), by slot: the save writes them
    // back until a graphic or colour is set in the slot.
    KeptTexts unfoundGraphics;
    KeptTexts unfoundColours;
    // The module, parameter and value-string attributes (as written) of
    // PARAMETER lines that named a parameter the engine does not have (a
    // module of another version of the product), by port: the save writes
    // them back until a parameter is connected to the port.
    KeptTexts unfoundParameters;
    // The port, module, parameter and value-string attributes (as written)
    // of PARAMETER lines that named a port this type does not have (a port
    // of another version of the product): the save writes them back.
    std::vector<std::string> unknownPortParameters;
    // The provider and provider-port attributes (as written) of LISTENER
    // lines that named a control or port the skin does not have, by listener
    // port: the save writes them back until the port is linked.
    KeptTexts unfoundListeners;
    std::vector<Port> ports;
    std::vector<Port*> listenerLinks;
    const PortDefinition* listenerDefinitions = nullptr;
    uint8_t graphicCount = 0;
    uint8_t colourCount = 0;
    uint8_t portCount = 0;
    uint8_t listenerCount = 0;
    AM_ViewControl* nextSelected = nullptr;
    AM_ControlFactory factory = nullptr;
    AM_ViewControl* prototype = nullptr;
    AM_Graphic* lockGraphicUsed = nullptr; // the "Lock" graphic this control counts as a user of
};

// Calls the function for every control of the tree from node on (the node,
// its descendants, its later siblings with theirs), depth first; other tree
// nodes are passed over but walked into. An empty function throws.
void forEachViewControl(AM_Tree* node, const std::function<void(AM_ViewControl*)>& function);

// The nearest enclosing control of type "Rack", or null.
AM_ViewControl* findParentRack(AM_ViewControl* control);
