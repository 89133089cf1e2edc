// A skin bitmap drawn by the window context: a PNG file decoded once into
// the shared pixel-map cache, drawn through the context's image blits and
// through up to 16 pre-scaled copies of itself.
//
// Thread: user interface. The image loader only decodes files for it on its
// own thread; the interface thread installs the result. The pixel map is
// published only once complete, and every change of the load state happens
// under the image-loading lock.
#pragma once

#include "AM_View/AM_ImageLoader.h"
#include "AM_View/AM_PngGraphic.h"
#include "AM_View/AM_PngReader.h"

#include <array>
#include <atomic>
#include <memory>
#include <string>

class AM_AGG_Context;

class AM_AGG_Graphic : public AM_PngGraphic
{
public:
    static constexpr int kScaledCopies = 16;

    // Named after the file: its name without the last four characters when
    // it has at most 30, else its first 30 characters. Nothing is loaded.
    AM_AGG_Graphic(AM_ViewMan* owner, const std::string& filePath, const std::string& fileName,
                   int32_t scriptId);
    ~AM_AGG_Graphic() override;

    // kDropScaledCopies deletes the copies; the rest as every bitmap.
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    // Loads first; the image's size when loaded, else the stored one.
    float getWidth() override;
    float getHeight() override;
    // When loaded: decodes again with the current display gamma and tells
    // the controls; then the children (and siblings when asked). Returns
    // whether a load failed.
    bool reload(bool withSiblings) override;
    // Alpha exactly 1 and angle exactly 0: paintSimple; otherwise rotated
    // and faded through drawGraphicTransformed. Needs a window context.
    void paint(AM_Context* context, const AM_Rect& r, float value, float angle, float alpha,
               AM_Colour* fillOverride, AM_Colour* secondOverride) override;
    // Through the pre-scaled copies, one per device size drawn (directly
    // when the image already has the width, or when all 16 copies have
    // other sizes).
    void paintSimple(AM_Context* context, const AM_Rect& r, float value) override;

    bool isLoaded() const override { return pixelMap() != nullptr; }
    bool loadOnce() override;
    // True when loaded (at once, or after a successful load).
    bool load() override;
    // Gives the pixel map back to the cache.
    virtual void releasePixelMap();
    // The display gamma of the owner's "Graphics Gamma" preference: 2.6,
    // 2.4, 2.2, 2.05, 1.9 for indices 0..4; 2.2 otherwise.
    virtual float screenGamma();
    // Takes the map from the cache or decodes the file; returns true when
    // it failed ("Can't open '%s'", "problem reading '%s'"). label names the
    // caller in the diagnostic lines only.
    virtual bool loadPng(const char* label, float gamma);
    // Thread: user interface. Publishes what the image loader decoded for
    // this graphic (the cache's map when it holds the file already) unless
    // the graphic is loaded; returns true when there is nothing to publish
    // (the failure is logged as loadPng logs it).
    virtual bool installDecoded(AM_ImageLoader::Result& decoded);

    // The decoded pixels (blue, green, red, alpha, straight), or null.
    const AM_PixelMap* pixelMap() const { return map.load(std::memory_order_acquire); }
    const std::string& getFilePath() const { return filePath; }
    bool hasLoadFailed() const { return loadFailed.load(); }
    // The pre-scaled copies made so far (diagnostics).
    int scaledCopyCount() const;

private:
    void dropScaledCopies();
    void reportFailure(const AM_ImageLoader::Result& decoded);
    // Takes the size and transparency of the pixels and makes them the
    // graphic's. Cache lock held.
    void publish(const AM_PixelMap* pixels);
    float loadedSide(bool wantWidth);

    std::atomic<const AM_PixelMap*> map{nullptr};
    std::string filePath;
    std::atomic<bool> loadFailed{false};
    std::array<std::unique_ptr<AM_AGG_Context>, kScaledCopies> scaledCopies;
};
