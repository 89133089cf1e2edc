// The provider's preset lists: made by the preset library for this editor,
// found by name, reconciled with the preset file a state load brings, and
// the engine state with a module selected.
#include "AM_View/AM_View_Interface.h"

#include "AM_View/AM_ViewMan.h"
#include "AM_View/AM_View_PresetLists.h"
#include "AudioModulesFrame/engine/AM_PresetFileExtensions.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "presets/library/AM_PresetManager.h"
#include "presets/library/ModulePresetList.h"

#include <algorithm>
#include <cstring>
#include <string_view>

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
    // Just the last dot counts: "Pad v1.2.qxp" becomes "Pad v1.2", while "a.qx" with its four
    // characters stays whole.
    const size_t dot = text.rfind('.');
    return text.size() >= kShortestFileName && dot != std::string::npos ? text.substr(0, dot)
                                                                        : text;
}

} // namespace

void AM_View_Interface::viewManGoing()
{
    deletePresetLists();
}

// A name that belongs to no module serves as its own short name. A null name passes through to
// makePresetList, which refuses it.
ModulePresetList* AM_View_Interface::createPresetList(const char* listName, uint32_t kind,
                                                      uint64_t capacity)
{
    const AM_ModuleInfo* module = listName ? findModule(listName) : nullptr;
    return makePresetList(listName, module ? module->shortName : listName, kind, capacity);
}

ModulePresetList* AM_View_Interface::makePresetList(const char* listName, const char* shortName,
                                                    uint32_t kind, uint64_t capacity)
{
    if (!viewMan || !listName || !shortName)
        return nullptr;
    // The link is made with the first list and shared by the later ones. They get it by reference,
    // so it has to outlive them; deletePresetLists keeps that order.
    if (!presetLink)
        presetLink = std::make_unique<AM_View_PresetLibraryLink>(*this);
    std::unique_ptr<ModulePresetList> list = AM_PresetManager::getInstance().createModulePresetList(
        *presetLink, listName, shortName, kind, capacity);
    if (!list)
        return nullptr;
    // The wrapper takes ownership and the caller gets a borrowed pointer. It survives growth of
    // the vector, which moves the wrappers' owners and not the lists, but ends with
    // deletePresetLists.
    presetLists.push_back(std::make_unique<AM_View_PresetList>(std::move(list)));
    return &presetLists.back()->getList();
}

// Safe to repeat for a module: a list already present under that name ends the call, so the vector
// gets no second entry that a lookup could not reach.
void AM_View_Interface::openPresetList(const char* moduleName, const char* shortName)
{
    if (!viewMan || !moduleName || !shortName || findModulePresetList(moduleName))
        return;
    // A preset's name and extension must fit the preset file parameter.
    const ParamInfo* file = findParameter("PCore", "PFile");
    // The parameter's maximum is taken as the length of its text. Without the parameter, or with a
    // maximum below 1, the limit is 255.
    const uint64_t capacity = file && file->maxValue >= 1.0f
                                  ? static_cast<uint64_t>(file->maxValue)
                                  : static_cast<uint64_t>(kPresetFileChars);
    AM_STD::log("openPresetList %s as %s", moduleName, shortName);
    makePresetList(moduleName, shortName, ModulePresetList::kModeLibrary, capacity);
}

// The result tells whether the list exists, not whether the selection moved.
bool AM_View_Interface::selectAdjacentPreset(const char* listName, bool forward)
{
    ModulePresetList* list = findModulePresetList(listName);
    if (!list)
        return false;
    if (forward)
        list->selectNextPreset();
    else
        list->selectPreviousPreset();
    return true;
}

void AM_View_Interface::nativePresetChanged(const char*) {}

AM_View_PresetList* AM_View_Interface::findOwnPresetList(const char* listName) const
{
    // The null test comes before the comparison because a std::string must not be compared with a
    // null pointer. The first entry of that name wins.
    for (const auto& entry : presetLists)
        if (listName && entry->getList().moduleName == listName)
            return entry.get();
    return nullptr;
}

AM_PresetListTarget* AM_View_Interface::findPresetList(const char* listName)
{
    return findOwnPresetList(listName);
}

ModulePresetList* AM_View_Interface::findModulePresetList(const char* listName)
{
    AM_View_PresetList* own = findOwnPresetList(listName);
    return own ? &own->getList() : nullptr;
}

// The list is made on the first call with a data block descriptor, whose maximum becomes the
// capacity. Later calls find it by name and ignore their descriptor. A null or other descriptor
// before then makes no list and gives "not applicable".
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
    // The list holds the ID one above the descriptor's: for ParamID 40 it keeps 41.
    list->tuneParameterID = descriptor->ParamID + 1;
    return kTuningList;
}

