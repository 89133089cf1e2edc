// Lifecycle, parameters, coefficients, field data and the engine callback of
// the AAX parameters object.
#include "AM_AAX/AM_AAX_Parameters.h"

#include "AM_AAX/AM_AAX_Describe.h"
#include "AM_VST/common/AM_VST_InSong.h"
#include "AM_VST/common/AM_VST_Product.h"
#include "AM_VST/common/AM_VST_UiTick.h"
#include "AudioModulesFrame/engine/AM_AudioManager.h"
#include "AudioModulesFrame/engine/AM_PluginDefinition.h"
#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Guard.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_InterCom.h"
#include "AudioModulesFrame/framework/AM_MidiEventTypes.h"
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <cmath>
#include <map>
#include <string>

namespace
{

std::atomic<AM_AAX_Parameters::AudioManFactory> audioManFactory{&AM_VST_createProductAudioMan};
std::atomic<AM_AAX_Parameters::Clock> clockSource{&AM_VST_InSong::steadyMilliseconds};
std::atomic<int32_t> liveInstances{0};
char paramIdBuffer[32];

// The instance of each running host-notice timer. Thread: under the
// user-interface lock, which the own tick and the entries that start and
// stop the timers hold.
std::map<AM_Platform::TimerId, AM_AAX_Parameters*>& hostTimerOwners()
{
    static std::map<AM_Platform::TimerId, AM_AAX_Parameters*> owners;
    return owners;
}

// The identifier of a published index into the caller's buffer.
void formatParamId(char (&out)[32], int32_t publishedIndex)
{
    AM_STD::sprintv(out, "%x", static_cast<uint32_t>(publishedIndex));
}

bool isIntegerType(uint32_t type)
{
    const uint32_t kind = type & 0xFF;
    return kind == AM_ParamType::kInteger || kind == AM_ParamType::kReference;
}

bool isFloatType(uint32_t type)
{
    const uint32_t kind = type & 0xFF;
    return kind == AM_ParamType::kFloat || kind == AM_ParamType::kMeta;
}

int32_t roundToInt(float value)
{
    return static_cast<int32_t>(std::floor(value + 0.5f));
}

// The value in the parameter's own units, as its taper made it from the
// host's normalized value in double precision. False for a parameter that
// holds neither a float nor an integer.
bool realValueOf(const AAX_IParameter& parameter, float* value)
{
    int32_t whole = 0;
    if (parameter.GetValueAsFloat(value))
        return true;
    if (!parameter.GetValueAsInt32(&whole))
        return false;
    *value = static_cast<float>(whole);
    return true;
}

// Host parameters are named "module:long name" only when the product's
// naming flag is exactly 1.
bool usesModulePrefixedNames(const ProcessDescription& product)
{
    return product.modulePrefixedNames == 1;
}

} // namespace

AM_AAX_Parameters::AM_AAX_Parameters(int32_t definitionRow)
{
    const AM_PluginDefinition* rows = AM_getPluginDefinitions();
    int32_t count = 0;
    while (count < AM_PluginDefinition::kMaxRows && rows[count].name && rows[count].pluginID != 0)
        ++count;
    row = definitionRow >= 0 && definitionRow < count ? definitionRow : 0;
    pluginCode = count > 0 ? rows[row].pluginID : AM_AAX::kProductID;
    const char* name = count > 0 ? rows[row].name : "";
    AM_STD::log("inPlugDef name %s sub %s", name, name);
    liveInstances.fetch_add(1, std::memory_order_relaxed);
    // The host gives the effect no idle call: the engine's tick runs from
    // the own thread, which holds the user-interface lock as the host calls
    // below do.
    AM_VST_UiTick::attach();
}

AM_AAX_Parameters::~AM_AAX_Parameters()
{
    {
        AM_VST_UiTick::Hold hold(AM_VST_UiTick::lock());
        AM_STD::callGuarded("AM_AAX_Parameters::~AM_AAX_Parameters",
                            [this]
                            {
                                stopHostTimer();
                                if (audioMan)
                                {
                                    audioMan->disengage();
                                    delete audioMan;
                                    audioMan = nullptr;
                                }
                            });
    }
    AM_VST_UiTick::detach();
    liveInstances.fetch_sub(1, std::memory_order_relaxed);
}

void AM_AAX_Parameters::setAudioManFactory(AudioManFactory factory)
{
    audioManFactory.store(factory ? factory : &AM_VST_createProductAudioMan);
}

