// The multi data graph over a fake engine: the render data block and its
// checks (records, strides and point ranges beyond the block, empty axis
// ranges), the axis mappings, the colour and style of each series, the
// change counter, the timer's cadence, the trail tint, the mode menu and a
// picture.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/Controls/AM_View_DataGraph.h"
#include "AM_View/Controls/AM_View_MultiDataGraph.h"
#include "AM_View/Controls/ControlsRig.h"
#include "AM_View/Controls/PictureCompare.h"
#include "AM_View/MenuViewMan.h"
#include "support/LogCapture.h"
#include "support/PngFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{

using qxr_test::LogCapture;
using qxr_test::MenuViewMan;

// A render data block under construction.
struct Block
{
    // The block starts as zeros, so a field a test leaves out reads as 0: no embedded axes, no
    // counter present, and a series count of 0 until header() is called.
    explicit Block(size_t size) : bytes(size, 0) {}
    // T decides how many bytes are written, so callers name the type wherever the literal would
    // pick another: put<uint8_t> for the one-byte flags, put<uint64_t> for offsets and strides.
    template <typename T>
    Block& put(size_t offset, T value)
    {
        // A write that would cross the end of the block is dropped without a message, so a block
        // smaller than its fields can still be built; memcpy is used because the offset need not
        // be aligned for T.
        if (offset + sizeof value <= bytes.size())
            std::memcpy(bytes.data() + offset, &value, sizeof value);
        return *this;
    }
    // The header: records of 40 bytes from offset 128.
    Block& header(uint32_t count, uint64_t first = 128, uint64_t stride = 40)
    {
        // The count is 32 bits at 8, the offset of the first record 64 bits at 16 and the stride
        // 64 bits at 24. None is checked here, so tests can pass values that point far outside the
        // block.
        return put<uint32_t>(8, count).put<uint64_t>(16, first).put<uint64_t>(24, stride);
    }
    // The y range comes before the x range, both in the arguments and in the bytes, while the
    // flags run x first and then y. Swapping a pair still compiles and maps the points onto the
    // wrong axis.
    Block& axes(float y0, float y1, float x0, float x1, uint32_t xLog = 0, uint32_t yLog = 0)
    {
        // The ranges fill 32 to 47 and the two flags 48 to 55. The byte at 56 marks them as valid;
        // while it is 0 the graph uses 0 to 1 on both axes.
        return put(32, y0)
            .put(36, y1)
            .put(40, x0)
            .put(44, x1)
            .put(48, xLog)
            .put(52, yLog)
            .put<uint8_t>(56, 1);
    }
    // The presence byte at 60 is apart from the value at 64, so a block can hold a number that
    // must not be taken as a change counter; counter(8, 0) does that.
    Block& counter(uint32_t value, uint8_t present = 1)
    {
        return put<uint8_t>(60, present).put<uint32_t>(64, value);
    }
    // Record i at 128 + 40 i with its points from pointsAt (from the
    // block's start).
    Block& series(uint32_t i, const std::vector<float>& xy, size_t pointsAt, uint32_t colour = 0,
                  uint32_t style = 0, uint8_t enabled = 1)
    {
        // This assumes the default first offset and stride of header(). With other values there
        // the reader looks for the records elsewhere than they are written.
        const size_t record = 128 + 40 * static_cast<size_t>(i);
        // The points offset is stored relative to the record, not to the block: record 1 begins at
        // 168, so points at 700 are stored as 532.
        put<uint64_t>(record + 8, pointsAt - record);
        // The values are x and y in turn, so the count is half their number. It is stored even if
        // put() drops points that fall beyond the block.
        put<uint32_t>(record + 20, static_cast<uint32_t>(xy.size() / 2));
        put<uint8_t>(record + 24, enabled);
        put<uint32_t>(record + 28, colour);
        put<uint32_t>(record + 32, style);
        // Points are packed floats of 8 bytes a pair. The caller picks pointsAt so that they
        // overlap neither the records nor the points of another series.
        for (size_t k = 0; k < xy.size(); ++k)
            put<float>(pointsAt + 4 * k, xy[k]);
        return *this;
    }
    std::vector<uint8_t> bytes;
};

// A background graphic of its own size: opaque white on its left half,
// nothing on the right.
struct HalfFilled : AM_Graphic
{
    // The size set here is the graphic's own, which may differ from the rectangle it is painted
    // into; the tests use that to check scaling and masks.
    HalfFilled(AM_ViewMan* owner, float w, float h) : AM_Graphic(owner, 0)
    {
        setWidth(w);
        setHeight(h);
    }
    // The rectangle decides where the edge falls: painted into 60 units it lies at 30. The colours
    // passed in are ignored, so the result is white whatever the control hands over.
    void paint(AM_Context* context, const AM_Rect& r, float, float, float, AM_Colour*,
               AM_Colour*) override
    {
        context->setColour(1.0f, 1.0f, 1.0f, 1.0f);
        context->fillRect({r.x, r.y, r.w / 2.0f, r.h});
    }
};

// Each test gets a fake engine with one module, its parameters and an open view manager. Tests
// write bytes into the "Series" block with load(), then render or draw a graph and look at its
// image or its counts.
class MultiDataGraph : public qxr_test::FakeEngineRig
{
protected:
    // The size of both render data blocks and the length given to the reader. The record and point
    // limits worked out in the tests depend on 1024.
    static constexpr size_t kBlockBytes = 1024;
    static constexpr uint32_t kPalette[10] = {0x40FF60FF, 0xFF6040FF, 0x60A0FFFF, 0xFFD040FF,
                                              0xD060FFFF, 0x40E0E0FF, 0xFF9020FF, 0xA0FF20FF,
                                              0xFF40A0FF, 0xE0E0E0FF};

