// The VST3 editor view as the editor's parameter provider: host edits
// through the processor's component handler, values with integers rounded,
// host changes while attached, the preset shown after a state load, the
// editor's size and the translation of the host's keys.
#include "AM_VST3/AM_VST3_Processor.h"
#include "AM_VST3/AM_VST3_ViewInterface.h"
#include "AM_View/AM_FormatEditor.h"
#include "AM_View/AM_ProgramKeys.h"
#include "AudioModulesFrame/engine/AM_AudioManager.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "presets/library/ModulePresetList.h"

#include <cmath>
#include <cstring>
#include <string>

using namespace Steinberg;

namespace
{

// VST3 virtual key codes the editor uses.
enum VirtualKey : int16
{
    kKeyReturn = 4,
    kKeyEscape = 6,
    kKeySpace = 7,
    kKeyLeft = 11,
    kKeyUp = 12,
    kKeyRight = 13,
    kKeyDown = 14,
    kKeyF1 = 40,
    kKeyF2 = 41,
    kKeyF3 = 42,
    kKeyF4 = 43,
    kKeyF5 = 44,
    // Codes below this are looked up in the table.
    kKeyTableEnd = 71,
    // The first code of the digit and letter keys ('0').
    kKeyFirstAscii = 128,
};

// VST3 modifier bits.
enum VirtualModifier : int16
{
    kShiftKey = 1 << 0,
    kAlternateKey = 1 << 1,
    kCommandKey = 1 << 2,
    kControlKey = 1 << 3,
};

struct KeyEntry
{
    int16 key;
    int32_t code;
};

constexpr KeyEntry kKeyTable[] = {
    {kKeyReturn, AM_ProgramKey::kKeyReturn},
    {kKeyEscape, AM_ProgramKey::kKeyEscape},
    {kKeyLeft, AM_ProgramKey::kKeyLeft},
    {kKeyUp, AM_ProgramKey::kKeyUp},
    {kKeyRight, AM_ProgramKey::kKeyRight},
    {kKeyDown, AM_ProgramKey::kKeyDown},
    {kKeyF1, 'g'},
    {kKeyF2, 'c'},
    {kKeyF3, 's'},
    {kKeyF4, 'i'},
    {kKeyF5, 'h'},
};

bool isInteger(const ParamInfo& info)
{
    return (info.type & 0xFF) == AM_ParamType::kInteger;
}

} // namespace

int32_t AM_VST3_ViewInterface::programKeyCode(int16 keyCode)
{
    if (keyCode >= kKeyFirstAscii)
        return keyCode - kKeyFirstAscii + '0';
    if (keyCode == kKeySpace)
        return ' ';
    if (keyCode < kKeyTableEnd)
        for (const KeyEntry& entry : kKeyTable)
            if (entry.key == keyCode)
                return entry.code;
    return 0;
}

uint32_t AM_VST3_ViewInterface::programModifiers(int16 modifiers)
{
    // The held keys, in the same sense as the window's own key events.
    uint32_t bits = 0;
    if (modifiers & kShiftKey)
        bits |= 1;
    if (modifiers & kCommandKey)
        bits |= 2;
    if (modifiers & kControlKey)
        bits |= 4;
    if (modifiers & kAlternateKey)
        bits |= 8;
    return bits;
}

void AM_VST3_ViewInterface::beginEdit(int32_t published)
{
    if (Vst::IComponentHandler* handler = owner ? owner->getComponentHandler() : nullptr)
        handler->beginEdit(static_cast<Vst::ParamID>(published));
}

void AM_VST3_ViewInterface::performEdit(int32_t published, double normalised)
{
    if (Vst::IComponentHandler* handler = owner ? owner->getComponentHandler() : nullptr)
        handler->performEdit(static_cast<Vst::ParamID>(published), normalised);
}

void AM_VST3_ViewInterface::endEdit(int32_t published)
{
    if (Vst::IComponentHandler* handler = owner ? owner->getComponentHandler() : nullptr)
        handler->endEdit(static_cast<Vst::ParamID>(published));
}

void AM_VST3_ViewInterface::view_setParameter(int32_t index, const void* value)
{
    if (!owner)
        return;
    const ParamInfo* info = getParamInfo(index, false);
    if (info && value && !info->isDataBlock())
        reactToPageAndLed(index, value);
    AM_Base_View_Interface::view_setParameter(index, value);
}

const void* AM_VST3_ViewInterface::getValuePointer(int32_t index)
{
    const void* value = owner ? AM_Base_View_Interface::getValuePointer(index) : nullptr;
    const ParamInfo* info = value ? getParamInfo(index, false) : nullptr;
    if (!info || info->isDataBlock() || !isInteger(*info))
        return value;
    roundedCache = std::round(*static_cast<const float*>(value));
    return &roundedCache;
}

