// The drawing interface every control, graphic and editor paints through:
// a premultiplied 32-bit pixel buffer (bytes blue, green, red, alpha; rows
// top to bottom without gaps) with its drawing state, and everything that
// needs no platform: exact-area polygon fills, outlines and shapes, and
// compositing of one context into another. Showing the buffer, text and
// image blits belong to the window drawing context.
//
// Thread: one thread at a time per context. The scratch storage of fills
// and outlines belongs to the drawing thread, so two threads may draw into
// two contexts at once.
#pragma once

#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Geometry.h"
#include "AM_View/AM_PathGeometry.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class AM_Font;

// Changes the colour of each pixel a fill writes.
class PathShader
{
public:
    virtual ~PathShader() = default;
    // position: the pixel's centre in pixels, less the origin.
    virtual void shade(const AM_Point& position, AM_Colour& colour) = 0;
};

// A light control that registers itself with the context it is painted in.
class iContextLight
{
public:
    virtual ~iContextLight() = default;
    // Takes its colour and intensity for the primitives painted after it.
    virtual void prepareLighting() = 0;
};

// A shaded primitive control that registers itself likewise.
class iContextPrimitive
{
public:
    virtual ~iContextPrimitive() = default;
    // Takes its colours and geometry for lighting.
    virtual void prepareLighting() = 0;
};

class AM_Context
{
public:
    static constexpr int kPointScratch = 4096;
    static constexpr int kTextScratch = 256;
    static constexpr int kClipEntries = 8; // the base clip and seven saved ones
    static constexpr int kMaxLights = 32;
    static constexpr int kMaxPrimitives = 256;

    AM_Context();
    AM_Context(const AM_Context&) = delete;
    AM_Context& operator=(const AM_Context&) = delete;
    virtual ~AM_Context();

    virtual bool isReady() = 0;
    virtual void beginPaint() {}
    // The clip becomes (0, 0, w, h). The buffer is kept (with its contents)
    // while w × h fits the pixels it was made for; otherwise a zeroed buffer
    // of w × h pixels replaces it (none for an empty size).
    virtual void setSize(int w, int h);
    // A translation in pixels added to the points of fills and outlines.
    virtual void setOrigin(float x, float y);
    virtual void flushRect(const AM_Rect& r);
    virtual void setScale(float s) { scale = s; }
    virtual float getScale() const { return scale; }
    // Mode 0 keeps the current mode.
    virtual void setBlendMode(int mode);
    virtual int getBlendMode() const { return blendMode; }

    // The paint of the fills. The flat colour always ends in ownColour.
    virtual void setColour(float r, float g, float b, float a);
    // 0xRRGGBBAA.
    virtual void setColour(uint32_t rgba);
    // The source's colour at the location; null gives opaque black.
    virtual void setColourFlat(AM_Colour* source, float location);
    // The caller's colour itself becomes the paint (a gradient is then
    // evaluated by the fills); ownColour holds its own r, g, b, a. Null gives
    // opaque black. The caller keeps the colour alive while it is the paint.
    virtual void setPaint(AM_Colour* newPaint);
    virtual void setTint(AM_Colour* newTint) { tint = newTint; }
    // A copy of the colour, colourised with the tint when one is set.
    virtual AM_Colour* tinted(AM_Colour* colour);

    // Fills and outlines. Point lists may hold sub-paths separated by
    // kPathSeparator; the caller's points are never written.
    virtual void fillPolygon(const AM_Point* points, int count, AM_Colour* withPaint);
    virtual void drawPolyline(const AM_Point* points, int count, float width, bool closed,
                              AM_Colour* withPaint);
    virtual void drawPolyline(const AM_Point* points, int count, float width, bool closed);
    // The whole buffer in tiles with the paint's own colour: no scale, clip,
    // blend mode or gradient.
    virtual void fillPolygonTiled(const AM_Point* points, int count);
    // The scanline fill with clip, scale, gradients and blend modes; the
    // shader (may be null) sees every pixel written.
    virtual void fillPolygon(const AM_Point* points, int count, PathShader* shader);
    virtual void fillPolygonByColumns(const AM_Point* points, int count);
    virtual void drawLine(const AM_Point& a, const AM_Point& b, float width);
    virtual void frameRect(const AM_Rect& r, float lineWidth);
    virtual void fillRect(const AM_Rect& r);
    // Angles in degrees, 0 up, clockwise.
    virtual void drawArc(const AM_Point& centre, float innerRadius, float outerRadius,
                         float startDegrees, float endDegrees);
    virtual void drawCircle(const AM_Point& centre, float radius, float lineWidth);
    virtual void fillCircle(const AM_Point& centre, float radius);
    virtual void drawPolylines(const std::vector<AM_Point>& points, float width, bool closed);
    virtual void fillPolygons(const std::vector<AM_Point>& points);
    virtual void drawPath(const AM_Path& path, float width, bool closed);
    virtual void fillPath(const AM_Path& path);

