// The VST3 processor's life cycle: creation, interface queries, the engine,
// buses, setup, and the user-interface timer that delivers what the audio
// thread raised.
#include "AM_VST3/AM_VST3_Processor.h"
#include "AM_VST3/AM_VST3_ViewInterface.h"

#include "AM_VST/common/AM_VST_HostRules.h"
#include "AM_VST/common/AM_VST_InSong.h"
#include "AM_VST/common/AM_VST_Product.h"
#include "AM_VST3/AM_VST3_Text.h"
#include "AudioModulesFrame/engine/AM_AudioManager.h"
#include "AudioModulesFrame/engine/AM_PluginDefinition.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_HostRules.h"
#include "AudioModulesFrame/framework/AM_InterCom.h"
#include "AudioModulesFrame/framework/AM_MidiEventTypes.h"
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "modules/QuintarXR_AudioMan.h"
#include "platform/AM_TimerService.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <map>
#include <unistd.h>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

std::atomic<AM_VST3_Processor::AudioManFactory> audioManFactory{nullptr};
std::atomic<AM_VST3_Processor::Clock> clockSource{nullptr};
std::atomic<AM_VST3_ViewFactory> viewFactory{nullptr};

} // namespace

// The processor's run-loop timer: an object of its own, because the host
// counts references on it separately. It does not keep the processor alive;
// the processor unregisters it before it goes.
class AM_VST3_Processor::TimerHandler final : public FObject, public Linux::ITimerHandler
{
public:
    explicit TimerHandler(AM_VST3_Processor* owner) : owner(owner) {}