void AM_View_Interface::deletePresetLists()
{
    // A list may look for its siblings while it goes: take them out first.
    std::vector<std::unique_ptr<AM_View_PresetList>> going;
    // After the swap the member is empty, so a lookup made from a list's destructor finds nothing
    // instead of a half-destroyed entry.
    going.swap(presetLists);
    going.clear();
    // Released after the lists, which were created with a reference to it.
    presetLink.reset();
}

void AM_View_Interface::postPresetRequest(ModulePresetList& list, const std::string& name,
                                          const std::string& extension)
{
    list.postPendingPreset(name, extension);
}

// Brings the library list in step with the file name the engine state carries. A request is posted
// just when the list has no preset of its own, that is, when its current name is kNoPresetName;
// with a real preset name the list is left as it is.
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
    // Bounds the scan for the ending zero, since the parameter's block may be filled to its end.
    // The smaller of 255 and the parameter's maximum applies, and 0 when there is no parameter.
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
    // Either separator ends the folder part: "Bank/Bass.qxp" was cut to "Bank/Bass" above, and the
    // text behind the slash gives "Bass". A text without a separator is used whole.
    const size_t slash = stored.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? stored : stored.substr(slash + 1);
    AM_STD::log("AM_View_Interface::presentPresetChanged settingpreset to '%s'", name.c_str());
    postPresetRequest(*presets, name, kNativeExtension);
}

namespace
{

// The device properties a rack patch carries, by parameter.
constexpr AM_View_Interface::RackPatchRow kRackPatchRows[] = {
    {"Filt1", "Cutoff", "filter_cutoff"},
    {"Filt1", "Res", "filter_resonance"},
    {"ENV1", "Atk", "amp_attack"},
    {"ENV1", "Dec", "amp_decay"},
    {"ENV1", "Sus", "amp_sustain"},
    {"ENV1", "Rel", "amp_release"},
    {"VCA1", "Vol", "volume"},
    {"VCC", "Voices", "voices"},
    {},
};

constexpr const char* kRackPatchHead =
    "<?xml version=\"1.0\"?>\n<JukeboxPatch version=\"1.0\" >\n\t<DeviceNameInEnglish>\n\t\t"
    "Ostrav T\n\t</DeviceNameInEnglish>\n"
    "\t<Properties deviceProductID=\"com.vexoplugins.OstravT\"  deviceVersion=\"0.0\" >\n"
    "\t\t<Object name=\"custom_properties\" >\n";
constexpr const char* kRackPatchTail = "\t\t</Object>\n\t</Properties>\n</JukeboxPatch>";
// The text may take this many bytes a parameter (and four more times as
// many).
constexpr size_t kRackPatchBytesPerParameter = 1000;
constexpr size_t kRackPatchExtraParameters = 4;

// A fixed-width text of a row, which need not end in a zero.
std::string rowText(const char* field, size_t width)
{
    // strnlen stops at the field's width, so a name that fills its field completely is read
    // without running into the next one.
    return std::string(field, strnlen(field, width));
}

} // namespace

std::vector<uint8_t> AM_View_Interface::createRackPatchXml()
{
    return writeRackPatchXml(kRackPatchRows);
}

