// An editor over a fake engine with the parameters a data graph binds: a
// curve block, a scope block, the activity meter, spectrum blocks of the
// right size and a smaller one, a point block, the two highlight meters,
// four source selectors with value names and a wheel value; and helpers
// that fill the blocks.
#pragma once

#include "AM_View/Controls/AM_View_DataGraph.h"
#include "AM_View/Controls/ControlsRig.h"
#include "AM_View/MenuViewMan.h"

#include <cstring>
#include <vector>

namespace qxr_test
{

class DataGraphRig : public FakeEngineRig
{
protected:
    static constexpr int32_t kCurveBytes = AM_View_DataGraph::kCurveHeaderBytes + 4 * 16384;

    void SetUp() override
    {
        FakeEngineRig::SetUp();
        AM_View_DataGraph::setGraphMode(AM_View_DataGraph::kFast);
        module = provider.addModule("Scope");
        curve = param("Curve", AM_ParamType::kNumberBlock, 0, kCurveBytes);
        trace = param("Trace", AM_ParamType::kNumberBlock, 0, AM_View_DataGraph::kScopeBytes);
        update = param("upd", AM_ParamType::kMeter, 0, 1);
        spectrum = param("Spctrm", AM_ParamType::kDataBlock, 0, AM_View_DataGraph::kSpectrumBytes);
        smallSpectrum = param("Small", AM_ParamType::kDataBlock, 0, 8192);
        cloud = param("Pts", AM_View_DataGraph::kPointBlockType, 0, 800);
        on = param("On", AM_ParamType::kMeter, 0, 1);
        off = param("Off", AM_ParamType::kMeter, 0, 1);
        for (int32_t s = 0; s < 4; ++s)
        {
            const char* names[] = {"Src1", "Src2", "Src3", "Src4"};
            sources[s] = param(names[s], AM_ParamType::kInteger, 0, 3);
            provider.setValueNames(sources[s], {"none", "LFO:Rate", "Env:Attack", "Scope:Trace"});
        }
        wheel = param("Whl", AM_ParamType::kFloat, 0, 10);
        provider.getParamInfo(trace, false)->flags |= AM_ParamFlag::kMatrixSlot;
    }
    void TearDown() override
    {
        AM_View_DataGraph::setGraphMode(AM_View_DataGraph::kEco);
        FakeEngineRig::TearDown();
    }
    int32_t param(const char* name, uint32_t type, float minimum, float maximum)
    {
        return static_cast<int32_t>(
            provider.addParameter(module, name, type, minimum, maximum, minimum).ParamID);
    }
    AM_View_DataGraph& graph(const AM_Rect& rect = {0, 0, 200, 100})
    {
        AM_View_DataGraph& g = add<AM_View_DataGraph>(rect);
        g.setEditMode(false);
        return g;
    }
    void bind(AM_View_DataGraph& g, int32_t port, int32_t parameter)
    {
        g.connectParameterPort(port, provider.getParamInfo(parameter, false));
    }
    // The engine holds the value and tells the controls.
    void set(int32_t parameter, float v)
    {
        provider.setValue(parameter, v);
        provider.extern_setParameter(parameter, &v, false);
    }
    template <typename T>
    void put(int32_t parameter, size_t offset, const std::vector<T>& items)
    {
        std::vector<char>& bytes = provider.block(parameter);
        ASSERT_LE(offset + items.size() * sizeof(T), bytes.size());
        std::memcpy(bytes.data() + offset, items.data(), items.size() * sizeof(T));
    }
    // A curve block: the count, n, and each curve's values (its reference
    // level negative: none).
    void curves(uint32_t count, uint32_t n, const std::vector<std::vector<float>>& values)
    {
        put<uint32_t>(curve, 0, {count, n});
        put<float>(curve, 144, {-1.0f, -1.0f, -1.0f, -1.0f});
        for (size_t k = 0; k < values.size(); ++k)
            put<float>(curve, AM_View_DataGraph::kCurveHeaderBytes + 4 * k * n, values[k]);
    }
    // A spectrum block: transform size, rate and every real part r (the
    // imaginary parts 0).
    void spectrumBlock(int32_t transform, float rate, float real)
    {
        put<int32_t>(spectrum, 0, {transform});
        put<float>(spectrum, 4, {rate});
        put<float>(spectrum, 12, std::vector<float>(1024, real));
        put<float>(spectrum, 4108, std::vector<float>(1023, 0.0f));
    }

    int32_t module = 0;
    int32_t curve = 0, trace = 0, update = 0, spectrum = 0, smallSpectrum = 0, cloud = 0;
    int32_t on = 0, off = 0, wheel = 0;
    int32_t sources[4] = {};
};

} // namespace qxr_test
