// The AAX editor object: opening and closing the editor in the host's view
// container, its size and the host's parameter updates.
#include "AM_AAX/AM_AAX_EffectGUI_Win.h"

#include "AM_AAX/AM_AAX_Parameters.h"
#include "AM_AAX/AM_AAX_ViewInterface.h"
#include "AM_VST/common/AM_VST_UiTick.h"
#include "AM_View/AM_FormatEditor.h"
#include "AM_View/Controls/AM_View_Controls.h"
#include "AudioModulesFrame/foundation/AM_STD_Guard.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <cstdint>

namespace
{

// A host call on the editor: holds the user-interface lock; an escaping
// exception is logged and answered with the neutral result.
template <typename F>
AAX_Result guiCall(const char* where, F&& body)
{
    // Taken outside the guard, so the lock is still held while an exception is logged and
    // answered. It keeps the engine's tick, which runs on its own thread under the same lock, out
    // of the call. The lock must be one its holder can take again: TimerWakeup reaches
    // deliverViewNotices, which takes it too.
    AM_VST_UiTick::Hold hold(AM_VST_UiTick::lock());
    return AM_STD::callGuarded(where, AAX_Result(AAX_ERROR_NULL_OBJECT), std::forward<F>(body));
}

} // namespace

AM_AAX_EffectGUI_Win::AM_AAX_EffectGUI_Win() = default;

AM_AAX_EffectGUI_Win::~AM_AAX_EffectGUI_Win()
{
    AM_STD::callGuarded("AM_AAX_EffectGUI_Win::~AM_AAX_EffectGUI_Win",
                        [this]()
                        {
                            // Here the lock is taken inside the guard, so that an exception from
                            // taking it cannot leave the destructor either.
                            AM_VST_UiTick::Hold hold(AM_VST_UiTick::lock());
                            AM_STD::log("~AM_AAX_EffectGUI_Win");
                            DeleteViewContainer();
                        });
}

void AM_AAX_EffectGUI_Win::CreateViewContents()
{
    AM_STD::log("Hello CreateViewContents");
}

void AM_AAX_EffectGUI_Win::CreateViewContainer()
{
    guiCall("AM_AAX_EffectGUI_Win::CreateViewContainer",
            [this]()
            {
                AAX_IViewContainer* container = GetViewContainer();
                void* parent = container ? container->GetPtr() : nullptr;
                // The provider comes first because the view manager is created over a reference to
                // it; it has to outlive the editor.
                provider =
                    std::make_unique<AM_AAX_ViewInterface>(GetEffectParameters(), this, parent);
                AM_View_Controls::install();
                formatEditor = std::make_unique<AM_FormatEditor>();
                if (!formatEditor->createViewMan(*provider, kOpeningWidth, kOpeningHeight))
                    AM_STD::log("Error(AM_AAX_EffectGUI_Win::CreateViewContainer): Could not get "
                                "local data directory");
                if (!formatEditor->createWindow(reinterpret_cast<uintptr_t>(parent)))
                {
                    // Drops both half-built objects, so a failed opening leaves the same state as
                    // a closed editor and the host may try again.
                    DeleteViewContainer();
                    return AAX_Result(AAX_ERROR_NULL_OBJECT);
                }
                // The size is read back from the editor, since the skin may have replaced the
                // opening 1200 by 600.
                provider->sizeEditor(formatEditor->getWidth(), formatEditor->getHeight());
                provider->presentPresetChanged();
                formatEditor->getViewMan()->announcePresetName();
                return AAX_Result(AAX_SUCCESS);
            });
}

void AM_AAX_EffectGUI_Win::DeleteViewContainer()
{
    // Makes a second call harmless: the host, a failed opening and the destructor may each close
    // the editor.
    if (!formatEditor && !provider)
        return;
    AM_STD::log("/AM_AAX_EffectGUI_Win::DeleteViewContainer");
    // The order is the reverse of the opening. The window closes and the editor goes while the
    // provider it refers to still exists; the provider is then detached before it is destroyed.
    if (formatEditor)
        formatEditor->close();
    formatEditor.reset();
    if (provider)
        provider->detach();
    provider.reset();
    AM_STD::log("/AM_AAX_EffectGUI_Win::DeleteViewContainer");
}

AAX_Result AM_AAX_EffectGUI_Win::GetViewSize(AAX_Point* size) const
{
    if (!size)
        return AAX_ERROR_NULL_OBJECT;
    AM_STD::log("AM_AAX_EffectGUI_Win::GetViewSize (AAX_Point * oViewSize ) const");
    // AAX_Point takes the vertical extent first, so an open editor 1200 wide and 600 high answers
    // 600, 1200. Without a view manager both are 300.
    AM_AGG_ViewMan* viewMan = formatEditor ? formatEditor->getViewMan() : nullptr;
    if (!viewMan)
    {
        *size = AAX_Point{kClosedViewSize, kClosedViewSize};
        return AAX_SUCCESS;
    }
    *size = AAX_Point{static_cast<float>(formatEditor->getHeight()),
                      static_cast<float>(formatEditor->getWidth())};
    return AAX_SUCCESS;
}

AAX_Result AM_AAX_EffectGUI_Win::ParameterUpdated(const char* parameterID)
{
    return guiCall("AM_AAX_EffectGUI_Win::ParameterUpdated",
                   [&]()
                   {
                       // With no editor open there is nothing to refresh, and that is no error:
                       // the next opening presents the whole preset.
                       if (!provider)
                           return AAX_Result(AAX_SUCCESS);
                       return provider->parameterUpdated(parameterID)
                                  ? AAX_Result(AAX_SUCCESS)
                                  : AAX_Result(AAX_ERROR_INVALID_PARAMETER_ID);
                   });
}

AAX_Result AM_AAX_EffectGUI_Win::TimerWakeup()
{
    return guiCall("AM_AAX_EffectGUI_Win::TimerWakeup",
                   [this]()
                   {
                       // The effect runs in this process: what the engine told
                       // on the audio thread reaches the editor here.
                       if (auto* effect = dynamic_cast<AM_AAX_Parameters*>(GetEffectParameters()))
                           effect->deliverViewNotices();
                       // Looked up only after the notices are delivered, because one of them may
                       // close a view. Doing the window's step last also lets it work with the
                       // values just delivered.
                       if (AM_WindowsWindow* window =
                               formatEditor ? formatEditor->getWindow() : nullptr)
                           window->runLoopStep();
                       return AAX_Result(AAX_SUCCESS);
                   });
}