    // Text: the window drawing context measures and draws.
    virtual void setFont(AM_Font* newFont) { font = newFont; }
    virtual void setFontSize(float size) { fontSize = size; }
    virtual float fontPixelHeight();
    // The width in pixels; 0 here.
    virtual float textWidth(const char* text);
    // The width in logical units.
    virtual float textWidth(const std::string& text);
    virtual void setSpareValues(float x, float y);
    // Text as outlines (antialiased) rather than monochrome bitmaps.
    virtual void setOutlineText(bool on) { outlineText = on; }
    bool isOutlineText() const { return outlineText; }
    // drawText, only while the context has no pixel buffer.
    virtual void drawTextNoBuffer(const char* text, const AM_Rect& r, int align,
                                  int verticalCentre);
    // One line in r: align 0 left, 1 centred, 2 right (others as 0);
    // verticalCentre 0 top, 2 bottom, any other value centred (the values
    // of a font control's vertical alignment).
    virtual void drawText(const char* text, const AM_Rect& r, int align, int verticalCentre);
    // A text up to 8 logical units (8 pixels at scale 1) wider than the
    // width is kept whole by truncateText and abbreviateLeft, so that a text
    // drawn whole at one editor size is drawn whole at every other.
    //
    // The text cut to the width in pixels with "..." in the middle, in the
    // context's text scratch (overwritten by the next call; at most 255
    // bytes, cut between characters).
    virtual const char* truncateText(const char* text, float pixelWidth);
    // "..." and the end of the text, as much as fits the width in pixels; a
    // text that fits is returned whole.
    virtual std::string& abbreviateLeft(std::string& result, const char* text, float pixelWidth);
    // That overrun in pixels at the context's scale.
    float overrunPixels() const;
    // The characters a reader sees in the text, as the fitting operations
    // count them: a letter with its combining marks or an emoji sequence is
    // one, and so is a byte outside a whole UTF-8 sequence.
    static size_t characterCount(const std::string& text);
    // The byte offsets at which those characters start, and the text's
    // length last.
    static std::vector<size_t> characterStarts(const std::string& text);
    // One line of a word-wrapped text: the bytes drawn, and where the next
    // line starts (past the blank or the line break it was broken at).
    struct WrappedLine
    {
        size_t begin = 0;
        size_t end = 0;
        size_t next = 0;
    };
    // The lines the text is wrapped into at the width in logical units, as
    // drawTextInRect draws them: broken at line breaks, at the last blank
    // that fits, within a word too wide alone and after 127 characters; at
    // most maxLines, and never more than 2000.
    std::vector<WrappedLine> wrapText(const std::string& text, float width, int maxLines = 2000);
    // Word-wraps the text into the rectangle, one line per lineHeight, and
    // returns the height of the lines stepped through.
    virtual float drawTextInRect(const char* text, const AM_Rect& r, int alignment,
                                 float lineHeight);

    virtual void setClipRect(const AM_Rect& r) { clip = r; }
    virtual void intersectClipRect(const AM_Rect& r) { clip.intersect(r); }
    virtual AM_Rect getClipRect() const { return clip; }
    // Saves the clip (at most seven outstanding); pushes beyond that are
    // logged and ignored, and their pops leave the clip alone.
    virtual void pushClip();
    // Restores the last saved clip; at depth 0 the base clip.
    virtual void popClip();
    virtual void setSpareWord(int word) { spareWord = word; }

    // Draws this context into the target's rectangle in the mode (0: the
    // target's own); nothing unless both have a buffer.
    virtual void drawContext(AM_Context* target, const AM_Rect& r, int mode);
    virtual void drawContextPixels(AM_Context* target, const AM_Rect& r, int mode);
    // An off-screen picture made for a length in control units at a scale
    // holds the whole device pixels of length times scale (truncated; a
    // negative or NaN length holds none).
    static int picturePixels(float length, float scale);
    // The rectangle, in control units, that such a picture of the bounds
    // covers when composited one picture pixel on one device pixel: the
    // corner of the bounds and the picture's whole pixels. Bounds that end
    // within a device pixel (an odd size at 150 %) are that part of a pixel
    // larger; composited into them, the picture would be resampled. A scale
    // that is not above 0 gives the bounds.
    static AM_Rect pictureRect(const AM_Rect& bounds, float scale);

    virtual uint8_t* getPixels() const { return pixels; }
    virtual int getWidth() const { return width; }
    virtual int getStride() const { return stride; }
    virtual int getHeight() const { return height; }
    virtual void setDeviceOffset(float x, float y);
    // Zeroes the buffer.
    virtual void clear();