// Builds the patch text from the head, one Value element for each usable row and the tail, reading
// the current parameter values from the provider. The result is bare text bytes without a closing
// zero.
std::vector<uint8_t> AM_View_Interface::writeRackPatchXml(const RackPatchRow* rows)
{
    const int32_t count = getNumParameters(false);
    std::string text = kRackPatchHead;
    bool whole = true;
    // Two things end the table: a row with three empty texts, and the number of parameters, which
    // caps the rows read. A null table yields the head and tail alone.
    for (int32_t r = 0; rows && r < count; ++r)
    {
        const RackPatchRow& row = rows[r];
        const std::string module = rowText(row.moduleName, sizeof row.moduleName);
        const std::string name = rowText(row.parameterName, sizeof row.parameterName);
        const std::string property = rowText(row.propertyName, sizeof row.propertyName);
        if (module.empty() && name.empty() && property.empty())
            break;
        const ParamInfo* info = findParameter(module.c_str(), name.c_str());
        if (!info)
        {
            // A row whose parameter is unknown ends the text at that point, and the tail is then
            // left out. The elements written so far are still returned.
            AM_STD::log("can't find %s:%s", module.c_str(), name.c_str());
            whole = false;
            break;
        }
        const float value = getParameterValue(static_cast<int32_t>(info->ParamID), false);
        char element[256];
        if ((info->type & 0xFF) == AM_ParamType::kFloat)
        {
            // Float values go out as a fraction of their range: 70 in a range from 20 to 220 gives
            // 50 / 200 = 0.25. A range of zero gives 0 instead of a division by zero, and values
            // outside the range are clamped to 0 or 1.
            const float range = info->maxValue - info->minValue;
            float normalised = range != 0.0f ? (value - info->minValue) / range : 0.0f;
            normalised = normalised < 0.0f ? 0.0f : (normalised > 1.0f ? 1.0f : normalised);
            AM_STD::sprintvN(element, sizeof element,
                             "\t\t\t<Value property=\"%s\"  type=\"number\" >\n\t\t\t\t%.6f\n"
                             "\t\t\t</Value>\n",
                             property.c_str(), static_cast<double>(normalised));
        }
        else if ((info->type & 0xFF) == AM_ParamType::kInteger)
            AM_STD::sprintvN(element, sizeof element,
                             "\t\t\t<Value property=\"%s\"  type=\"number\" >\n\t\t\t\t%d\n"
                             "\t\t\t</Value>\n",
                             property.c_str(), static_cast<int32_t>(value + 0.1f - info->minValue));
        else
            continue;
        text += element;
    }
    if (whole)
        text += kRackPatchTail;
    // With 100 parameters the limit is 104 * 1000 = 104000 bytes. A negative count is taken as 0,
    // since its cast to size_t would make a huge limit.
    const size_t capacity =
        (static_cast<size_t>(count > 0 ? count : 0) + kRackPatchExtraParameters) *
        kRackPatchBytesPerParameter;
    if (text.size() > capacity)
        text.resize(capacity);
    AM_STD::log("%s", text.c_str());
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Splits the "PFile" text into name and extension and returns the library list to post them to.
// Null means there is nothing to post; whole may already be filled by then, so callers must test
// the pointer and not the texts.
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
    // npos here means a text without any dot. Such a text may be shorter than five characters and
    // still count as a name, such as "Bass".
    const size_t dot = whole.rfind('.');
    // A text with a full stop that short is no file name ("...").
    if (whole.empty() || (whole.size() < kShortestFileName && dot != std::string::npos))
        return nullptr;
    if (dot == std::string::npos ||
        !AM_PresetFileExtensions::isPresetFileExtension(std::string_view(whole).substr(dot + 1)))
    {
        // A MIDI program's state names its program ("0:5 Deep Pulse"), the
        // native preset it was made from, and a preset the host loaded from
        // its own file names that file ("Bass", "Pad v1.2"), without an
        // extension: the whole text is the name.
        name = whole;
        // Stepping one character on skips the dot and gives "qxp", the same form as the branch
        // below takes from behind the last dot.
        extension = kNativeExtension + 1;
        return presets;
    }
    // With a known extension the last dot divides the text: "Bass.qxp" gives "Bass" and "qxp".
    name = whole.substr(0, dot);
    extension = whole.substr(dot + 1);
    return presets;
}

// The format must suit the flag: one %s when wholeText is set, for the undivided text, and two
// otherwise, for name and extension.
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

// Writes the module's index to "SelMod" and returns that parameter, to be handed to
// clearListModule afterwards. Null means that nothing was selected: the list is absent or not in
// module mode, or the parameter or the module was not found.
const ParamInfo* AM_View_Interface::selectListModule(const char* moduleName, const char* what)
{
    const ModulePresetList* list = findModulePresetList(moduleName);
    if (!list || list->listMode != ModulePresetList::kModeModule)
        return nullptr;
    const AM_ModuleInfo* module = findModule(moduleName);
    const ParamInfo* select = findParameter("PCore", "SelMod");
    if (!select)
    {
        AM_STD::log("findParameter ( PCore, SelMod ) FAILED\n");
        return nullptr;
    }
    if (!module)
    {
        AM_STD::log("%s Module not found: %s/n", what, moduleName);
        return nullptr;
    }
    const auto index = static_cast<float>(module->moduleIndex);
    AM_STD::log("setting ModuleSelect %f - %s\n", index, moduleName);
    view_setParameter(static_cast<int32_t>(select->ParamID), &index);
    return select;
}

// Takes the result of selectListModule as it comes; null, from a selection that was not made,
// leaves "SelMod" untouched. Otherwise the selection goes back to 0.
void AM_View_Interface::clearListModule(const ParamInfo* select)
{
    if (!select)
        return;
    const float none = 0.0f;
    view_setParameter(static_cast<int32_t>(select->ParamID), &none);
}

// Sends the stored values to the controls, leaving out meters and parameters without a value
// pointer.
void AM_View_Interface::pushValuesToControls(uint32_t skippedFlags)
{
    const int32_t count = getNumParameters(false);
    for (int32_t index = 0; index < count; ++index)
    {
        const ParamInfo* info = getParamInfo(index, false);
        // One shared bit is enough to skip a parameter: flags 6 with skippedFlags 4 are left out.
        // A skippedFlags of 0 filters nothing by flag.
        if (!info || (info->type & 0xFF) == AM_ParamType::kMeter ||
            (info->flags & skippedFlags) != 0)
            continue;
        if (const void* value = getValuePointer(index))
            extern_setParameter(index, value, false);
    }
}
