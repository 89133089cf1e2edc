// The AAX editor's provider: everything through the effect's custom data
// and the host's automation.
#include "AM_AAX/AM_AAX_ViewInterface.h"

#include "AM_AAX/AM_AAX_EffectGUI_Win.h"
#include "AM_AAX/AM_AAX_Parameters.h"
#include "AM_View/AM_FormatEditor.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_ViewMan.h"
#include "AudioModulesFrame/engine/AM_AudioManDescriptor.h"
#include "AudioModulesFrame/engine/AM_AudioManager.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "presets/library/ModulePresetList.h"

#include <cstring>

namespace
{

// The kind of a parameter sits in the low byte of type; the bits above it are masked off so that
// they cannot spoil the comparison.
bool isInteger(const ParamInfo& info)
{
    return (info.type & 0xFF) == AM_ParamType::kInteger;
}

// A flag of descriptors whose controls a host update leaves alone.
constexpr uint32_t kNoHostRefresh = 1u << 28;
// The longest hexadecimal identifier (a 32-bit published index).
constexpr size_t kIdentifierDigits = 8;
// Parameters whose controls a state load leaves alone.
constexpr uint32_t kNotPushedAfterState = AM_ParamFlag::kInternal | AM_ParamFlag::kNotStored;
// The published index a descriptor record carries (its spare word, all ones
// when it is not published), -1 when it is not published.
int32_t recordedPublishedIndex(const ParamInfo& info)
{
    // The upper bound catches the all-ones word and also keeps the cast below from turning
    // negative: a spare word of 5 gives 5, 0xFFFFFFFF gives -1.
    if ((info.flags & AM_ParamFlag::kPublished) == 0 || info.spare > 0x7FFFFFFFu)
        return -1;
    return static_cast<int32_t>(info.spare);
}

} // namespace

AM_AAX_ViewInterface::AM_AAX_ViewInterface(AAX_IEffectParameters* effect, AM_AAX_EffectGUI_Win* gui,
                                           void* parentWindow)
    : AM_View_Interface(nullptr), effect(effect), gui(gui), parent(parentWindow)
{
    setPresetExtension("tfx");
}

AM_AAX_ViewInterface::~AM_AAX_ViewInterface()
{
    // Runs while the AM_AAX_ViewSeam base is still alive, because the withdrawal reads the view's
    // handle; the base's destructor then takes that handle out of the table. After a successful
    // detach() this does nothing.
    registerWithEffect(false);
}

double AM_AAX_ViewInterface::normalise(const ParamInfo& info, float value)
{
    // An empty range is caught before the division. With a range of -12 to 12, a value of 6 gives
    // 18 / 24 = 0.75, and a value of 20 gives 1.33, which is clamped to 1.
    const double range = static_cast<double>(info.maxValue) - info.minValue;
    if (range == 0.0)
        return 0.0;
    const double normalised = (value - info.minValue) / range;
    return normalised < 0.0 ? 0.0 : (normalised > 1.0 ? 1.0 : normalised);
}

// A published index is first translated to an internal one; an index out of range, or one with no
// control behind it, becomes -1 and so ends as nullptr. The result points into descriptors and is
// invalid once attachViewMan fills that vector again.
ParamInfo* AM_AAX_ViewInterface::getParamInfo(int32_t index, bool isPublished)
{
    if (isPublished)
        index = index >= 0 && index < static_cast<int32_t>(published.size())
                    ? published[static_cast<size_t>(index)]
                    : -1;
    if (index < 0 || index >= static_cast<int32_t>(descriptors.size()))
        return nullptr;
    return &descriptors[static_cast<size_t>(index)];
}

int32_t AM_AAX_ViewInterface::getNumParameters(bool isPublished)
{
    return isPublished ? getNumAutomatable() : static_cast<int32_t>(descriptors.size());
}

