// The base of a plug-in's editor object in our own AAX layer: it keeps the
// effect-parameters object it edits.
#pragma once

#include "AM_AAX/sdk/AAX_Interfaces.h"

class AAX_CEffectGUI : public AAX_IEffectGUI
{
public:
    AAX_CEffectGUI() = default;
    AAX_CEffectGUI(const AAX_CEffectGUI&) = delete;
    AAX_CEffectGUI& operator=(const AAX_CEffectGUI&) = delete;
    ~AAX_CEffectGUI() override = default;

    // Thread: the host's main thread. Keeps the object (null is refused).
    AAX_Result Initialize(AAX_IEffectParameters* parameters) override
    {
        if (!parameters)
            return AAX_ERROR_NULL_OBJECT;
        effectParameters = parameters;
        return AAX_SUCCESS;
    }
    AAX_Result Uninitialize() override
    {
        effectParameters = nullptr;
        return AAX_SUCCESS;
    }
    AAX_IEffectParameters* GetEffectParameters() const { return effectParameters; }

private:
    AAX_IEffectParameters* effectParameters = nullptr;
};