void AM_AAX_Parameters::setClock(Clock clock)
{
    clockSource.store(clock ? clock : &AM_VST_InSong::steadyMilliseconds);
}

int64_t AM_AAX_Parameters::clockMilliseconds()
{
    return clockSource.load()();
}

int32_t AM_AAX_Parameters::liveInstanceCount()
{
    return liveInstances.load(std::memory_order_relaxed);
}

const char* AM_AAX_Parameters::paramIdToString(int32_t publishedIndex)
{
    formatParamId(paramIdBuffer, publishedIndex);
    return paramIdBuffer;
}

int32_t AM_AAX_Parameters::parseParamId(const char* identifier)
{
    uint32_t value = 0;
    for (const char* c = identifier; c && *c; ++c)
    {
        uint32_t digit = 0;
        if (*c >= '0' && *c <= '9')
            digit = static_cast<uint32_t>(*c - '0');
        else if (*c >= 'a' && *c <= 'f')
            digit = static_cast<uint32_t>(*c - 'a' + 10);
        else if (*c >= 'A' && *c <= 'F')
            digit = static_cast<uint32_t>(*c - 'A' + 10);
        else
            break;
        value = (value << 4) | digit;
        if (value > 0x7FFFFFFu)
            return -1;
    }
    return static_cast<int32_t>(value);
}

AAX_Result AM_AAX_Parameters::EffectInit()
{
    // A user-interface call: the engine's tick waits for it.
    AM_VST_UiTick::Hold hold(AM_VST_UiTick::lock());
    return AM_STD::callGuarded(
        "AM_AAX_Parameters::EffectInit", AAX_Result(AAX_ERROR_NULL_OBJECT),
        [this]() -> AAX_Result
        {
            AM_STD::log("EffectInit");
            bypassID.Set(kBypassID);
            auto* bypass = new AAX_CParameter<bool>(
                bypassID.Get(), "Master Bypass", false, AAX_CBinaryTaperDelegate<bool>(),
                AAX_CBinaryDisplayDelegate<bool>(kBypassOffText, kBypassOnText), true);
            bypass->SetNumberOfSteps(2);
            bypass->SetType(AAX_eParameterType_Discrete);
            mParameterManager.AddParameter(bypass);

            if (!audioMan)
                audioMan = audioManFactory.load()(pluginCode);
            if (!audioMan)
            {
                AM_STD::log("EffectInit: no audio manager for %X", pluginCode);
                return AAX_ERROR_NULL_OBJECT;
            }
            audioMan->setPluginAPI("AAX");
            audioMan->engage();
            audioMan->setHostName("Pro Tools");
            audioMan->setHostCallback(&AM_AAX_Parameters::hostCallback, this);

            publishParameters();
            hostMarkCount = mParameterManager.NumParameters();
            hostMarks = std::make_unique<std::atomic<bool>[]>(static_cast<size_t>(hostMarkCount));
            startHostTimer();
            viewMarkCount = audioMan->getNumParameters(false);
            viewMarks = std::make_unique<std::atomic<bool>[]>(
                static_cast<size_t>(viewMarkCount > 0 ? viewMarkCount : 0));
            mPacketDispatcher.RegisterPacket(bypassID.Get(), AM_AAX_AlgorithmContext::kBypass);

            AM_STD::log("adding sampleDelays");
            for (int32_t i = 0; i < kDelayLines; ++i)
                inputDelays[i].reset(i < kOwnDelayLines ? new AM_SampleDelay(kDelayCapacity)
                                                        : nullptr);
            AM_STD::log("/ adding sampleDelays");
            reportLatency();
            audioMan->createInputDelays(kDelayCapacity);
            creationTime = clockMilliseconds();
            AM_STD::log("done EffectInit");
            return AAX_SUCCESS;
        });
}

