// The second on-screen keyboard ("KeyboardV2"): geometry from the skin's key
// images, glissandi while the mouse is dragged, an optional note-off on
// release, pressed keys faded by velocity, and twelve buttons that pick the
// semitones of a scale for a quantizing parameter ("QuantizeBits").
//
// Thread: user interface.
#pragma once

#include "AM_View/Controls/AM_View_Keyboard.h"

#include <cstdint>

class AM_View_KeyboardV2 : public AM_View_Keyboard
{
public:
    static constexpr int32_t kScaleCount = 15;
    static constexpr int32_t kClearCode = 100;
    // The top note the sounding set and the velocity table can hold.
    static constexpr int32_t kHighestNote = 127;

    struct Scale
    {
        const char* name;
        const char* pattern;
    };
    static const Scale& scale(int32_t index);
    // The semitones a scale pattern sets above a root (bit s for semitone
    // s), logging a walk past 12 and a walk that does not end on 12.
    static uint32_t scaleBits(const char* pattern, int32_t root);

    AM_View_KeyboardV2(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);

    const char* getTypeName() const override { return "KeyboardV2"; }
    void setParameterValue(int32_t i, const void* value) override;
    void connectParameterPort(int32_t i, ParamInfo* parameter) override;
    // A quantize button sets the sound's scale, an edit that undo takes
    // back; a key played records nothing.
    bool pressRecordsUndo() const override { return quantizeButtonAt(dragStart) >= 0; }
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    void mouseDrag(const AM_Point& point, uint32_t modifiers) override;
    void mouseUp(const AM_Point& point, uint32_t modifiers) override;
    void draw(AM_Context* context) override;
    void paintLockState(AM_Context* context, const AM_Rect& rect) override;
    bool buildContextMenu(const AM_Point& point, bool open) override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    void setProperty(const char* name, int32_t id, const char* value) override;
    void outputControl(std::string* out) override;
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;
    void propertyChanged(const char* name) override;
    // The key images give the geometry, so a new image recomputes it.
    void setGraphic(AM_Graphic* graphic, int32_t index) override;
    // A copy made in the skin editor takes the note-off switch and the
    // black keys' height, which no property descriptor carries, and places
    // its keys by the positions it was given after its images.
    void cloned(AM_ViewControl* copy) override;

    uint32_t getQuantizeBits() const { return quantizeBits; }
    int32_t getQuantizeRoot() const { return quantizeRoot; }
    int32_t getControlMode() const { return controlMode; }
    float getNoteVelocity(int32_t note) const
    {
        return note >= 0 && note <= kHighestNote ? noteVelocity[note] : 0.0f;
    }
    const AM_Rect& getQuantizeButton(int32_t semitone) const
    {
        return quantizeButtons[semitone % 12];
    }
    int32_t getImageWhiteCount() const { return imageWhiteCount; }
    // The note and velocity of a press at the point (root coordinates).
    void noteAt(const AM_Point& point, int32_t& note, int32_t& velocity) const override;

protected:
    void computeGeometry() override;
    // Its keys are drawn from its own images and velocities: a change
    // repaints the whole keyboard.
    void invalidateNotes(const uint8_t* before) override
    {
        (void)before;
        invalidate();
    }

private:
    bool playing() const;
    // The semitone of the quantize button at the point, -1 for none.
    int32_t quantizeButtonAt(const AM_Point& point) const;
    void glide(const AM_Point& point);
    bool openScaleMenu(const AM_Point& point);
    void applyScale(int32_t index);
    void sendQuantizeBits();
    // The opacity of a sounding key's image, faded by the velocity it was
    // played with.
    float keyOpacity(int32_t note) const;
    void drawKeys(AM_Context* context, const uint8_t* shown);

    float csPos = 0.13f;
    float dsPos = 0.30f;
    float fsPos = 0.55f;
    float gsPos = 0.71f;
    float asPos = 0.87f;
    float relHeightSeparation = 0.0f;
    int32_t controlMode = 1;
    float velocityEffectOnAlpha = 0.0f;
    float noteVelocity[kHighestNote + 1] = {};
    float imageScale = 1.0f;
    int32_t imageWhiteCount = 0;
    uint32_t quantizeBits = 0xFF5;
    bool quantizeConnected = false;
    AM_Rect quantizeButtons[12] = {};
    int32_t quantizeRoot = -1;
    // The glide went above the keys and ended the note there: the key it
    // left, met again, is played again.
    uint8_t glideLeftKeys = 0;
    uint8_t allNotes[kNoteBytes] = {};
};
