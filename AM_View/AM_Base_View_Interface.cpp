// The in-process provider: copies of the engine's tables and value access
// through the audio manager.
#include "AM_View/AM_Base_View_Interface.h"

#include "AM_View/AM_ViewMan.h"
#include "AudioModulesFrame/engine/AM_AudioManager.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_InterComSubjects.h"
#include "presets/library/AM_AudioManPresetEngine.h"
#include "presets/library/ModulePresetList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// Stands in for the list's placeholder name, both as the current preset and as the stored file
// text. It has no dot, so a stored placeholder ends up requesting no preset.
constexpr const char* kInitializeName = "initialize";
// The longest preset file text read from "PCore":"PFile".
constexpr size_t kPresetFileChars = 256;
// Texts this short carry no extension to cut.
constexpr size_t kShortestFileName = 5;

} // namespace

// The audio manager is handed to the base class and kept here as well. Both pointers are borrowed,
// and either may be null: the methods below test them before use.
AM_Base_View_Interface::AM_Base_View_Interface(AM_AudioMan* audioMan, AM_View_HostEdits* hostEdits)
    : AM_View_Interface(audioMan), engine(audioMan), host(hostEdits)
{
}

AM_Base_View_Interface::~AM_Base_View_Interface()
{
    AM_STD::log("AM_Base_View_Interface::~AM_Base_View_Interface()");
    // The tag equals kLiveTag from construction until this point.
    liveTag = 0;
}

ParamInfo* AM_Base_View_Interface::getParamInfo(int32_t index, bool published)
{
    // A published index is first translated by the engine. Without an engine it becomes -1, which
    // the range check below turns into a null result.
    if (published)
        index = engine ? engine->getInternalIndex(index) : -1;
    if (index < 0 || static_cast<size_t>(index) >= descriptors.size())
        return nullptr;
    // The pointer leads into the descriptors vector, so it is valid only until attachViewMan
    // clears and refills that vector.
    return &descriptors[static_cast<size_t>(index)];
}

int32_t AM_Base_View_Interface::getNumParameters(bool published)
{
    if (published)
        return AM_View_Interface::getNumParameters(true);
    return static_cast<int32_t>(descriptors.size());
}

const AM_ModuleInfo* AM_Base_View_Interface::getModuleInfo(int32_t moduleIndex)
{
    // Checked against the number of modules copied at attach, so before attachViewMan has run
    // every index gives null.
    if (moduleIndex < 0 || static_cast<size_t>(moduleIndex) >= moduleCount)
        return nullptr;
    return AM_View_Interface::getModuleInfo(moduleIndex);
}