void AM_AAX_Parameters::publishParameters()
{
    const int32_t count = audioMan->getNumParameters(true);
    const bool prefixed = usesModulePrefixedNames(*audioMan->getProductDescriptor());
    for (int32_t p = 0; p < count; ++p)
    {
        const ParamInfo* info = audioMan->getParamInfo(p, true);
        if (!info || (info->type & 0xFF) == AM_ParamType::kMeter)
            continue;
        char name[160];
        const char* moduleName = audioMan->getModuleName(info->moduleIndex);
        if (prefixed && moduleName)
            AM_STD::sprintv(name, "%s:%s", moduleName, info->longName);
        else
            AM_STD::sprintv(name, "%s", info->longName);
        const float value = audioMan->getParameterValue(p, true);
        const std::string identifier = paramIdToString(p);
        AAX_IParameter* parameter = nullptr;
        if (isIntegerType(info->type))
        {
            parameter = new AAX_CParameter<int32_t>(
                identifier.c_str(), name, static_cast<int32_t>(value),
                AAX_CLinearTaperDelegate<int32_t>(static_cast<int32_t>(info->minValue),
                                                  static_cast<int32_t>(info->maxValue)),
                AAX_CNumberDisplayDelegate<int32_t, 2>(), true);
            parameter->SetNumberOfSteps(
                static_cast<uint32_t>(static_cast<int32_t>(info->maxValue - info->minValue)));
            parameter->SetType(AAX_eParameterType_Discrete);
        }
        else
        {
            parameter = new AAX_CParameter<float>(
                identifier.c_str(), name, value,
                AAX_CLinearTaperDelegate<float>(info->minValue, info->maxValue),
                AAX_CNumberDisplayDelegate<float, 2>(), true);
            parameter->SetNumberOfSteps(static_cast<uint32_t>(
                static_cast<int32_t>((info->maxValue - info->minValue) * 100.0f)));
            parameter->SetType(AAX_eParameterType_Continuous);
        }
        mParameterManager.AddParameter(parameter);
    }
}

AAX_Result AM_AAX_Parameters::Uninitialize()
{
    AM_VST_UiTick::Hold hold(AM_VST_UiTick::lock());
    return AM_STD::callGuarded("AM_AAX_Parameters::Uninitialize", AAX_Result(AAX_SUCCESS),
                               [this]() -> AAX_Result
                               {
                                   AM_STD::log("AM_AAX_Parameters::Uninitialize  1 ");
                                   stopHostTimer();
                                   for (auto& line : inputDelays)
                                       line.reset();
                                   AM_VST_releaseProductAudioMan(audioMan);
                                   AM_STD::log("AM_AAX_Parameters::Uninitialize  2 ");
                                   const AAX_Result result = AAX_CEffectParameters::Uninitialize();
                                   AM_STD::log("AM_AAX_Parameters::Uninitialize  3 ");
                                   return result;
                               });
}

AAX_Result AM_AAX_Parameters::NotificationReceived(AAX_CTypeID type, const void* data,
                                                   uint32_t size)
{
    AM_VST_UiTick::Hold hold(AM_VST_UiTick::lock());
    return AM_STD::callGuarded(
        "AM_AAX_Parameters::NotificationReceived", AAX_Result(AAX_SUCCESS),
        [&]() -> AAX_Result
        {
            const AAX_Result result = AAX_CEffectParameters::NotificationReceived(type, data, size);
            int32_t mode = -1;
            if (type == AAX_eNotificationEvent_EnteringOfflineMode)
                mode = 1;
            else if (type == AAX_eNotificationEvent_ExitingOfflineMode)
                mode = 0;
            else
                return result;
            if (audioMan && audioMan->getRenderMode() != mode)
                audioMan->setRenderMode(mode);
            return AAX_SUCCESS;
        });
}

AAX_Result AM_AAX_Parameters::UpdateParameterNormalizedValue(const char* parameterID, double value,
                                                             int32_t source)
{
    (void)source;
    return AM_STD::callGuarded(
        "AM_AAX_Parameters::UpdateParameterNormalizedValue", AAX_Result(AAX_ERROR_NULL_OBJECT),
        [&]() -> AAX_Result
        {
            AAX_IParameter* parameter = findParameter(parameterID);
            if (!parameter)
                return AAX_ERROR_INVALID_PARAMETER_ID;
            parameter->SetNormalizedValue(value);
            if (parameter->Identifier() == bypassID)
            {
                bypassChanged.store(true, std::memory_order_relaxed);
            }
            else if (audioMan)
            {
                const int32_t published = parseParamId(parameter->Identifier().Get());
                // The engine takes the parameter's own value: the normalized
                // value the host read for 15 of 0..100, scaled back in single
                // precision, gave 15.000001, so a value read and written back
                // moved, and the saved state with it.
                float real = 0.0f;
                const float before = audioMan->getParameterValue(published, true);
                if (realValueOf(*parameter, &real))
                    audioMan->setParameterValue(published, real, true);
                else
                    audioMan->setParameterValueNormalized(published, static_cast<float>(value),
                                                          true);
                // The host's answer to a value the engine moved itself, or to
                // a state the host loaded, gives the engine what it holds:
                // that changes nothing of the sound the host's chunk holds.
                if (audioMan->getParameterValue(published, true) != before)
                    countChange();
                const ParamInfo* info = audioMan->getParamInfo(published, true);
                if (info && (info->flags & AM_ParamFlag::kPresetName) != 0)
                    UpdateParametersInHost();
            }
            ++mNumPlugInChanges;
            return AAX_SUCCESS;
        });
}

