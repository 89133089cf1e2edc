// A fake engine with eight 560-byte envelope blocks and their phase meters,
// and a multi-stage editor whose plot is 208 x 100 pixels at (5, 12): at the
// default window a time unit is 13 pixels wide.
#pragma once

#include "AM_View/Controls/AM_View_MultiStage.h"
#include "AM_View/Controls/MenuRig.h"

#include <cstring>

namespace qxr_test
{

class MultiStageRig : public MenuRig
{
protected:
    void SetUp() override
    {
        MenuRig::SetUp();
        module = provider.addModule("Env");
        for (int32_t k = 0; k < AM_View_MultiStage::kEnvelopes; ++k)
        {
            const std::string n = std::to_string(k + 1);
            blocks[k] = id(provider.addParameter(module, ("MSEG" + n).c_str(),
                                                 AM_ParamType::kDataBlock, 0, 560, 0));
            phases[k] = id(provider.addParameter(module, ("Phase" + n).c_str(),
                                                 AM_ParamType::kMeter, -1, 128, -1));
        }
        openMenus();
    }
    // An editor with the envelope ports of the listed envelopes connected,
    // each holding the default block.
    AM_View_MultiStage& editor(std::initializer_list<int32_t> connected = {0})
    {
        AM_View_MultiStage& m = add<AM_View_MultiStage>({0, 0, 218, 128});
        m.setEditMode(false);
        for (const int32_t k : connected)
        {
            m.connectParameterPort(AM_View_MultiStage::envelopePort(k),
                                   provider.getParamInfo(blocks[k], false));
            m.connectParameterPort(AM_View_MultiStage::phasePort(k),
                                   provider.getParamInfo(phases[k], false));
            receive(m, k, MSEGEnvelope::makeDefault());
        }
        return m;
    }
    // The module reports a block for envelope k.
    void receive(AM_View_MultiStage& m, int32_t k, const MSEGEnvelope& e)
    {
        m.setParameterValue(AM_View_MultiStage::envelopePort(k), &e);
    }
    // The block the module last received for envelope k.
    MSEGEnvelope sent(int32_t k)
    {
        MSEGEnvelope e;
        std::memcpy(&e, provider.getValuePointer(blocks[k]), sizeof e);
        return e;
    }
    size_t sendCount() const { return provider.edits.size(); }
    // The pixel of a time and level at the default window.
    static AM_Point at(float t, float l) { return {5.0f + 13.0f * t, 112.0f - 100.0f * l}; }

    int32_t module = 0;
    int32_t blocks[AM_View_MultiStage::kEnvelopes] = {};
    int32_t phases[AM_View_MultiStage::kEnvelopes] = {};
};

} // namespace qxr_test
