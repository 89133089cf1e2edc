// Undo records: a record captures the "before" state when a change starts
// and the "after" state when it ends, and can then be undone and redone any
// number of times. Records are tree nodes, so that the records opened during
// one gesture form a group and the history is a chain of siblings. The four
// records of the control base: a parameter change, a state change, a move or
// resize, and a deletion.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_Geometry.h"
#include "AudioModulesFrame/framework/AM_GuiObject.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class AM_Font;
class AM_Colour;
class AM_Graphic;
class AM_ViewControl;
class AM_ViewMan;
struct ParamInfo;

class AM_UndoObject : public AM_GuiObject
{
public:
    // Done from the start: a record is made for a change being applied.
    explicit AM_UndoObject(const char* name, AM_ViewMan* viewMan = nullptr);
    ~AM_UndoObject() override = default;

    // Called when the record is opened.
    virtual void begin() {}
    // Called when the record is closed: whether it holds a change.
    virtual bool end() { return false; }
    virtual void undo() {}
    virtual void redo() {}
    // Called while a control is destroyed (its deletion left the history):
    // a record that keeps a link into that control, made after the control
    // was deleted, lets the link go.
    virtual void controlGoes(const AM_ViewControl* going) { (void)going; }
    // Whether the step changes only what a sound does not hold (the
    // product's controller assignments): a sound brought from outside
    // leaves it in the history, as it leaves the skin editor's steps.
    virtual bool outlivesSound() const { return false; }

    bool isDone() const { return done != 0; }
    void setDone(bool on) { done = on ? 1 : 0; }
    // Whether the step, closed while the skin was edited, changes the skin:
    // undone or redone in either mode, the skin then differs from its file.
    bool changesSkin() const { return skinStep != 0; }
    void setChangesSkin(bool on) { skinStep = on ? 1 : 0; }

    // The walks over the record and its children tree; without onlyThis
    // over the following siblings (with theirs) too.
    void beginWalk(bool onlyThis);
    // Every record is asked; true when any answered true.
    bool endWalk(bool onlyThis);
    // Undoes (redoes) the record, then its children tree, then its later
    // siblings, clearing (setting) each done flag after what follows it.
    void undoWalk(bool onlyThis) { walk(false, onlyThis); }
    void redoWalk(bool onlyThis) { walk(true, onlyThis); }
    // controlGoes over the record, its children tree and its later
    // siblings.
    void controlGoesWalk(const AM_ViewControl* going);
    // The last record of the run of done records that starts here; null
    // when this one is not done.
    AM_UndoObject* lastDone();
    // The first record from here along the siblings that is not done.
    AM_UndoObject* firstNotDone();

    AM_UndoObject* getNextRecord() const;
    AM_UndoObject* getFirstChildRecord() const;
    AM_ViewMan* getOwnerViewMan() const { return owner; }

private:
    void walk(bool redoing, bool onlyThis);

    uint8_t done = 1;
    uint8_t skinStep = 0;
    AM_ViewMan* owner = nullptr;
};

// A step that keeps one value of what it edits (a shape's numbers, a
// graphic's adjustments, a list): the value when the record opens and when
// it closes, read by take; undo and redo hand one back to give. An equal
// value at the close is no step. What take and give reach outlives the
// record.
template <typename Value>
class AM_ValueUndo : public AM_UndoObject
{
public:
    using Take = std::function<Value()>;
    using Give = std::function<void(const Value&)>;

    // The value before is the one take reads now.
    AM_ValueUndo(const char* name, AM_ViewMan* viewMan, Take take, Give give)
        : AM_ValueUndo(name, viewMan, take(), take, std::move(give))
    {
    }
    // The value before is given: the edit was applied before its record
    // could be made.
    AM_ValueUndo(const char* name, AM_ViewMan* viewMan, Value before, Take take, Give give)
        : AM_UndoObject(name, viewMan), take(std::move(take)), give(std::move(give)),
          before(std::move(before))
    {
    }
    bool end() override
    {
        after = take();
        return !(after == before);
    }
    void undo() override { give(before); }
    void redo() override { give(after); }

private:
    Take take;
    Give give;
    Value before;
    Value after{};
};