AAX_IParameter* AM_AAX_Parameters::findParameter(const char* parameterID) const
{
    AAX_IParameter* parameter = mParameterManager.GetParameterByID(parameterID);
    if (parameter || !parameterID || !*parameterID)
        return parameter;
    // A hexadecimal identifier written in upper case names the same
    // published parameter.
    for (const char* c = parameterID; *c; ++c)
    {
        const bool hex =
            (*c >= '0' && *c <= '9') || (*c >= 'a' && *c <= 'f') || (*c >= 'A' && *c <= 'F');
        if (!hex)
            return nullptr;
    }
    char canonical[32];
    formatParamId(canonical, parseParamId(parameterID));
    return mParameterManager.GetParameterByID(canonical);
}

const char* AM_AAX_Parameters::publishedIdentifier(const char* parameterID) const
{
    const AAX_IParameter* parameter = findParameter(parameterID);
    return parameter ? parameter->Identifier().Get() : parameterID;
}

AAX_Result AM_AAX_Parameters::GetParameterNormalizedValue(const char* parameterID,
                                                          double* value) const
{
    return AM_STD::callGuarded("AM_AAX_Parameters::GetParameterNormalizedValue",
                               AAX_Result(AAX_ERROR_NULL_OBJECT),
                               [&]() -> AAX_Result
                               {
                                   return AAX_CEffectParameters::GetParameterNormalizedValue(
                                       publishedIdentifier(parameterID), value);
                               });
}

AAX_Result AM_AAX_Parameters::SetParameterNormalizedValue(const char* parameterID, double value)
{
    return AM_STD::callGuarded("AM_AAX_Parameters::SetParameterNormalizedValue",
                               AAX_Result(AAX_ERROR_NULL_OBJECT),
                               [&]() -> AAX_Result
                               {
                                   return AAX_CEffectParameters::SetParameterNormalizedValue(
                                       publishedIdentifier(parameterID), value);
                               });
}

AAX_Result AM_AAX_Parameters::TouchParameter(const char* parameterID)
{
    return AM_STD::callGuarded(
        "AM_AAX_Parameters::TouchParameter", AAX_Result(AAX_ERROR_NULL_OBJECT),
        [&]() -> AAX_Result
        { return AAX_CEffectParameters::TouchParameter(publishedIdentifier(parameterID)); });
}

AAX_Result AM_AAX_Parameters::ReleaseParameter(const char* parameterID)
{
    return AM_STD::callGuarded(
        "AM_AAX_Parameters::ReleaseParameter", AAX_Result(AAX_ERROR_NULL_OBJECT),
        [&]() -> AAX_Result
        { return AAX_CEffectParameters::ReleaseParameter(publishedIdentifier(parameterID)); });
}

AAX_Result AM_AAX_Parameters::GenerateCoefficients()
{
    return AM_STD::callGuarded(
        "AM_AAX_Parameters::GenerateCoefficients", AAX_Result(AAX_ERROR_NULL_OBJECT),
        [this]() -> AAX_Result
        {
            if (!bypassChanged.load(std::memory_order_relaxed))
                return AAX_SUCCESS;
            const AAX_IParameter* bypass = mParameterManager.GetParameterByID(bypassID.Get());
            bool on = false;
            if (!bypass || !bypass->GetValueAsBool(&on))
                return AAX_SUCCESS;
            const int32_t packet = on ? 1 : 0;
            AAX_IController* controller = Controller();
            const AAX_CFieldIndex field = mPacketDispatcher.GetPacketField(bypassID.Get());
            if (!controller || field < 0 ||
                controller->PostPacket(field, &packet, sizeof packet) != AAX_SUCCESS)
                return AAX_ERROR_NULL_OBJECT;
            bypassChanged.store(false, std::memory_order_relaxed);
            return AAX_SUCCESS;
        });
}