    void SetUp() override
    {
        FakeEngineRig::SetUp();
        // The mode is static, so it is shared by the graphs and outlives a test. Fast leaves no
        // trails, so an image holds just the latest drawing unless a test picks another mode.
        AM_View_MultiDataGraph::setGraphMode(AM_View_DataGraph::kFast);
        module = provider.addModule("Plot");
        data = param("Series", AM_ParamType::kDataBlock, 0, kBlockBytes);
        config = param("Config", AM_ParamType::kDataBlock, 0, 24);
        // param() passes the minimum as the starting value too, so "upd" starts at 0, which the
        // cadence test relies on.
        update = param("upd", AM_ParamType::kMeter, 0, 1);
        blur = param("Blur", AM_ParamType::kFloat, 0, 10);
        otherData = param("Other", AM_ParamType::kDataBlock, 0, kBlockBytes);
        open<MenuViewMan>();
        nameProduct();
        for (int32_t c = 0; c < 10; ++c)
        {
            // The ten colours differ from each other, so a series drawn with the wrong slot can be
            // told apart. The fixture keeps the pointers after addColour and deletes none of them
            // itself.
            colours[c] =
                new AM_Colour(viewMan.get(), ("graph" + std::to_string(c)).c_str(), kPalette[c]);
            viewMan->addColour(colours[c]);
        }
        background = new AM_Colour(viewMan.get(), "back", 0x102030FF);
        viewMan->addColour(background);
    }
    void TearDown() override
    {
        // Without this a test that ends in glow or wind would hand its static mode on to whatever
        // runs next.
        AM_View_MultiDataGraph::setGraphMode(AM_View_DataGraph::kEco);
        FakeEngineRig::TearDown();
    }
    // The cast holds because SetUp opens the editor with MenuViewMan; opening another type of view
    // manager there would make it invalid.
    MenuViewMan& menus() { return static_cast<MenuViewMan&>(*viewMan); }
    // Returns the ParamID, which the tests use for block(), setValue() and getParamInfo(). The
    // module must have been added before.
    int32_t param(const char* name, uint32_t type, float minimum, float maximum)
    {
        return static_cast<int32_t>(
            provider.addParameter(module, name, type, minimum, maximum, minimum).ParamID);
    }
    // Gives a graph ready to render: out of edit mode, bound to the "Series" block and with slots
    // 0 to 9 filled. With colour false the slots stay empty, and a series whose slot is empty is
    // not drawn.
    AM_View_MultiDataGraph& graph(const AM_Rect& rect = {0, 0, 104, 54}, bool colour = true)
    {
        AM_View_MultiDataGraph& g = add<AM_View_MultiDataGraph>(rect);
        g.setEditMode(false);
        g.connectParameterPort(AM_View_MultiDataGraph::kRenderDataPort,
                               provider.getParamInfo(data, false));
        if (colour)
            for (int32_t c = 0; c < 10; ++c)
                g.setColour(colours[c], c);
        return g;
    }
    void load(const Block& b)
    {
        std::vector<char>& bytes = provider.block(data);
        // Zeroing first keeps the tail of an earlier load from showing behind a block that is
        // shorter than the parameter.
        std::fill(bytes.begin(), bytes.end(), 0);
        std::memcpy(bytes.data(), b.bytes.data(), std::min(bytes.size(), b.bytes.size()));
    }
    // Maps one series of the block through the control.
    std::vector<AM_Point> mapped(AM_View_MultiDataGraph& g)
    {
        // Rendering comes before the mapping so that the control has taken up the ranges of the
        // block just loaded, or of the configuration port.
        g.renderMultiGraph();
        const AM_MultiGraphReader reader(
            reinterpret_cast<const uint8_t*>(provider.block(data).data()), kBlockBytes);
        // The control writes into a buffer of kMaxPoints, and its return value cuts the vector
        // down afterwards. Points it rejects are therefore missing from the result, not marked in
        // it.
        std::vector<AM_Point> out(AM_View_MultiDataGraph::kMaxPoints);
        out.resize(static_cast<size_t>(g.mapSeriesPoints(reader.series(0), out.data())));
        return out;
    }