    tresult queryInterface(const TUID iid, void** obj) override
    {
        if (!obj)
            return kInvalidArgument;
        if (IID::FUnknown.matches(iid) || IID::ITimerHandler.matches(iid))
        {
            *obj = static_cast<Linux::ITimerHandler*>(this);
            addRef();
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return addRefCount(); }
    uint32 release() override { return releaseCount(); }
    // Thread: user interface.
    void onTimer() override
    {
        if (owner)
            owner->onTimer();
    }
    void detach() { owner = nullptr; }

private:
    AM_VST3_Processor* owner;
};

AM_VST3_Processor::AM_VST3_Processor(uint32_t code) : pluginCode(code)
{
    for (std::atomic<float>& sent : controllerEvents)
        sent.store(std::numeric_limits<float>::quiet_NaN(), std::memory_order_relaxed);
    for (std::atomic<float>& echo : controllerEchoes)
        echo.store(std::numeric_limits<float>::quiet_NaN(), std::memory_order_relaxed);
    resetWheels();
    namedNotes.fill(kFreeNote);
}

AM_VST3_Processor_vQXR::AM_VST3_Processor_vQXR() : AM_VST3_Processor(AM_fourCharCode("vQXR")) {}

FUnknown* AM_VST3_Processor::createInstance(void* context)
{
    (void)context;
    auto* processor = new AM_VST3_Processor_vQXR();
    return static_cast<IAudioProcessor*>(processor);
}

void AM_VST3_Processor::setAudioManFactory(AudioManFactory factory)
{
    audioManFactory.store(factory);
}

void AM_VST3_Processor::setClock(Clock clock)
{
    clockSource.store(clock);
}

void AM_VST3_Processor::setViewFactory(AM_VST3_ViewFactory factory)
{
    viewFactory.store(factory);
}

AM_VST3_ViewFactory AM_VST3_Processor::installedViewFactory()
{
    const AM_VST3_ViewFactory factory = viewFactory.load();
    return factory ? factory : &AM_VST3_ViewInterface::create;
}

int64_t AM_VST3_Processor::clockMilliseconds()
{
    Clock clock = clockSource.load();
    return clock ? clock() : AM_VST_InSong::steadyMilliseconds();
}

const char* const* AM_VST3_Processor::baseClassNames() const
{
    static const char* const kNames[] = {"AudioEffect", "Component", "ComponentBase", "FObject",
                                         nullptr};
    return kNames;
}

AM_VST3_Processor::~AM_VST3_Processor()
{
    AM_STD::callGuarded("AM_VST3_Processor::~AM_VST3_Processor",
                        [this]()
                        {
                            AM_VST_UiTick::Hold hold(AM_VST_UiTick::lock());
                            AM_STD::log("AM_VST3_Processor::~AM_VST3_Processor");
                            stopTimer();
                            stopHostValuesTimer();
                            releaseView();
                            releaseAudioMan();
                            if (IComponentHandler* handler = componentHandler.exchange(nullptr))
                                handler->release();
                        });
    // Without the lock: the last detach joins the own tick thread.
    if (tickAttached)
        AM_VST_UiTick::detach();
}

tresult AM_VST3_Processor::queryInterface(const TUID iid, void** obj)
{
    return AM_STD::callGuarded(
        "AM_VST3_Processor::queryInterface", tresult(kNoInterface),
        [&]() -> tresult
        {
            if (!obj)
                return kInvalidArgument;
            void* found = nullptr;
            if (IID::IEditController.matches(iid))
                found = static_cast<IEditController*>(this);
            else if (IID::IMidiMapping.matches(iid))
                found = static_cast<IMidiMapping*>(this);
            else if (IID::IUnitInfo.matches(iid))
                found = static_cast<IUnitInfo*>(this);
            else if (IID::IAudioProcessor.matches(iid))
                found = static_cast<IAudioProcessor*>(this);
            else if (IID::IProcessContextRequirements.matches(iid))
                found = static_cast<IProcessContextRequirements*>(this);
            else if (IID::IComponent.matches(iid))
                found = static_cast<IComponent*>(this);
            else if (IID::IPluginBase.matches(iid))
                found = static_cast<IPluginBase*>(static_cast<IComponent*>(this));
            else if (IID::FUnknown.matches(iid))
                found = static_cast<FUnknown*>(static_cast<IComponent*>(this));
            // IConnectionPoint is not answered: a single component has no peer, and
            // hosts that find it on both sides connect the object to itself.
            if (!found)
            {
                *obj = nullptr;
                return kNoInterface;
            }
            addRef();
            *obj = found;
            return kResultOk;
        });
}

// ------------------------------------------------------------ life cycle

tresult AM_VST3_Processor::initialize(FUnknown* context)
{
    return uiCall("AM_VST3_Processor::initialize", tresult(kInternalError),
                  [&]() -> tresult
                  {
                      // A second call (through the controller's face, or with a null context
                      // the first time) changes nothing.
                      if (getHostContext() || audioMan)
                          return kResultFalse;
                      const tresult result = Component::initialize(context);
                      if (result != kResultOk)
                          return result;
                      // The host calls initialize on its user-interface thread.
                      uiThread.store(std::this_thread::get_id());
                      takeHostName(context);
                      createAudioMan();
                      createBuses();
                      forgetHostChoices();
                      startTimer(context);
                      startHostValuesTimer();
                      // Without a run loop the engine's tick comes from the
                      // own thread.
                      if (!tickAttached)
                          AM_VST_UiTick::attach();
                      tickAttached = true;
                      return kResultOk;
                  });
}

void AM_VST3_Processor::takeHostName(FUnknown* context)
{
    std::string name = "Unknown";
    IHostApplication* application = nullptr;
    if (context &&
        context->queryInterface(IID::IHostApplication.tuid(),
                                reinterpret_cast<void**>(&application)) == kResultOk &&
        application)
    {
        String128 text = {};
        if (application->getName(text) == kResultOk)
            name = AM_VST3_Text::toUtf8(text, 128);
        application->release();
    }
    hostApplicationName = AM_VST_HostRules::lowerCaseName(name);
    hostIsCubase = AM_HostRules::applies(AM_HostRules::Rule::WithoutProgramList, name.c_str());
}

void AM_VST3_Processor::createAudioMan()
{
    AM_STD::log("INIT AudioProcessor %d", static_cast<int32_t>(pluginCode));
    AudioManFactory factory = audioManFactory.load();
    audioMan = factory ? factory(pluginCode) : AM_VST_createProductAudioMan(pluginCode);
    if (!audioMan)
        return;
    detectHostName();
    audioMan->engage();
    // The delay lines of the host's bypass switch.
    audioMan->createInputDelays();
    if (AM_ParaMan* manager = audioMan->getParaMan())
        manager->setParameterChangeListener(this);
    // The marks of the host's values, kept for the life of the processor,
    // since the audio thread may still read them.
    const int32_t published = audioMan->getNumParameters(true);
    if (!hostOffStep || published > hostOffStepCount)
    {
        hostOffStep = std::make_unique<std::atomic<uint8_t>[]>(static_cast<size_t>(published));
        hostOffStepCount = published;
    }
    const int32_t parameters = audioMan->getNumParameters(false);
    if (!viewMarks || parameters > viewMarkCount)
    {
        viewMarks = std::make_unique<std::atomic<uint8_t>[]>(static_cast<size_t>(parameters));
        viewMarkCount = parameters;
    }
    const std::string file = currentPresetFileText();
    if (file == "default.qxp" || file == "...")
        audioMan->setCurrentPresetName("initialize");
    creationTime = clockMilliseconds();
    audioMan->setHostCallback(&AM_VST3_Processor::hostCallback, this);
    AM_STD::log("Created AudioMan at %d", static_cast<int32_t>(AM_VST_InSong::wallClockSeconds()));
    AM_STD::log("/ INIT AudioProcessor %d", static_cast<int32_t>(pluginCode));
}

void AM_VST3_Processor::detectHostName()
{
    const std::string image = AM_VST_HostRules::hostNameFromProcessImage();
    if (!image.empty())
        audioMan->setHostName(image.c_str());
    audioMan->setPluginAPI("VST3");
}

void AM_VST3_Processor::releaseAudioMan()
{
    if (!audioMan)
        return;
    if (AM_ParaMan* manager = audioMan->getParaMan())
        manager->setParameterChangeListener(nullptr);
    audioMan->setHostCallback(nullptr, nullptr);
    AM_VST_releaseProductAudioMan(audioMan);
}

void AM_VST3_Processor::releaseView()
{
    viewOpen.store(false);
    // The views beside the first are the host's: they close and stay with
    // it, without an owner.
    const std::vector<AM_VST3_ViewSeam*> beside = std::move(besideViews);
    besideViews.clear();
    for (AM_VST3_ViewSeam* other : beside)
        other->ownerClosing();
    if (!view)
        return;
    view->ownerClosing();
    view->getPlugView()->release();
    view = nullptr;
}

void AM_VST3_Processor::forEachView(const std::function<void(AM_VST3_ViewSeam&)>& visit)
{
    // A view may go while it is visited (a message that closes it): the
    // list is copied, and each is looked for again when its turn comes.
    if (view)
        visit(*view);
    const std::vector<AM_VST3_ViewSeam*> beside = besideViews;
    for (AM_VST3_ViewSeam* other : beside)
        if (std::find(besideViews.begin(), besideViews.end(), other) != besideViews.end())
            visit(*other);
}

void AM_VST3_Processor::viewGone(AM_VST3_ViewSeam* gone)
{
    AM_VST_UiTick::Hold hold(AM_VST_UiTick::lock());
    std::erase(besideViews, gone);
}

void AM_VST3_Processor::deliverInterCom()
{
    AM_ParaMan* paraMan = audioMan ? audioMan->getParaMan() : nullptr;
    if (!paraMan)
        return;
    if (!interComPoller)
        interComPoller = std::make_unique<AM_InterComPoller>();
    interComPoller->poll(
        *paraMan, [this](const AM_InterComMessage& message)
        { forEachView([&message](AM_VST3_ViewSeam& each) { each.receiveInterCom(message); }); });
}

tresult AM_VST3_Processor::terminate()
{
    // Nothing waits for the host after the engine has gone.
    return queryCall("AM_VST3_Processor::terminate", tresult(kInternalError),
                     [&]() -> tresult
                     {
                         AM_STD::log("AM_VST3_Processor::terminate");
                         pendingRestart.store(0);
                         stopTimer();
                         stopHostValuesTimer();
                         releaseView();
                         releaseAudioMan();
                         return Component::terminate();
                     });
}

void AM_VST3_Processor::createBuses()
{
    const AM_PluginDefinition* definition = AM_getPluginDefinitionByID(pluginCode);
    const uint32_t channels = definition ? definition->channelsPerBus : 2;
    const SpeakerArrangement arrangement = channels == 2 ? SpeakerArr::kStereo : 0xFF;
    addAudioInput("Audio Input", arrangement, kMain, BusInfo::kDefaultActive);
    if (definition && definition->inputBusses == 2)
        addAudioInput("Audio Sidechain", arrangement, kAux, BusInfo::kDefaultActive);
    addAudioOutput("Audio Output", arrangement, kMain, BusInfo::kDefaultActive);
    addEventInput("Midi In", kMidiChannels);
}

void AM_VST3_Processor::forgetHostChoices()
{
    inputArrangement1 = SpeakerArr::kStereo;
    inputArrangement2 = SpeakerArr::kStereo;
    outputArrangement = SpeakerArr::kStereo;
    currentProgram.store(kNoProgram);
    currentProgramRefused.store(false);
    currentProgramBank.store(0);
    for (std::atomic<uint8_t>& value : controllerValues)
        value.store(0, std::memory_order_relaxed);
    for (std::atomic<float>& sent : controllerEvents)
        sent.store(std::numeric_limits<float>::quiet_NaN(), std::memory_order_relaxed);
    for (std::atomic<float>& echo : controllerEchoes)
        echo.store(std::numeric_limits<float>::quiet_NaN(), std::memory_order_relaxed);
    resetWheels();
    hostControllerSets.init(kControllerParameters);
}

// ------------------------------------------------------ run-loop timer

bool AM_VST3_Processor::startTimer(FUnknown* source)
{
    if (!source || runLoop)
        return false;
    Linux::IRunLoop* loop = nullptr;
    if (source->queryInterface(IID::IRunLoop.tuid(), reinterpret_cast<void**>(&loop)) !=
            kResultOk ||
        !loop)
        return false;
    auto* handler = new TimerHandler(this);
    if (loop->registerTimer(handler, kTimerIntervalMs) != kResultOk)
    {
        AM_STD::log("VST3 host run loop refused the timer");
        handler->release();
        loop->release();
        return false;
    }
    runLoop = loop;
    timerHandler = handler;
    return true;
}

void AM_VST3_Processor::stopTimer()
{
    if (!runLoop)
        return;
    timerHandler->detach();
    runLoop->unregisterTimer(timerHandler);
    timerHandler->release();
    timerHandler = nullptr;
    runLoop->release();
    runLoop = nullptr;
    runLoopFromFrame = false;
}

// --------------------------------------------- host values off their steps

namespace
{

// Processors by their host-values timer; used under the user-interface lock.
std::map<AM_Platform::TimerId, AM_VST3_Processor*>& hostValuesTimers()
{
    static std::map<AM_Platform::TimerId, AM_VST3_Processor*> timers;
    return timers;
}

// A value further from its step than this (in the parameter's own units)
// is one the engine does not hold; what the host reads back and sets again
// comes within float rounding of the step.
constexpr float kOffStepTolerance = 1.0e-3f;

} // namespace

void AM_VST3_Processor::noteHostValue(ParamID id, const ParamInfo& descriptor, ParamValue value)
{
    if (static_cast<int64_t>(id) >= hostOffStepCount)
        return;
    const uint32_t kind = descriptor.type & 0xFF;
    if (kind != AM_ParamType::kInteger && kind != AM_ParamType::kReference)
        return;
    const double v = value < 0.0 ? 0.0 : value > 1.0 ? 1.0 : value;
    const float plain =
        descriptor.minValue + (descriptor.maxValue - descriptor.minValue) * static_cast<float>(v);
    const bool off = std::fabs(plain - std::floor(plain + 0.5f)) > kOffStepTolerance;
    hostOffStep[id].store(off ? 1 : 0, std::memory_order_relaxed);
    if (off)
        hostOffStepRaised.store(true, std::memory_order_release);
}

void AM_VST3_Processor::hostValuesTick()
{
    if (!hostOffStepRaised.exchange(false, std::memory_order_acq_rel))
        return;
    bool differs = false;
    for (int32_t i = 0; i < hostOffStepCount; ++i)
        differs = hostOffStep[static_cast<size_t>(i)].exchange(0, std::memory_order_relaxed) != 0 ||
                  differs;
    if (differs)
        sendRestart(kParamValuesChanged);
}

void AM_VST3_Processor::startHostValuesTimer()
{
    if (hostValuesTimer != 0)
        return;
    hostValuesTimer =
        AM_Platform::runLoopTimers().startTimer(kTimerIntervalMs, &hostValuesTimerProc);
    if (hostValuesTimer != 0)
        hostValuesTimers()[hostValuesTimer] = this;
}

void AM_VST3_Processor::stopHostValuesTimer()
{
    if (hostValuesTimer == 0)
        return;
    AM_Platform::runLoopTimers().killTimer(hostValuesTimer);
    hostValuesTimers().erase(hostValuesTimer);
    hostValuesTimer = 0;
}

void AM_VST3_Processor::hostValuesTimerProc(AM_Platform::TimerId id)
{
    AM_STD::callGuarded("AM_VST3_Processor::hostValuesTimerProc",
                        [id]()
                        {
                            const auto found = hostValuesTimers().find(id);
                            if (found != hostValuesTimers().end() && found->second)
                                found->second->hostValuesTick();
                        });
}

void AM_VST3_Processor::setViewFrame(IPlugFrame* leaving, IPlugFrame* frame)
{
    AM_VST_UiTick::Hold hold(AM_VST_UiTick::lock());
    if (runLoopFromFrame && leaving && leaving == timerFrame)
    {
        stopTimer();
        timerFrame = nullptr;
    }
    auto rideOn = [this](IPlugFrame* candidate)
    {
        if (candidate && startTimer(candidate))
        {
            runLoopFromFrame = true;
            timerFrame = candidate;
        }
    };
    rideOn(frame);
    // The timer that left with its frame goes on with another view's.
    forEachView(
        [&](AM_VST3_ViewSeam& each)
        {
            if (IPlugFrame* other = each.getHostFrame(); other != leaving)
                rideOn(other);
        });
}

void AM_VST3_Processor::onTimer()
{
    // The run loop is the host's user-interface thread by its contract.
    uiThread.store(std::this_thread::get_id());
    AM_VST_UiTick::runFromHost();
    Delivery delivery;
    {
        AM_VST_UiTick::Hold hold(AM_VST_UiTick::lock());
        AM_STD::callGuarded("AM_VST3_Processor::onTimer",
                            [&]()
                            {
                                hostValuesTick();
                                delivery = beginDelivery();
                            });
    }
    finishDelivery(delivery);
}

bool AM_VST3_Processor::onUiThread() const
{
    if (AM_STD::onAudioThread())
        return false;
    // Hosts may make and initialize an instance on a worker thread (a scan,
    // a project load) and drive it from their main thread afterwards: a
    // call on the process's main thread is a call on the user-interface
    // thread, or what waits for the host would wait for that worker.
    return std::this_thread::get_id() == uiThread.load() || ::gettid() == ::getpid();
}

void AM_VST3_Processor::sendRestart(int32_t flags)
{
    // Without a handler the notice is dropped; with one it waits for the
    // next delivery, since the host may hold what its restartComponent
    // needs while it calls the plug-in (hosts call back into the controller
    // from there).
    if (flags != 0 && componentHandler.load())
        queueRestart(flags);
}

AM_VST3_Processor::Delivery AM_VST3_Processor::beginDelivery()
{
    Delivery delivery;
    // The host may call back from restartComponent; the nested call leaves
    // the delivery to this one.
    if (delivering.exchange(true))
        return delivery;
    delivery.active = true;
    takeViewUpdates();
    delivery.flags = pendingRestart.exchange(0);
    delivery.handler = componentHandler.load();
    if (delivery.flags != 0 && delivery.handler)
        delivery.handler->addRef();
    else
        delivery.handler = nullptr;
    return delivery;
}

void AM_VST3_Processor::takeViewUpdates()
{
    AM_STD::callGuarded(
        "AM_VST3_Processor::takeViewUpdates",
        [&]()
        {
            if (viewMarksRaised.exchange(false, std::memory_order_acq_rel))
                for (int32_t id = 0; id < viewMarkCount; ++id)
                    if (const uint8_t mark = viewMarks[static_cast<size_t>(id)].exchange(
                            0, std::memory_order_relaxed))
                        showViewMark(id, mark);
            std::vector<ViewUpdate> deferred;
            deferred.swap(deferredViewUpdates);
            for (const ViewUpdate& update : deferred)
                tellView(update.index, update.value, update.published, update.dataBlock);
            if (presetChangedPending.exchange(false))
                presentPresetChanged();
        });
}

void AM_VST3_Processor::finishDelivery(Delivery& delivery)
{
    if (!delivery.active)
        return;
    if (delivery.handler)
    {
        AM_STD::callGuarded("AM_VST3_Processor::restartComponent",
                            [&]() { delivery.handler->restartComponent(delivery.flags); });
        delivery.handler->release();
        delivery.handler = nullptr;
    }
    delivery.active = false;
    delivering.store(false);
}

void AM_VST3_Processor::showViewMark(int32_t id, uint8_t mark)
{
    if (!audioMan)
        return;
    if (mark & kViewMarkBlock)
        tellView(id, 0.0f, false, true);
    if ((mark & kViewMarkValue) == 0)
        return;
    const float value = audioMan->getParameterValue(id, false);
    const int32_t published = audioMan->getPublishedIndex(id);
    if (published >= 0)
        tellView(published, value, true);
    else
        tellView(id, value, false);
}

void AM_VST3_Processor::tellView(int32_t index, float value, bool published, bool dataBlock)
{
    if (AM_STD::onAudioThread())
    {
        queueViewUpdate(index, published, dataBlock);
        return;
    }
    if (!view)
        return;
    if (!onUiThread())
    {
        deferredViewUpdates.push_back(ViewUpdate{index, value, published, dataBlock});
        return;
    }
    forEachView(
        [&](AM_VST3_ViewSeam& each)
        {
            if (!dataBlock)
                each.extern_setParameter(index, &value, published);
            else if (audioMan)
                each.extern_setParameter(
                    index, static_cast<const float*>(audioMan->getParameterValueComplex(index)),
                    false);
        });
}

void AM_VST3_Processor::presentPresetChanged()
{
    if (!view)
        return;
    // Every notice from here is the host's: a state, a program choice.
    if (onUiThread())
        forEachView([](AM_VST3_ViewSeam& each) { each.presentHostPresetChanged(); });
    else
        presetChangedPending.store(true);
}

void AM_VST3_Processor::queueViewUpdate(int32_t index, bool published, bool dataBlock)
{
    if (!viewOpen.load(std::memory_order_relaxed) || !audioMan)
        return;
    const int32_t id = published ? audioMan->getInternalIndex(index) : index;
    if (id < 0 || id >= viewMarkCount)
        return;
    viewMarks[static_cast<size_t>(id)].fetch_or(dataBlock ? kViewMarkBlock : kViewMarkValue,
                                                std::memory_order_relaxed);
    viewMarksRaised.store(true, std::memory_order_release);
}

// ------------------------------------------------------ processor setup

tresult AM_VST3_Processor::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                              SpeakerArrangement* outputs, int32 numOuts)
{
    return uiCall("AM_VST3_Processor::setBusArrangements", tresult(kInternalError),
                  [&]() -> tresult
                  {
                      if (!audioMan)
                      {
                          AM_STD::log("AudioMan == NULL in AM_VST3_Processor::setBusArrangements");
                          return kResultFalse;
                      }
                      const ProcessDescription* product = audioMan->getProductDescriptor();
                      const auto ins = static_cast<int32>(product->inputBusses);
                      const auto outs = static_cast<int32>(product->outputBusses);
                      AM_STD::log("AM_VST3_Processor::setBusArrangements %d %d vs %d %d", numIns,
                                  numOuts, ins, outs);
                      if (!busCountsFit(numIns, numOuts, ins, outs))
                          return kResultFalse;
                      if (outputs && numOuts > 0 && !outputBusTakes(outputs[0]))
                          return kResultFalse;
                      // Only an accepted proposal counts: after a refusal
                      // the host goes on with the buses as they were, and
                      // the blocks fill every channel they have.
                      if (inputs && numIns > 0)
                          inputArrangement1 = inputs[0];
                      if (inputs && numIns > 1)
                          inputArrangement2 = inputs[1];
                      if (outputs && numOuts > 0)
                      {
                          outputArrangement = outputs[0];
                          followOutputArrangement(outputs[0]);
                      }
                      return kResultOk;
                  });
}