void AM_Base_View_Interface::attachViewMan(AM_ViewMan* manager)
{
    std::vector<ModuleRecord> modules;
    const int32_t modulesInEngine = engine ? engine->getNumModules() : 0;
    for (int32_t m = 0; m < modulesInEngine; ++m)
    {
        ModuleRecord record;
        if (const AM_ModuleInfo* info = engine->getModuleInfo(m))
            record.info = *info;
        // A module without info still gets a record, marked active, so that a record's position
        // stays equal to the engine's module index.
        record.flags = kModuleActive;
        modules.push_back(record);
    }
    moduleCount = modules.size();
    setModuleRecords(std::move(modules));

    descriptors.clear();
    int32_t automatable = 0;
    int32_t selector = -1;
    float selectorSpan = 0.0f;
    const int32_t count = engine ? engine->getNumParameters(false) : 0;
    for (int32_t index = 0; index < count; ++index)
    {
        const ParamInfo* info = engine->getParamInfo(index, false);
        // A parameter the engine can't describe gets an empty descriptor instead of being skipped;
        // otherwise every later index would shift by one.
        descriptors.push_back(info ? *info : ParamInfo());
        // The ID is overwritten with the position. That lets a descriptor found by name lead back
        // to its value, as presentPresetChanged does with getValuePointer.
        descriptors.back().ParamID = static_cast<uint32_t>(index);
        if (info && (info->flags & AM_ParamFlag::kPublished) != 0)
            ++automatable;
        // The widest integer modulation-source selector names the sources.
        if (info && (info->type & 0xFF) == AM_ParamType::kInteger &&
            (info->flags & AM_ParamFlag::kModSource) != 0 &&
            (selector < 0 || info->maxValue - info->minValue > selectorSpan))
        {
            // The comparison is strict, so the first of equally wide selectors stays. With spans
            // 10, 24 and 24 at indexes 3, 7 and 9, index 7 is chosen.
            selector = index;
            selectorSpan = info->maxValue - info->minValue;
        }
    }
    // The common set-up runs after both copies are filled, because getParamInfo, getNumParameters
    // and getModuleInfo answer from them.
    AM_View_Interface::attachViewMan(manager);

    const int32_t published = engine ? engine->getNumParameters(true) : 0;
    // Slots start at -1 and stay so for data blocks and for published indexes that lead to no
    // descriptor. The table keeps one slot per published index either way.
    std::vector<int32_t> table(static_cast<size_t>(published > 0 ? published : 0), -1);
    for (int32_t p = 0; p < published; ++p)
    {
        const int32_t internal = engine->getInternalIndex(p);
        const ParamInfo* info = getParamInfo(internal, false);
        if (info && !info->isDataBlock())
            table[static_cast<size_t>(p)] = internal;
    }
    setPublishedTable(std::move(table), automatable);
    if (selector >= 0)
        createModulatorList(getParamInfo(selector, false));
}

void AM_Base_View_Interface::writeToEngine(int32_t index, const void* value)
{
    const ParamInfo* info = getParamInfo(index, false);
    if (!engine || !info || !value)
        return;
    // For a data block, value points to the block's bytes and maxValue holds its size. For other
    // parameters it points to a single float.
    if (info->isDataBlock())
        engine->setParameterValueComplex(index, value, static_cast<uint32_t>(info->maxValue));
    else
        engine->setParameterValue(index, *static_cast<const float*>(value), false);
}

void AM_Base_View_Interface::view_setParameter(int32_t index, const void* value)
{
    const ParamInfo* info = getParamInfo(index, false);
    // Decided once, before anything is written, so that the gesture and the edit report below
    // agree. Data blocks are left out because they have no single value to normalise.
    const bool toHost = host && info && value && !info->isDataBlock() &&
                        (info->flags & AM_ParamFlag::kPublished) != 0;
    // The gesture object lives until the function returns, so its end comes after the engine
    // write, the host report and the common tail.
    const ValueGesture gesture(*this, index, toHost);
    // The engine has the new value before the host hears of it.
    writeToEngine(index, value);
    if (toHost)
    {
        // In double precision, as the host holds it: the value it plays
        // back from its automation is then the value set here (15 of
        // 0..100 is 0.15, not the 0.150000006 that came back as 15.000001).
        const double minimum = info->minValue;
        // With a range of -12..12, a value of 6 gives (6 + 12) / 24 = 0.75. A parameter whose
        // limits are equal reports 0 instead of dividing by zero.
        const double range = static_cast<double>(info->maxValue) - minimum;
        double normalised =
            range != 0.0 ? (*static_cast<const float*>(value) - minimum) / range : 0.0;
        normalised = normalised < 0.0 ? 0.0 : (normalised > 1.0 ? 1.0 : normalised);
        host->performEdit(engine->getPublishedIndex(index), normalised);
    }
    AM_View_Interface::view_setParameter(index, value);
}

void AM_Base_View_Interface::hostGesture(int32_t index, bool begin)
{
    const ParamInfo* info = getParamInfo(index, false);
    if (!host || !info || (info->flags & AM_ParamFlag::kPublished) == 0)
        return;
    // No engine test is needed here: descriptors are copied only from an existing engine, so a
    // found descriptor means there is one.
    const int32_t published = engine->getPublishedIndex(index);
    if (begin)
        host->beginEdit(published);
    else
        host->endEdit(published);
}