AAX_Result AM_AAX_Parameters::ResetFieldData(AAX_CFieldIndex field, void* data, uint32_t size)
{
    AM_VST_UiTick::Hold hold(AM_VST_UiTick::lock());
    return AM_STD::callGuarded(
        "AM_AAX_Parameters::ResetFieldData", AAX_Result(AAX_ERROR_NULL_OBJECT),
        [&]() -> AAX_Result
        {
            AM_STD::log("ResetFieldData");
            if (field != AM_AAX_AlgorithmContext::kPrivateData)
                return AAX_ERROR_INVALID_FIELD_INDEX;
            if (!audioMan || (!data && size > 0))
                return AAX_ERROR_NULL_OBJECT;
            // A host that gives no rate, or one the engine cannot run at,
            // leaves the rate the instance had. The rate comes first: the
            // reset prepares the modules for it (the delay's line, the
            // filter's table).
            float rate = 0.0f;
            AAX_IController* controller = Controller();
            if (!controller || controller->GetSampleRate(&rate) != AAX_SUCCESS)
                AM_STD::log("AM_AAX_Parameters::ResetFieldData: the host gives no sample rate");
            else if (!AM_ProcessContext::isSaneSampleRate(rate))
                AM_STD::log("ALERT! AAX sample rate %f ignored", static_cast<double>(rate));
            else if (AM_ProcessContext* context = audioMan->getProcessContext())
                context->setSampleRate(static_cast<double>(rate));
            audioMan->reset();
            // NOLINTNEXTLINE(bugprone-sizeof-expression): the bytes of the pointer itself
            const uint32_t copies = size / sizeof(AM_AudioMan*);
            AM_STD::log("AM_AAX_Parameters::ResetFieldData AudioMen: %d",
                        static_cast<int32_t>(copies));
            auto** block = static_cast<AM_AudioMan**>(data);
            for (uint32_t i = 0; i < copies; ++i)
                block[i] = audioMan;
            // The engine starts afresh, and so does the host's play: a host
            // that plays in the first block after the reset has started,
            // even when it played in the last block before it (one bounce
            // right after another), so that block starts the engine's run
            // as a start from standing does.
            if (AM_ProcessContext* context = audioMan->getProcessContext())
                context->hostPlaying = 0;
            // All notes off on every channel, their voices ended at once: the
            // reset keeps the voices, and the note-offs of the notes held
            // before it went to the play the host stopped. A fade would
            // bring the old notes back for its length in the first block.
            for (int32_t channel = 0; channel < AM_MidiEventType::kChannels; ++channel)
                audioMan->queueMidiEvent(AM_MidiEventType::kAllNotesOff, channel,
                                         AM_MidiEventType::kAllSoundCut, 0.0f, 0);
            return AAX_SUCCESS;
        });
}

intptr_t AM_AAX_Parameters::hostCallback(int32_t code, intptr_t value, void* context, intptr_t)
{
    AM_STD::callGuarded("AM_AAX_Parameters::hostCallback",
                        [&]
                        {
                            if (context)
                                static_cast<AM_AAX_Parameters*>(context)->onEngineCallback(code,
                                                                                           value);
                        });
    return 0;
}

template <typename Visit>
void AM_AAX_Parameters::forEachView(Visit&& visit) const
{
    // A view may close another one (or itself) while it is visited: the
    // handles are copied, and each is resolved when its turn comes.
    const std::vector<uint32_t> handles = viewHandles;
    for (const uint32_t handle : handles)
        if (AM_AAX_ViewSeam* view = AM_AAX_ViewSeam::resolve(handle, AM_AAX_ViewSeam::kLiveTag))
            visit(*view);
}

AM_AAX_ViewSeam* AM_AAX_Parameters::getViewInterface() const
{
    for (auto handle = viewHandles.rbegin(); handle != viewHandles.rend(); ++handle)
        if (AM_AAX_ViewSeam* view = AM_AAX_ViewSeam::resolve(*handle, AM_AAX_ViewSeam::kLiveTag))
            return view;
    return nullptr;
}