bool AM_VST3_Processor::busCountsFit(int32 numIns, int32 numOuts, int32 ins, int32 outs)
{
    if (numIns == ins && numOuts == outs)
        return true;
    if (outs != 0 && numOuts != 1 && numOuts != 2)
        return false;
    if (ins != 0 && numIns >= 0 && numIns <= 2)
        return true;
    return ins == 0 && numIns == 0;
}

namespace
{

bool isMonoOrStereo(SpeakerArrangement arrangement)
{
    return arrangement == SpeakerArr::kMono || arrangement == SpeakerArr::kStereo;
}

} // namespace

bool AM_VST3_Processor::outputBusTakes(SpeakerArrangement arrangement) const
{
    // A mono or stereo bus is the engine's one or two channels: taken as
    // another layout, the host's further channels would carry whatever its
    // buffers held. A wider bus goes on as it is, whatever is proposed.
    const std::vector<Bus>* buses = busList(kAudio, kOutput);
    return !buses || buses->empty() || !isMonoOrStereo(buses->front().arrangement) ||
           isMonoOrStereo(arrangement);
}

void AM_VST3_Processor::followOutputArrangement(SpeakerArrangement arrangement)
{
    // A mono or stereo bus reports an accepted mono or stereo proposal, so
    // the host hands that many buffers.
    std::vector<Bus>* buses = busList(kAudio, kOutput);
    if (buses && !buses->empty() && isMonoOrStereo(buses->front().arrangement) &&
        isMonoOrStereo(arrangement))
        buses->front().arrangement = arrangement;
}