    // The lit columns and rows of the graph's image: first and last of each.
    static std::vector<int> litExtent(const AM_AGG_Context& image)
    {
        // The limits start inverted, so a blank image gives {width, -1, height, -1}. Callers check
        // that the right edge is above -1 or the like before they trust a comparison.
        int left = image.getWidth(), right = -1, top = image.getHeight(), bottom = -1;
        // A pixel is four bytes with alpha last, and the stride counts pixels, which is why it is
        // multiplied by 4 together with x.
        const uint8_t* p = image.getPixels();
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (p[4 * (static_cast<size_t>(y) * image.getStride() + x) + 3] != 0)
                {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        return std::vector<int>{left, right, top, bottom};
    }

    int32_t module = 0, data = 0, config = 0, update = 0, blur = 0, otherData = 0;
    AM_Colour* colours[10] = {};
    AM_Colour* background = nullptr;
};

// The type is made by its registered name as a skin would do it, and the port and slot names are
// compared as text, so a renamed or reordered port fails here.
TEST_F(MultiDataGraph, TheTypeIsRegisteredWithItsPortsSlotsAndProperties)
{
    AM_ViewControl* made = viewMan->createControl("MultiDataGraph", nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(*made->getRect(), (AM_Rect{0, 0, 128, 128}));
    const char* ports[] = {"RenderData", "RenderConfig", "DoUpdate", "Blur"};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_STREQ(made->getPortDefinition(i)->name, ports[i]);
    EXPECT_STREQ(made->getColourSlotName(0), "Graph Colour 0");
    EXPECT_STREQ(made->getColourSlotName(9), "Graph Colour 9");
    EXPECT_STREQ(made->getColourSlotName(14), "Blur");
    EXPECT_STREQ(made->getGraphicSlotName(1), "DataGraphAlphaMask");
    // getPropertyDescriptors gets a bare pointer and no length, so the vector must hold all the
    // descriptors at once. The two line widths are looked up from the end, behind those listed
    // before them.
    std::vector<AM_View_Property> d(64);
    const int32_t n = made->getPropertyDescriptors(d.data());
    EXPECT_STREQ(d[static_cast<size_t>(n - 2)].name, "Line Width Normal");
    EXPECT_STREQ(d[static_cast<size_t>(n - 1)].name, "Line Width Thick");
    // This control was made directly and not through add(), so the test deletes it itself.
    delete made;
}

// Each row damages one field of a good block. A bad record table lowers the series count, while a
// bad point range leaves the record usable and empties just its points.
TEST_F(MultiDataGraph, TheReaderKeepsEveryRecordAndPointRangeInsideTheBlock)
{
    struct Row
    {
        const char* what;
        Block block;
        uint32_t usable;
        uint32_t points; // of record 0
    };
    auto base = [] {
        return Block(kBlockBytes).header(2).series(0, {0, 0, 1, 1}, 600).series(1, {0, 0}, 700);
    };
    std::vector<Row> rows;
    rows.push_back({"a good block", base(), 2, 2});
    // From 128 to 1024 there are 896 bytes, and 896 / 40 is 22.4, so 22 records remain of the
    // million claimed.
    rows.push_back({"a count beyond the block", base().header(1000000), 22, 2});
    // The offset is 2^64 - 9; adding the length of a record in 64 bits wraps to a small number
    // that looks inside the block, so a plain sum is no sufficient check.
    rows.push_back({"a huge first offset", base().header(2, ~0ull - 8), 0, 0});
    // With a stride of 0 four billion records would all lie at 128, each one inside the block, so
    // the stride itself has to be refused.
    rows.push_back({"a stride of 0", base().header(4000000000u, 128, 0), 0, 0});
    // The style field ends at byte 36 of a record, so records 35 bytes apart would overlap.
    rows.push_back({"a stride below a record", base().header(2, 128, 35), 0, 0});
    // The first record does not depend on the stride and stays usable; the second would wrap back
    // to 127.
    rows.push_back({"a huge stride", base().header(2, 128, ~0ull), 1, 2});
    // Sixty points take 480 bytes, and 600 + 480 is 1080, past the end at 1024. The series loses
    // all its points instead of keeping those that fit.
    rows.push_back({"points past the end", base().put<uint32_t>(128 + 20, 60), 2, 0});
    // The offset is 2^64 - 4, which added to the record at 128 wraps to 124, a place inside the
    // block that must still be refused.
    rows.push_back({"a points offset that wraps", base().put<uint64_t>(128 + 8, ~0ull - 3), 2, 0});
    // Times 8 in 32 bits this count becomes 2^32 - 8, and added to 600 it wraps to 592, so the
    // check needs wider arithmetic or a division.
    rows.push_back({"a point count that wraps", base().put<uint32_t>(128 + 20, 0xFFFFFFFFu), 2, 0});
    for (const Row& row : rows)
    {
        const AM_MultiGraphReader reader(row.block.bytes.data(), row.block.bytes.size());
        EXPECT_EQ(reader.seriesCount(), row.usable) << row.what;
        // Record 0 is asked for even in rows with no usable record; the reader must then answer
        // with no points and a null pointer, not read the bytes.
        const AM_MultiGraphSeries s = reader.series(0);
        EXPECT_EQ(s.pointCount, row.points) << row.what;
        EXPECT_EQ(s.points != nullptr, row.points > 0) << row.what;
    }
    const Block small(40);
    EXPECT_FALSE(AM_MultiGraphReader(small.bytes.data(), small.bytes.size()).hasHeader());
    // A null block counts as empty even though a length is given with it.
    EXPECT_EQ(AM_MultiGraphReader(nullptr, 4096).seriesCount(), 0u);
}

// The graph of 104 by 54 leaves 100 by 50 pixels within its margins, so a share t of the range
// lands at x = 2 + 100 t and y = 52 - 50 t, with y growing downwards.
TEST_F(MultiDataGraph, AxesMapLinearlyOrLogarithmicallyWithTwoPixelMargins)
{
    AM_View_MultiDataGraph& g = graph({0, 0, 104, 54});
    // x from 10 to 10000 on a log axis: 100 lies a third of the way in.
    load(Block(kBlockBytes)
             .header(1)
             .axes(0, 1, 10, 10000, 1, 0)
             .series(0, {100, 0.5f, 10, 0}, 600));
    std::vector<AM_Point> p = mapped(g);
    ASSERT_EQ(p.size(), 2u);
    // log10(100 / 10) is 1 and log10(10000 / 10) is 3, hence the third and x = 35.33.
    EXPECT_NEAR(p[0].x, 2.0f + 100.0f / 3.0f, 1e-3);
    EXPECT_NEAR(p[0].y, 52.0f - 0.5f * 50.0f, 1e-4);
    EXPECT_NEAR(p[1].x, 2.0f, 1e-3);
    EXPECT_NEAR(p[1].y, 52.0f, 1e-4);

    // Linear with the embedded ranges, y log with a zero minimum guarded.
    load(Block(kBlockBytes).header(1).axes(0, 100, -1, 1, 0, 1).series(0, {0, 10, 1, 100}, 600));
    p = mapped(g);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_NEAR(p[0].x, 52.0f, 1e-3);
    EXPECT_NEAR(p[1].x, 102.0f, 1e-3);
    // A minimum of 0 has no logarithm and is raised to 1e-13: the value 10 then lies (1 + 13) / (2
    // + 13) = 14/15 of the way up, at about y = 5.33.
    EXPECT_NEAR(p[0].y, 52.0f - 14.0f / 15.0f * 50.0f, 1e-2);
    EXPECT_NEAR(p[1].y, 2.0f, 1e-3);

    // Without valid embedded ranges: 0..1 on both axes.
    load(Block(kBlockBytes).header(1).series(0, {0.5f, 0.5f}, 600));
    p = mapped(g);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_NEAR(p[0].x, 52.0f, 1e-3);
    EXPECT_NEAR(p[0].y, 27.0f, 1e-3);

    // The configuration port wins over the embedded ranges.
    std::vector<char>& c = provider.block(config);
    // The last two floats stand where the 32-bit log flags are; a float of 0 has the same bytes as
    // an integer 0, so both axes stay linear.
    const float ranges[6] = {0, 2, 0, 2, 0, 0};
    std::memcpy(c.data(), ranges, sizeof ranges);
    g.connectParameterPort(AM_View_MultiDataGraph::kRenderConfigPort,
                           provider.getParamInfo(config, false));
    p = mapped(g);
    ASSERT_EQ(p.size(), 1u);
    // The point at 0.5 is now a quarter of the way along 0 to 2, at 2 + 25, where the default
    // range had put it at 52.
    EXPECT_NEAR(p[0].x, 27.0f, 1e-3);
}

// Each row gives a block and the number of points that may survive the mapping. An empty range
// drops the whole series, a bad value just its own point.
TEST_F(MultiDataGraph, EmptyRangesAndPointsThatMapToNoPixelDrawNothing)
{
    AM_View_MultiDataGraph& g = graph();
    struct Row
    {
        const char* what;
        Block block;
        size_t points;
    };
    std::vector<Row> rows;
    // The point lies exactly on the empty range, where a linear mapping would compute 0 / 0 and
    // hand a NaN to the drawing.
    rows.push_back({"xmax = xmin",
                    Block(kBlockBytes).header(1).axes(0, 1, 5, 5).series(0, {5, 0.5f}, 600), 0});
    rows.push_back({"ymax = ymin",
                    Block(kBlockBytes).header(1).axes(3, 3, 0, 1).series(0, {0.5f, 3}, 600), 0});
    // Both ends are raised to the same small minimum for the logarithm, so the range is still
    // empty after the guard.
    rows.push_back({"a log range of zeros",
                    Block(kBlockBytes).header(1).axes(0, 1, 0, 0, 1).series(0, {0, 0}, 600), 0});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The first point fails by its x and the second by its y; one coordinate that is not finite is
    // enough to lose the point.
    rows.push_back({"NaN and infinite points",
                    Block(kBlockBytes).header(1).series(0, {nan, 0, 0.5f, inf, 0.5f, 0.5f}, 600),
                    1});
    // Here -5 is dropped and not raised to the small minimum as a range end of 0 is; 5 is a normal
    // point on the axis and stays.
    rows.push_back({"negative values on a log axis",
                    Block(kBlockBytes).header(1).axes(0, 1, 1, 10, 1).series(0, {-5, 0, 5, 0}, 600),
                    1});
    // Finite values are kept however large, but the mapped coordinates must be limited to 1e5
    // either way before they reach the drawing.
    rows.push_back(
        {"huge values", Block(kBlockBytes).header(1).series(0, {1e30f, -1e30f}, 600), 1});
    for (const Row& row : rows)
    {
        load(row.block);
        const std::vector<AM_Point> p = mapped(g);
        EXPECT_EQ(p.size(), row.points) << row.what;
        for (const AM_Point& point : p)
            EXPECT_TRUE(std::fabs(point.x) <= 1e5f && std::fabs(point.y) <= 1e5f) << row.what;
    }
}

TEST_F(MultiDataGraph, SeriesAreSkippedByColourIndexAndEnabledByte)
{
    AM_View_MultiDataGraph& g = graph();
    g.setColour(background, AM_View_MultiDataGraph::kBackgroundColour);
    struct Row
    {
        uint32_t colour;
        uint8_t enabled;
        uint32_t style;
        bool drawn;
    };
    // Colour index 10 still draws and 11 does not; 0xFFFFFFFF would pass an upper bound as -1 if
    // it were read as signed. Styles 0 to 4 draw and 5 does not, and an enabled byte of 0 hides a
    // series whose other fields are good.
    const Row rows[] = {{0, 1, 0, true},   {9, 1, 1, true},  {10, 1, 2, true},
                        {11, 1, 0, false}, {3, 0, 0, false}, {4, 1, 3, true},
                        {5, 1, 4, true},   {6, 1, 5, false}, {0xFFFFFFFF, 1, 0, false}};
    // The counter rises for each row, since a held one draws nothing and the rows that expect
    // nothing would then pass for the wrong reason.
    uint32_t counter = 0;
    for (const Row& row : rows)
    {
        load(Block(kBlockBytes)
                 .header(1)
                 .counter(++counter)
                 .series(0, {0.1f, 0.1f, 0.5f, 0.9f, 0.9f, 0.2f}, 600, row.colour, row.style,
                         row.enabled));
        const uint32_t before = g.getSeriesDrawCount();
        g.renderMultiGraph();
        EXPECT_EQ(g.getSeriesDrawCount() - before, row.drawn ? 1u : 0u)
            << "colour " << row.colour << " style " << row.style;
    }
    // An empty colour slot is skipped too.
    g.setColour(nullptr, 2);
    load(Block(kBlockBytes)
             .header(1)
             .counter(++counter)
             .series(0, {0.1f, 0.1f, 0.5f, 0.9f}, 600, 2));
    const uint32_t before = g.getSeriesDrawCount();
    g.renderMultiGraph();
    EXPECT_EQ(g.getSeriesDrawCount(), before);
}

// The draw count, not the image, tells whether a render did any work, because in fast mode the
// kept picture looks the same either way.
TEST_F(MultiDataGraph, AnUnchangedCounterRedrawsNothingUnlessItIsNotPresent)
{
    AM_View_MultiDataGraph& g = graph();
    Block b = Block(kBlockBytes).header(1).counter(7).series(0, {0.1f, 0.1f, 0.9f, 0.9f}, 600);
    load(b);
    g.renderMultiGraph();
    const uint32_t first = g.getSeriesDrawCount();
    g.renderMultiGraph();
    EXPECT_EQ(g.getSeriesDrawCount(), first);
    load(b.counter(8));
    g.renderMultiGraph();
    EXPECT_EQ(g.getSeriesDrawCount(), first + 1);
    // The value 8 is the one already drawn, but with its presence byte at 0 it says nothing about
    // the data, so both of the next renders draw: one draw for the counter 8 and two for these
    // make first + 3.
    load(b.counter(8, 0));
    g.renderMultiGraph();
    g.renderMultiGraph();
    EXPECT_EQ(g.getSeriesDrawCount(), first + 3);
}

// With "DoUpdate" at 0 the timer invalidates on every third tick, starting at the second, and
// renders nothing; at 1 it renders on each tick. The nine ticks cover three full rounds, so the
// phase is checked too.
TEST_F(MultiDataGraph, WithDoUpdateAtZeroOnlyEveryThirdTickInvalidates)
{
    AM_View_MultiDataGraph& g = graph();
    g.connectParameterPort(AM_View_MultiDataGraph::kUpdatePort,
                           provider.getParamInfo(update, false));
    load(Block(kBlockBytes).header(1).series(0, {0.1f, 0.1f, 0.9f, 0.9f}, 600));
    // Counts are compared with this baseline because setting up the graph may already have raised
    // them.
    const uint32_t renders = g.getRenderCount();
    std::vector<int32_t> invalidatedAt;
    for (int32_t tick = 1; tick <= 9; ++tick)
    {
        const uint32_t before = g.getInvalidationCount();
        g.timer();
        if (g.getInvalidationCount() != before)
            invalidatedAt.push_back(tick);
    }
    EXPECT_EQ(invalidatedAt, (std::vector<int32_t>{2, 5, 8}));
    EXPECT_EQ(g.getRenderCount(), renders);
    provider.setValue(update, 1.0f);
    for (int32_t tick = 0; tick < 4; ++tick)
        g.timer();
    EXPECT_EQ(g.getRenderCount(), renders + 4);
}

// The first part checks the arithmetic for one pixel, the second its effect on a whole image in a
// mode with trails.
TEST_F(MultiDataGraph, TheTintSaturatesAndAnEmptyBlurColourClearsTheTrails)
{
    struct Row
    {
        uint8_t in[4]; // blue, green, red, alpha
        float tint[4]; // red, green, blue, alpha
        uint8_t out[4];
    };
    // Pixel bytes run blue, green, red, alpha and the tint red, green, blue, alpha. In the third
    // row red is 80 * 0.5 = 40, green 40 * 2 = 80 and alpha 200 * 0.5 = 100; blue stays at 200 * 1
    // and is then limited to the alpha, 100. In the first, 510 is limited to 255.
    const Row rows[] = {
        {{255, 255, 255, 255}, {2, 2, 2, 2}, {255, 255, 255, 255}},
        {{100, 100, 100, 200}, {1, 1, 1, 1}, {100, 100, 100, 200}},
        {{200, 40, 80, 200}, {0.5f, 2, 1, 0.5f}, {100, 80, 40, 100}},
        {{10, 20, 30, 40}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Row& row : rows)
    {
        uint8_t pixel[4] = {};
        AM_View_MultiDataGraph::tintPixel(pixel, row.in, row.tint);
        for (int32_t k = 0; k < 4; ++k)
            EXPECT_EQ(pixel[k], row.out[k]) << "channel " << k;
    }

    AM_View_MultiDataGraph::setGraphMode(AM_View_DataGraph::kGlow);
    // The render takes its mode from this preference, so the preference is set along with the
    // static mode.
    viewMan->setUserPreference("MultiDataGraph", "Graph Mode", "glow", 0, 1);
    AM_View_MultiDataGraph& g = graph();
    load(Block(kBlockBytes).header(1).counter(1).series(0, {0.1f, 0.1f, 0.9f, 0.9f}, 600));
    g.renderMultiGraph();
    AM_AGG_Context* image = g.getImage();
    ASSERT_NE(image, nullptr);
    auto lit = [&]
    {
        size_t n = 0;
        const uint8_t* p = image->getPixels();
        // The pixels are walked as one run, which is right as long as a row has no padding behind
        // its width.
        for (int32_t i = 0; i < image->getWidth() * image->getHeight(); ++i)
            n += p[4 * i + 3] != 0 ? 1 : 0;
        return n;
    };
    EXPECT_GT(lit(), 0u);
    // No blur colour was set, so the old frame is tinted to nothing, and the held counter adds no
    // new one. In fast or eco mode the same second render would keep the picture.
    g.renderMultiGraph();
    EXPECT_EQ(lit(), 0u) << "the unchanged counter draws nothing over the vanished frame";
}

TEST_F(MultiDataGraph, TheImageFollowsTheEditorsScaleAcrossTheWholeGraph)
{
    // After the view menu rescales the open editor the series spans the
    // rescaled graph, not the part the old scale covered.
    AM_View_MultiDataGraph& g = graph();
    // The image is fetched anew at each call, since a change of scale may replace it and leave an
    // older pointer behind.
    const auto extent = [&] { return litExtent(*g.getImage()); };
    load(Block(kBlockBytes).header(1).counter(1).series(0, {0.1f, 0.1f, 0.9f, 0.9f}, 600));
    g.renderMultiGraph();
    ASSERT_NE(g.getImage(), nullptr);
    const std::vector<int> atOne = extent();
    ASSERT_GE(atOne[1], atOne[0]);
    uint32_t counter = 1;
    for (const float scale : {2.0f, 0.5f})
    {
        // The scale is set before the load and the render, and the raised counter makes this a
        // normal redraw; the held counter has a test of its own.
        viewMan->setScale(scale);
        load(Block(kBlockBytes)
                 .header(1)
                 .counter(++counter)
                 .series(0, {0.1f, 0.1f, 0.9f, 0.9f}, 600));
        g.renderMultiGraph();
        EXPECT_FLOAT_EQ(g.getImage()->getScale(), scale);
        EXPECT_EQ(g.getImage()->getWidth(), static_cast<int>(104 * scale));
        const std::vector<int> now = extent();
        // All four edges are checked, as an image that had grown with its series still at the old
        // scale would keep the old right and bottom edges. Two pixels are left for line width and
        // rounding.
        for (size_t k = 0; k < now.size(); ++k)
            EXPECT_NEAR(now[k], atOne[k] * scale, 2.0) << "scale " << scale << " edge " << k;
    }
}

// A module that raises its change counter only when its data changes: the
// graph drawn at one scale or size is drawn again at the next, though the
// counter held still.
TEST_F(MultiDataGraph, AHeldCounterIsDrawnAgainAtTheEditorsNewScaleAndSize)
{
    AM_View_MultiDataGraph& g = graph();
    load(Block(kBlockBytes).header(1).counter(7).series(0, {0.1f, 0.1f, 0.9f, 0.9f}, 600));
    g.renderMultiGraph();
    const std::vector<int> atOne = litExtent(*g.getImage());
    ASSERT_GE(atOne[1], atOne[0]);
    for (const float scale : {1.5f, 2.0f, 1.0f})
    {
        // There is no render call after this: the change of scale must itself leave a freshly
        // drawn image, though the counter is still 7.
        viewMan->setScale(scale);
        const std::vector<int> now = litExtent(*g.getImage());
        for (size_t k = 0; k < now.size(); ++k)
            EXPECT_NEAR(now[k], atOne[k] * scale, 2.0) << "scale " << scale << " edge " << k;
    }
    // Growing by the graph's own size doubles it to 208 by 108. The loop above ends at scale 1,
    // which the comparison with twice the first extent needs.
    g.growBy(0, 0, 104, 54, false);
    const std::vector<int> doubled = litExtent(*g.getImage());
    ASSERT_GE(doubled[1], doubled[0]) << "nothing drawn after the graph was made larger";
    EXPECT_NEAR(doubled[1], 2 * atOne[1], 4.0);
}

// Without trails (eco, fast) a render whose change counter held still
// keeps the picture drawn for it, its alpha mask applied once.
TEST_F(MultiDataGraph, WithoutTrailsAHeldCounterKeepsThePicture)
{
    struct HalfMask : AM_Graphic
    {
        explicit HalfMask(AM_ViewMan* owner) : AM_Graphic(owner, 0)
        {
            setWidth(104);
            setHeight(54);
        }
        void paint(AM_Context* context, const AM_Rect& r, float, float, float, AM_Colour*,
                   AM_Colour*) override
        {
            // Half alpha shows a repeated use: a pixel of 200 becomes 100 after one pass and 50
            // after two, so the byte comparison below would fail.
            context->setColour(1.0f, 1.0f, 1.0f, 0.5f);
            context->fillRect(r);
        }
    };
    AM_View_MultiDataGraph& g = graph();
    auto* mask = new HalfMask(viewMan.get());
    viewMan->addGraphic(mask);
    uint32_t counter = 0;
    for (const int32_t mode : {AM_View_DataGraph::kEco, AM_View_DataGraph::kFast})
        for (AM_Graphic* withMask :
             {static_cast<AM_Graphic*>(nullptr), static_cast<AM_Graphic*>(mask)})
        {
            SCOPED_TRACE(std::string(AM_View_DataGraph::getModeNames()[mode].c_str()) +
                         (withMask ? " with a mask" : ""));
            viewMan->setUserPreference("MultiDataGraph", "Graph Mode",
                                       AM_View_DataGraph::getModeNames()[mode].c_str(), 0, 1);
            g.setGraphic(withMask, AM_View_MultiDataGraph::kAlphaMaskGraphic);
            // The counter goes on rising through the four combinations, so each starts with a new
            // drawing under its own mode and mask.
            load(Block(kBlockBytes)
                     .header(1)
                     .counter(++counter)
                     .series(0, {0.1f, 0.1f, 0.9f, 0.9f}, 600));
            g.renderMultiGraph();
            const AM_AGG_Context& image = *g.getImage();
            const size_t bytes = 4u * static_cast<size_t>(image.getStride() * image.getHeight());
            // The bytes are copied because the image's own memory may be drawn over by the ticks
            // that follow.
            const std::vector<uint8_t> drawn(image.getPixels(), image.getPixels() + bytes);
            ASSERT_GT(litExtent(image)[1], -1);
            const uint32_t renders = g.getRenderCount();
            for (int32_t tick = 0; tick < 6; ++tick)
                g.timer();
            // Unless the timer really rendered, an unchanged picture would prove nothing.
            ASSERT_GT(g.getRenderCount(), renders);
            EXPECT_TRUE(std::equal(drawn.begin(), drawn.end(), image.getPixels()));
        }
    g.setGraphic(nullptr, AM_View_MultiDataGraph::kAlphaMaskGraphic);
}

// The "Blur" port softens the background graphic over the same length of
// the skin at every editor scale: its smear across a sharp edge spans
// twice the device pixels at 200 % as at 100 %.
TEST_F(MultiDataGraph, TheBackgroundBlurReachesAsFarAtEveryScale)
{
    AM_View_MultiDataGraph& g = graph({0, 0, 60, 20});
    auto* picture = new HalfFilled(viewMan.get(), 60, 20);
    viewMan->addGraphic(picture);
    g.setGraphic(picture, AM_View_MultiDataGraph::kBackgroundGraphic);
    provider.setValue(blur, 40.0f); // a radius of 4 units
    g.connectParameterPort(AM_View_MultiDataGraph::kBlurPort, provider.getParamInfo(blur, false));
    // The device pixels of the middle row that are neither clear nor opaque.
    const auto smear = [&](float scale)
    {
        viewMan->setScale(scale);
        const int w = static_cast<int>(60 * scale);
        const int h = static_cast<int>(20 * scale);
        // A new, cleared window at device size for each scale, so alpha in it comes from this one
        // draw.
        AM_AGG_Context window(w, h);
        window.setScale(scale);
        window.clear();
        g.draw(&window);
        int soft = 0;
        for (int x = 0; x < w; ++x)
        {
            const uint8_t a = window.getPixels()[4 * (static_cast<size_t>(h / 2) * w + x) + 3];
            // The limits 8 and 247 leave out pixels that are clear or opaque up to rounding, so
            // what is counted is the smear at the edge in the middle of the graph.
            soft += a > 8 && a < 247 ? 1 : 0;
        }
        return soft;
    };
    const int atOne = smear(1.0f);
    // The unblurred edge falls on a whole pixel and would count almost nothing, so this shows that
    // the blur is active before its reach is compared.
    ASSERT_GT(atOne, 2);
    for (const float scale : {1.5f, 2.0f})
        EXPECT_NEAR(smear(scale), atOne * scale, 2.0 * scale) << "scale " << scale;
}

// Another background graphic chosen in the skin editor, of another size
// than the one before, is drawn whole over the graph at every scale.
TEST_F(MultiDataGraph, AnotherBackgroundGraphicIsDrawnWholeOverTheGraph)
{
    AM_View_MultiDataGraph& g = graph({0, 0, 60, 20});
    // Both graphics have the 3 to 1 shape of the graph, so each has to be stretched by one factor,
    // 5 for the small and a half for the large, and its edge then falls at x = 30.
    auto* small = new HalfFilled(viewMan.get(), 12, 4);
    auto* large = new HalfFilled(viewMan.get(), 120, 40);
    viewMan->addGraphic(small);
    viewMan->addGraphic(large);
    // The small graphic comes first and last, so the change is tried to a larger one and back to a
    // smaller one at each scale.
    for (const float scale : {1.0f, 2.0f})
        for (AM_Graphic* picture :
             {static_cast<AM_Graphic*>(small), static_cast<AM_Graphic*>(large),
              static_cast<AM_Graphic*>(small)})
        {
            viewMan->setScale(scale);
            g.setGraphic(picture, AM_View_MultiDataGraph::kBackgroundGraphic);
            const int w = static_cast<int>(60 * scale);
            const int h = static_cast<int>(20 * scale);
            AM_AGG_Context window(w, h);
            window.setScale(scale);
            window.clear();
            g.draw(&window);
            const auto alpha = [&](float x, float y)
            {
                return window.getPixels()[4 * (static_cast<size_t>(y * scale) * w +
                                               static_cast<size_t>(x * scale)) +
                                          3];
            };
            const std::string trace = "scale " + std::to_string(scale) + ", graphic " +
                                      std::to_string(picture->getWidth());
            // Drawn at its own size the small graphic would miss (10, 10), and the large one would
            // cover (40, 10) with white; the four probes tell both from a picture that fits the
            // graph.
            EXPECT_GE(alpha(10, 10), 250) << trace;
            EXPECT_GE(alpha(20, 3), 250) << trace;
            EXPECT_LE(alpha(40, 10), 5) << trace;
            EXPECT_LE(alpha(55, 17), 5) << trace;
        }
}

// "RenderData" bound to another module's block in the skin editor: its
// series are drawn, though its change counter is the one drawn last.
TEST_F(MultiDataGraph, ABlockBoundInPlaceOfAnotherIsDrawnWhateverItsCounter)
{
    AM_View_MultiDataGraph& g = graph();
    // This series spans x from 2 to 22 pixels and the one in the other block 82 to 102, so the
    // limits 40, 60 and 90 tell which of them is in the image.
    load(Block(kBlockBytes).header(1).counter(5).series(0, {0.0f, 0.5f, 0.2f, 0.5f}, 600));
    const Block right =
        Block(kBlockBytes).header(1).counter(5).series(0, {0.8f, 0.5f, 1.0f, 0.5f}, 600);
    // load() writes to the "Series" block alone, so the second block is filled directly.
    std::memcpy(provider.block(otherData).data(), right.bytes.data(), right.bytes.size());
    for (const char* mode : {"fast", "glow"})
    {
        viewMan->setUserPreference("MultiDataGraph", "Graph Mode", mode, 0, 1);
        // Each mode starts from the first block again, because the previous round left the second
        // one bound.
        g.connectParameterPort(AM_View_MultiDataGraph::kRenderDataPort,
                               provider.getParamInfo(data, false));
        g.renderMultiGraph();
        ASSERT_LT(litExtent(*g.getImage())[1], 40) << mode;
        g.connectParameterPort(AM_View_MultiDataGraph::kRenderDataPort,
                               provider.getParamInfo(otherData, false));
        g.renderMultiGraph();
        const std::vector<int> now = litExtent(*g.getImage());
        // The left edge is checked as well, so a picture with the old series still in it fails.
        EXPECT_GT(now[0], 60) << mode;
        EXPECT_GT(now[1], 90) << mode;
    }
}

// The look of the graph edited in the skin editor (a series' colour slot,
// the colour itself, the line width, the alpha mask) shows at the next
// render, though the module's change counter held still.
TEST_F(MultiDataGraph, AnEditedLookIsDrawnThoughTheCounterHeld)
{
    AM_View_MultiDataGraph& g = graph();
    // The y of 0.49 maps to 52 - 24.5 = 27.5, the middle of a pixel row, so a line of width 1
    // fills one row cleanly and a thicker one visibly lights more.
    load(Block(kBlockBytes).header(1).counter(3).series(0, {0.0f, 0.49f, 1.0f, 0.49f}, 600));
    // The colour (blue, green, red, alpha) and the lit rows of column 80.
    const auto column = [&]
    {
        g.renderMultiGraph();
        const AM_AGG_Context& image = *g.getImage();
        std::vector<int> seen;
        int rows = 0;
        for (int y = 0; y < image.getHeight(); ++y)
        {
            const uint8_t* p =
                image.getPixels() + 4 * (static_cast<size_t>(y) * image.getStride() + 80);
            // Faint rows at the edge of the line are left out, so neither the row count nor the
            // colour taken from the last lit row depends on them.
            if (p[3] > 200)
            {
                ++rows;
                seen.assign(p, p + 4);
            }
        }
        seen.push_back(rows);
        return seen;
    };
    const std::vector<int> first = column();
    // Four colour bytes and the row count make five; with no lit pixel in the column there would
    // be just the count.
    ASSERT_EQ(first.size(), 5u);
    struct Edit
    {
        const char* what;
        std::function<void()> make;
    };
    // Column 80 lies in the right half, which this mask leaves clear, so the line vanishes there
    // once the mask is set.
    auto* mask = new HalfFilled(viewMan.get(), 104, 54);
    viewMan->addGraphic(mask);
    // The edits build on one another: changing colours[2] shows just because the edit before it
    // put that colour into slot 0.
    const Edit edits[] = {
        {"another colour slot", [&] { g.setColour(colours[2], 0); }},
        {"the colour changed", [&] { colours[2]->setRGBA(0x2040C0FF); }},
        {"a thicker line", [&] { g.setProperty("Line Width Normal", 0, "4"); }},
        {"an alpha mask", [&] { g.setGraphic(mask, AM_View_MultiDataGraph::kAlphaMaskGraphic); }},
    };
    for (const char* mode : {"fast", "eco"})
    {
        viewMan->setUserPreference("MultiDataGraph", "Graph Mode", mode, 0, 1);
        // The look is put back before the second mode, since the edits of the first round are
        // still in place and would otherwise change nothing.
        g.setColour(colours[0], 0);
        colours[2]->setRGBA(kPalette[2]);
        g.setProperty("Line Width Normal", 0, "1");
        g.setGraphic(nullptr, AM_View_MultiDataGraph::kAlphaMaskGraphic);
        std::vector<int> before = column();
        for (const Edit& edit : edits)
        {
            edit.make();
            const std::vector<int> now = column();
            EXPECT_NE(now, before) << mode << ": " << edit.what;
            before = now;
        }
    }
}

// The axes zoomed through the "RenderConfig" block while the module's data
// and its change counter hold still: the series are drawn on the new axes.
TEST_F(MultiDataGraph, AZoomOfTheAxesIsDrawnThoughTheCounterHeld)
{
    AM_View_MultiDataGraph& g = graph();
    load(Block(kBlockBytes).header(1).counter(9).series(0, {0.1f, 0.1f, 0.9f, 0.9f}, 600));
    const auto zoom = [&](float top, uint32_t yLog)
    {
        // The four floats and the two flag words at 16 and 20 fill the 24 bytes of the block. One
        // flag value goes to both words.
        const float ranges[4] = {0.01f, top, 0.0f, top};
        std::memcpy(provider.block(config).data(), ranges, sizeof ranges);
        std::memcpy(provider.block(config).data() + 16, &yLog, sizeof yLog);
        std::memcpy(provider.block(config).data() + 20, &yLog, sizeof yLog);
    };
    zoom(1.0f, 0);
    g.connectParameterPort(AM_View_MultiDataGraph::kRenderConfigPort,
                           provider.getParamInfo(config, false));
    for (const char* mode : {"fast", "glow"})
    {
        viewMan->setUserPreference("MultiDataGraph", "Graph Mode", mode, 0, 1);
        zoom(1.0f, 0);
        g.renderMultiGraph();
        std::vector<int> before = litExtent(*g.getImage());
        // With the axis ending at 1 the last point, 0.9, lies at x = 92; ending at 2 it moves to
        // about 47, so the extents must differ after the zoom.
        ASSERT_GT(before[1], 80) << mode;
        for (const auto& [top, yLog] : {std::pair{2.0f, 0u}, std::pair{2.0f, 1u}})
        {
            zoom(top, yLog);
            g.renderMultiGraph();
            const std::vector<int> now = litExtent(*g.getImage());
            // A blank image would differ from the earlier one too, so the series must first be
            // shown to be there.
            EXPECT_GE(now[1], 0) << mode << " " << top << " " << yLog;
            EXPECT_NE(now, before) << mode << " " << top << " " << yLog;
            before = now;
        }
    }
}

// The "Border" is framed into the graph's image once per picture: painted
// again and again between renders (a translucent border at 100 %, an
// opaque one at 150 %, where its inner edge covers half a pixel), the
// window shows the same frame each time.
TEST_F(MultiDataGraph, RepaintsDoNotThickenTheBorder)
{
    AM_View_MultiDataGraph& g = graph({0, 0, 60, 40});
    load(Block(kBlockBytes).header(1).counter(1).series(0, {0.5f, 0.5f, 0.6f, 0.6f}, 600));
    auto* opaque = new AM_Colour(viewMan.get(), "opaque border", 0xFFFFFFFF);
    // A translucent border shows repeated framing as growing alpha; an opaque one shows it just
    // where it covers a pixel in part.
    auto* translucent = new AM_Colour(viewMan.get(), "translucent border", 0xFFFFFF60);
    viewMan->addColour(opaque);
    viewMan->addColour(translucent);
    struct Row
    {
        float scale;
        AM_Colour* border;
    };
    for (const Row& row : {Row{1.0f, translucent}, Row{1.5f, opaque}, Row{2.0f, translucent}})
    {
        SCOPED_TRACE(row.scale);
        viewMan->setScale(row.scale);
        g.setColour(row.border, AM_View_MultiDataGraph::kBorderColour);
        const int w = static_cast<int>(60 * row.scale);
        const int h = static_cast<int>(40 * row.scale);
        const auto paint = [&]
        {
            // The window is new for each paint, so a border that thickens can come from the
            // graph's own image and not from what an earlier paint left behind.
            AM_AGG_Context window(w, h);
            window.setScale(row.scale);
            window.clear();
            g.draw(&window);
            return std::vector<uint8_t>(window.getPixels(),
                                        window.getPixels() + 4 * static_cast<size_t>(w * h));
        };
        const std::vector<uint8_t> first = paint();
        for (int32_t again = 0; again < 3; ++again)
            EXPECT_TRUE(paint() == first) << "paint " << again + 2;
        // The counter is still 1, so this render has to keep the framed picture without framing it
        // a second time.
        g.renderMultiGraph();
        EXPECT_TRUE(paint() == first) << "after a render";
    }
    // Another border colour shows from the next render on, the module's
    // counter still the same.
    auto* red = new AM_Colour(viewMan.get(), "red border", 0xFF0000FF);
    viewMan->addColour(red);
    g.setColour(red, AM_View_MultiDataGraph::kBorderColour);
    g.renderMultiGraph();
    // The window matches the last row of the loop, a graph of 60 by 40 at scale 2.
    AM_AGG_Context window(120, 80);
    window.setScale(2.0f);
    window.clear();
    g.draw(&window);
    // The first pixel of row 40, halfway down the left edge, lies in the border. The bytes are
    // blue, green, red, alpha, so opaque red reads 0, 0, 255, 255.
    const uint8_t* edge = window.getPixels() + 4 * (40 * 120);
    EXPECT_EQ((std::vector<int>{edge[0], edge[1], edge[2], edge[3]}),
              (std::vector<int>{0, 0, 255, 255}));
}

// The image lands on the window one image pixel on one window pixel at
// every scale, also where a graph of odd size ends within a pixel at 150 %
// (201 units, 301.5 pixels): there its 301 whole pixels were stretched over
// the half pixel more, which blurred the series and the border.
TEST_F(MultiDataGraph, TheImageIsShownUnstretchedAtEveryScaleAndSize)
{
    auto* border = new AM_Colour(viewMan.get(), "border", 0xFFFFFFFF);
    viewMan->addColour(border);
    // The 51 points take 408 bytes and end at 808 when placed at 400, clear of the record and of
    // the end of the block. A curve has slanted edges all along, which stretching would alter.
    std::vector<float> wave;
    for (int i = 0; i <= 50; ++i)
    {
        wave.push_back(static_cast<float>(i) / 50.0f);
        wave.push_back(0.5f + 0.4f * std::sin(static_cast<float>(i) * 0.3f));
    }
    load(Block(kBlockBytes).header(1).axes(0, 1, 0, 1).series(0, wave, 400));
    for (const AM_Rect bounds : {AM_Rect{10, 10, 200, 100}, AM_Rect{10, 10, 201, 101}})
        for (const float scale : {1.0f, 1.5f, 2.0f})
        {
            SCOPED_TRACE(std::to_string(bounds.w) + " at " + std::to_string(scale));
            viewMan->setScale(scale);
            AM_View_MultiDataGraph& g = graph(bounds);
            g.setColour(border, AM_View_MultiDataGraph::kBorderColour);
            // 230 by 130 units hold the larger graph, which ends at 211 and 111.
            const int w = static_cast<int>(230 * scale), h = static_cast<int>(130 * scale);
            AM_AGG_Context window(w, h);
            window.setScale(scale, static_cast<float>(w), static_cast<float>(h));
            window.clear();
            g.draw(&window);
            const AM_AGG_Context* image = g.getImage();
            ASSERT_NE(image, nullptr);
            // The size in pixels is cut off, not rounded: 201 * 1.5 gives 301.
            EXPECT_EQ(image->getWidth(), static_cast<int>(bounds.w * scale));
            // Two blank pictures would match as well, so something must have been drawn.
            ASSERT_GT(litExtent(*image)[1], 0);
            // Ten units are 10, 15 and 20 pixels at the three scales, so the graph begins on a
            // whole pixel and the window can be compared with the image directly.
            const int corner = static_cast<int>(10 * scale);
            EXPECT_EQ(qxr_test::pixelsUnlikePicture(window, *image, corner, corner, 0,
                                                    image->getHeight()),
                      0);
            if (scale == 1.5f && bounds.w == 201)
            {
                EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) +
                                                   "/multi_data_graph_odd_150.png",
                                               window.getPixels(), w, h));
            }
        }
}