void AM_AAX_Parameters::onEngineCallback(int32_t code, intptr_t value)
{
    if (!audioMan)
        return;
    if (code == AM_HostCode::kParameterChanged)
    {
        const int32_t internal = static_cast<int32_t>(value);
        const ParamInfo* info = internalParameter(static_cast<uint32_t>(internal));
        if (!info)
            return;
        if (info->isDataBlock())
        {
            if (AM_ParaMan* paraMan = audioMan->getParaMan())
                paraMan->queueComplexUpdate(internal);
            return;
        }
        // A published value goes to the host's parameter; the open editor
        // hears of every value the engine moved itself (a learned
        // controller), published or not: the host does not tell it of a
        // value set into its parameter. A moved value of the sound makes
        // the host's chunk unequal, as the host's own automation does.
        countChangeOf(*info);
        const int32_t published = audioMan->getPublishedIndex(internal);
        if (published >= 0)
            setHostParameter(published, info->type, audioMan->getParameterValue(published, true));
        tellView(internal);
    }
    else if (code == AM_HostCode::kProgramChanged)
    {
        // A new preset: a MIDI program change, or one the editor loaded. The
        // host's SetChunk counts none: it clears the count after its load.
        countChange();
        UpdateParametersInHost();
        if (AM_STD::onAudioThread())
            viewPresetPending.store(true, std::memory_order_release);
        else
            forEachView([](AM_AAX_ViewSeam& view) { view.presentPresetChanged(); });
    }
    else if (code == AM_HostCode::kLatencyChanged)
    {
        reportLatency();
    }
}

void AM_AAX_Parameters::countChangeOf(const ParamInfo& info)
{
    if ((info.flags & (AM_ParamFlag::kNeverStored | AM_ParamFlag::kInstanceSpecific)) == 0)
        countChange();
}

void AM_AAX_Parameters::tellView(int32_t internal)
{
    if (AM_STD::onAudioThread())
    {
        if (internal >= 0 && internal < viewMarkCount)
        {
            viewMarks[static_cast<size_t>(internal)].store(true, std::memory_order_relaxed);
            viewMarksRaised.store(true, std::memory_order_release);
        }
        return;
    }
    forEachView(
        [this, internal](AM_AAX_ViewSeam& view)
        {
            const float current = audioMan->getParameterValue(internal, false);
            view.extern_setParameter(internal, &current, false);
        });
}

void AM_AAX_Parameters::setHostParameter(int32_t published, uint32_t type, float value)
{
    // The AAX parameter is found by its identifier rather than by position,
    // so published meters (which have no AAX parameter) shift nothing. The
    // engine may call from the audio thread: the identifier is formatted into
    // a buffer of this call.
    char identifier[32];
    formatParamId(identifier, published);
    const int32_t index = mParameterManager.GetParameterIndex(identifier);
    AAX_IParameter* parameter = mParameterManager.GetParameter(index);
    if (!parameter)
        return;
    const double before = parameter->GetNormalizedValue();
    if (isFloatType(type))
        parameter->SetValueWithFloat(value);
    else if (isIntegerType(type))
        parameter->SetValueWithInt32(roundToInt(value));
    // The host keeps its own copy of each value, which it shows, records
    // and plays back: it learns of a value the plug-in moved only through
    // its automation.
    if (parameter->GetNormalizedValue() != before)
        tellHost(index);
}

void AM_AAX_Parameters::tellHost(int32_t aaxIndex)
{
    if (!AM_STD::onAudioThread())
    {
        postHostValue(aaxIndex);
        return;
    }
    // The host's call may lock or allocate: the audio thread leaves a mark.
    if (aaxIndex >= 0 && aaxIndex < hostMarkCount)
    {
        hostMarks[static_cast<size_t>(aaxIndex)].store(true, std::memory_order_relaxed);
        hostMarksRaised.store(true, std::memory_order_release);
    }
}

void AM_AAX_Parameters::postHostValue(int32_t aaxIndex)
{
    const AAX_IParameter* parameter = mParameterManager.GetParameter(aaxIndex);
    AAX_IController* controller = Controller();
    AAX_IAutomationDelegate* automation =
        controller ? controller->GetAutomationDelegate() : nullptr;
    if (parameter && automation)
        automation->PostSetValueRequest(parameter->Identifier().Get(),
                                        parameter->GetNormalizedValue());
}