void AM_Base_View_Interface::getValueString(int32_t index, const float* value, char* text,
                                            size_t textBytes)
{
    const ParamInfo* info = getParamInfo(index, false);
    // Parameters that are not integers, and calls lacking an engine or a text buffer, are left to
    // the base class.
    if (!info || (info->type & 0xFF) != AM_ParamType::kInteger || !engine || !text ||
        textBytes == 0)
    {
        AM_View_Interface::getValueString(index, value, text, textBytes);
        return;
    }
    // A null value means the parameter's current one.
    if (!value)
        value = static_cast<const float*>(getValuePointer(index));
    if (!value)
    {
        AM_STD::sprintvN(text, textBytes, "void");
        return;
    }
    const AM_String32* names = nullptr;
    const int32_t count = engine->getParameterValueStrings(index, &names, false);
    // Names are counted from the minimum: with a minimum of 1, the value 3 shows names[2]. A value
    // outside the list, or a parameter without names, is printed as a whole number.
    const auto entry = static_cast<int32_t>(*value - info->minValue);
    if (names && entry >= 0 && entry < count)
        AM_STD::sprintvN(text, textBytes, "%s", names[entry].c_str());
    else
        AM_STD::sprintvN(text, textBytes, "%d", static_cast<int32_t>(*value));
}

const void* AM_Base_View_Interface::getValuePointer(int32_t index)
{
    const ParamInfo* info = getParamInfo(index, false);
    if (index < 0 || !info || !engine)
    {
        // The cache is a member because callers receive its address; a local variable would be
        // gone on return. A negative index yields a readable 0, an unknown one null.
        valueCache = 0.0f;
        return index < 0 ? &valueCache : nullptr;
    }
    if (info->isDataBlock())
        return engine->getParameterValueComplex(index);
    valueCache = engine->getParameterValue(index, false);
    return &valueCache;
}

void AM_Base_View_Interface::getProductInfo(ProcessDescription& out)
{
    // Without an engine, out keeps what the caller put there.
    if (engine)
        out = *engine->getProductDescriptor();
}

std::vector<uint8_t> AM_Base_View_Interface::getStateInfo(const char* moduleName)
{
    // A module preset list saves its module: "PCore":"SelMod" names it
    // while the engine writes the state.
    const ParamInfo* select = selectListModule(moduleName, "getStateInfo");
    // Goes in as the size hint and is read afterwards as the number of bytes in the state.
    int32_t size = kStateSizeHint;
    const char* state = engine ? engine->getStateInfo(&size, 1, nullptr) : nullptr;
    std::vector<uint8_t> bytes;
    // The bytes are copied while the module is still selected, so the result no longer depends on
    // the engine's buffer. A null or empty state gives an empty vector.
    if (state && size > 0)
        bytes.assign(state, state + size);
    clearListModule(select);
    return bytes;
}

std::vector<uint8_t> AM_Base_View_Interface::getFxpChunk()
{
    // No module name is passed, so this is the state taken without choosing a list's module.
    const std::vector<uint8_t> state = getStateInfo(nullptr);
    const ModulePresetList* presets = findModulePresetList(ModulePresetList::kLibraryModule);
    // The state travels as a string built from iterators, which keeps zero bytes that a C string
    // would stop at.
    const std::string image = makeProgramFileImage(
        engine ? engine->getPluginID() : 0, kFxpFormatVersion,
        presets ? presets->currentName : std::string(), std::string(state.begin(), state.end()),
        static_cast<uint32_t>(getNumAutomatable()));
    return std::vector<uint8_t>(image.begin(), image.end());
}

void AM_Base_View_Interface::setStateInfo(const void* data, int32_t size, const char* moduleName)
{
    if (!engine || !data || size <= 0)
    {
        AM_STD::log("setStateInfo: an empty state is ignored");
        return;
    }
    // Selection and clearing enclose the engine call: the engine must see the selected module
    // while it reads the state, and later calls must not.
    const ParamInfo* select = selectListModule(moduleName, "setStateInfo");
    engine->setStateInfo(static_cast<const char*>(data), size, 0);
    clearListModule(select);
}