// A mask graphic of another size than the graph is painted into the mask
// once, not at every render, and again when the editor's scale changes the
// graph's image.
TEST_F(MultiDataGraph, TheAlphaMaskIsPaintedOncePerImage)
{
    struct CountingMask : AM_Graphic
    {
        // At 50 by 30 the mask differs from the graph in size, so it has to be painted to fit the
        // image.
        explicit CountingMask(AM_ViewMan* owner) : AM_Graphic(owner, 0)
        {
            setWidth(50);
            setHeight(30);
        }
        void paint(AM_Context* context, const AM_Rect& r, float, float, float, AM_Colour*,
                   AM_Colour*) override
        {
            ++painted;
            context->setColour(1.0f, 1.0f, 1.0f, 0.5f);
            context->fillRect(r);
        }
        int painted = 0;
    };
    AM_View_MultiDataGraph& g = graph();
    auto* mask = new CountingMask(viewMan.get());
    viewMan->addGraphic(mask);
    g.setGraphic(mask, AM_View_MultiDataGraph::kAlphaMaskGraphic);
    // The rising counter makes each of the three renders a real redraw that needs the mask, yet it
    // may be painted just once.
    for (uint32_t counter = 1; counter <= 3; ++counter)
    {
        load(
            Block(kBlockBytes).header(1).counter(counter).series(0, {0.1f, 0.1f, 0.9f, 0.9f}, 600));
        g.renderMultiGraph();
    }
    EXPECT_EQ(mask->painted, 1);
    viewMan->setScale(2.0f);
    load(Block(kBlockBytes).header(1).counter(4).series(0, {0.1f, 0.1f, 0.9f, 0.9f}, 600));
    g.renderMultiGraph();
    // The new scale costs exactly one more painting, counting both the change of scale and the
    // render after it.
    EXPECT_EQ(mask->painted, 2);
}