// A parameter turned: the old and the new value, or for a data block copies
// of its bytes.
class AM_ViewControl_ParameterUndo : public AM_UndoObject
{
public:
    AM_ViewControl_ParameterUndo(AM_ViewMan* viewMan, const char* name, const ParamInfo* parameter,
                                 AM_ViewControl* control);

    // Scalars: the value changed (NaN on either side counts as a change).
    // Data blocks: the bytes differ (then they are copied). Other types
    // keep nothing and answer true.
    bool end() override;
    // The old (new) value goes out as a user edit does; the control is
    // brought into view. A value or block that end() found unchanged goes
    // out not at all: a step of a control with several parameters gives
    // back only those it changed, and leaves the others as later edits, a
    // preset or the host set them.
    void undo() override;
    void redo() override;
    // Whether the record is the one of that parameter made by that control
    // (by any control when by is null).
    bool records(const ParamInfo* what, const AM_ViewControl* by) const
    {
        return parameter == what && (!by || control == by);
    }
    // Whether record, or a record inside it, is a parameter record of what
    // made by by (by any control when by is null).
    static bool heldIn(const AM_UndoObject* record, const ParamInfo* what,
                       const AM_ViewControl* by);

private:
    enum class Kept
    {
        Scalar,
        Block,
        Nothing,
    };
    void apply(bool useOld);
    void showValueOf(const float* value);

    const ParamInfo* parameter;
    AM_ViewControl* control;
    Kept kept = Kept::Nothing;
    float oldValue = 0.0f;
    float newValue = 0.0f;
    // False once end() found the value or the bytes unchanged.
    bool changed = true;
    std::vector<uint8_t> oldBytes;
    std::vector<uint8_t> newBytes;
};

// The engine state before and after a whole-state change of the "Presets"
// module, such as a preset loaded from a control, with the preset the
// "Presets" list showed then: undo and redo give the engine its state back
// and the list its preset.
class AM_ViewControl_StateUndo : public AM_UndoObject
{
public:
    struct StateRecord
    {
        std::vector<uint8_t> state;
        std::string folderPath; // the list's selected folder (kept, not restored)
        std::string presetName;
        std::string presetExtension;
    };

    AM_ViewControl_StateUndo(AM_ViewMan* viewMan, void* ignored, AM_ViewControl* control);
    // Whether record, or a record inside it, is a state record: the group
    // has taken the whole state before it and takes it after it.
    static bool heldIn(const AM_UndoObject* record);
    // True when the after state is not empty.
    bool end() override;
    // Takes the after state again, then gives the engine the before state.
    void undo() override;
    void redo() override;
    virtual void captureState(StateRecord& record);

private:
    void restore(const StateRecord& record);

    AM_ViewControl* control;
    StateRecord before;
    StateRecord after;
};

// A control moved or resized in the skin editor.
class AM_ViewControl_BoundsUndo : public AM_UndoObject
{
public:
    AM_ViewControl_BoundsUndo(AM_ViewControl* control, const char* name, bool isResize);
    // True when any of the four values changed.
    bool end() override;
    void undo() override;
    void redo() override;

private:
    void restore(const AM_Rect& target);

    AM_ViewControl* control;
    AM_Rect before;
    AM_Rect after;
    uint8_t isResize;
};

// A control taken out of the tree. The control stays alive while the record
// holds it; a record deleted while its deletion is applied deletes the
// control.
class AM_ViewControl_DeleteUndo : public AM_UndoObject
{
public:
    AM_ViewControl_DeleteUndo(AM_ViewControl* control, const char* name);
    ~AM_ViewControl_DeleteUndo() override;
    // The deletion itself: unlinks the control and flags it deleted.
    bool end() override;
    // Puts the control back after its old previous sibling, or first under
    // its old parent.
    void undo() override;
    void redo() override;

protected:
    // added: the record stands for the control's arrival, so the control is
    // out of the tree while the record is undone (and deleted with it then).
    AM_ViewControl_DeleteUndo(AM_ViewControl* control, const char* name, bool added);
    // Unlinks the control, flags it deleted and takes it out of the
    // selection and the keyboard focus.
    void takeOut();
    void putBack();

private:
    AM_ViewControl* control;
    AM_ViewControl* parent;
    AM_ViewControl* previous;
    bool added = false;
};

