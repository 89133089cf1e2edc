// A frame strip: a graphic whose children are its frames, kept sorted by
// name, painted by value as the nearest frame, as a rotating cross-fade
// ("_rot<degrees>" in the name) or as an LED ("_LED" in the name).
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_Graphic.h"

class AM_MultiFrameGraphic : public AM_Graphic
{
public:
    using AM_Graphic::setName;

    AM_MultiFrameGraphic(AM_ViewMan* owner, int32_t scriptId);

    // 39 is ignored while the strip is unused.
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    const char* getTypeName() const override { return "multi"; }
    // Stores the name, then reads the rotation range from "_rot%d" and the
    // LED mode from "_LED" in it.
    void setName(const char* newName) override;
    // The first frame becomes the first child; later ones are inserted in
    // name order. Each frame added is counted.
    void add(AM_Tree* frame) override;
    // As every graphic, then the strip takes the first frame's size.
    void use(void* user) override;
    // The size of the first loaded frame, else the strip's own.
    float getWidth() override;
    float getHeight() override;
    // In LED mode the controls are told to redraw; the value is stored and
    // passed on to the next sibling.
    void setValue(float v) override;
    // By value: LED, cross-fade or nearest frame; alpha and angle are the
    // frames' business. A frame that does not exist draws nothing.
    void paint(AM_Context* context, const AM_Rect& r, float value, float angle, float alpha,
               AM_Colour* fillOverride, AM_Colour* secondOverride) override;

    // Inserts after the last frame whose name is not greater (byte order),
    // so equal names keep the order they came in.
    virtual void insertFrame(AM_Graphic* frame);
    virtual int32_t getFrameCount() const { return frameCount; }
    // The frame of exactly that name, or null.
    virtual AM_Graphic* findFrame(const char* wanted);
    // Its position from 0, or -1.
    virtual int32_t frameIndex(const char* wanted);
    // Copies the name of frame i (the last one past the end; an empty text
    // without frames) into out (at least 32 bytes).
    virtual void frameName(int32_t i, char* out);

    float getRotationRange() const { return rotationRange; }
    bool isLedMode() const { return ledMode; }
    // Frame k, reached by k steps from the first frame; null past the end.
    AM_Graphic* frame(int32_t k) const;

private:
    int32_t frameCount = 0;
    float rotationRange = 0.0f;
    float value = 0.0f;
    bool ledMode = false;
};
