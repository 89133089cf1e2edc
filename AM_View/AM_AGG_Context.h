// The concrete drawing context: the base's software drawing over a top-down
// 32-bit buffer it owns, presented region by region in the editor's window,
// with anti-aliased lines and ring segments, one-pixel frames and text
// drawn through AGG and its FreeType font engine. Off-screen contexts are
// the same class built with a size; they are never presented.
//
// Thread: one thread at a time per context; text only on the user-interface
// thread (it shares process-wide font values).
#pragma once

#include "AM_View/AM_Context.h"
#include "platform/AM_PixelWindow.h"

#include <memory>

namespace agg
{
struct glyph_cache;
}
#include <string>
#include <vector>

class AM_AGG_Graphic;
struct AM_PixelMap;

class AM_AGG_Context : public AM_Context
{
public:
    // The window context: no buffer until the first setTargetRect. The
    // parent window id is kept, not used.
    explicit AM_AGG_Context(unsigned long parentWindow);
    // An off-screen context of that size, its buffer made at once.
    AM_AGG_Context(int w, int h);
    ~AM_AGG_Context() override;

    using AM_Context::flushRect;
    using AM_Context::setColour;
    using AM_Context::setScale;
    using AM_Context::textWidth;

    bool isReady() override { return true; }
    // Obtains the window's surface when there is none; the clip stack
    // starts again at the whole buffer.
    void beginPaint() override;
    // setTargetRect with the target's origin and this size.
    void setSize(int w, int h) override;
    void flushRect(const AM_Rect& region) override { flushRect(region, false); }
    // Copies the region (logical units) of the buffer to the window. A
    // trusted region comes from the window itself (Expose); an untrusted
    // one that reaches past the buffer is logged. Nothing happens without a
    // surface.
    virtual void flushRect(const AM_Rect& region, bool trusted);
    // Stores the scale; resizes to (ceil(w), ceil(h)) when both are non-zero.
    virtual void setScale(float s, float w, float h);
    void setColour(float r, float g, float b, float a) override;
    void drawLine(const AM_Point& a, const AM_Point& b, float width) override;
    void drawArc(const AM_Point& centre, float innerRadius, float outerRadius, float startDegrees,
                 float endDegrees) override;
    void setFont(AM_Font* newFont) override;
    void setFontSize(float size) override;
    float textWidth(const char* text) override;
    void setOutlineText(bool on) override;
    void drawText(const char* text, const AM_Rect& r, int align, int verticalCentre) override;
    // Scales the rectangle by the target's scale, less this target's origin.
    void drawContext(AM_Context* target, const AM_Rect& where, int mode) override;

    // (Re)makes the buffer when its pixel size changes, clears it in any
    // case, and makes the target the base clip; a target of more pixels
    // than canHold allows is refused with a log line.
    virtual void setTargetRect(const AM_Rect& r);
    // Whether a buffer of w x h device pixels may be made (a side of 0
    // takes one pixel).
    static bool canHold(int w, int h);
    virtual AM_Rect* getTargetRect() { return &targetRect; }
    // A one-pixel outline, not anti-aliased.
    virtual void frameRectPixels(const AM_Rect& r);
    // AGG's clip box from a logical rectangle (its right and bottom edges
    // excluded, as everywhere else).
    virtual void setRendererClip(const AM_Rect& r);
    // The surface of the old window is given up with it.
    virtual void setWindow(AM_Platform::PixelWindow* newWindow)
    {
        window = newWindow;
        device = nullptr;
    }
    virtual AM_Platform::PixelWindow* getWindow() const { return window; }
    // The folder of the fallback font "Vera.ttf" (process-wide).
    virtual void setFontFolder(const std::string& folder);
    virtual void setTextParameters(float gamma, float weight, float flatness, int flag);
    // Logical units to device pixels with the device offset.
    virtual void toDeviceRect(const AM_Rect& in, AM_Rect& out);

