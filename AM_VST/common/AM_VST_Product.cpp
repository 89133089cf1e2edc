// The product audio manager with the preset formats' loading side.
#include "AM_VST/common/AM_VST_Product.h"

#include "modules/QuintarXR_AudioMan.h"
#include "presets/AM_PresetLoading.h"

namespace
{

class AM_VST_ProductAudioMan final : public QuintarXR_AudioMan
{
public:
    using QuintarXR_AudioMan::QuintarXR_AudioMan;

    // The codec with its reader and the NKS reader go in before engage
    // loads the instance data and the initial state, so that both already
    // go through them.
    void postSetup() override
    {
        QuintarXR_AudioMan::postSetup();
        AM_Presets::installPresetLoading(*this);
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
