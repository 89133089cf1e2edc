// Points and rectangles in logical units: the geometry of contexts, controls
// and graphics. Point lists are arrays of AM_Point with a count; lists that
// hold several sub-paths separate them with the point (-10000, -10000).
//
// Thread: any.
#pragma once

struct AM_Point
{
    float x = 0.0f;
    float y = 0.0f;

    bool operator==(const AM_Point& other) const { return x == other.x && y == other.y; }
    bool operator!=(const AM_Point& other) const { return !(*this == other); }
};

// The point between two sub-paths of a point list.
constexpr AM_Point kPathSeparator = {-10000.0f, -10000.0f};

inline bool isPathSeparator(const AM_Point& p)
{
    return p.x == kPathSeparator.x && p.y == kPathSeparator.y;
}

struct AM_Rect
{
    float x = 0.0f; // left
    float y = 0.0f; // top
    float w = 0.0f; // width
    float h = 0.0f; // height

    // This rectangle becomes its overlap with b. Rectangles that only touch
    // give a width or height of 0; without any overlap the width and height
    // become 0 and the position stays.
    void intersect(const AM_Rect& b)
    {
        if (x + w >= b.x && b.x + b.w >= x && y + h >= b.y && b.y + b.h >= y)
        {
            const float right = x + w < b.x + b.w ? x + w : b.x + b.w;
            const float bottom = y + h < b.y + b.h ? y + h : b.y + b.h;
            x = x > b.x ? x : b.x;
            y = y > b.y ? y : b.y;
            w = right - x;
            h = bottom - y;
        }
        else
        {
            w = 0.0f;
            h = 0.0f;
        }
    }

    bool operator==(const AM_Rect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }

    // Inclusive on all four edges.
    bool contains(const AM_Point& p) const
    {
        return x <= p.x && p.x <= x + w && y <= p.y && p.y <= y + h;
    }
    // Overlap, rectangles that only touch included.
    bool meets(const AM_Rect& b) const
    {
        return x <= b.x + b.w && b.x <= x + w && y <= b.y + b.h && b.y <= y + h;
    }
    // The bounding box of both.
    AM_Rect unitedWith(const AM_Rect& b) const
    {
        const float right = x + w > b.x + b.w ? x + w : b.x + b.w;
        const float bottom = y + h > b.y + b.h ? y + h : b.y + b.h;
        const float left = x < b.x ? x : b.x;
        const float top = y < b.y ? y : b.y;
        return {left, top, right - left, bottom - top};
    }
};