    // Image blits of bitmap graphics (straight alpha) into the buffer, under
    // the clip, the rectangle in logical units moved by the origin as the
    // fills are (so a cached pane's children land where its fills do; the
    // lines, rings, frames and text of this context follow the origin too).
    // A graphic without pixels is logged ("Graphic is NULL") and not drawn;
    // nothing is ever read or written outside the image or the buffer.
    // Scaled to r, turned by angle degrees about its centre, with opacity
    // alpha; bilinear.
    virtual void drawGraphicTransformed(AM_AGG_Graphic* graphic, const AM_Rect& r, float angle,
                                        float alpha);
    // Scaled to r: copied or blended one to one when the sizes agree within
    // one pixel, bilinear otherwise.
    virtual void drawGraphicScaled(AM_AGG_Graphic* graphic, const AM_Rect& r);
    // One image pixel per buffer pixel, blended by the image's alpha.
    virtual void blendGraphic(AM_AGG_Graphic* graphic, const AM_Rect& r);
    // One image pixel per buffer pixel, copied.
    virtual void copyGraphic(AM_AGG_Graphic* graphic, const AM_Rect& r);
    // Each image pixel as a 2 × 2 block (for the editor scale 2).
    virtual void copyGraphicDoubled(AM_AGG_Graphic* graphic, const AM_Rect& r);
    // Each 2 × 2 block of image pixels as a 5 × 5 block (for the scale 2.5).
    virtual void copyGraphicFiveHalves(AM_AGG_Graphic* graphic, const AM_Rect& r);
    // A pixel map scaled to r; bilinear.
    virtual void drawPixelMapScaled(const AM_PixelMap* map, const AM_Rect& r);

    // Where drawText starts the pen for the (already cut) text in r, in
    // device pixels: x by the alignment, y at the baseline.
    AM_Point textPen(const char* text, const AM_Rect& r, int align, int verticalCentre);
    // The vertices of the last line or ring segment drawn (diagnostics).
    unsigned lastPathVertices() const;
    bool isFontLoaded() const { return fontLoaded; }
    // The font engine's pixel size as last set (diagnostics).
    double fontEngineHeight() const;
    int fontLoads() const { return loads; }

    // The size every context's setFontSize writes last; text is drawn and
    // measured at it.
    static float lastFontSize();
    // The folders searched for the system font "l_10646.ttf" and, when no
    // font loads otherwise, for Debian's "truetype/dejavu/DejaVuSans.ttf";
    // by default $XDG_DATA_HOME/fonts, /usr/local/share/fonts and
    // /usr/share/fonts.
    static void setSystemFontFolders(const std::vector<std::string>& folders);
    static std::vector<std::string> systemFontFolders();
    static const std::string& fontFolder();

private:
    struct Pipeline;
    // The cuts of r by the clip: left, top, right, bottom.
    struct Cuts
    {
        float left, top, right, bottom;
    };
    Cuts clipCuts(const AM_Rect& r) const;
    // r moved by the origin (device pixels, as the fills apply it), in
    // logical units: where the buffer holds it.
    AM_Rect placed(const AM_Rect& r) const;
    void copyOrBlend(const AM_PixelMap& image, const AM_Rect& r, bool blend);
    // Renders the image through the buffer-to-image matrix over the area
    // (device pixels), each alpha × opacity / 256.
    void renderImage(const AM_PixelMap& image, const double matrix[6], const double area[4],
                     unsigned opacity);
    void transformedArea(double x, double y, double w, double h, double area[4]) const;
    // r in device pixels, unrounded; false when nothing can be drawn.
    bool unroundedArea(const AM_Rect& r, double& X, double& Y, double& W, double& H) const;
    void attachBuffer(int w, int h);
    bool loadFont();
    // False when there is no font or no size to draw glyphs at.
    bool prepareText(bool forDrawing);
    float measure(const char* text);
    void drawGlyph(const agg::glyph_cache& glyph, double x, double y);

    std::unique_ptr<Pipeline> agg;
    AM_Rect targetRect;
    unsigned long parentWindow = 0;
    AM_Platform::PixelWindow* window = nullptr;
    AM_Platform::PixelSurface* device = nullptr;
    std::vector<uint8_t> map; // the pixel memory, at least one pixel
    int mapWidth = 0;
    int mapHeight = 0;
    double aggColour[4] = {0, 0, 0, 1};
    int kerning = 1;
    int hinting = 1;
    float textGamma = 1.3f;
    float textWeight = 0.9f;
    float textFlatness = 0.1f;
    int textFlag = 0;
    // The file of the font set last (empty for the default font).
    std::string fontFile;
    bool fontLoaded = false;
    bool fontLoadedOutline = false;
    int loads = 0;
};
