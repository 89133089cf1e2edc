// The polygon fills of the drawing context: exact-area coverage swept row
// by row (or column by column for tall polygons with many edges), and the
// tiled fill of the whole buffer. Coverage is the signed area of the
// polygon inside each pixel, non-zero by sum: overlapping sub-paths add and
// the magnitude is clamped to 1.
#include "AM_View/AM_BlendModes.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_DrawingScratch.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_math.h"

#include <algorithm>
#include <cmath>

namespace
{

// The sweep hands tall polygons with more edges than this to the columns.
constexpr size_t kColumnSweepEdges = 100;
// Pieces of an edge thinner than this within a band add nothing.
constexpr float kThinnestPiece = 0.000001f;

struct EdgeTotals
{
    double horizontal = 0.0;
    double vertical = 0.0;
};

void logBrokenEdge(int count, int i, float ax, float ay, float bx, float by)
{
    AM_STD::log("numSegments %d", count);
    AM_STD::log("i %d", i);
    AM_STD::log("A.x %.7f", static_cast<double>(ax));
    AM_STD::log("A.y %.7f", static_cast<double>(ay));
    AM_STD::log("B.x %.7f", static_cast<double>(bx));
    AM_STD::log("B.y %.7f", static_cast<double>(by));
    AM_STD::log("height NaN");
    AM_STD::log("height %f", static_cast<double>(by - ay));
}

// The edges of the point list in device pixels (x and y swapped when
// transposed). Every sub-path is closed; its end is a separator or the end
// of the list, so nothing is written after the caller's last point.
void buildEdges(const AM_Point* points, int count, float scale, float ox, float oy, bool transposed,
                std::vector<AM_FillEdge>& edges, EdgeTotals& totals)
{
    edges.clear();
    int start = 0;
    for (int i = 0; i < count; ++i)
    {
        if (isPathSeparator(points[i]))
        {
            start = i + 1;
            continue;
        }
        const int next = i + 1 < count && !isPathSeparator(points[i + 1]) ? i + 1 : start;
        if (next == i)
            continue;
        float ax = points[i].x * scale + ox, ay = points[i].y * scale + oy;
        float bx = points[next].x * scale + ox, by = points[next].y * scale + oy;
        if (transposed)
        {
            std::swap(ax, ay);
            std::swap(bx, by);
        }
        if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by))
        {
            logBrokenEdge(count, i, ax, ay, bx, by);
            continue;
        }
        const float dx = bx - ax;
        const float dy = by - ay;
        totals.horizontal += std::fabs(dx);
        if (dy == 0.0f)
            continue;
        totals.vertical += std::fabs(dy);
        AM_FillEdge e;
        e.direction = dy > 0.0f ? 1.0f : -1.0f;
        if (dy < 0.0f)
        {
            std::swap(ax, bx);
            std::swap(ay, by);
        }
        e.topX = ax;
        e.topY = ay;
        e.bottomX = bx;
        e.bottomY = by;
        e.dxdy = (bx - ax) / (by - ay);
        edges.push_back(e);
    }
}

double ramp(double u)
{
    if (u <= 0.0)
        return 0.0;
    if (u >= 1.0)
        return u - 0.5;
    return 0.5 * u * u;
}

// The coverage deltas of one band: the coverage of cell x is accStart plus
// the deltas of cells 0 to x. touched spans the cells written.
struct Band
{
    float* cells;
    int cellEnd;
    double accStart = 0.0;
    int minCell;
    int maxCell = -1;
    double rightEnd = -1.0;

    Band(float* bandCells, int end) : cells(bandCells), cellEnd(end), minCell(end) {}

    void add(int cell, double delta)
    {
        cells[cell] += static_cast<float>(delta);
        minCell = std::min(minCell, cell);
        maxCell = std::max(maxCell, cell);
    }