    // Pixel filters: each reworks the whole buffer in place, whatever the
    // clip, origin and scale, and does nothing without a buffer. Strengths
    // run from 0 to 1 unless said otherwise.
    // All four bytes × amount in 8.8 fixed point; 0 or less clears, 1 keeps.
    virtual void fade(float amount);
    // Every pixel × the mask's alpha (or 255 − alpha) scaled by amount, over
    // the area the two buffers share from their top-left corners.
    virtual void compositeFrom(AM_Context* mask, float amount, bool invert);
    // Every pixel of the shared area becomes the source's alpha in all four
    // bytes.
    virtual void alphaToGrey(AM_Context* source);
    // Red, green and blue become the length of the colour vector.
    virtual void greyByLength();
    // Alpha becomes the blue byte where alpha is not 0.
    virtual void alphaFromBlue();
    // One-pole passes to the right, left, down and up, each with its own
    // strength.
    virtual void blur(float right, float left, float down, float up);
    // The passes of blur with strengths that move linearly from start to end
    // along each line.
    virtual void directionalSmear(float startRight, float startLeft, float startDown, float startUp,
                                  float endRight, float endLeft, float endDown, float endUp);
    // One-pole passes forth and back: both ways below a direction of 1/3,
    // vertically from 1/3, horizontally from 2/3.
    virtual void smooth(float amount, float direction);
    // Per channel of the straight colour; (0, 0) keeps the image.
    virtual void brightnessContrast(float brightness, float contrast);
    // Through a 256-entry table on the straight colour; a gamma of 0 or
    // less (or not a number) changes nothing.
    virtual void applyGamma(float gamma);
    // A separable Gaussian, rows then columns; the radius is at least 1 and
    // at most 15 (31 taps), on buffers of any size.
    virtual void gaussianBlur(float radius);
    // A negative-feedback recursion in all four directions on red, green
    // and blue.
    virtual void edgeFilter(float amount);
    // Noise from a generator seeded by the seed: one seed, one image.
    virtual void addNoise(float amount, float seed);
    // Noise from the running process-wide generator.
    virtual void addNoise(float amount);
    // Sets hue (degrees) and saturation of every pixel, keeping its value.
    virtual void colorize(float hue, float saturation);
    // Adds to hue (degrees), saturation and value of every pixel.
    virtual void adjustHSV(float dHue, float dSaturation, float dValue);

    virtual int lightCount() const { return numLights; }
    // A 33rd light is ignored.
    virtual void addLight(iContextLight* light);
    // Null for an index outside the count.
    virtual iContextLight* light(int index) const;
    virtual void clearLights() { numLights = 0; }
    virtual int primitiveCount() const { return numPrimitives; }
    // A 257th primitive is ignored.
    virtual void addPrimitive(iContextPrimitive* primitive);
    virtual iContextPrimitive* primitive(int index) const;
    virtual void clearPrimitives() { numPrimitives = 0; }

    AM_Colour* getPaint() const { return paint; }
    const AM_Colour& getOwnColour() const { return ownColour; }
    AM_Point getOrigin() const { return {originX, originY}; }
    int getClipDepth() const { return clipDepth; }
    const char* getName() const { return name; }
    // Keeps at most 31 characters.
    void setName(const char* newName);
    AM_Font* getFont() const { return font; }
    float getFontSize() const { return fontSize; }

protected:
    // The clip in device pixels: left and top truncated, right and bottom
    // rounded up.
    struct DeviceClip
    {
        int left, top, right, bottom;
    };
    DeviceClip deviceClip() const;
    // A device coordinate (control units times the scale) that lies within
    // a small fraction of a pixel of a pixel edge, taken as that edge. The
    // view manager paints rectangles of whole device pixels that it has
    // turned into control units through 1 / scale; without this, float and
    // double products of such an edge land on either side of it, and paths,
    // fills and presenting would each round to a different pixel.
    static double snappedToPixel(double deviceCoordinate);
    // Whether a fill has a buffer and points to work on, with the points'
    // box; a missing paint is logged ("PaintColour is NULL") and replaced by
    // ownColour.
    bool readyToFill(const AM_Point* points, int count, AM_Rect& box);

    AM_Font* font = nullptr;
    float fontSize = 9.0f;
    float originX = 0.0f;
    float originY = 0.0f;
    float deviceOffsetX = 0.0f;
    float deviceOffsetY = 0.0f;
    char name[32] = "Context";
    std::vector<AM_Point> pointScratch;
    std::array<char, kTextScratch> textScratch{};
    AM_Colour* paint = nullptr;
    AM_Colour* tint = nullptr;
    AM_Colour ownColour;
    AM_Colour tintedColour;
    int spareWord = 0;
    int blendMode = 1;
    uint8_t* pixels = nullptr;
    int width = 0;
    int stride = 0;
    int height = 0;
    std::array<iContextLight*, kMaxLights> lights{};
    int numLights = 0;
    std::array<iContextPrimitive*, kMaxPrimitives> primitives{};
    int numPrimitives = 0;
    int clipDepth = 0;
    std::array<AM_Rect, kClipEntries> clipStack{};
    AM_Rect clip;
    float scale = 1.0f;
    float spareX = 0.0f;
    float spareY = 0.0f;
    bool outlineText = false;

private:
    // The pushes ignored beyond the stack; their pops change nothing.
    int ignoredPushes = 0;
};
