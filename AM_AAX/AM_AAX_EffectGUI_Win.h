// The AAX editor object: when the host lends its view container the editor
// opens in the container's window (the provider over the effect's custom
// data, the drawing view manager, the X11 child window), tells the
// container its size and shows the preset of the state; it closes when the
// host takes the container back. The host's ParameterUpdated refreshes the
// published parameter it names, and its TimerWakeup drives the window and
// hands the editor what the engine told on the audio thread.
//
// Thread: the host's main thread.
#pragma once

#include "AM_AAX/sdk/AAX_CEffectGUI.h"

#include <memory>

class AM_AAX_ViewInterface;
class AM_FormatEditor;

class AM_AAX_EffectGUI_Win : public AAX_CEffectGUI
{
public:
    // The size answered before the editor opens.
    static constexpr float kClosedViewSize = 300.0f;
    // The size the view manager starts with before the skin sets its own.
    static constexpr int32_t kOpeningWidth = 1200;
    static constexpr int32_t kOpeningHeight = 600;

    AM_AAX_EffectGUI_Win();
    // Logs "~AM_AAX_EffectGUI_Win" and closes the editor.
    ~AM_AAX_EffectGUI_Win() override;

    AAX_Result GetViewSize(AAX_Point* size) const override;
    // Refused (AAX_ERROR_INVALID_PARAMETER_ID) for an identifier that is
    // neither the master bypass's nor 1 to 8 hexadecimal digits, or that
    // names no published parameter.
    AAX_Result ParameterUpdated(const char* parameterID) override;
    AAX_Result TimerWakeup() override;

    AM_AAX_ViewInterface* getProvider() const { return provider.get(); }
    AM_FormatEditor* getFormatEditor() const { return formatEditor.get(); }

protected:
    void CreateViewContents() override;
    void CreateViewContainer() override;
    void DeleteViewContainer() override;

private:
    std::unique_ptr<AM_AAX_ViewInterface> provider;
    std::unique_ptr<AM_FormatEditor> formatEditor;
};
