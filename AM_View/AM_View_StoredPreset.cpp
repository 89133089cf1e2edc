// The preset file a loaded state names, as the format providers read it to
// bring the "Presets" list in line with the state.
#include "AM_View/AM_View_Interface.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "presets/library/ModulePresetList.h"

#include <cstring>

namespace
{

// Texts this short carry no extension to cut.
constexpr size_t kShortestFileName = 5;

} // namespace

ModulePresetList* AM_View_Interface::readStoredPresetFile(std::string& whole, std::string& name,
                                                          std::string& extension)
{
    const ParamInfo* file = findParameter("PCore", "PFile");
    ModulePresetList* presets = findModulePresetList(ModulePresetList::kLibraryModule);
    if (!file || !presets)
        return nullptr;
    const auto* text =
        static_cast<const char*>(getValuePointer(static_cast<int32_t>(file->ParamID)));
    whole = text ? std::string(text, strnlen(text, static_cast<size_t>(file->maxValue))) : "";
    const size_t dot = whole.rfind('.');
    if (whole.size() < kShortestFileName || dot == std::string::npos)
        return nullptr;
    name = whole.substr(0, dot);
    extension = whole.substr(dot + 1);
    return presets;
}

void AM_View_Interface::postStoredPresetFile(const char* logFormat, bool wholeText)
{
    std::string whole, name, extension;
    ModulePresetList* presets = readStoredPresetFile(whole, name, extension);
    if (!presets)
        return;
    if (wholeText)
        AM_STD::log(logFormat, whole.c_str());
    else
        AM_STD::log(logFormat, name.c_str(), extension.c_str());
    postPresetRequest(*presets, name, extension);
}