void AM_VST3_ViewInterface::getValueString(int32_t index, const float* value, char* text,
                                           size_t textBytes)
{
    const ParamInfo* info = getParamInfo(index, false);
    float rounded = 0.0f;
    if (info && value && isInteger(*info))
    {
        rounded = std::round(*value);
        value = &rounded;
    }
    AM_Base_View_Interface::getValueString(index, value, text, textBytes);
}

void AM_VST3_ViewInterface::sizeEditor(int32_t widthPx, int32_t heightPx)
{
    // The host may read the size while it sizes its window.
    const ViewRect before = rect;
    rect = ViewRect{0, 0, widthPx, heightPx};
    AM_ViewMan* viewMan = formatEditor ? formatEditor->getViewMan() : nullptr;
    if (frame && viewMan)
    {
        const auto ask = [this](int32_t width, int32_t height)
        {
            ViewRect size{0, 0, width, height};
            return frame->resizeView(this, &size) == kResultOk;
        };
        if (!ask(widthPx, heightPx))
        {
            // The host's window keeps the size it had: the editor goes back
            // to the size it was drawn at there.
            AM_STD::log("AM_VST3_ViewInterface: the host refused the editor size %d x %d", widthPx,
                        heightPx);
            rect = before;
            heldSize.refused(*viewMan, ask);
            return;
        }
        heldSize.taken(*viewMan);
    }
    setWindowSize(widthPx, heightPx);
}

void AM_VST3_ViewInterface::extern_setParameter(int32_t index, const float* value, bool published)
{
    extern_setParameter(index, static_cast<const void*>(value), published);
}

void AM_VST3_ViewInterface::extern_setParameter(int32_t index, const void* value, bool published)
{
    // Before attached there are no controls; after removed, none any more.
    if (!attachedFlag)
        return;
    AM_Base_View_Interface::extern_setParameter(index, value, published);
}

void AM_VST3_ViewInterface::presentPresetChanged()
{
    if (!attachedFlag)
        return;
    if (takePresetNotificationSkip())
    {
        // NOLINTNEXTLINE(bugprone-parent-virtual-call): the presenter skips the stored preset this time
        AM_View_Interface::presentPresetChanged();
        return;
    }
    postStoredPresetFile("AM_VST3_ViewInterface::presentPresetChanged %s %s", false);
}

void AM_VST3_ViewInterface::presentHostPresetChanged()
{
    dropPresetNotificationSkip();
    presentPresetChanged();
}

void AM_VST3_ViewInterface::nativePresetChanged(const char*)
{
    AM_STD::log("AM_VST3_ViewInterface::nativePresetChanged");
    presentPresetChanged();
}

namespace
{

// Parameters whose controls a state load leaves alone.
constexpr uint32_t kNotPushedAfterState =
    AM_ParamFlag::kInternal | AM_ParamFlag::kNotStored | AM_ParamFlag::kHidden;

} // namespace

const AM_ModuleInfo* AM_VST3_ViewInterface::findStateModule(const char* moduleName)
{
    const char* slash = moduleName ? std::strchr(moduleName, '/') : nullptr;
    const std::string base = !moduleName ? std::string()
                             : slash     ? std::string(moduleName, slash)
                                         : std::string(moduleName);
    for (int32_t m = 0; m < getNumModules(); ++m)
        if (const AM_ModuleInfo* info = getModuleInfo(m);
            info && base == std::string(info->displayName,
                                        strnlen(info->displayName, sizeof info->displayName)))
            return info;
    // A module whose display name differs is found by its short name.
    return findModule(moduleName);
}

void AM_VST3_ViewInterface::setStateInfo(const void* data, int32_t size, const char* moduleName)
{
    AM_STD::log("AM_VST3_ViewInterface::setStateInfo called! inModuleName %s",
                moduleName ? moduleName : "");
    ignoreNextPresetNotification();
    AM_AudioMan* engine = getAudioMan();
    if (!engine || !data || size <= 0)
    {
        AM_STD::log("setStateInfo: an empty state is ignored");
        return;
    }
    const ModulePresetList* list = findModulePresetList(moduleName);
    const ParamInfo* select = nullptr;
    if (list && list->listMode == ModulePresetList::kModeModule)
    {
        const AM_ModuleInfo* module = findStateModule(moduleName);
        select = module ? findParameter("PCore", "SelMod") : nullptr;
        if (select)
            engine->setParameterValue(static_cast<int32_t>(select->ParamID),
                                      static_cast<float>(module->moduleIndex), false);
    }
    engine->setStateInfo(static_cast<const char*>(data), size, 0);
    if (select)
        engine->setParameterValue(static_cast<int32_t>(select->ParamID), 0.0f, false);
    pushValuesToControls(kNotPushedAfterState);
}