// The menu depends on the binding: "fire" is offered to a graph with render data and not to one
// without.
TEST_F(MultiDataGraph, TheModeMenuOffersFireAndWindWithRenderDataAndStoresItsPreference)
{
    AM_View_MultiDataGraph& g = graph();
    // The choice is queued before the press, so that it is waiting when the menu opens inside
    // mouseDown.
    menus().choices.push_back("wind");
    g.mouseDown({5, 5}, 2);
    const MenuViewMan::Shown& shown = menus().lastMenu();
    EXPECT_TRUE(shown.has("fire"));
    EXPECT_TRUE(shown.has("wind"));
    EXPECT_EQ(AM_View_MultiDataGraph::getGraphMode(), AM_View_DataGraph::kWind);
    EXPECT_STREQ(viewMan->getPreference("MultiDataGraph", "Graph Mode", 0), "wind");
    EXPECT_NE(AM_View_DataGraph::getGraphMode(), AM_View_DataGraph::kWind)
        << "the data graph keeps its own mode";
    // This graph is added without graph(), so its render data port stays unbound.
    AM_View_MultiDataGraph& unbound = add<AM_View_MultiDataGraph>({0, 0, 50, 50});
    unbound.mouseDown({5, 5}, 2);
    EXPECT_FALSE(menus().lastMenu().has("fire"));
}

