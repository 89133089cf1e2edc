// The paint of the skin: a named colour, or a gradient made of a colour and
// its stops (the colour itself and its child colours, the elements), with
// the HSV working fields, tinting and the COLOUR and COL_ELEMENT script
// lines.
//
// Thread: user interface, or whichever thread draws with a colour; no locks.
#pragma once

#include "AudioModulesFrame/framework/AM_GuiObject.h"

#include <cstdint>
#include <string>

class AM_ViewMan;

class AM_Colour : public AM_GuiObject
{
public:
    // A temporary: no owner, no counter, no registration, "plain colour",
    // opaque black. Cheap enough for one per pixel.
    AM_Colour();
    // A named colour of the owner (may be null). A null name gets "Colour %d",
    // the name "GRADIENT" gets "Gradient %d" (the next free number); other
    // names are cut to 31 characters. Opaque black.
    AM_Colour(AM_ViewMan* owner, const char* colourName);
    // The same with the colour word 0xRRGGBBAA; only a null name is made up.
    AM_Colour(AM_ViewMan* owner, const char* colourName, uint32_t rgba);
    // A copy for the owner named "Copy of <name>", logged "created %s"; the
    // elements of a gradient are copied the same way, in order. The caller
    // enters the copy in the owner's list.
    AM_Colour(const AM_Colour& source, AM_ViewMan* owner);
    // A working copy: the same kind word, host, name, owner, number and
    // colour fields, without the elements.
    AM_Colour(const AM_Colour& source);
    AM_Colour& operator=(const AM_Colour&) = delete;
    ~AM_Colour() override = default;

    // 39: writes the skin line when the colour is saved to scripts; 12: a
    // fixed test line to the log; the rest as every object.
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;

    virtual bool isGradient() const { return firstChild != nullptr; }
    // The children and the colour itself.
    virtual int getNumElements() const;
    // Stop i: 0 the colour itself, then the children in order; null past the
    // last.
    virtual AM_Colour* getElement(int index);
    // Red, green, blue and alpha only.
    virtual void copyColour(const AM_Colour& other);
    // One buffer pixel (little-endian 0xAARRGGBB, premultiplied).
    virtual void setFromPixel(uint32_t pixel);
    // This colour becomes the colour of the gradient at the location; name,
    // location and element flag stay.
    virtual void colourAt(const AM_Colour& gradient, float at);
    virtual void setLocation(float at) { location = at; }
    virtual float getLocation() const { return location; }
    // The premultiplied pixel (blue, green, red, alpha) of this gradient at
    // the location.
    virtual uint8_t* pixelAt(uint8_t out[4], float at) const;
    // The premultiplied pixel of the colour itself.
    virtual uint8_t* toPixel(uint8_t out[4]) const;
    virtual void rgbToHsv();
    virtual void hsvToRgb();
    // Hue wraps once into 0..360; saturation and value are clamped to 0..1.
    virtual void shiftHsv(float dHue, float dSaturation, float dValue);
    // Takes the tint's direction at this colour's brightness, blended by the
    // tint's alpha; alpha stays.
    virtual void colourise(const AM_Colour& tint);
    virtual void setRGBA8(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
    virtual void setRGBA(uint32_t rgba);
    virtual void setRGBAf(float r, float g, float b, float a);
    virtual float* getRGBAf(float out[4]) const;
    // Red, green and blue divided by alpha (left as they are for alpha 0).
    virtual void unpremultiply();
    // Scales the alpha of the colour and of every element of its gradient.
    virtual void scaleAlpha(float factor);
    // Appends the skin line to the skin text; nothing for a null text.
    virtual void writeScript(std::string* script) const;
    virtual bool isTransparent(bool alsoNext) const;
    virtual float getRed() const { return red; }
    virtual float getGreen() const { return green; }
    virtual float getBlue() const { return blue; }
    virtual float getAlpha() const { return alpha; }

    // The colour word 0xRRGGBBAA: each channel × 255 cut toward zero.
    uint32_t getRGBA() const;
    bool isElement() const { return element; }
    void setElement(bool on) { element = on; }
    // Appends an element as the last child.
    void addElement(AM_Colour* stop);
    // Before the colour enters the owner's list: when another colour of the
    // owner has its name (or an element's), that one becomes "<name> 2" (3,
    // ...: the first free number, the name cut to make room), since the skin
    // lines find colours by name and would merge the two.
    void takeFreeNames(AM_ViewMan* owner);

    float getHue() const { return hue; }
    float getSaturation() const { return saturation; }
    float getValue() const { return value; }
    void setHsv(float h, float s, float v);
    // The field of a component for an editor that writes it in place: 0 red,
    // 1 green, 2 blue, 3 alpha, 4 gradient location, 5 hue (degrees), 6
    // saturation, 7 value; null for any other number.
    float* componentField(uint32_t component);

    // The colours made by the naming constructors so far.
    static int32_t colourCounter();

    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float alpha = 1.0f;

private:
    void makeUniqueName(AM_ViewMan* owner, const char* base);

    float hue = 0.0f;
    float saturation = 0.0f;
    float value = 0.0f;
    float location = 0.0f;
    bool element = false;
};
