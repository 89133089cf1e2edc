// The product audio manager with its state codec.
#include "AM_VST/common/AM_VST_Product.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "modules/QuintarXR_AudioMan.h"
#include "presets/AM_PresetParser.h"
#include "presets/AM_PresetStateCodec.h"
#include "presets/NKS_PresetFile.h"

#include <memory>

namespace
{

class AM_VST_ProductAudioMan final : public QuintarXR_AudioMan
{
public:
    using QuintarXR_AudioMan::QuintarXR_AudioMan;

    // NKS files are read by the preset formats; the other kinds by the
    // engine's own path.
    bool loadPreset(const std::filesystem::path& path) override
    {
        if (!NKS_isPresetFile(path.string()))
            return QuintarXR_AudioMan::loadPreset(path);
        AM_logFormatted("void AM_AudioMan::loadPreset({})", path.string());
        NKS_loadPreset(*this, path.string());
        return true;
    }

    // The codec with its reader goes in before engage loads the instance
    // data and the initial state, so that both already go through it.
    void postSetup() override
    {
        QuintarXR_AudioMan::postSetup();
        if (AM_ParaMan* manager = getParaMan())
            AM_Presets::installStateCodec(*manager, std::make_unique<AM_PresetLoader>());
    }
};

} // namespace

AM_AudioMan* AM_VST_createProductAudioMan(uint32_t pluginCode)
{
    return new AM_VST_ProductAudioMan(pluginCode);
}

void AM_VST_releaseProductAudioMan(AM_AudioMan*& audioMan)
{
    if (!audioMan)
        return;
    if (audioMan->getInstanceCount() <= 1)
        audioMan->writeMidiBankCache();
    audioMan->disengage();
    delete audioMan;
    audioMan = nullptr;
}
