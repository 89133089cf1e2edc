// The fake engine's editor with a recording menu view manager, and the
// helpers the tests of the EQ views share: stored values, menu texts, a
// choice by text and skin colours.
#pragma once

#include "AM_View/AM_Colour.h"
#include "AM_View/Controls/MenuRig.h"

#include <string>
#include <utility>
#include <vector>

namespace qxr_test
{

// A flat grid of n points at y = 0, 2 units apart.
inline std::vector<AM_Point> flatGrid(int32_t n)
{
    std::vector<AM_Point> points(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        points[static_cast<size_t>(i)] = {2.0f * static_cast<float>(i), 0.0f};
    return points;
}

// The first and last point a shape moved off 0, or (-1, -1).
inline std::pair<int32_t, int32_t> changedSpan(const std::vector<AM_Point>& points)
{
    int32_t first = -1, last = -1;
    for (int32_t i = 0; i < static_cast<int32_t>(points.size()); ++i)
        if (points[static_cast<size_t>(i)].y != 0.0f)
        {
            first = first < 0 ? i : first;
            last = i;
        }
    return {first, last};
}

class EQRig : public MenuRig
{
protected:
    // The value as the engine would hand it to the view.
    static void store(AM_ViewControl& v, int32_t port, float value)
    {
        v.setParameterValue(port, &value);
    }
    // The texts of the entries of the menu last built.
    std::vector<std::string> menuTexts()
    {
        std::vector<std::string> texts;
        for (const AM_MenuEntry* e : menus().entries())
            texts.push_back(e->text ? e->text : "");
        return texts;
    }
    // Runs the entry of that text as the view manager does after a choice.
    bool choose(const char* text)
    {
        const AM_MenuEntry* e = menus().entry(text);
        return e && viewMan->dispatchMenuEntry(nullptr, {}, AM_MenuType_ControlMenu, 0, e);
    }
    // A colour of the skin, owned by the view manager.
    AM_Colour* colour(const char* name, uint32_t rgba)
    {
        auto* made = new AM_Colour(viewMan.get(), name, rgba);
        viewMan->addColour(made);
        return made;
    }
};

} // namespace qxr_test
