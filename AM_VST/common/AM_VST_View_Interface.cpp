// The VST2 editor's provider: host automation and the plug-in object's
// notifications of an open editor.
#include "AM_VST/common/AM_VST_View_Interface.h"

#include "AM_VST/common/AM_VST_base.h"
#include "AudioModulesFrame/engine/AM_AudioManager.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "presets/library/ModulePresetList.h"

#include <cstring>
#include <string>

namespace
{

constexpr const char* kProgramExtension = "fxp";

} // namespace

AM_VST_View_Interface::AM_VST_View_Interface(AM_VST_base* owner)
    : AM_Base_View_Interface(owner ? owner->getAudioMan() : nullptr), plugin(owner)
{
    setPresetExtension(kProgramExtension);
}

AM_VST_View_Interface::~AM_VST_View_Interface()
{
    AM_STD::log("AM_VST_View_Interface::~AM_VST_View_Interface()");
    deletePresetLists();
    AM_STD::log("Complete: AM_VST_View_Interface::~AM_VST_View_Interface");
}

void AM_VST_View_Interface::attachViewMan(AM_ViewMan* manager)
{
    AM_Base_View_Interface::attachViewMan(manager);
    setupDone = true;
}

float AM_VST_View_Interface::normalise(const ParamInfo& info, float value)
{
    const float range = info.maxValue - info.minValue;
    return range != 0.0f ? (value - info.minValue) / range : info.minValue;
}

void AM_VST_View_Interface::view_setParameter(int32_t index, const void* value)
{
    const ParamInfo* info = getParamInfo(index, false);
    AM_AudioMan* engine = getEngine();
    const bool toHost = plugin && engine && info && value && !info->isDataBlock() &&
                        (info->flags & AM_ParamFlag::kPublished) != 0;
    const ValueGesture gesture(*this, index, toHost);
    writeToEngine(index, value);
    if (toHost)
    {
        const int32_t published = engine->getPublishedIndex(index);
        if (published >= 0)
            plugin->setParameterAutomated(published,
                                          normalise(*info, *static_cast<const float*>(value)));
    }
    // NOLINTNEXTLINE(bugprone-parent-virtual-call): the base write is done above; only the notification is wanted
    AM_View_Interface::view_setParameter(index, value);
}

void AM_VST_View_Interface::hostGesture(int32_t index, bool begin)
{
    const ParamInfo* info = getParamInfo(index, false);
    AM_AudioMan* engine = getEngine();
    if (!plugin || !engine || !info || (info->flags & AM_ParamFlag::kPublished) == 0)
        return;
    const int32_t published = engine->getPublishedIndex(index);
    if (published < 0)
        return;
    if (begin)
        plugin->beginEdit(published);
    else
        plugin->endEdit(published);
}

void AM_VST_View_Interface::setStateInfo(const void* data, int32_t size, const char* moduleName)
{
    AM_Base_View_Interface::setStateInfo(data, size, moduleName);
    if (!data || size <= 0)
        return;
    stateApplied = true;
    if (plugin)
        plugin->requestDisplayUpdate();
}

std::string AM_VST_View_Interface::loadPresetFileState(const void* data, int32_t size,
                                                       const char* moduleName)
{
    std::string why = AM_Base_View_Interface::loadPresetFileState(data, size, moduleName);
    if (!why.empty())
        return why;
    stateApplied = true;
    if (plugin)
        plugin->requestDisplayUpdate();
    return why;
}

void AM_VST_View_Interface::sizeEditor(int32_t widthPx, int32_t heightPx)
{
    if (auto* editor = plugin ? dynamic_cast<AM_VST_Editor*>(plugin->getEditor()) : nullptr)
        editor->sizeWindow(widthPx, heightPx);
}

void AM_VST_View_Interface::extern_setParameter(int32_t index, const float* value, bool published)
{
    AM_Base_View_Interface::extern_setParameter(index, static_cast<const void*>(value), published);
}

void AM_VST_View_Interface::presentPresetChanged()
{
    if (!setupDone)
        return;
    postStoredPresetFile("AM_VST_View_Interface::presentPresetChanged %s %s", false);
}

void AM_VST_View_Interface::externSetPresetName(const char* name)
{
    ModulePresetList* presets = findModulePresetList(ModulePresetList::kLibraryModule);
    if (presets && name)
    {
        if (presets->currentName != name)
            presets->setCurrentPreset(name, kProgramExtension, std::nullopt);
        // A state just loaded has posted the preset file it names, which the
        // list makes current on its next tick. The program name given for
        // that state (one the host renamed) is the one the host shows: it
        // takes the place of a file of another name, which would put the
        // file's name back in the editor. A file of this name (cut as a
        // program name is) stays posted, with its own extension, so that
        // the list finds it as current.
        std::string whole, stored, extension;
        if (presets->pendingPresetChange())
        {
            const bool read = readStoredPresetFile(whole, stored, extension) != nullptr;
            stored.resize(AM_STD::utf8PrefixLength(
                stored.c_str(), static_cast<size_t>(AM_VST_base::kProgramNameChars)));
            if (!read || stored != name)
                postPresetRequest(*presets, name, kProgramExtension);
        }
    }
    AM_STD::log("externSetPresetName");
}
