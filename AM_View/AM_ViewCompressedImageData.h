// A mostly transparent image (a rendered patch cable) kept as runs of its
// visible pixels: every horizontal stretch of pixels whose alpha is above 0
// becomes one run with its position and bytes.
//
// Thread: the cable code's worker captures while the user-interface thread
// may draw another capture; the cable code's lock serialises each data.
#pragma once

#include <cstdint>
#include <vector>

class AM_Context;

class AM_ViewPixelRun
{
public:
    // The longest run: longer stretches are split into several runs.
    static constexpr int kMaxLength = 65535;

    // A run at (x, y) of the buffer's pixel words (little-endian 0xAARRGGBB)
    // stored as bytes red, green, blue, alpha. A length of 0 is logged and
    // makes an empty run.
    AM_ViewPixelRun(int32_t x, int32_t y, const uint32_t* words, uint16_t length);
    AM_ViewPixelRun(const AM_ViewPixelRun&) = delete;
    AM_ViewPixelRun& operator=(const AM_ViewPixelRun&) = delete;
    virtual ~AM_ViewPixelRun();

    int32_t x;
    int32_t y;
    uint8_t* pixels = nullptr; // length × 4 bytes, owned
    uint16_t length = 0;
};

class AM_ViewCompressedImageData
{
public:
    AM_ViewCompressedImageData() = default;
    AM_ViewCompressedImageData(const AM_ViewCompressedImageData&) = delete;
    AM_ViewCompressedImageData& operator=(const AM_ViewCompressedImageData&) = delete;
    // Deletes every run.
    virtual ~AM_ViewCompressedImageData();

    // Appends the runs of the context's pixels (rows top to bottom, runs of
    // a row left to right) and sets ready, also without a buffer. The
    // caller empties the list first.
    void setFromContext(const AM_Context& context);
    // Deletes every run and clears both flags.
    void clear();

    std::vector<AM_ViewPixelRun*> runs; // owned
    bool ready = false;
    bool drawn = false;

private:
    std::vector<uint32_t> pending; // the run being collected, reused
};
