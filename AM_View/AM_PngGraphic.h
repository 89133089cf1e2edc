// A graphic that shows one bitmap file: its file name, frame count and the
// colour adjustments applied to decoded pixels. The loading itself belongs
// to the window context's bitmap graphic.
//
// Thread: user interface; the image loader delivers kLoadImages.
#pragma once

#include "AM_View/AM_Graphic.h"

#include <cstdint>
#include <string>

class AM_PngGraphic : public AM_Graphic
{
public:
    AM_PngGraphic(AM_ViewMan* owner, int32_t scriptId, const std::string& imageFileName);

    // 39 is ignored while the graphic is unused; kLoadImages (pointer: the
    // round's counter) loads a used, unloaded bitmap while the counter is
    // below kLoadsPerRound and counts it.
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    const char* getTypeName() const override { return "png"; }
    // Bitmaps are not written to the skin.
    void writeScript(std::string*) override {}
    void writeScriptLate(std::string*) override {}

    virtual int32_t getFrameCount() const { return frameCount; }
    virtual const std::string& getFileName() const { return fileName; }
    // This graphic or a later sibling with that file name (children are not
    // searched); null when none.
    virtual AM_PngGraphic* findByFileName(const char* wanted);
    virtual bool isLoaded() const = 0;
    // Loads unless loaded and not failed; returns whether the load failed.
    virtual bool loadOnce() = 0;
    // Loads unless loaded; returns true when the graphic is loaded.
    virtual bool load() = 0;
    // Applies the summed adjustments and the further gamma term to n
    // premultiplied pixels (bytes blue, green, red, alpha) in place, and sets
    // the transparency flag from their alphas.
    virtual void applyAdjustments(uint8_t* pixels, int64_t n, float gamma);

protected:
    int32_t frameCount = 1;

private:
    std::string fileName;
};
