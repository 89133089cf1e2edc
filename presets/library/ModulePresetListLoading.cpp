// Loading presets by format.
#include "presets/library/ModulePresetList.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"

bool ModulePresetList::loadPreset(const boost::filesystem::path& path)
{
    AM_STD::log("Error: could not load path %s\n", path.string().c_str());
    return false;
}
