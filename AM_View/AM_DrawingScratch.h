// The scratch storage of fills and outlines, one set per drawing thread, so
// that threads drawing into different contexts never share it. Private to
// the drawing core.
#pragma once

#include "AM_View/AM_Geometry.h"

#include <cstdint>
#include <vector>

// One edge of a polygon in device pixels, oriented top to bottom (left to
// right for the column sweep, which swaps x and y).
struct AM_FillEdge
{
    float topX, topY, bottomX, bottomY;
    float direction; // +1 when the list runs downward along the edge
    float dxdy;      // x change per unit of y
};

struct AM_DrawingScratch
{
    AM_DrawingScratch();

    std::vector<AM_FillEdge> edges;
    std::vector<uint32_t> active;   // indices of the edges meeting the band
    std::vector<float> cells;       // coverage deltas of one row or column
    std::vector<float> tile;        // the tiled fill's 258 × 256 cells
    std::vector<AM_Point> outline;  // kOutlineCapacity points
    std::vector<AM_Point> pathCopy; // a closed path with its second point again
    std::vector<AM_Point> polyline; // the points drawPolyline simplifies
    std::vector<AM_Point> sampled;  // a path sampled by drawPath and fillPath
    // The pixels the row sweep of fillPolygon has visited on this thread:
    // what a fill costs, which follows the clip, not the buffer's width.
    uint64_t rowPixelsVisited = 0;
};

// The calling thread's scratch, made on its first use.
AM_DrawingScratch& drawingScratch();