    // Adds the piece of an edge between xa and xb within the band, of
    // signed height h: each cell receives the part of h that lies right of
    // the piece within it, exactly.
    void accumulate(float xa, float xb, float h)
    {
        const double l = std::min(xa, xb);
        const double r = std::max(xa, xb);
        rightEnd = std::max(rightEnd, r);
        if (r < 0.0)
        {
            accStart += h;
            return;
        }
        if (!(l < cellEnd))
            return;
        const int cl = AM_math::saturatedInt(std::floor(l));
        const int cr = AM_math::saturatedInt(std::floor(r));
        if (cl == cr)
        {
            const double inCell = h * (1.0 - ((l + r) * 0.5 - cl));
            add(cl, inCell);
            if (cl + 1 < cellEnd)
                add(cl + 1, h - inCell);
            return;
        }
        const double perX = h / (r - l);
        const auto rightOf = [&](int c) { return perX * (ramp(c + 1 - l) - ramp(c + 1 - r)); };
        int c = cl;
        double previous = 0.0;
        if (cl < 0)
        {
            previous = rightOf(-1);
            accStart += previous;
            c = 0;
        }
        const int last = std::min(cr, cellEnd - 1);
        for (; c <= last; ++c)
        {
            const double here = rightOf(c);
            add(c, here - previous);
            previous = here;
        }
        // cr saturates for an edge reaching far past the buffer: compared
        // without adding, it cannot wrap round to a cell before the row.
        if (cr < cellEnd - 1)
            add(cr + 1, h - previous);
    }

    // One past the last cell that may be covered.
    int coveredEnd() const
    {
        const double right = std::ceil(rightEnd);
        const int end = right >= cellEnd ? cellEnd : std::max(maxCell + 1, static_cast<int>(right));
        return std::clamp(end, 0, cellEnd);
    }

    void reset()
    {
        if (maxCell >= minCell)
            std::fill(cells + minCell, cells + maxCell + 1, 0.0f);
    }
};

// The running coverage at the band's pixel firstWritten: the cells left of
// it summed in the row's order, as the row would have summed them (the
// cells before the first one written hold 0), without visiting the pixels.
double coverageBefore(const Band& band, int firstWritten)
{
    double acc = band.accStart;
    for (int k = std::max(band.minCell, 0); k < firstWritten; ++k)
        acc += band.cells[k];
    return acc;
}

// The piece of an edge within the band y0..y1: its x at both ends (kept
// within the edge's own x range) and its signed height; false when it is
// thinner than kThinnestPiece.
bool pieceOf(const AM_FillEdge& e, float y0, float y1, float& xa, float& xb, float& h)
{
    const float top = std::max(e.topY, y0);
    const float bottom = std::min(e.bottomY, y1);
    if (bottom - top < kThinnestPiece)
        return false;
    const float lowX = std::min(e.topX, e.bottomX);
    const float highX = std::max(e.topX, e.bottomX);
    xa = std::clamp(e.topX + (top - e.topY) * e.dxdy, lowX, highX);
    xb = std::clamp(e.topX + (bottom - e.topY) * e.dxdy, lowX, highX);
    h = e.direction * (bottom - top);
    return true;
}

// Sweeps the bands first to last (inclusive) over the edges, sorted here;
// writeBand(band index, Band&) writes each.
template <typename WriteBand>
void sweepBands(std::vector<AM_FillEdge>& edges, std::vector<uint32_t>& active, float* cells,
                int cellEnd, int first, int last, WriteBand&& writeBand)
{
    std::sort(edges.begin(), edges.end(),
              [](const AM_FillEdge& a, const AM_FillEdge& b)
              { return a.topY < b.topY || (a.topY == b.topY && a.bottomY < b.bottomY); });
    active.clear();
    size_t next = 0;
    for (int bandIndex = first; bandIndex <= last; ++bandIndex)
    {
        const float y0 = static_cast<float>(bandIndex);
        const float y1 = y0 + 1.0f;
        while (next < edges.size() && edges[next].topY < y1)
        {
            if (edges[next].bottomY > y0)
                active.push_back(static_cast<uint32_t>(next));
            ++next;
        }
        size_t kept = 0;
        for (const uint32_t index : active)
            if (edges[index].bottomY > y0)
                active[kept++] = index;
        active.resize(kept);

        Band band(cells, cellEnd);
        for (const uint32_t index : active)
        {
            float xa, xb, h;
            if (pieceOf(edges[index], y0, y1, xa, xb, h))
                band.accumulate(xa, xb, h);
        }
        writeBand(bandIndex, band);
        band.reset();
    }
}

