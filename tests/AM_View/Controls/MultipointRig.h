// A fake engine with a multipoint waveset (its 8196-byte point block, the
// 8192-byte rendered block, the wave selector and the mode) and a
// multipoint editor whose drawing area is 200 x 100 pixels at (5, 5): a
// point (x, y) sits at (5 + 200 x, 5 + 50 (y + 1)).
#pragma once

#include "AM_View/Controls/AM_View_MultiOrder.h"
#include "AM_View/Controls/AM_View_MultiPoint.h"
#include "AM_View/Controls/MenuRig.h"

#include <cstring>

namespace qxr_test
{

class MultipointRig : public MenuRig
{
protected:
    void SetUp() override
    {
        MenuRig::SetUp();
        module = provider.addModule("Wave");
        curve = id(provider.addParameter(module, "Curve", AM_ParamType::kDataBlock, 0, 8196, 0));
        tables = id(provider.addParameter(module, "Tables", AM_ParamType::kDataBlock, 0, 8192, 0));
        select = id(provider.addParameter(module, "Select", AM_ParamType::kFloat, 0, 15, 0));
        mode = id(provider.addParameter(module, "Mode", AM_ParamType::kInteger, 0, 3, 0));
        const MultipointWaveset defaults = MultipointWaveset::makeDefault();
        std::memcpy(provider.block(curve).data(), &defaults, sizeof defaults);
        openMenus();
        AM_Multipoint::clipboard().filled = false;
    }
    // An editor with all four ports connected, holding the engine's blocks.
    AM_View_Multipoint& editor(const AM_Rect& r = {0, 0, 210, 110})
    {
        AM_View_Multipoint& e = add<AM_View_Multipoint>(r);
        e.setEditMode(false);
        const int32_t parameters[] = {curve, tables, select, mode};
        for (int32_t port = 0; port < 4; ++port)
            e.connectParameterPort(port, provider.getParamInfo(parameters[port], false));
        e.setParameterValue(AM_View_Multipoint::kCurvePort, provider.getValuePointer(curve));
        e.setParameterValue(AM_View_Multipoint::kWavetablesPort, provider.getValuePointer(tables));
        return e;
    }
    void setMode(AM_View_Multipoint& e, float v)
    {
        e.setParameterValue(AM_View_Multipoint::kModePort, &v);
    }
    // The engine's blocks as the editor last sent them.
    MultipointWaveset sentCurve()
    {
        MultipointWaveset s;
        std::memcpy(&s, provider.getValuePointer(curve), sizeof s);
        return s;
    }
    MultipointWaveValues sentValues()
    {
        MultipointWaveValues v;
        std::memcpy(&v, provider.getValuePointer(tables), sizeof v);
        return v;
    }
    float valueOf(int32_t parameter)
    {
        return *static_cast<const float*>(provider.getValuePointer(parameter));
    }
    size_t sendCount() const { return provider.edits.size(); }
    static AM_Point at(float x, float y) { return {5.0f + 200.0f * x, 5.0f + 50.0f * (y + 1.0f)}; }
    // Runs the entry of the last menu with that text.
    bool choose(AM_ViewControl& control, const char* text)
    {
        const AM_MenuEntry* e = menus().entry(text);
        return e && MenuRig::choose(control, AM_MenuType_ControlMenu, e);
    }

    int32_t module = 0;
    int32_t curve = 0;
    int32_t tables = 0;
    int32_t select = 0;
    int32_t mode = 0;
};

} // namespace qxr_test
