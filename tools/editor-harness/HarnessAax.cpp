// The editor harness's AAX host: the product's AAX effect driven through
// the host's declarations of the AAX layer, and the AAX editor's provider
// with a drawing view manager over it (no window: the updates and edits are
// what it plays).
#include "tools/editor-harness/HarnessAax.h"

#include "AM_AAX/AM_AAX_Parameters.h"
#include "AM_AAX/AM_AAX_ViewInterface.h"
#include "AM_VST/common/AM_VST_UiTick.h"
#include "AM_View/AM_AGG_ViewMan.h"
#include "AM_View/Controls/AM_View_Controls.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "tools/aax-testhost/AAX_RecordingHost.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace
{

// Plays one event; false with a message for one it cannot read or that the
// editor refused.
bool playAaxEvent(const std::string& event, AM_AAX_ViewInterface& provider, AM_AGG_ViewMan& viewMan)
{
    std::istringstream words(event);
    std::string kind, identifier;
    int count = 0;
    if (!(words >> kind))
        return true;
    if (kind == "aax-updated" && words >> identifier)
    {
        if (provider.parameterUpdated(identifier.c_str()))
            return true;
        std::fprintf(stderr, "editor_harness: the editor refused the update '%s'\n",
                     identifier.c_str());
        return false;
    }
    if (kind == "tick" && words >> count && count >= 0 && count <= 100000)
    {
        for (int i = 0; i < count; ++i)
            viewMan.timer();
        return true;
    }
    std::fprintf(stderr, "editor_harness: cannot read event '%s'\n", event.c_str());
    return false;
}

} // namespace

int runAaxHost(const AaxHostOptions& options)
{
    // The harness plays the host's main thread itself.
    AM_VST_UiTick::setOwnThreadEnabled(false);
    AM_View_Controls::install();
    aax_host::RecordingController controller;
    auto effect = std::make_unique<AM_AAX_Parameters>(0);
    if (effect->Initialize(reinterpret_cast<::AAX_IController*>(
            static_cast<aax_host::AAX_IController*>(&controller))) != AAX_SUCCESS)
    {
        std::fprintf(stderr, "editor_harness: the AAX effect did not initialize\n");
        return 1;
    }
    bool played = true;
    {
        AM_AAX_ViewInterface provider(effect.get(), nullptr, nullptr);
        AM_AGG_ViewMan viewMan(&provider, AM_Rect{}, nullptr);
        ProcessDescription descriptor;
        provider.getProductInfo(descriptor);
        viewMan.setProductDescriptor(descriptor);
        AM_Rect editor{0, 0, 320, 160};
        viewMan.initialize(editor);
        std::istringstream events(options.events);
        for (std::string event; played && std::getline(events, event, ';');)
            played = playAaxEvent(event, provider, viewMan);
        provider.deletePresetLists();
        viewMan.beforeDelete();
    }
    std::ofstream calls(options.out / "host-calls.txt");
    for (const std::string& call : controller.automation.calls)
        calls << call << "\n";
    effect->Uninitialize();
    return played ? 0 : 1;
}