// Answers -1 for data blocks as well, although they may occupy a published index, and for
// everything before attachViewMan has built the table.
int32_t AM_AAX_ViewInterface::publishedIndexOf(int32_t internal) const
{
    return internal >= 0 && internal < static_cast<int32_t>(publishedOf.size())
               ? publishedOf[static_cast<size_t>(internal)]
               : -1;
}

// A null result is what sends callers down the custom-data path instead of the host's automation.
// The text sits in a shared buffer, so it has to be used or copied before another identifier is
// made.
const char* AM_AAX_ViewInterface::identifierOf(int32_t internal) const
{
    const int32_t index = publishedIndexOf(internal);
    return index >= 0 ? AM_AAX_Parameters::paramIdToString(index) : nullptr;
}

// Reads a block in two calls, size first and then content. On failure it returns false and bytes
// is not to be used: a failed second call leaves it full of zeros.
bool AM_AAX_ViewInterface::fetchBlock(uint32_t id, std::vector<uint8_t>& bytes,
                                      const char* sizeFailure, const char* dataFailure)
{
    // The same variable carries the block's id in and its size out.
    uint32_t size = id;
    uint32_t written = 0;
    AAX_Result result =
        effect ? effect->GetCustomData(AM_AAX::k_PropertySize, sizeof size, &size, &written)
               : AAX_ERROR_NULL_OBJECT;
    // A missing effect also ends here, which is why the second call can use the pointer unchecked.
    if (result != AAX_SUCCESS)
    {
        AM_STD::log(sizeFailure, result);
        return false;
    }
    bytes.assign(size, 0);
    result = effect->GetCustomData(id, size, bytes.data(), &written);
    if (result != AAX_SUCCESS)
    {
        AM_STD::log(dataFailure, result);
        return false;
    }
    // Cuts the vector to what the effect reports as written, so callers can derive record counts
    // from its size.
    bytes.resize(written);
    return true;
}

