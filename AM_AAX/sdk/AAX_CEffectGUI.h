// The base of a plug-in's editor object in our own AAX layer: it keeps the
// effect-parameters object it edits and the view container the host lends,
// and turns the container's arrival and departure into the plug-in's
// CreateViewContainer and DeleteViewContainer.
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
        CreateViewContents();
        return AAX_SUCCESS;
    }
    AAX_Result Uninitialize() override
    {
        SetViewContainer(nullptr);
        effectParameters = nullptr;
        return AAX_SUCCESS;
    }
    // A new container replaces the old one: the editor of the old goes
    // first.
    AAX_Result SetViewContainer(AAX_IViewContainer* container) override
    {
        if (viewContainer)
            DeleteViewContainer();
        viewContainer = container;
        if (viewContainer)
            CreateViewContainer();
        return AAX_SUCCESS;
    }
    AAX_Result GetViewSize(AAX_Point* size) const override
    {
        if (!size)
            return AAX_ERROR_NULL_OBJECT;
        *size = AAX_Point{0.0f, 0.0f};
        return AAX_SUCCESS;
    }
    AAX_Result ParameterUpdated(const char*) override { return AAX_SUCCESS; }
    AAX_Result TimerWakeup() override { return AAX_SUCCESS; }

    AAX_IEffectParameters* GetEffectParameters() const { return effectParameters; }
    AAX_IViewContainer* GetViewContainer() const { return viewContainer; }

protected:
    virtual void CreateViewContents() {}
    virtual void CreateViewContainer() {}
    virtual void DeleteViewContainer() {}

private:
    AAX_IEffectParameters* effectParameters = nullptr;
    AAX_IViewContainer* viewContainer = nullptr;
};
