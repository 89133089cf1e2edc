// The per-thread scratch of the drawing core.
#include "AM_View/AM_DrawingScratch.h"

#include "AM_View/AM_PathGeometry.h"

AM_DrawingScratch::AM_DrawingScratch()
{
    // Room for the usual polygons and contexts, reserved once per thread so
    // that drawing them allocates nothing; the vectors grow beyond it only
    // for larger ones.
    edges.reserve(16384);
    active.reserve(1024);
    cells.assign(4096 + 2, 0.0f);
    tile.assign(static_cast<std::size_t>(258) * 256, 0.0f);
    outline.assign(kOutlineCapacity, AM_Point());
    pathCopy.reserve(4096);
    polyline.reserve(4096);
    sampled.reserve(4096);
}

AM_DrawingScratch& drawingScratch()
{
    thread_local AM_DrawingScratch scratch;
    return scratch;
}
