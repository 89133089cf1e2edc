// The provider's preset lists: made by the preset library for this editor,
// found by name, reconciled with the preset file a state load brings, and
// the engine state with a module selected.
#include "AM_View/AM_View_Interface.h"

#include "AM_View/AM_ViewMan.h"
#include "AM_View/AM_View_PresetLists.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "presets/library/AM_PresetManager.h"
#include "presets/library/ModulePresetList.h"

#include <cstring>

namespace
{

constexpr const char* kTuningList = "Tuning";
constexpr const char* kInitialize = "initialize";
constexpr const char* kNativeExtension = ".qxp";
// The longest preset file text read from "PFile".
constexpr size_t kPresetFileChars = 255;
// Texts this short carry no extension to cut.
constexpr size_t kShortestFileName = 5;

// The text before the last ".", when the text is long enough to have one.
std::string cutAtLastDot(const std::string& text)
{
    const size_t dot = text.rfind('.');
    return text.size() >= kShortestFileName && dot != std::string::npos ? text.substr(0, dot)
                                                                        : text;
}

} // namespace

void AM_View_Interface::viewManGoing()
{
    deletePresetLists();
}

ModulePresetList* AM_View_Interface::createPresetList(const char* listName, uint32_t kind,
                                                      uint64_t capacity)
{
    if (!viewMan || !listName)
        return nullptr;
    if (!presetLink)
        presetLink = std::make_unique<AM_View_PresetLibraryLink>(*this);
    const AM_ModuleInfo* module = findModule(listName);
    std::unique_ptr<ModulePresetList> list = AM_PresetManager::getInstance().createModulePresetList(
        *presetLink, listName, module ? module->shortName : listName, kind, capacity);
    if (!list)
        return nullptr;
    presetLists.push_back(std::make_unique<AM_View_PresetList>(std::move(list)));
    return &presetLists.back()->getList();
}

AM_PresetListTarget* AM_View_Interface::findPresetList(const char* listName)
{
    for (const auto& entry : presetLists)
        if (listName && entry->getList().moduleName == listName)
            return entry.get();
    return nullptr;
}

ModulePresetList* AM_View_Interface::findModulePresetList(const char* listName)
{
    auto* target = static_cast<AM_View_PresetList*>(findPresetList(listName));
    return target ? &target->getList() : nullptr;
}

const char* AM_View_Interface::getTuningListName(const ParamInfo* descriptor)
{
    if (findModulePresetList(kTuningList))
        return kTuningList;
    ModulePresetList* list = descriptor && descriptor->isDataBlock()
                                 ? createPresetList(kTuningList, ModulePresetList::kModeTuning,
                                                    static_cast<uint64_t>(descriptor->maxValue))
                                 : nullptr;
    if (!list)
        return "not applicable";
    list->tuneParameterID = descriptor->ParamID + 1;
    return kTuningList;
}

void AM_View_Interface::deletePresetLists()
{
    // A list may look for its siblings while it goes: take them out first.
    std::vector<std::unique_ptr<AM_View_PresetList>> going;
    going.swap(presetLists);
    going.clear();
    presetLink.reset();
}

void AM_View_Interface::postPresetRequest(ModulePresetList& list, const std::string& name,
                                          const std::string& extension)
{
    list.postPendingPreset(name, extension);
}

void AM_View_Interface::presentPresetChanged()
{
    ModulePresetList* presets = findModulePresetList(ModulePresetList::kLibraryModule);
    if (!presets || presets->currentName.empty())
    {
        AM_STD::log("AM_View_Interface::presentPresetChanged - NULL");
        return;
    }
    const std::string current = presets->currentName;
    AM_STD::log("AM_View_Interface::presentPresetChanged - '%s'", current.c_str());
    if (current != ModulePresetList::kNoPresetName && current != kInitialize)
        return;
    const ParamInfo* file = findParameter("PCore", "PFile");
    const auto* text =
        file ? static_cast<const char*>(getValuePointer(static_cast<int32_t>(file->ParamID)))
             : nullptr;
    const size_t capacity =
        file ? std::min(kPresetFileChars, static_cast<size_t>(file->maxValue)) : 0;
    const std::string stored = cutAtLastDot(text ? std::string(text, strnlen(text, capacity)) : "");
    AM_STD::log("AM_View_Interface::getPresetnameFromState %s", stored.c_str());
    if (stored.empty())
        return;
    AM_STD::log("AM_View_Interface::presentPresetChanged stored preset: '%s'", stored.c_str());
    if (current == kInitialize)
    {
        AM_STD::log("would normally return here... wrong?");
        return;
    }
    const size_t slash = stored.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? stored : stored.substr(slash + 1);
    AM_STD::log("AM_View_Interface::presentPresetChanged settingpreset to '%s'", name.c_str());
    postPresetRequest(*presets, name, kNativeExtension);
}

std::vector<uint8_t> AM_View_Interface::createRackPatchXml()
{
    return {};
}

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