// The order matters: module records and descriptors are loaded before the common set-up, and the
// index tables are built before the effect learns of this view. If either list cannot be fetched,
// the method returns with the common set-up not run and the view not registered.
void AM_AAX_ViewInterface::attachViewMan(AM_ViewMan* manager)
{
    std::vector<uint8_t> bytes;
    if (!fetchBlock(AM_AAX::k_ModuleList, bytes,
                    "well... AudioUnitGetProperty( editAU, 100002, 0, 0, NULL, &numModules ) says "
                    "%d\n",
                    "well... AudioUnitGetProperty( editAU, 100002, 0, 0, &ModuleInfo, &size ) "
                    "says %d\n"))
        return;
    // The division drops an incomplete record at the end: if a record took 100 bytes, a block of
    // 250 would give two modules.
    std::vector<ModuleRecord> modules(bytes.size() / AM_AAX::kModuleInfoBytes);
    for (size_t m = 0; m < modules.size(); ++m)
    {
        std::memcpy(&modules[m].info, bytes.data() + m * AM_AAX::kModuleInfoBytes,
                    AM_AAX::kModuleInfoBytes);
        // The block fills only the info part of a record, so its flags are set here.
        modules[m].flags = kModuleActive;
    }
    // Counted before the move below, after which the vector's size can no longer be relied on.
    moduleCount = static_cast<int32_t>(modules.size());
    setModuleRecords(std::move(modules));
    if (!fetchBlock(AM_AAX::k_ParamInfoList, bytes,
                    "well... AudioUnitGetProperty( editAU, 100001, 0, 0, NULL, &numParams ) says "
                    "%d\n",
                    "well... AudioUnitGetProperty( editAU, 100001, 0, 0, &ParamInfo, &size ) "
                    "says %d\n"))
        return;
    descriptors.assign(bytes.size() / AM_AAX::kParamInfoBytes, ParamInfo());
    for (size_t p = 0; p < descriptors.size(); ++p)
    {
        std::memcpy(static_cast<void*>(&descriptors[p]), bytes.data() + p * AM_AAX::kParamInfoBytes,
                    AM_AAX::kParamInfoBytes);
        // The position in the list overrides whatever ID the record brought. Other methods rely on
        // this when they use ParamID as the internal index, for instance into requested.
        descriptors[p].ParamID = static_cast<uint32_t>(p);
    }
    AM_View_Interface::attachViewMan(manager);

    // The published table, and the selector: the first integer one, replaced
    // by a later one whose range holds the current one's. The engine orders
    // its published parameters by revision, not by internal index: each
    // record carries its own published index, the host's identifier. A data
    // block keeps its place without a parameter.
    published.assign(descriptors.size(), -1);
    publishedOf.assign(descriptors.size(), -1);
    int32_t automatable = 0;
    int32_t tableSize = 0;
    const ParamInfo* selector = nullptr;
    for (size_t p = 0; p < descriptors.size(); ++p)
    {
        const ParamInfo& info = descriptors[p];
        // An index at or above the parameter count, or one already entered in the table, is logged
        // and skipped, so the earlier entry stays. The skipped parameter keeps -1 in publishedOf
        // and its value then travels through custom data like an unpublished one.
        const int32_t index = recordedPublishedIndex(info);
        if (index >= static_cast<int32_t>(published.size()) ||
            (index >= 0 && published[static_cast<size_t>(index)] >= 0))
            AM_STD::log("ALERT! parameter %d claims published index %d", static_cast<int32_t>(p),
                        index);
        else if (index >= 0)
        {
            ++automatable;
            // The count and the table size differ when indices have gaps: published indices 0 and
            // 3 alone give a count of 2 and a table of 4, with -1 in places 1 and 2.
            tableSize = index + 1 > tableSize ? index + 1 : tableSize;
            // A data block is counted and widens the table, but its place stays -1, so a lookup by
            // that published index finds no parameter.
            if (!info.isDataBlock())
            {
                publishedOf[p] = index;
                published[static_cast<size_t>(index)] = static_cast<int32_t>(p);
            }
        }
        // A range of 0 to 15 replaces an earlier 0 to 7, while 2 to 20 does not replace 0 to 15
        // because it lacks 0 and 1. Of two equal ranges the later one wins.
        if (isInteger(info) && (info.flags & AM_ParamFlag::kModSource) != 0 &&
            (!selector ||
             (info.minValue <= selector->minValue && info.maxValue >= selector->maxValue)))
            selector = &info;
    }
    published.resize(static_cast<size_t>(tableSize));
    // One empty slot per internal index; requests noted before a repeated attach are dropped.
    requested.assign(descriptors.size(), std::nullopt);
    AM_STD::log("numAutomatable %d - numParams %d", automatable,
                static_cast<int32_t>(descriptors.size()));
    setPublishedTable(published, automatable);
    createModulatorList(selector);
    // From here on the effect can reach this view through its handle, so the tables that
    // parameterUpdated consults are complete by now.
    registerWithEffect(true);

    uint64_t process = 0;
    uint32_t written = 0;
    // The manager arrives as a raw address, which means something only within the process that
    // made it, so the process is compared first. The effect is known to exist here, since the
    // fetches above fail without one.
    if (effect->GetCustomData(AM_AAX::k_ProcessID, sizeof process, &process, &written) ==
            AAX_SUCCESS &&
        process == AM_AAX::currentProcessID())
        // NOLINTNEXTLINE(bugprone-sizeof-expression): the bytes of the pointer itself
        effect->GetCustomData(AM_AAX::k_AudioMan, sizeof audioMan, &audioMan, &written);
    else
        audioMan = nullptr;
    if (!audioMan)
        AM_STD::log("Failed to fetch AM_AudioMan");
}

void AM_AAX_ViewInterface::registerWithEffect(bool on)
{
    // Repeated calls with the same state do nothing, which lets detach() and the destructor both
    // withdraw.
    if (!effect || registered == on)
        return;
    // Another view of the same instance (the host's second window) stays
    // registered when this one goes.
    const AM_AAX::ViewRegistration registration =
        on ? AM_AAX::registrationOf(this) : AM_AAX::withdrawalOf(*this);
    // The flag changes only when the effect accepts the block. A withdrawal refused during
    // detach() is therefore tried again by the destructor.
    registered = effect->SetCustomData(AM_AAX::k_ViewInterface, sizeof registration,
                                       &registration) == AAX_SUCCESS
                     ? on
                     : registered;
}

