// The on-screen keyboard of the skin ("Keyboard"): a piano keyboard whose
// geometry follows from the control's size, which shows the notes the engine
// reports as sounding and plays one note per click by writing a note number
// ("InternalKey") and a velocity ("InternalVel") into two parameters.
//
// The second version ("KeyboardV2", AM_View_KeyboardV2.h) shares the fields,
// the key tables and the way a press is played.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_ViewControl.h"

#include <cstdint>

class AM_View_Keyboard : public AM_ViewControl
{
public:
    static constexpr int32_t kKeyMeterPort = 0;
    static constexpr int32_t kVelMeterPort = 1;
    static constexpr int32_t kInternalKeyPort = 2;
    static constexpr int32_t kInternalVelPort = 3;
    static constexpr int32_t kKeyPressedPort = 4;
    static constexpr int32_t kQuantizePort = 5;
    // The lowest key is note 36, a C; octaves are counted from 3.
    static constexpr int32_t kLowestNote = 36;
    static constexpr int32_t kFirstOctave = 3;
    static constexpr int32_t kDefaultKeys = 61;
    static constexpr int32_t kNoteBytes = 16;
    // The first version's black keys: their width a fraction of the
    // octave's (plus 2 pixels), their height a fraction of the control's.
    static constexpr float kBlackWidthFraction = 0.0785714f;
    static constexpr float kBlackHeightFraction = 0.65f;

    enum Graphic : int32_t
    {
        kBackgroundGraphic = 0,
        kValueGraphic = 1,
        kHandleGraphic = 2,
        kWhiteKeyGraphic = 3, // "key_wp"
        kFirstKeyGraphic = 4, // "key_cp" .. "key_hp", one per semitone
    };
    enum Colour : int32_t
    {
        kBackground = 0,
        kBorder = 1,
        kValue = 2,
        kQuantize = 3,
    };

    AM_View_Keyboard(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);

    const char* getTypeName() const override { return "Keyboard"; }
    void setParameterValue(int32_t i, const void* value) override;
    // A note and velocity found on the parameters at connection were sent
    // by a keyboard before this one (of another editor, or of this one
    // before it was closed): the note is this keyboard's to end only while
    // the engine still sounds it.
    void connectParameterPort(int32_t i, ParamInfo* parameter) override;
    // Every port answers the address of the key this keyboard sends.
    const void* getPortValuePointer(int32_t i) override;
    // A key played is a performance, not an edit: the undo history keeps
    // the edits made before it (and a redo never starts a note).
    bool pressRecordsUndo() const override { return false; }
    // A key struck twice quickly is played twice, and the second release
    // ends the note as the first did.
    bool doubleClickIsPress() const override { return true; }
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    void mouseDoubleClick(const AM_Point& point, uint32_t modifiers) override;
    void mouseUp(const AM_Point& point, uint32_t modifiers) override;
    // A note this keyboard left on (a key latched with a click, which a
    // closed editor leaves no key to click off) ends with the editor.
    void editorClosing() override { endOwnNote(); }
    // The wheel does nothing on a keyboard, and is not passed on.
    void mouseWheel(int32_t delta, uint32_t modifiers) override;
    void timer() override;
    void draw(AM_Context* context) override;
    void boundsChanged() override { computeGeometry(); }
    bool buildContextMenu(const AM_Point& point, bool open) override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;

    // Keys, octaves and the white and black keys among them.
    int32_t getKeyCount() const { return keyCount; }
    int32_t getWhiteCount() const { return whiteCount; }
    int32_t getBlackCount() const { return blackCount; }
    float getKeyWidth() const { return keyWidth; }
    float getBlackWidth() const { return blackWidth; }
    float getOctaveWidth() const { return octaveWidth; }
    float getBlackHeight() const { return blackHeight; }
    float getKeyLeft(int32_t semitone) const { return keyLeft[semitone % 12]; }
    float getInternalKey() const { return internalKey; }
    float getInternalVel() const { return internalVel; }
    float getKeyMeter() const { return keyMeter; }
    // Whether the engine reports the note as sounding; false outside 0..127.
    bool isNoteSounding(int32_t note) const { return isInSet(pressedNotes, note); }

    // The fixed tables of an octave.
    static int32_t whiteSemitone(int32_t whiteIndex);
    static int32_t whiteIndexOf(int32_t semitone);
    static bool isBlack(int32_t semitone);
    // The white keys of a keyboard of that many keys.
    static int32_t whiteKeysOf(int32_t keys);
    // The name of a semitone's pressed-key image ("key_cp" .. "key_hp").
    static const char* keyGraphicName(int32_t semitone);
    static bool isInSet(const uint8_t* set, int32_t note);

protected:
    // The second version's construction: its ports, colours and slots.
    AM_View_Keyboard(AM_ViewMan* viewMan, const AM_Rect& rect, bool secondVersion);

    // Counts of the keys that keyCount gives.
    void countKeys();
    virtual void computeGeometry();
    // The note and velocity of a press at the point (root coordinates).
    virtual void noteAt(const AM_Point& point, int32_t& note, int32_t& velocity) const;
    // Plays a press: a sounding key is ended, else the keyboard's own note
    // ends before the new one starts.
    void playPress(int32_t note, int32_t velocity);
    // Ends the note this keyboard started, when one is on.
    void endOwnNote();
    // Follows the keyboard's own note in the engine's set of sounding notes:
    // once seen there and then gone (the host's All Notes Off, a bypass, a
    // note-off from the host), the engine ended it, and the keyboard no
    // longer holds a note to end. Until a note just sent is first seen, it
    // may still be on its way to the engine.
    void followOwnNote(const uint8_t* sounding);
    void sendNote(float note, float velocity);
    void drawBlackFaces(AM_Context* context);
    void drawEdges(AM_Context* context);
    void drawPressedKeys(AM_Context* context);
    // Where the pressed image of the note is drawn (root coordinates);
    // false for a note the keyboard draws no image for.
    bool pressedKeyRect(int32_t note, AM_Rect& rect) const;
    // Repaints what a change of the sounding notes from those before
    // changes: the first version the pressed images that come or go.
    virtual void invalidateNotes(const uint8_t* before);

    float keyMeter = 60.0f;
    float velMeter = 64.0f;
    float internalKey = 0.0f;
    float internalVel = 0.0f;
    // The engine has had the note this keyboard holds (seen sounding, or
    // found on the parameters at connection): once it no longer sounds, the
    // engine ended it.
    bool ownNoteSeen = false;
    uint8_t pressedNotes[kNoteBytes] = {};
    int32_t keyCount = kDefaultKeys;
    int32_t octaveCount = 0;
    int32_t whiteCount = 0;
    int32_t blackCount = 0;
    float keyWidth = 0.0f;
    float blackWidth = 0.0f;
    float octaveWidth = 0.0f;
    float blackHeight = 0.0f;
    float keyLeft[12] = {};
};
