// The key and velocity scale editor of the skin ("Scale4"): two curves of
// four 7-bit breakpoints each, kept in one 16-byte block. One curve is shown
// at a time (the key scale, or the velocity scale with "scaleVal"); dragging
// a breakpoint sends the whole block and shows the point in the editor's
// value hint.
//
// Thread: user interface, every entry point.
#pragma once

#include "AM_View/AM_ViewControl.h"

#include <cstdint>

// Four words, one 7-bit value per breakpoint in each: breakpoint k in bits
// (3 - k) * 8 .. (3 - k) * 8 + 6, so breakpoint 0 is the top byte.
struct KeyVelocityScaleBlock
{
    uint32_t keyInputs = 0x30405060;
    uint32_t keyOutputs = 0x7F7F7F7F;
    uint32_t velocityInputs = 0x30405060;
    uint32_t velocityOutputs = 0x7F7F7F7F;

    static int32_t get(uint32_t word, int32_t k)
    {
        return static_cast<int32_t>((word >> ((3 - k) * 8)) & 0x7Fu);
    }
    static void set(uint32_t& word, int32_t k, int32_t v)
    {
        const int32_t shift = (3 - k) * 8;
        word = (word & ~(0xFFu << shift)) | ((static_cast<uint32_t>(v) & 0x7Fu) << shift);
    }
};
static_assert(sizeof(KeyVelocityScaleBlock) == 16, "the block the module exchanges");

class AM_View_Scale4 : public AM_ViewControl
{
public:
    static constexpr int32_t kScalePort = 0;
    static constexpr int32_t kMeterPort = 1;
    static constexpr int32_t kSecondaryCommand = 1;

    AM_View_Scale4(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);

    const char* getTypeName() const override { return "Scale4"; }
    void connectParameterPort(int32_t i, ParamInfo* parameter) override;
    void setParameterValue(int32_t i, const void* value) override;
    void sendParameterValue(int32_t i, const void* value) override;
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    void mouseDrag(const AM_Point& point, uint32_t modifiers) override;
    void mouseUp(const AM_Point& point, uint32_t modifiers) override;
    void mouseWheel(int32_t delta, uint32_t modifiers) override;
    bool mouseEnter(const AM_Point& previous, const AM_Point& point) override;
    void mouseMove(const AM_Point& previous, const AM_Point& point) override;
    void mouseLeave(const AM_Point& previous, const AM_Point& point) override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    bool buildContextMenu(const AM_Point& point, bool open) override;
    void draw(AM_Context* context) override;
    void outputControl(std::string* out) override;
    void setProperty(const char* name, int32_t id, const char* value) override;
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;
    // A copy made in the skin editor shows the same curve: the "secondary"
    // switch is a script line, not a property descriptor.
    void cloned(AM_ViewControl* copy) override;

    // The pixel of breakpoint k of a curve: x over input / 127 (velocity)
    // or over keys 20..110 (key), y over output / 127.
    virtual void velocityPointPosition(uint32_t inputs, uint32_t outputs, int32_t k, float& x,
                                       float& y);
    virtual void keyPointPosition(uint32_t inputs, uint32_t outputs, int32_t k, float& x, float& y);

    const KeyVelocityScaleBlock& getBlock() const { return block; }
    bool isShowingVelocity() const { return showVelocity; }
    int32_t getSelected() const { return selected; }
    int32_t getHovered() const { return hovered; }
    // The bounds inset by 5.
    AM_Rect plotRect() const;
    // The texts of the value hint for an input and output of the shown
    // curve: its title and its text.
    void infoTexts(int32_t input, int32_t output, char* title, size_t titleBytes, char* text,
                   size_t textBytes) const;

private:
    void pointPosition(int32_t k, float& x, float& y);
    int32_t nearest(const AM_Point& point);
    void note(int32_t k);
    void postInfo();
    void sendBlock();

    KeyVelocityScaleBlock block;
    bool showVelocity = false;
    int32_t selected = -1;
    int32_t hovered = -1;
    AM_Point pressPosition;
    AM_Point lastPosition;
    AM_Point anchor;
    // Where the selected breakpoint was drawn at the press, and its values.
    AM_Point pressAnchor;
    int32_t pressInput = 0;
    int32_t pressOutput = 0;
    int32_t notedInput = 0;
    int32_t notedOutput = 0;
    float lineWidth = 1.0f;
    float dotSize = 5.0f;
    int32_t dotShape = 0;
};