void AM_AAX_ViewInterface::detach()
{
    registerWithEffect(false);
    // A data block pointer obtained earlier from getValuePointer must not be used after this;
    // descriptors and index tables stay.
    dataBuffer.clear();
}

// Picks one of three routes: a data block goes whole to the effect, an unpublished value goes as a
// float to the effect, and a published value is requested from the host.
void AM_AAX_ViewInterface::view_setParameter(int32_t index, const void* value)
{
    const ParamInfo* info = getParamInfo(index, false);
    if (!info || !value || !effect)
        return;
    const char* identifier = identifierOf(index);
    // Lives until the method returns, so it spans both the value's transfer and the base class
    // call. The last argument is true only for a value that goes through the host's automation.
    const ValueGesture gesture(*this, index, identifier && !info->isDataBlock());
    // For a data block maxValue is its length in bytes, so value must point to at least that many.
    if (info->isDataBlock())
        effect->SetCustomData(static_cast<uint32_t>(index), static_cast<uint32_t>(info->maxValue),
                              value);
    else if (!identifier)
        effect->SetCustomData(static_cast<uint32_t>(index), sizeof(float), value);
    else
        requestHostValue(*info, identifier, *static_cast<const float*>(value));
    // Comes last so that a request still waiting at the host is already noted if the value is read
    // back through getValuePointer.
    AM_View_Interface::view_setParameter(index, value);
}

void AM_AAX_ViewInterface::requestHostValue(const ParamInfo& info, const char* shared, float value)
{
    // The identifier's buffer is shared by every instance: a host that
    // answers within the request may fill it with another one.
    char identifier[kIdentifierDigits + 1] = {};
    AM_STD::sprintv(identifier, "%s", shared);
    double before = 0.0;
    // Read before asking, since a later change from this value is the sign that the host has
    // moved.
    const bool known = effect->GetParameterNormalizedValue(identifier, &before) == AAX_SUCCESS;
    const bool asked =
        effect->SetParameterNormalizedValue(identifier, normalise(info, value)) == AAX_SUCCESS;
    // A host that applied the request at once needs no note of it.
    double after = before;
    // Suppose the host holds 0.5 and is asked for 0.75. If it still answers 0.5, the request is
    // noted and getValuePointer shows the requested value; if it answers 0.75 at once, nothing is
    // noted. Without a reading from before there is nothing to compare with, so no note is made
    // either.
    const bool waiting = known && asked &&
                         effect->GetParameterNormalizedValue(identifier, &after) == AAX_SUCCESS &&
                         after == before;
    // Storing nullopt matters too: it removes an older note for the same parameter, which would
    // otherwise outlive the new request.
    if (info.ParamID < requested.size())
        requested[info.ParamID] =
            waiting ? std::optional<Requested>(Requested{value, before}) : std::nullopt;
}

void AM_AAX_ViewInterface::forgetRequests()
{
    // Empties each slot but keeps the vector's size, because it is indexed by internal index.
    for (auto& request : requested)
        request.reset();
}