tresult AM_VST3_Processor::canProcessSampleSize(int32 symbolicSampleSize)
{
    return uiCall("AM_VST3_Processor::canProcessSampleSize", tresult(kInternalError),
                  [&]() -> tresult
                  { return symbolicSampleSize == kSample32 ? kResultOk : kResultFalse; });
}

uint32 AM_VST3_Processor::getLatencySamples()
{
    return uiCall("AM_VST3_Processor::getLatencySamples", uint32(0),
                  [&]() -> uint32
                  {
                      const uint32 latency =
                          audioMan ? audioMan->getProductDescriptor()->latency : 0;
                      if (latencyReported.exchange(false))
                          AM_STD::log("AM_VST3_Processor::getLatencySamples (%d)",
                                      static_cast<int32_t>(latency));
                      return latency;
                  });
}

tresult AM_VST3_Processor::setupProcessing(ProcessSetup& setup)
{
    return uiCall(
        "AM_VST3_Processor::setupProcessing", tresult(kInternalError),
        [&]() -> tresult
        {
            if (setup.symbolicSampleSize != kSample32)
                return kResultFalse;
            if (!AM_ProcessContext::isSaneSampleRate(setup.sampleRate))
            {
                AM_STD::log("VST3 setupProcessing refused a sample rate of %f", setup.sampleRate);
                return kInvalidArgument;
            }
            processMode = setup.processMode;
            if (audioMan)
            {
                audioMan->setRenderMode(
                    setup.processMode == kOffline || setup.processMode == kPrefetch ? 1 : 0);
                if (AM_ProcessContext* context = audioMan->getProcessContext())
                    context->setSampleRate(setup.sampleRate);
                startProcessingAfresh();
            }
            storeProcessSetup(setup);
            return kResultOk;
        });
}