// A press edits no parameter: the mode menu over render data that changes
// while it is up leaves no step of the history, and no press tells the host
// that an edit of the blur parameter began.
TEST_F(MultiDataGraph, APressOpensNoGestureAndNoStepOfTheHistory)
{
    AM_View_MultiDataGraph& g = graph({100, 100, 104, 54});
    // The parameter is marked as published so that an edit of it would be one to report to the
    // host, which gives the empty gesture list its meaning.
    provider.getParamInfo(blur, false)->flags |= AM_ParamFlag::kPublished;
    g.connectParameterPort(AM_View_MultiDataGraph::kBlurPort, provider.getParamInfo(blur, false));
    // Byte 100 lies between the counter and the first record, so the block changes without its
    // header or series changing.
    menus().whileShown = [&] { provider.block(data)[100] = 7; };
    menus().choices.push_back("glow");
    // Button 2 opens the mode menu and 0 is an ordinary press. Both go through the view manager
    // and not straight to the graph, so its handling of presses is covered too.
    for (uint32_t button : {2u, 0u})
    {
        AM_Point at{150, 120};
        viewMan->handleMouseDown(at, button);
        viewMan->handleMouseUp(at);
    }
    // The stored mode shows that the menu did open and take the choice, without which the two
    // checks below would hold trivially.
    EXPECT_EQ(AM_View_MultiDataGraph::getGraphMode(), AM_View_DataGraph::kGlow);
    EXPECT_EQ(viewMan->getUndoHistory(), nullptr);
    EXPECT_TRUE(provider.gestures.empty());
}