void AM_AAX_Parameters::deliverHostNotices()
{
    AM_VST_UiTick::Hold hold(AM_VST_UiTick::lock());
    AM_STD::callGuarded(
        "AM_AAX_Parameters::deliverHostNotices",
        [this]
        {
            if (!hostMarksRaised.exchange(false, std::memory_order_acquire))
                return;
            for (int32_t i = 0; i < hostMarkCount; ++i)
            {
                if (hostMarks[static_cast<size_t>(i)].exchange(false, std::memory_order_relaxed))
                    postHostValue(i);
            }
        });
}

void AM_AAX_Parameters::startHostTimer()
{
    stopHostTimer();
    hostTimer = AM_Platform::runLoopTimers().startTimer(kHostNoticeIntervalMs,
                                                        &AM_AAX_Parameters::hostTimerProc);
    if (hostTimer != 0)
        hostTimerOwners()[hostTimer] = this;
}

void AM_AAX_Parameters::stopHostTimer()
{
    if (hostTimer == 0)
        return;
    AM_Platform::runLoopTimers().killTimer(hostTimer);
    hostTimerOwners().erase(hostTimer);
    hostTimer = 0;
}

void AM_AAX_Parameters::hostTimerProc(AM_Platform::TimerId id)
{
    auto found = hostTimerOwners().find(id);
    if (found != hostTimerOwners().end())
        found->second->deliverHostNotices();
}

void AM_AAX_Parameters::reportLatency()
{
    if (!audioMan)
        return;
    const ProcessDescription* product = audioMan->getProductDescriptor();
    const int32_t latency = static_cast<int32_t>(product->latency);
    AM_STD::log("%s AAX telling %s about %d samples latency", product->productName,
                audioMan->getHostName(), latency);
    if (AAX_IController* controller = Controller())
        controller->SetSignalLatency(latency);
    for (auto& line : inputDelays)
    {
        if (line)
            line->set(latency);
    }
}

void AM_AAX_Parameters::UpdateParametersInHost()
{
    AM_STD::log("AM_AAX_Parameters::UpdateParametersInHost()");
    const int32_t count = mParameterManager.NumParameters();
    for (int32_t k = 1; k < count && audioMan; ++k)
    {
        const AAX_IParameter* parameter = mParameterManager.GetParameter(k);
        if (!parameter)
            continue;
        const int32_t published = parseParamId(parameter->Identifier().Get());
        const ParamInfo* info = audioMan->getParamInfo(published, true);
        if (info)
            setHostParameter(published, info->type, audioMan->getParameterValue(published, true));
    }
    AM_STD::log("/ AM_AAX_Parameters::UpdateParametersInHost()");
}

void AM_AAX_Parameters::deliverViewNotices()
{
    AM_VST_UiTick::Hold hold(AM_VST_UiTick::lock());
    deliverHostNotices();
    AM_STD::callGuarded(
        "AM_AAX_Parameters::deliverViewNotices",
        [this]
        {
            const bool preset = viewPresetPending.exchange(false, std::memory_order_acquire);
            const bool marked = viewMarksRaised.exchange(false, std::memory_order_acquire);
            for (int32_t i = 0; marked && i < viewMarkCount; ++i)
            {
                if (!viewMarks[static_cast<size_t>(i)].exchange(false, std::memory_order_relaxed) ||
                    !audioMan)
                    continue;
                // Every open view hears of it, whichever view's timer came
                // first.
                forEachView(
                    [this, i](AM_AAX_ViewSeam& view)
                    {
                        const float current = audioMan->getParameterValue(i, false);
                        view.extern_setParameter(i, &current, false);
                    });
            }
            if (preset && audioMan)
                forEachView([](AM_AAX_ViewSeam& view) { view.presentPresetChanged(); });
            deliverInterCom();
        });
}

void AM_AAX_Parameters::deliverInterCom()
{
    // Without a view the messages wait in the ring for the next one, as
    // they wait for the other formats' editors.
    AM_ParaMan* paraMan = audioMan ? audioMan->getParaMan() : nullptr;
    if (!paraMan || !getViewInterface())
        return;
    if (!interComPoller)
        interComPoller = std::make_unique<AM_InterComPoller>();
    // Each view is resolved again for each message: a message may close a
    // view.
    interComPoller->poll(
        *paraMan, [this](const AM_InterComMessage& message)
        { forEachView([&message](AM_AAX_ViewSeam& view) { view.receiveInterCom(message); }); });
}

const AM_SampleDelay* AM_AAX_Parameters::getInputDelay(int32_t index) const
{
    return index >= 0 && index < kDelayLines ? inputDelays[index].get() : nullptr;
}