// The result points to a member that the next call may overwrite, so callers must use or copy it
// first. An unknown index or a failed host query yields 0; nullptr comes back only for a data
// block the effect does not deliver.
const void* AM_AAX_ViewInterface::getValuePointer(int32_t index)
{
    valueCache = 0.0f;
    const ParamInfo* info = getParamInfo(index, false);
    if (!info || !effect)
        return &valueCache;
    uint32_t written = 0;
    if (info->isDataBlock())
    {
        const auto bytes = static_cast<size_t>(info->maxValue);
        // The buffer only grows here and is shared by all data blocks, so it can be longer than
        // the block just read.
        if (dataBuffer.size() < bytes)
            dataBuffer.resize(bytes);
        if (effect->GetCustomData(static_cast<uint32_t>(index), static_cast<uint32_t>(bytes),
                                  dataBuffer.data(), &written) != AAX_SUCCESS)
            return nullptr;
        return dataBuffer.data();
    }
    if (const char* identifier = identifierOf(index))
    {
        double normalised = 0.0;
        if (effect->GetParameterNormalizedValue(identifier, &normalised) != AAX_SUCCESS)
            return &valueCache;
        if (info->ParamID < requested.size())
        {
            std::optional<Requested>& request = requested[info->ParamID];
            // The exact comparison is intended: an unchanged number means the host has not moved
            // since the request. The first different answer drops the note, and from then on the
            // host's value counts.
            if (request && request->hostValue == normalised)
            {
                valueCache = request->value;
                return &valueCache;
            }
            request.reset();
        }
        // The inverse of normalise: 0.75 in a range of -12 to 12 gives -12 + 24 * 0.75 = 6. An
        // empty range has only its one value.
        valueCache = info->maxValue == info->minValue
                         ? info->minValue
                         : static_cast<float>(info->minValue +
                                              (info->maxValue - info->minValue) * normalised);
        return &valueCache;
    }
    // An unpublished value comes from the effect as a plain float; if the effect writes nothing,
    // the 0 set at the start remains.
    effect->GetCustomData(static_cast<uint32_t>(index), sizeof valueCache, &valueCache, &written);
    return &valueCache;
}

void AM_AAX_ViewInterface::getValueString(int32_t index, const float* value, char* text,
                                          size_t textBytes)
{
    const ParamInfo* info = getParamInfo(index, false);
    // Only integer parameters have names to ask the effect for; the rest, and calls lacking what
    // the request needs, are left to the base class.
    if (!info || !isInteger(*info) || !text || textBytes == 0 || !effect)
    {
        AM_View_Interface::getValueString(index, value, text, textBytes);
        return;
    }
    AM_AAX::ValueStringRequest request{};
    request.index = index;
    // A null value stands for the parameter's current one.
    request.value = value ? *value : *static_cast<const float*>(getValuePointer(index));
    // The effect writes a name over the text only where its list has one: a
    // value past the list (an oscillator's "Clocked" TuneModus 4) shows its
    // number, as in the other formats' editors.
    AM_STD::sprintv(request.text, "%d", static_cast<int32_t>(request.value));
    uint32_t written = 0;
    const AAX_Result result =
        effect->GetCustomData(AM_AAX::k_ValueString, sizeof request, &request, &written);
    if (result != AAX_SUCCESS)
    {
        AM_STD::sprintvN(text, textBytes, "err %d", result);
        return;
    }
    // The text has been through the effect, so its end is set here before it is printed as a
    // string.
    request.text[sizeof request.text - 1] = 0;
    AM_STD::sprintvN(text, textBytes, "%s", request.text);
}

void AM_AAX_ViewInterface::hostGesture(int32_t index, bool begin)
{
    const char* identifier = identifierOf(index);
    // Unpublished parameters and data blocks have no identifier the host could touch, so their
    // gestures end here.
    if (!identifier || !effect)
        return;
    if (begin)
        effect->TouchParameter(identifier);
    else
        effect->ReleaseParameter(identifier);
}

bool AM_AAX_ViewInterface::handleParameterMouseDown(int32_t index, uint32_t modifiers)
{
    AAX_IViewContainer* container = gui ? gui->GetViewContainer() : nullptr;
    const char* identifier = identifierOf(index);
    // The comparison is exact, so one extra modifier is enough to leave the click to the editor,
    // as the false result tells the caller.
    if (modifiers != kHostClickModifiers || !container || !identifier)
        return false;
    // The host receives the modifiers its own container reports; the argument only decides whether
    // the click is handed over.
    uint32_t held = 0;
    container->GetModifiers(&held);
    container->HandleParameterMouseDown(identifier, held);
    return true;
}