void AM_VST3_Processor::startProcessingAfresh()
{
    // The host's play starts afresh too: a host that plays in the first
    // block after it has started, even when it played in the last block
    // before it (one export right after another).
    if (AM_ProcessContext* context = audioMan->getProcessContext())
        context->hostPlaying = 0;
    hostPlaying = false;
    // The engine does the work once between two rendered blocks, so an
    // activation right after a set-up costs nothing more.
    audioMan->reset();
}

void AM_VST3_Processor::endEarlierSound()
{
    // All sound off on every channel, as a host's panic sends it: the
    // engine's reset keeps the voices, and the note-offs the host dropped
    // while the instance was inactive would never come. The host's next
    // controller values act again. The voices end at once: the host's
    // output stopped at the deactivation, so their fade would bring the old
    // notes back for its length.
    for (int32_t channel = 0; channel < kMidiChannels; ++channel)
    {
        applyControllerValue(kCtrlAllSoundsOff * kMidiChannels + channel, 0.0, 0);
        audioMan->queueMidiEvent(AM_MidiEventType::kAllNotesOff, channel,
                                 AM_MidiEventType::kAllSoundCut, 0.0f, 0);
    }
}

tresult AM_VST3_Processor::setActive(TBool state)
{
    return uiCall("AM_VST3_Processor::setActive", tresult(kResultOk),
                  [&]() -> tresult
                  {
                      if (!audioMan)
                          return kResultOk;
                      if (state)
                      {
                          startProcessingAfresh();
                          endEarlierSound();
                      }
                      else
                          audioMan->hostStoppedProcessing();
                      return kResultOk;
                  });
}