// A control the skin editor added (a clone): undo takes it out of the tree,
// redo puts it back where it was made.
class AM_ViewControl_CloneUndo : public AM_ViewControl_DeleteUndo
{
public:
    AM_ViewControl_CloneUndo(AM_ViewControl* copy, const char* name);
    // Opens a record for each control of the view manager's selection: the
    // copies that a clone of the selection has just made and selected.
    static void recordSelection(AM_ViewMan& viewMan, const char* name);
    // The copy is in the tree already.
    bool end() override { return true; }
    void undo() override { takeOut(); }
    void redo() override { putBack(); }
};

// A control moved to the front or the back of its siblings in the skin
// editor: undo and redo put it back after the sibling it followed before or
// after the move (first under its parent when none).
class AM_ViewControl_OrderUndo : public AM_UndoObject
{
public:
    AM_ViewControl_OrderUndo(AM_ViewControl* control, const char* name);
    // True when the control follows another sibling than before.
    bool end() override;
    void undo() override;
    void redo() override;

private:
    AM_ViewControl* control;
    AM_ViewControl* parent;
    AM_ViewControl* previousBefore;
    AM_ViewControl* previousAfter = nullptr;
};

// A control that the skin editor moved under another parent (a pane's or a
// rack's "embed to Layer"): undo and redo put it back under the parent, after
// the sibling, on the layers and at the place it had before or after the
// move, shown as it was then.
class AM_ViewControl_ParentUndo : public AM_UndoObject
{
public:
    AM_ViewControl_ParentUndo(AM_ViewControl* control, const char* name);
    // Opens a record for each control of the view manager's selection, which
    // is about to move.
    static void recordSelection(AM_ViewMan& viewMan, const char* name);
    // True when the control moved to another parent or place.
    bool end() override;
    void undo() override;
    void redo() override;

private:
    struct Place
    {
        AM_ViewControl* parent = nullptr;
        AM_ViewControl* previous = nullptr;
        uint32_t layerMask = 0;
        AM_Rect rect;
        bool visible = false;
    };
    Place capture() const;
    void apply(const Place& place);

    AM_ViewControl* control;
    Place before;
    Place after;
};

// A skin colour or gradient stop edited in the skin editor (a component
// field's drag, wheel or paste, a colour view's rename): its channels, hue,
// saturation, value, location and name. Undo and redo tell every colour view
// of the colour and redraw the editor; a name given back that another colour
// took meanwhile gets the first free number, as the skin lines find colours
// by name. Colours live as long as the view manager, which drops its records
// first.
class AM_Colour_Undo : public AM_UndoObject
{
public:
    AM_Colour_Undo(AM_Colour* colour, AM_ViewMan* viewMan, const char* name);
    void begin() override;
    // True when any field of the colour changed.
    bool end() override;
    void undo() override;
    void redo() override;

private:
    static constexpr uint32_t kFields = 8; // AM_Colour::componentField 0..7
    void capture(float (&fields)[kFields]) const;
    void restore(const float (&fields)[kFields], const std::string& name);

    AM_Colour* colour;
    float before[kFields] = {};
    float after[kFields] = {};
    std::string nameBefore;
    std::string nameAfter;
};

// The skin editor's change of a field that a control saves with the skin
// but lists in no property table (a label's shadow, an info display's
// types): the field's bytes when the record opens and when it closes. The
// field lives in the control, which outlives every record of the history
// naming it (a deleted control is kept while its deletion can be undone).
class AM_ViewControl_FieldUndo : public AM_UndoObject
{
public:
    AM_ViewControl_FieldUndo(AM_ViewControl* control, const char* name, void* field, size_t size);
    // The control a field's bytes point at, for a field that names one.
    using NamedControl = const AM_ViewControl* (*)(const uint8_t* bytes);
    // The field names another control (a pane to show, a linked control).
    void setNamedControl(NamedControl read) { namedControl = read; }
    void begin() override;
    // True when the field's bytes differ from the opening.
    bool end() override;
    void undo() override;
    void redo() override;
    // A field that names the control that goes is kept as naming none: undo
    // and redo cannot give the field a control no longer there.
    void controlGoes(const AM_ViewControl* going) override;

private:
    void restore(const std::vector<uint8_t>& bytes);