void AM_AAX_ViewInterface::sizeEditor(int32_t widthPx, int32_t heightPx)
{
    AM_ViewMan* owner = getViewMan();
    if (AAX_IViewContainer* container = gui ? gui->GetViewContainer() : nullptr)
    {
        // AAX_Point takes the vertical extent first: an editor 800 wide and 600 high is passed as
        // 600, 800.
        if (container->SetViewSize(AAX_Point{static_cast<float>(heightPx),
                                             static_cast<float>(widthPx)}) != AAX_SUCCESS)
        {
            AM_STD::log("AAX: the host refused the editor size %d x %d", widthPx, heightPx);
            // The host's window keeps the size it had: the editor goes back
            // to the size it was drawn at there.
            if (owner)
                heldSize.refused(*owner,
                                 [container](int32_t width, int32_t height)
                                 {
                                     return container->SetViewSize(AAX_Point{
                                                static_cast<float>(height),
                                                static_cast<float>(width)}) == AAX_SUCCESS;
                                 });
            // Leaves before the child window is resized, as it must not take on a size the host's
            // window does not have.
            return;
        }
        // Records the accepted size as the one to return to after a later refusal.
        if (owner)
            heldSize.taken(*owner);
    }
    // The container sizes the host's window; the editor's own child window
    // takes the new size itself, or the picture is cut at the old one.
    AM_FormatEditor* editor = gui ? gui->getFormatEditor() : nullptr;
    if (AM_WindowsWindow* window = editor ? editor->getWindow() : nullptr)
        window->resizeHostFrames(widthPx, heightPx);
}

void AM_AAX_ViewInterface::getProductInfo(ProcessDescription& out)
{
    // Zeroed beforehand, so whatever the effect leaves unwritten reads as 0. On failure the
    // caller's structure is not touched.
    uint8_t bytes[AM_AAX::kPluginInfoBytes] = {};
    uint32_t written = 0;
    if (!effect ||
        effect->GetCustomData(AM_AAX::k_PluginInfo, sizeof bytes, bytes, &written) != AAX_SUCCESS)
    {
        AM_STD::log("unable to retrieve plugin info...\n");
        return;
    }
    std::memcpy(static_cast<void*>(&out), bytes, sizeof out);
}

void AM_AAX_ViewInterface::extern_setParameter(int32_t index, const float* value, bool isPublished)
{
    AM_View_Interface::extern_setParameter(index, static_cast<const void*>(value), isPublished);
}

void AM_AAX_ViewInterface::presentPresetChanged()
{
    // Must come before the controls read anything: while the host's value still equals the one
    // noted, a waiting request would hide the value the preset brought.
    forgetRequests();
    postStoredPresetFile("AM_AAX_ViewInterface::presentPresetChanged() 1 %s", true);
}

void AM_AAX_ViewInterface::receiveInterCom(const AM_InterComMessage& message)
{
    dispatchInterComMessage(message);
}

void AM_AAX_ViewInterface::nativePresetChanged(const char*)
{
    presentPresetChanged();
}

std::vector<uint8_t> AM_AAX_ViewInterface::getStateInfo(const char* moduleName)
{
    // The module stays selected only during the transfer; a failed fetch does not return early, so
    // the selection is cleared in that case too.
    const ParamInfo* select = selectListModule(moduleName, "getStateInfo");
    std::vector<uint8_t> state;
    if (!fetchBlock(AM_AAX::k_State, state, "State size: no answer %d\n", "State: no answer %d\n"))
        state.clear();
    AM_STD::log("State size %d", static_cast<int32_t>(state.size()));
    clearListModule(select);
    return state;
}