// A paint colour with its channels kept within 0..1.
struct FlatColour
{
    float r, g, b, a;
};

FlatColour flat(const AM_Colour& colour)
{
    const auto unit = [](float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; };
    return {unit(colour.red), unit(colour.green), unit(colour.blue), unit(colour.alpha)};
}

uint8_t clampedByte(int v)
{
    return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// Rule "normal": d = ((d × (255 - int(c)) + 127) >> 8) + int(channel × c).
void writeNormal(uint8_t* px, const FlatColour& colour, float c)
{
    const int keep = 255 - static_cast<int>(c);
    px[0] = clampedByte(((px[0] * keep + 127) >> 8) + static_cast<int>(colour.b * c));
    px[1] = clampedByte(((px[1] * keep + 127) >> 8) + static_cast<int>(colour.g * c));
    px[2] = clampedByte(((px[2] * keep + 127) >> 8) + static_cast<int>(colour.r * c));
    px[3] = clampedByte(((px[3] * keep + 127) >> 8) + static_cast<int>(c));
}

uint32_t sourceWord(const FlatColour& colour, float c)
{
    return pixelWord(static_cast<uint32_t>(colour.b * c), static_cast<uint32_t>(colour.g * c),
                     static_cast<uint32_t>(colour.r * c), static_cast<uint32_t>(c));
}

// Rows first to last of the polygon's box within the clip and the buffer;
// false when there are none.
bool bandRange(float boxStart, float boxSize, int clipStart, int clipEnd, int bufferEnd, int& first,
               int& last)
{
    first = AM_math::saturatedInt(std::floor(static_cast<double>(boxStart)));
    if (first >= clipEnd)
        return false;
    last = AM_math::saturatedInt(std::ceil(static_cast<double>(boxStart) + boxSize));
    if (last < clipStart)
        return false;
    first = std::max({first, clipStart, 0});
    // The clip's end is exclusive: the band at clipEnd lies outside it.
    last = std::min({last, clipEnd - 1, bufferEnd - 1});
    return true;
}

float* bandCells(AM_DrawingScratch& scratch, int cellEnd)
{
    if (scratch.cells.size() < static_cast<size_t>(cellEnd) + 2)
        scratch.cells.assign(static_cast<size_t>(cellEnd) + 2, 0.0f);
    return scratch.cells.data();
}

// In the alpha mode the polygon becomes a mask of what was drawn before:
// the rows above and below its bands are cleared.
void clearRowsOutside(uint8_t* pixels, size_t rowBytes, int first, int last, int height)
{
    std::fill(pixels, pixels + static_cast<size_t>(first) * rowBytes, uint8_t(0));
    if (last + 1 < height)
        std::fill(pixels + static_cast<size_t>(last + 1) * rowBytes,
                  pixels + static_cast<size_t>(height) * rowBytes, uint8_t(0));
}

} // namespace

bool AM_Context::readyToFill(const AM_Point* points, int count, AM_Rect& box)
{
    if (!pixels || !points || count < 2)
        return false;
    rectFromPoints(points, count, box);
    if (!paint)
    {
        AM_STD::log("PaintColour is NULL");
        setPaint(&ownColour);
    }
    return true;
}