    AM_ViewControl* control;
    uint8_t* field;
    NamedControl namedControl = nullptr;
    std::vector<uint8_t> before;
    std::vector<uint8_t> after;
};

// The skin editor's change of one control's looks and bindings: its colour
// and graphic slots, the parameters of its ports, its name, its layer mask,
// its position lock, its property values and, for a text control, its font, captured when the
// record opens and when it closes.
class AM_ViewControl_SkinUndo : public AM_UndoObject
{
public:
    AM_ViewControl_SkinUndo(AM_ViewControl* control, const char* name);
    void begin() override;
    // True when anything of the control differs from the opening.
    bool end() override;
    void undo() override;
    void redo() override;
    // A listener link to a port of the control that goes is kept as no
    // link: undo and redo cannot link the control to a port no longer there.
    void controlGoes(const AM_ViewControl* going) override;

private:
    struct Snapshot
    {
        std::vector<AM_Colour*> colours;
        std::vector<AM_Graphic*> graphics;
        // The names the skin gave to slots it had nothing of, by slot.
        std::vector<std::pair<int32_t, std::string>> unfoundColours;
        std::vector<std::pair<int32_t, std::string>> unfoundGraphics;
        std::vector<std::pair<int32_t, std::string>> unfoundParameters;
        std::vector<std::pair<int32_t, std::string>> unfoundListeners;
        std::vector<ParamInfo*> ports;
        // The providers' ports the control's listeners are linked to
        // (`AM_ViewControl::Port`, which this header cannot name).
        std::vector<void*> listeners;
        std::string name;
        uint32_t layerMask = 0;
        bool positionLocked = false;
        std::vector<std::vector<uint8_t>> properties;
        AM_Font* font = nullptr;
        bool operator==(const Snapshot& other) const;
    };
    void capture(Snapshot& snapshot) const;
    void restore(const Snapshot& snapshot);

    AM_ViewControl* control;
    Snapshot before;
    Snapshot after;
};

// The skin editor's change of a link between controls (a table's watched
// source, which its linked table follows; a slider's or a palette's
// clients, which point back at it; a button's actions). capture takes the
// links as they are and answers a call that puts them back through the
// controls' own connect calls, so that undo and redo leave both sides of
// every link agreeing; it is called when the record opens and when it
// closes. The control's saved lines tell whether anything changed. The
// controls named by the captured calls outlive every record of the history
// (a deleted control is kept while its deletion can be undone).
class AM_ViewControl_LinkUndo : public AM_UndoObject
{
public:
    using Restore = std::function<void()>;
    using Capture = std::function<Restore()>;

    AM_ViewControl_LinkUndo(AM_ViewControl* control, const char* name, Capture capture);
    void begin() override;
    // True when the control's saved lines differ from the opening.
    bool end() override;
    void undo() override;
    void redo() override;

private:
    std::string savedLines() const;
    void restore(const Restore& links);

    AM_ViewControl* control;
    Capture capture;
    Restore before;
    Restore after;
    std::string linesBefore;
};

// The lock of parameters chosen in a control's menu ("Lock", "Locked"):
// undo gives each parameter the lock it had when it was added, redo the
// lock it had when the record closed. The descriptors live as long as the
// engine; the control outlives every record naming it.
class AM_ViewControl_LockUndo : public AM_UndoObject
{
public:
    AM_ViewControl_LockUndo(AM_ViewControl* control, const char* name);
    // Call before the parameter's lock changes.
    void add(ParamInfo* parameter);
    // True when any added parameter's lock changed.
    bool end() override;
    void undo() override { apply(false); }
    void redo() override { apply(true); }

private:
    struct Entry
    {
        ParamInfo* parameter;
        bool before;
        bool after;
    };
    void apply(bool redoing);

    AM_ViewControl* control;
    std::vector<Entry> entries;
};
