// The product's audio manager with the preset formats' loading side (state
// codec, preset reader, NKS reader) installed before the initial preset is
// loaded, as the plug-in adapters install it.
//
// Header-only and free of GoogleTest.
#pragma once

#include "presets/AM_PresetLoading.h"
#include "presets/AM_PresetStateCodec.h"

#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "modules/QuintarXR_AudioMan.h"

#include <cstdint>
#include <string>

namespace qxr_test
{

class CodecProduct : public QuintarXR_AudioMan
{
public:
    CodecProduct() : QuintarXR_AudioMan(kPluginID) {}
    ~CodecProduct() override { disengage(); }
    void postSetup() override
    {
        QuintarXR_AudioMan::postSetup();
        AM_Presets::installPresetLoading(*this);
        if (AM_ParaMan* paraMan = getParaMan())
            codec = AM_Presets::findStateCodec(*paraMan);
    }
    // The state text the host stores.
    std::string state()
    {
        int32_t size = 0;
        const char* bytes = getStateInfo(&size, 1, nullptr);
        return bytes ? std::string(bytes, static_cast<size_t>(size)) : std::string();
    }
    // Hands text to the parameter manager's reader in mode.
    void load(const std::string& text, int32_t mode)
    {
        getParaMan()->setStateInfo(text.c_str(), static_cast<int32_t>(text.size()), mode);
    }

    AM_PresetStateCodec* codec = nullptr;
};

} // namespace qxr_test