uint32_t AM_Base_View_Interface::getStateLoadCount()
{
    return engine ? engine->getStateLoadCount() : 0;
}

std::string AM_Base_View_Interface::loadPresetFileState(const void* data, int32_t size,
                                                        const char* moduleName)
{
    if (!engine)
        return AM_View_Interface::loadPresetFileState(data, size, moduleName);
    // An empty file is answered with a reason and never reaches the engine or the module
    // selection.
    if (!data || size <= 0)
        return "it is empty";
    const ParamInfo* select = selectListModule(moduleName, "loadPresetFileState");
    std::string why = engine->setPresetFileState(static_cast<const char*>(data), size, 0);
    clearListModule(select);
    return why;
}

bool AM_Base_View_Interface::takePresetNotificationSkip()
{
    if (!ignorePresetNotification)
        return false;
    // The skip serves one notification; the next is handled in full unless it is set again.
    ignorePresetNotification = false;
    AM_STD::log("ignorePresetNotification true");
    return true;
}

void AM_Base_View_Interface::presentPresetChanged()
{
    AM_STD::log("AM_Base_View_Interface::presentPresetChanged()");
    ModulePresetList* presets = findModulePresetList(ModulePresetList::kLibraryModule);
    // The skip is tested first so that it is used up even when there is no preset list. With the
    // operands swapped, it would linger and swallow a later notification.
    if (!takePresetNotificationSkip() && presets)
    {
        const std::string extension = getPresetExtension();
        if (presets->currentName == ModulePresetList::kNoPresetName)
            presets->setCurrentPreset(kInitializeName, extension, std::nullopt);
        else
            presets->setCurrentPreset(std::string(presets->currentName), extension, std::nullopt);
        const ParamInfo* file = findParameter("PCore", "PFile");
        const auto* text =
            file ? static_cast<const char*>(getValuePointer(static_cast<int32_t>(file->ParamID)))
                 : nullptr;
        std::string stored =
            text ? std::string(text, strnlen(text, std::min(kPresetFileChars,
                                                            static_cast<size_t>(file->maxValue))))
                 : std::string();
        if (stored == ModulePresetList::kNoPresetName)
            stored = kInitializeName;
        AM_STD::log("presentPresetChanged saved in state is %s", stored.c_str());
        // The last dot splits the name: "Warm.Pad.fxp" gives "Warm.Pad" and "fxp". A request is
        // posted only when the first part equals the list's current name, and it carries the
        // stored extension.
        const size_t dot = stored.rfind('.');
        if (stored.size() >= kShortestFileName && dot != std::string::npos &&
            stored.substr(0, dot) == presets->currentName)
            postPresetRequest(*presets, presets->currentName, stored.substr(dot + 1));
    }
    // Runs on every path, after a skipped notification too.
    AM_View_Interface::presentPresetChanged();
}

void AM_Base_View_Interface::nativePresetChanged(const char* name)
{
    // The name is used for the log alone; null becomes an empty text because "%s" must not receive
    // a null pointer.
    AM_STD::log("AM_Base_View_Interface::nativePresetChanged( %s )", name ? name : "");
    if (AM_ViewMan* viewMan = getViewMan())
    {
        viewMan->requestRefresh();
        viewMan->announcePresetName();
    }
}

void AM_Base_View_Interface::pollInterCom()
{
    AM_ViewMan* viewMan = getViewMan();
    AM_ParaMan* manager = engine ? engine->getParaMan() : nullptr;
    if (!viewMan || !manager)
        return;
    if (!poller)
        poller = std::make_unique<AM_InterComPoller>();
    // The handler captures this object, which also owns the poller, so the poller can't outlive
    // what it points to.
    poller->poll(*manager,
                 [this](const AM_InterComMessage& message) { dispatchInterComMessage(message); });
}
