// The displays' fake engine: an oscillator with named, wide and re-sending
// integer parameters, a modulation destination and a data block, and a
// matrix module whose destination slot has followers; the product named
// "QuintarXR", so that its modulation menu is found.
#pragma once

#include "AM_View/Controls/AM_View_Display.h"
#include "AM_View/Controls/MenuRig.h"
#include "AudioModulesFrame/engine/AM_AudioManDescriptor.h"

#include <cstdio>
#include <string>
#include <vector>

namespace qxr_test
{

class DisplayRig : public MenuRig
{
protected:
    static constexpr uint32_t kSecondary = 2;

    void SetUp() override
    {
        MenuRig::SetUp();
        osc = provider.addModule("Osc1");
        four = id(provider.addParameter(osc, "Wave", AM_ParamType::kInteger, 0, 3, 0));
        hundred = id(provider.addParameter(osc, "Semi", AM_ParamType::kInteger, 0, 100, 0));
        forty = id(provider.addParameter(osc, "Oct", AM_ParamType::kInteger, 0, 40, 0));
        resend = id(provider.addParameter(osc, "Trig", AM_ParamType::kInteger, 0, 3, 1));
        provider.getParamInfo(resend, false)->flags |= 0x80000000u;
        cutoff = id(provider.addParameter(osc, "Cut", AM_ParamType::kFloat, 0, 1, 0));
        provider.getParamInfo(cutoff, false)->flags |= 0x8;
        block = id(provider.addParameter(osc, "Tbl", AM_ParamType::kDataBlock, 0, 16, 0));
        matrix = provider.addModule("MMat");
        slot = id(provider.addParameter(matrix, "Dest1", AM_ParamType::kReference, -1, 100, -1));
        follower = id(provider.addParameter(matrix, "Curve1", AM_ParamType::kInteger, 0, 4, 2));
        provider.setValueNames(four, {"Saw", "#hidden", "Square", "Sine"});
        provider.setValueNames(resend, {"a", "b", "c", "d"});
        addMore();
        openMenus();
        ProcessDescription product;
        std::snprintf(product.name, sizeof product.name, "%s", "QuintarXR");
        viewMan->setProductDescriptor(product);
    }
    // Further modules and parameters of a suite, before the editor opens.
    virtual void addMore() {}

    AM_View_Display& display(int32_t parameter, const AM_Rect& rect = {10, 10, 64, 12})
    {
        return bound<AM_View_Display>(parameter, rect);
    }
    // The texts of the value entries (kind 23) of the open menu.
    std::vector<std::string> valueEntries()
    {
        std::vector<std::string> texts;
        for (const AM_MenuEntry* e : menus().entries())
            if ((e->command & 0xFFFF) == 23)
                texts.push_back(e->text);
        return texts;
    }
    // The titles of the open menu's submenus, in order.
    std::vector<std::string> subMenus()
    {
        std::vector<std::string> titles;
        for (int32_t i = 1; i <= menus().getLastMenuEntry(); ++i)
            if (const AM_MenuEntry* e = menus().getMenuEntry(i))
                if ((e->flags & AM_MenuEntry::kSubMenu) != 0)
                    titles.push_back(e->text);
        return titles;
    }

    int32_t osc = 0, matrix = 0;
    int32_t four = 0, hundred = 0, forty = 0, resend = 0, cutoff = 0, block = 0, slot = 0,
            follower = 0;
};

} // namespace qxr_test