tresult AM_VST3_Processor::setProcessing(TBool state)
{
    // Called on the audio thread by some hosts: only a stop on the
    // user-interface thread applies the waiting edits there.
    if (state || !audioMan || !onUiThread())
        return kNotImplemented;
    return uiCall("AM_VST3_Processor::setProcessing", tresult(kNotImplemented),
                  [&]() -> tresult
                  {
                      audioMan->hostStoppedProcessing();
                      return kNotImplemented;
                  });
}

uint32 AM_VST3_Processor::getProcessContextRequirements()
{
    using Need = IProcessContextRequirements;
    return Need::kNeedProjectTimeMusic | Need::kNeedBarPositionMusic | Need::kNeedTempo |
           Need::kNeedTimeSignature | Need::kNeedTransportState;
}

tresult AM_VST3_Processor::process(ProcessData& data)
{
    return AM_STD::callGuarded("AM_VST3_Processor::process", tresult(kResultOk),
                               [&]() -> tresult { return process12185(data); });
}

void AM_VST3_Processor::parameterChanged(int32_t id, float value)
{
    if (outputChangeCount >= kOutputQueueSize)
        return;
    outputChanges[static_cast<size_t>(outputChangeCount++)] =
        OutputChange{static_cast<uint32_t>(id), value};
}

int32_t AM_VST3_Processor::wheelIndex(int32_t k)
{
    const int32_t first = kAfterTouch * kMidiChannels;
    return k >= first && k < first + kWheelParameters ? k - first : -1;
}

double AM_VST3_Processor::restingValue(int32_t k)
{
    return k / kMidiChannels == kPitchBend ? 0.5 : 0.0;
}

void AM_VST3_Processor::resetWheels()
{
    for (int32_t i = 0; i < kWheelParameters; ++i)
        wheelValues[static_cast<size_t>(i)].store(restingValue(kAfterTouch * kMidiChannels + i),
                                                  std::memory_order_relaxed);
}

uint8_t AM_VST3_Processor::getControllerValue(int32_t index) const
{
    if (index < 0 || index >= kControllerParameters)
        return 0;
    return controllerValues[static_cast<size_t>(index)].load(std::memory_order_relaxed);
}