// The five series cover the styles 0 to 4 with different colours, and each mode has to draw all of
// them. The picture is written out for viewing and not compared with another.
TEST_F(MultiDataGraph, AllStylesInEveryModeAreDrawnIntoAPicture)
{
    AM_View_MultiDataGraph& g = graph({0, 0, 240, 140});
    g.setColour(background, AM_View_MultiDataGraph::kBackgroundColour);
    auto* blurColour = new AM_Colour(viewMan.get(), "blurtint", 0x60A0FF90);
    viewMan->addColour(blurColour);
    g.setColour(blurColour, AM_View_MultiDataGraph::kBlurColour);
    Block b(kBlockBytes);
    // The y range of 1.2 either way leaves room above and below the sine, which reaches 1 and -1.
    b.header(5).axes(-1.2f, 1.2f, 0, 1);
    std::vector<float> wave;
    for (int32_t i = 0; i < 24; ++i)
    {
        const float x = static_cast<float>(i) / 23.0f;
        wave.push_back(x);
        wave.push_back(std::sin(x * 6.2832f));
    }
    // The records end at 328 and the 24 points of the wave take 400 to 591, so the points at 600
    // and beyond do not overlap them.
    b.series(0, wave, 400, 0, 0);
    b.series(1, {0.1f, -0.8f, 0.3f, -0.2f, 0.2f, -1.0f}, 600, 3, 1);
    b.series(2, {0.6f, 0.2f, 0.8f, 0.9f, 0.95f, 0.1f}, 650, 6, 2);
    b.series(3, {0.45f, 0.5f, 0.5f, 0.7f, 0.55f, 0.3f}, 700, 8, 3);
    b.series(4, {0.2f, 1.0f, 0.4f, 0.8f}, 750, 9, 4);
    uint32_t counter = 0;
    for (int32_t mode = 0; mode < AM_View_DataGraph::kModeCount; ++mode)
    {
        viewMan->setUserPreference("MultiDataGraph", "Graph Mode",
                                   AM_View_DataGraph::getModeNames()[mode].c_str(), 0, 1);
        // A new counter value for each mode, as a held one could leave the draw count unchanged.
        load(b.counter(++counter));
        const uint32_t before = g.getSeriesDrawCount();
        EXPECT_NO_THROW(g.renderMultiGraph());
        EXPECT_EQ(g.getSeriesDrawCount() - before, 5u) << "mode " << mode;
        EXPECT_EQ(AM_View_MultiDataGraph::getGraphMode(), mode);
    }
    // The draw comes after the loop, so the saved picture shows the graph in the last mode.
    AM_AGG_Context window(240, 140);
    window.clear();
    g.draw(&window);
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/multi_data_graph.png",
                                   window.getPixels(), window.getWidth(), window.getHeight()));
}

} // namespace