void AM_AAX_ViewInterface::setStateInfo(const void* data, int32_t size, const char* moduleName)
{
    if (!effect || !data || size <= 0)
    {
        AM_STD::log("setStateInfo: an empty state is ignored");
        return;
    }
    const ParamInfo* select = selectListModule(moduleName, "setStateInfo");
    // The load counter is read before and after, so the view manager can tell this load from one
    // the host made.
    const uint32_t loadsBefore = getStateLoadCount();
    const AAX_Result result =
        effect->SetCustomData(AM_AAX::k_State, static_cast<uint32_t>(size), data);
    if (result != AAX_SUCCESS)
        AM_STD::log("setStateInfo: the effect refused the state (%d)", result);
    // The effect loads it as a host's state, but it is the editor's own (an
    // undo step gives its state back here): the history stays.
    if (AM_ViewMan* owner = getViewMan())
        owner->noteOwnStateLoad(loadsBefore, getStateLoadCount());
    // The selection is undone before the controls are refreshed, and the requests are forgotten
    // first so that the refresh reads current values. Both also happen when the effect refused the
    // state.
    clearListModule(select);
    forgetRequests();
    pushValuesToControls(kNotPushedAfterState);
}

uint32_t AM_AAX_ViewInterface::getStateLoadCount()
{
    // Without access to the engine the count stays 0, so it shows no loads at all.
    return audioMan ? audioMan->getStateLoadCount() : 0;
}

// An empty result means success, any other text is the reason for the failure.
std::string AM_AAX_ViewInterface::loadPresetFileState(const void* data, int32_t size,
                                                      const char* moduleName)
{
    if (!data || size <= 0)
        return "it is empty";
    if (!effect)
        return AM_View_Interface::loadPresetFileState(data, size, moduleName);
    const ParamInfo* select = selectListModule(moduleName, "loadPresetFileState");
    std::string why;
    if (audioMan)
        why = audioMan->setPresetFileState(static_cast<const char*>(data), size, 0);
    else if (effect->SetCustomData(AM_AAX::k_State, static_cast<uint32_t>(size), data) !=
             AAX_SUCCESS)
        why = "the plug-in refused it";
    clearListModule(select);
    // After a refusal the controls and the waiting requests stay as they were, unlike in
    // setStateInfo.
    if (why.empty())
    {
        forgetRequests();
        pushValuesToControls(kNotPushedAfterState);
    }
    return why;
}

bool AM_AAX_ViewInterface::parameterUpdated(const char* identifier)
{
    // The master bypass is the effect's own parameter, which no control
    // shows: there is nothing to refresh, and the host's update is no error.
    if (identifier && std::strcmp(identifier, AM_AAX_Parameters::kBypassID) == 0)
        return true;
    // Counts the leading hexadecimal digits; the identifier is valid only if the text ends right
    // there. "1F" passes with 2 digits, "1G" stops at the G and is refused, and so is a run of 9
    // digits.
    const size_t digits = identifier ? std::strspn(identifier, "0123456789abcdefABCDEF") : 0;
    if (!identifier || digits == 0 || digits > kIdentifierDigits || identifier[digits] != 0)
    {
        AM_STD::log("ParameterUpdated: '%s' is not a hexadecimal parameter identifier",
                    identifier ? identifier : "(null)");
        return false;
    }
    const int32_t index = AM_AAX_Parameters::parseParamId(identifier);
    const ParamInfo* info = getParamInfo(index, true);
    if (!info)
    {
        AM_STD::log("ParameterUpdated: no published parameter %d", index);
        return false;
    }
    // Counts as handled, so the host gets no error for a parameter that is deliberately not
    // refreshed.
    if ((info->type & 0xFF) == AM_ParamType::kMeter || (info->flags & kNoHostRefresh) != 0)
        return true;
    // The host speaks in published indices, whereas the request slots and the calls below need the
    // internal one, which attachViewMan stored in ParamID.
    const auto internal = static_cast<int32_t>(info->ParamID);
    // The host tells the value it holds now, also when it did not take the
    // editor's request (its automation plays the parameter).
    if (info->ParamID < requested.size())
        requested[info->ParamID].reset();
    // Read after the note is dropped; otherwise a request the host ignored would be shown again in
    // place of the host's value.
    const void* value = getValuePointer(internal);
    AM_STD::log("ParameterUpdated %s: published parameter %d refreshed", identifier, index);
    if (value)
        AM_View_Interface::extern_setParameter(internal, value, false);
    return true;
}
