// An off-screen drawing context for the drawing tests (the window context
// is the product's concrete one), with byte access and screenshots, and a
// recording variant that notes the point lists handed to the fills and
// outlines.
#pragma once

#include "AM_View/AM_Context.h"
#include "support/PngFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qxr_test
{

class TestContext : public AM_Context
{
public:
    TestContext() = default;
    TestContext(int w, int h) { setSize(w, h); }
    bool isReady() override { return true; }

    // The four bytes blue, green, red, alpha of a pixel.
    std::vector<int> at(int x, int y) const
    {
        const uint8_t* p = getPixels() + (static_cast<size_t>(y) * getStride() + x) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    int alphaAt(int x, int y) const { return at(x, y)[3]; }
    // Whether every byte of the buffer outside the pixels that keep(x, y)
    // accepts is zero.
    template <typename Keep>
    bool zeroOutside(Keep&& keep) const
    {
        for (int y = 0; y < getHeight(); ++y)
            for (int x = 0; x < getWidth(); ++x)
                if (!keep(x, y) && at(x, y) != std::vector<int>{0, 0, 0, 0})
                    return false;
        return true;
    }
    void fill(uint32_t bgra)
    {
        for (int i = 0; i < getWidth() * getHeight(); ++i)
            for (int b = 0; b < 4; ++b)
                getPixels()[i * 4 + b] = static_cast<uint8_t>(bgra >> (8 * b));
    }
    // Writes the buffer as a PNG into the tests' output folder.
    bool screenshot(const std::string& name) const
    {
        return writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/" + name + ".png", getPixels(),
                        getWidth(), getHeight());
    }
};

// Notes the point counts that reach the fills and outlines, and draws them.
class RecordingContext : public TestContext
{
public:
    using AM_Context::drawPolyline;
    using AM_Context::fillPolygon;
    using TestContext::TestContext;

    void fillPolygon(const AM_Point* points, int count, PathShader* shader) override
    {
        fills.emplace_back(points, points + count);
        AM_Context::fillPolygon(points, count, shader);
    }
    void drawPolyline(const AM_Point* points, int count, float width, bool closed) override
    {
        polylines.emplace_back(points, points + count);
        polylineClosed.push_back(closed);
        AM_Context::drawPolyline(points, count, width, closed);
    }

    std::vector<std::vector<AM_Point>> fills;
    std::vector<std::vector<AM_Point>> polylines;
    std::vector<bool> polylineClosed;
};

} // namespace qxr_test