void AM_Context::fillPolygon(const AM_Point* points, int count, PathShader* shader)
{
    const DeviceClip dc = deviceClip();
    AM_Rect box;
    if (!readyToFill(points, count, box))
        return;
    AM_DrawingScratch& scratch = drawingScratch();
    EdgeTotals totals;
    buildEdges(points, count, scale, originX, originY, false, scratch.edges, totals);
    if (scratch.edges.size() > kColumnSweepEdges && totals.vertical > 2.0 * totals.horizontal &&
        !shader && !paint->isGradient())
    {
        fillPolygonByColumns(points, count);
        return;
    }
    if (scratch.edges.size() < 2)
        return;
    // The box is mapped like the points.
    const float boxTop = box.y * scale + originY;
    const float boxHeight = box.h * scale;
    int first = 0, last = 0;
    if (!bandRange(boxTop, boxHeight, dc.top, dc.bottom, height, first, last))
        return;
    const int cellEnd = std::clamp(dc.right, 0, width);
    const int clipLeft = std::max(dc.left, 0);
    const int mode = blendMode;
    const size_t rowBytes = static_cast<size_t>(stride) * 4;
    if (mode == AM_BlendMode::kAlpha)
        clearRowsOutside(pixels, rowBytes, first, last, height);
    AM_Colour rowColour;
    AM_Colour pixelColour;
    const bool gradient = paint->isGradient();
    rowColour.copyColour(*paint);
    sweepBands(scratch.edges, scratch.active, bandCells(scratch, cellEnd), cellEnd, first, last,
               [&](int y, Band& band)
               {
                   if (gradient)
                       rowColour.colourAt(*paint, (static_cast<float>(y) - boxTop) / boxHeight);
                   const FlatColour colour = flat(rowColour);
                   uint8_t* row = pixels + static_cast<size_t>(y) * rowBytes;
                   const int end = band.coveredEnd();
                   // Left of the clip nothing is written; the alpha mask
                   // visits the whole row.
                   const int x0 = mode == AM_BlendMode::kAlpha ? 0 : std::clamp(clipLeft, 0, end);
                   const int rowEnd = mode == AM_BlendMode::kAlpha ? width : end;
                   double acc = coverageBefore(band, x0);
                   scratch.rowPixelsVisited += static_cast<uint64_t>(std::max(rowEnd - x0, 0));
                   for (int x = x0; x < rowEnd; ++x)
                   {
                       float c = 0.0f;
                       if (x < end)
                       {
                           acc += band.cells[x];
                           c = static_cast<float>(std::min(std::fabs(acc), 1.0)) * colour.a *
                               255.0f;
                       }
                       uint8_t* px = row + static_cast<size_t>(x) * 4;
                       const bool covered = c >= 1.0f && x >= clipLeft && x < end;
                       if (mode == AM_BlendMode::kAlpha)
                       {
                           const int keep = covered ? static_cast<int>(c) : 0;
                           for (int i = 0; i < 4; ++i)
                               px[i] = static_cast<uint8_t>((px[i] * keep + 127) >> 8);
                           continue;
                       }
                       if (!covered)
                           continue;
                       if (mode == AM_BlendMode::kNormal && !shader)
                       {
                           writeNormal(px, colour, c);
                           continue;
                       }
                       FlatColour shaded = colour;
                       if (shader)
                       {
                           pixelColour.copyColour(rowColour);
                           shader->shade({static_cast<float>(x) - originX + 0.5f,
                                          static_cast<float>(y) - originY + 0.5f},
                                         pixelColour);
                           shaded = flat(pixelColour);
                       }
                       blendPixel(px, sourceWord(shaded, c), mode);
                   }
               });
}

