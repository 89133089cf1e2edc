// The installation of the preset formats' loading side.
#include "presets/AM_PresetLoading.h"

#include "AudioModulesFrame/engine/AM_AudioManager.h"
#include "presets/AM_PresetParser.h"
#include "presets/AM_PresetStateCodec.h"
#include "presets/NKS_PresetFile.h"

#include <memory>

namespace AM_Presets
{

void installPresetLoading(AM_AudioMan& audioMan)
{
    if (AM_ParaMan* manager = audioMan.getParaMan())
        installStateCodec(*manager, std::make_unique<AM_PresetLoader>());
    audioMan.setNksChunkReader(&NKS_readPluginChunk);
}

} // namespace AM_Presets