void AM_Context::fillPolygonByColumns(const AM_Point* points, int count)
{
    AM_Rect box;
    if (!readyToFill(points, count, box))
        return;
    AM_DrawingScratch& scratch = drawingScratch();
    EdgeTotals totals;
    buildEdges(points, count, scale, originX, originY, true, scratch.edges, totals);
    if (scratch.edges.size() < 2)
        return;
    const DeviceClip dc = deviceClip();
    int first = 0, last = 0;
    if (!bandRange(box.x * scale + originX, box.w * scale, dc.left, dc.right, width, first, last))
        return;
    const int cellEnd = std::clamp(dc.bottom, 0, height);
    const int clipTop = std::max(dc.top, 0);
    const int mode = blendMode;
    AM_Colour whole;
    whole.colourAt(*paint, 0.0f);
    const FlatColour colour = flat(whole);
    const size_t pitch = static_cast<size_t>(stride) * 4;
    sweepBands(scratch.edges, scratch.active, bandCells(scratch, cellEnd), cellEnd, first, last,
               [&](int x, Band& band)
               {
                   const int end = band.coveredEnd();
                   double acc = band.accStart;
                   uint8_t* px = pixels + static_cast<size_t>(x) * 4;
                   for (int y = 0; y < end; ++y, px += pitch)
                   {
                       acc += band.cells[y];
                       const float c =
                           static_cast<float>(std::min(std::fabs(acc), 1.0)) * colour.a * 255.0f;
                       if (c < 1.0f || y < clipTop)
                           continue;
                       if (mode == AM_BlendMode::kNormal)
                           writeNormal(px, colour, c);
                       else
                           blendPixel(px, sourceWord(colour, c), mode);
                   }
               });
}

void AM_Context::fillPolygonTiled(const AM_Point* points, int count)
{
    constexpr int kTile = 256;
    constexpr int kCellsPerRow = kTile + 2; // the cell left of the tile, 256, a spare
    AM_Rect box;
    if (!readyToFill(points, count, box))
        return;
    const FlatColour colour = flat(*paint);
    AM_DrawingScratch& scratch = drawingScratch();
    EdgeTotals totals;
    buildEdges(points, count, 1.0f, originX, originY, false, scratch.edges, totals);
    if (scratch.edges.size() < 2)
        return;
    std::vector<float>& tile = scratch.tile;
    const int tilesX = (width + kTile - 1) / kTile;
    const int tilesY = (height + kTile - 1) / kTile;
    for (int tx = 0; tx < tilesX; ++tx)
        for (int ty = 0; ty < tilesY; ++ty)
        {
            const int x0 = kTile * tx;
            const int y0 = kTile * ty;
            std::fill(tile.begin(), tile.end(), 0.0f);
            for (const AM_FillEdge& e : scratch.edges)
            {
                // The tile's rows of the edge, counted from the tile's top
                // before they are cut to int, so that an edge reaching far
                // past the buffer cannot wrap round.
                const int rowFirst = std::max(
                    AM_math::saturatedInt(std::floor(static_cast<double>(e.topY)) - y0), 0);
                const int rowLast =
                    std::min(AM_math::saturatedInt(std::ceil(static_cast<double>(e.bottomY)) - y0),
                             kTile) -
                    1;
                for (int row = rowFirst; row <= rowLast; ++row)
                {
                    const float band0 = static_cast<float>(row + y0);
                    float xa, xb, h;
                    if (!pieceOf(e, band0, band0 + 1.0f, xa, xb, h))
                        continue;
                    float* rowCells = tile.data() + static_cast<size_t>(row) * kCellsPerRow;
                    Band band(rowCells + 1, kTile + 1);
                    band.accumulate(xa - static_cast<float>(x0), xb - static_cast<float>(x0), h);
                    rowCells[0] += static_cast<float>(band.accStart);
                }
            }
            const int rowEnd = std::min(y0 + kTile, height);
            const int columnEnd = std::min(x0 + kTile, width);
            for (int y = y0; y < rowEnd; ++y)
            {
                const float* rowCells = tile.data() + static_cast<size_t>(y - y0) * kCellsPerRow;
                double acc = rowCells[0];
                uint8_t* px = pixels + (static_cast<size_t>(y) * stride + x0) * 4;
                for (int x = x0; x < columnEnd; ++x, px += 4)
                {
                    acc += rowCells[x - x0 + 1];
                    // Coverage is clamped to 1 before the paint's opacity, as
                    // in the sweeps: overlaps keep a translucent paint's alpha.
                    const float c =
                        static_cast<float>(std::min(std::fabs(acc), 1.0)) * colour.a * 255.0f;
                    if (c >= 1.0f)
                        writeNormal(px, colour, c);
                }
            }
        }
}
