// Construction, destruction, identity, pins, speaker arrangements, suspend
// and resume, the editor size and the engine's callback of the VST2
// plug-in object.
#include "AM_VST/common/AM_VST_base.h"

#include "AM_VST/common/AM_VST_HostRules.h"
#include "AM_VST/common/AM_VST_Product.h"
#include "AM_VST/common/AM_VST_UiTick.h"
#include "AudioModulesFrame/engine/AM_AudioManager.h"
#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/AM_HostRules.h"
#include "AudioModulesFrame/framework/AM_MidiEventTypes.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "platform/AM_ModulePath.h"

#include <chrono>
#include <cstring>
#include <mutex>

namespace
{

uint32_t steadyTicks()
{
    using namespace std::chrono;
    return static_cast<uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Process-wide, not per instance. The constructor reads it once, so a new factory affects only
// instances created afterwards; null selects the product's own manager.
AM_VST_base::AudioManFactory audioManFactory = nullptr;
// Read on each nowTicks call, so replacing it takes effect at once, also for live instances. Their
// creationTick then still comes from the earlier source.
AM_VST_base::TickSource tickSource = nullptr;

uint32_t nowTicks()
{
    return tickSource ? tickSource() : steadyTicks();
}

// The speaker-arrangement type for a channel count.
VstInt32 arrangementTypeFor(int32_t channels)
{
    // Channel counts from 1 to 8 have their own type. Of the rest, 12 and above report the 10.2
    // layout, and everything else, such as 10 or 0, reports the 8.1 one.
    switch (channels)
    {
        case 1:
            return kSpeakerArrMono;
        case 2:
            return kSpeakerArrStereo;
        case 3:
            return kSpeakerArr30Music;
        case 4:
            return kSpeakerArr40Music;
        case 5:
            return kSpeakerArr50;
        case 6:
            return kSpeakerArr51;
        case 7:
            return kSpeakerArr70Music;
        case 8:
            return kSpeakerArr71Music;
        default:
            return channels >= 12 ? kSpeakerArr102 : kSpeakerArr81Music;
    }
}

// The factors of editor scale steps -3 to 10.
constexpr float kEditorScales[] = {0.7f, 0.8f, 0.9f, 1.0f, 1.1f, 1.2f, 1.3f,
                                   1.4f, 1.5f, 1.6f, 1.7f, 1.8f, 1.9f, 2.0f};

// An address inside the plug-in library, by which its file is found.
void libraryAnchor() {}

} // namespace

void AM_VST_base::setAudioManFactory(AudioManFactory factory)
{
    audioManFactory = factory;
}

void AM_VST_base::setTickSource(TickSource source)
{
    tickSource = source;
}

uint32_t AM_VST_base::currentTick()
{
    return nowTicks();
}

// The order matters: the host's name must be known before the host rules are asked, the engine
// must be engaged before its parameters are counted, and the engine's callback and the
// user-interface tick are connected last, when the object they reach is complete. The base class
// starts with one program and one parameter; the parameter count is replaced below.
AM_VST_base::AM_VST_base(audioMasterCallback host, uint32_t pluginCode) : AudioEffectX(host, 1, 1)
{
    bool forceStereo = false;
    const auto file = AM_Platform::modulePathOf(reinterpret_cast<const void*>(&libraryAnchor));
    if (!file)
        AM_STD::log("alternative Method failed!");
    // Without a path the split gets an empty text, which leaves the folder empty and forceStereo
    // false.
    splitLibraryPath(file ? file->c_str() : "", libraryFolder, &forceStereo);
    AM_STD::log("%s", libraryFolder);
    if (forceStereo)
        AM_STD::log("Force Stereo");
    AM_STD::log("preset=%s", programName);
    AM_STD::log("Setting plugin's unique ID to %d", static_cast<int32_t>(pluginCode));
    setUniqueID(static_cast<VstInt32>(pluginCode));

    audioMan =
        audioManFactory ? audioManFactory(pluginCode) : AM_VST_createProductAudioMan(pluginCode);

    // Without a host callback nobody can be asked, so the level counts as 0. The engine then gets
    // render mode -1, while a host that reports level 1 or higher gives mode 0.
    const VstInt32 level = host ? getCurrentProcessLevel() : 0;
    if (level < 1)
        AM_STD::log("AM_VST_base getCurrentProcessLevel() < 1");
    if (audioMan)
    {
        audioMan->setRenderMode(level >= 1 ? 0 : -1);
        // Comes before the two rule checks below, which read the name back from the engine, and
        // before engage.
        setUpHostName();
        if (AM_HostRules::applies(AM_HostRules::Rule::ClearStandAloneHost, audioMan->getHostName()))
            audioMan->setStandAlone(0);
        audioMan->setPluginAPI("VST2");
        audioMan->engage();
        if (synth && AM_HostRules::applies(AM_HostRules::Rule::InstrumentWithoutInputs,
                                           audioMan->getHostName()))
        {
            AM_STD::log("fix for Digital Performer VST2 (no inputs)");
            // Written into the engine's descriptor before setUpBuses reads it, so the host sees no
            // input pins and no input arrangement is allocated.
            audioMan->getProductDescriptor()->inputBusses = 0;
        }
        // The AEffect record the host reads holds its own copy of the count, so both have to be
        // set.
        numParams = audioMan->getNumParameters(true);
        cEffect.numParams = numParams;
    }
    // These must be null even when no host is given: setUpBuses is then skipped, but the
    // destructor still hands both pointers to deallocateArrangement.
    inputArrangement = nullptr;
    outputArrangement = nullptr;
    std::memset(inputConnections, 0, sizeof inputConnections);
    std::memset(outputConnections, 0, sizeof outputConnections);
    std::memset(lastKeyState, 0, sizeof lastKeyState);
    if (host)
        setUpBuses(forceStereo);
    // The instance starts out suspended. The engine learns that no block is coming, so edits made
    // before the first resume apply at once.
    suspend();
    creationTick = nowTicks();
    if (audioMan)
    {
        // This count covers the parameters the host does not see as well, unlike numParams, which
        // is asked for with true. There is one mark for each of them, and make_unique starts them
        // all at zero.
        viewMarkCount = audioMan->getNumParameters(false);
        if (viewMarkCount > 0)
            viewMarks =
                std::make_unique<std::atomic<uint8_t>[]>(static_cast<size_t>(viewMarkCount));
        else
            viewMarkCount = 0;
        // Installed only now, so that changes the engine makes while it engages do not come back
        // through onHostCallback into a half-built object.
        audioMan->setHostCallback(&AM_VST_base::hostCallback, this);
        // An ID below 1 counts as not found, and the same parameter is then looked up in the
        // second module.
        keyStateParameter = audioMan->findParameterID("VCC", "KeyP");
        if (keyStateParameter < 1)
            keyStateParameter = audioMan->findParameterID("MIDI", "KeyP");
    }
    // Last, because the tick may run from its own thread as soon as this returns or even earlier.
    // It is called without the user-interface lock, as attach requires.
    AM_VST_UiTick::attach();
}

// The editor goes before the engine because its provider works on the engine and the plug-in
// object must outlive it. All of this runs under the user-interface lock, so no timer tick can run
// in the middle of it. The inner block ends the hold before detach, which may join the tick's
// thread and must be called without the lock.
AM_VST_base::~AM_VST_base()
{
    {
        AM_VST_UiTick::Hold hold(AM_VST_UiTick::lock());
        AM_STD::log("AM_VST_base::~AM_VST_base ()");
        setEditor(nullptr);
        AM_VST_releaseProductAudioMan(audioMan);
        deallocateArrangement(&inputArrangement);
        deallocateArrangement(&outputArrangement);
        AM_STD::log("done AM_VST_base::~AM_VST_base () %s", "QuintarXR");
    }
    AM_VST_UiTick::detach();
}

// Serialises the host's calls with the user-interface tick and holds back the edits they cause.
// While a call runs, dispatchThread names its thread, so setParameterAutomated, beginEdit and
// endEdit on that thread only queue. The outermost call takes the queue and sends it once the lock
// is free. Calls on the audio thread and incoming events skip all of this.
VstIntPtr AM_VST_base::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                  float opt)
{
    if (opcode == effProcessEvents || AM_STD::onAudioThread())
        return AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
    // On the thread that renders the call never waits for the lock; a host
    // that makes its user-interface calls there too (an offline or
    // single-threaded host) gets them answered as on any other thread
    // while the lock is free, between its blocks.
    std::unique_lock<AM_STD::RecursiveMutex> hold(AM_VST_UiTick::lock(), std::defer_lock);
    // processingThread is the thread that renders. There a busy lock means the call is answered
    // directly, without the lock and without queueing, instead of stalling a block.
    if (std::this_thread::get_id() != processingThread.load())
        hold.lock();
    else if (!hold.try_lock())
        return AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
    // The lock is recursive, so a host that calls back into the plug-in from inside a call gets
    // here again on the same thread. Only the first level sets the thread and only the last one
    // clears it.
    if (dispatchDepth++ == 0)
        dispatchThread.store(std::this_thread::get_id());
    VstIntPtr result = 0;
    try
    {
        // Names and marks left by other threads are taken in before the opcode is handled, so that
        // a host asking for the program name, for example, gets the latest one.
        takeAudioThreadName();
        takeViewMarks();
        result = AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
    }
    catch (...)
    {
        // The depth has to be restored on this way out too. Otherwise no later call would count as
        // outermost, and queued edits would never reach the host.
        if (--dispatchDepth == 0)
            dispatchThread.store(std::thread::id{});
        throw;
    }
    // The outermost call takes the edits made inside it for the host.
    std::vector<QueuedEdit> edits;
    const bool outermost = --dispatchDepth == 0;
    if (outermost)
    {
        // Cleared and emptied while the lock is still held, since another thread's call may start
        // queueing as soon as it is released.
        dispatchThread.store(std::thread::id{});
        edits.swap(queuedEdits);
    }
    // Released before the host is called: a host may answer by calling the plug-in again or by
    // waiting for another of its threads that needs this lock.
    hold.unlock();
    // The host hears nothing more from an instance it is closing.
    if (outermost && opcode != effClose)
        deliver(edits);
    return result;
}

// Applies the newest name waiting in the mailbox; earlier ones it replaced are lost, which is fine
// since just the last program counts. The kind decides how it is applied: a preset's name goes
// through setProgramName, the others through putProgramName, and a MIDI program change also makes
// an open editor refresh its preset display.
void AM_VST_base::takeAudioThreadName()
{
    char name[AM_VST_NameMailbox::kBytes] = {};
    uint8_t kind = kNameOnly;
    if (!audioThreadName.take(name, &kind))
        return;
    name[sizeof name - 1] = 0;
    if (kind == kNameOfPreset)
    {
        setProgramName(name);
        return;
    }
    putProgramName(name);
    if (kind == kNameOfMidiProgram)
        if (AM_VST_ViewInterface* view = getViewInterface())
            view->presentPresetChanged();
}

// Notices are bits, so raising the same one several times before the next delivery sends it once.
// The host is not called here, which lets code that must not call it leave the notice for deliver.
void AM_VST_base::raiseNotice(uint32_t notices)
{
    pendingNotices.fetch_or(notices);
}

// Sends the edits in the order they were queued, which keeps begin, value and end of a gesture in
// sequence, and then the pending notices. It must run without the user-interface lock, because the
// host may call back from any of these.
void AM_VST_base::deliver(std::vector<QueuedEdit>& edits)
{
    for (const QueuedEdit& edit : edits)
        callHost(edit.opcode, edit.index, 0, nullptr, edit.value);
    edits.clear();
    // One delivery at a time. When the host answers a notice with a call that ends up here again,
    // the inner call sends its edits and returns; a notice it raised is picked up by the next
    // round of the loop below.
    if (deliveringNotices.exchange(true))
        return;
    try
    {
        // Each exchange takes all pending bits at once and leaves zero, so a bit raised during
        // sendNotices is seen as new on the following round.
        for (uint32_t notices = pendingNotices.exchange(0); notices != 0;
             notices = pendingNotices.exchange(0))
            sendNotices(notices);
    }
    catch (...)
    {
        // Without this reset a single exception would leave the flag set and stop every later
        // notice of the instance.
        deliveringNotices.store(false);
        throw;
    }
    deliveringNotices.store(false);
}

void AM_VST_base::sendNotices(uint32_t notices)
{
    if (notices & kNoticeIoChanged)
        ioChanged();
    if (notices & kNoticeDisplay)
        updateDisplay();
}

// Inside a dispatcher call on this thread the lock is held, so the edit waits for deliver. From
// any other thread, or outside a call, it goes to the host directly.
void AM_VST_base::setParameterAutomated(VstInt32 index, float value)
{
    if (std::this_thread::get_id() == dispatchThread.load())
        queuedEdits.push_back(QueuedEdit{audioMasterAutomate, index, value});
    else
        AudioEffectX::setParameterAutomated(index, value);
}

bool AM_VST_base::beginEdit(VstInt32 index)
{
    if (std::this_thread::get_id() != dispatchThread.load())
        return AudioEffectX::beginEdit(index);
    queuedEdits.push_back(QueuedEdit{audioMasterBeginEdit, index, 0.0f});
    // The host has not been asked yet, so true means queued and not that the host accepted the
    // edit.
    return true;
}

bool AM_VST_base::endEdit(VstInt32 index)
{
    if (std::this_thread::get_id() != dispatchThread.load())
        return AudioEffectX::endEdit(index);
    queuedEdits.push_back(QueuedEdit{audioMasterEndEdit, index, 0.0f});
    return true;
}

// The host's own answer wins. If it gives none or an empty one, the name is derived from the
// process image, and if that is unknown too, the engine keeps the name it has.
void AM_VST_base::setUpHostName()
{
    char name[kFolderBytes] = {};
    if (getHostCallback() && getHostProductString(name) && name[0] != 0)
    {
        audioMan->setHostName(name);
        return;
    }
    const std::string image = AM_VST_HostRules::hostNameFromProcessImage();
    if (!image.empty())
        audioMan->setHostName(image.c_str());
}

// Turns the product's bus description into the pins and speaker arrangements the host reads. A
// stereo product with 2 input buses and 1 output bus gets 4 inputs and 2 outputs, with an input
// arrangement of 4 channels and an output arrangement of 2. Without an engine it describes a
// stereo effect with no inputs and one output bus.
void AM_VST_base::setUpBuses(bool forceStereo)
{
    const ProcessDescription* product = audioMan ? audioMan->getProductDescriptor() : nullptr;
    const int32_t inputs = product ? static_cast<int32_t>(product->inputBusses) : 0;
    const int32_t outputs = product ? static_cast<int32_t>(product->outputBusses) : 1;
    const int32_t channels = product ? static_cast<int32_t>(product->channelsPerBus) : 2;
    AM_STD::log("ProcessDescription->inputBusses = %d", inputs);
    if (!product || channels == 2 || forceStereo || channels == 0 || channels == 1)
    {
        // Forced stereo overrides the product's channel count: a 6-channel product with one output
        // bus then shows 2 outputs instead of 6.
        const bool stereo = !product || channels == 2 || forceStereo;
        setNumInputs(stereo ? 2 * inputs : channels * inputs);
        setNumOutputs(stereo ? 2 * outputs : outputs * channels);
        if (inputs != 0)
        {
            allocateArrangement(&inputArrangement, 2 * inputs);
            inputArrangement->type = kSpeakerArrStereo;
        }
        allocateArrangement(&outputArrangement, 2);
        outputArrangement->type = kSpeakerArrStereo;
    }
    else
    {
        setNumInputs(channels * inputs);
        setNumOutputs(outputs * channels);
        if (channels == 6 || channels == 8)
        {
            if (inputs != 0)
            {
                allocateArrangement(&inputArrangement, channels * inputs);
                inputArrangement->type = kSpeakerArr51;
            }
            allocateArrangement(&outputArrangement, channels);
            outputArrangement->type = kSpeakerArr51;
        }
        else
        {
            // Zeroed arrangements: no type or channel count is reported
            // that the product does not have.
            AM_STD::log("WRONG NUMBER OF CHANNELS - FLEASE PIX!");
            if (inputs != 0)
                allocateArrangement(&inputArrangement, 0);
            allocateArrangement(&outputArrangement, 0);
        }
    }
    arrangementNegotiated = false;
    canProcessReplacing(true);
    const int32_t latency = product ? static_cast<int32_t>(product->latency) : 0;
    AM_STD::log("LATENCY %s:%d", product ? product->productName : "empty fx", latency);
    // The latency known at start; later changes arrive through onHostCallback, which also tells
    // the host to read the value again.
    setInitialDelay(latency);
    setFlag(effFlagsIsSynth, synth);
    setFlag(effFlagsNoSoundInStop, false);
    // The host then saves and restores programs as opaque chunks instead of a list of parameter
    // values.
    programsAreChunks(true);
}

// ------------------------------------------------------ library path

void AM_VST_base::splitLibraryPath(const char* path, char* folder, bool* forceStereo)
{
    // Works on a copy because the text is cut in place below. For "/usr/lib/vst/Foo_2io.so" the
    // extension is found at 20, the search for a slash starts at 19 and stops at 12, "_2io" in the
    // file name sets forceStereo, and the folder becomes "/usr/lib/vst/" with its last slash kept.
    char buffer[kFolderBytes] = {};
    AM_STD::copyUtf8Prefix(buffer, sizeof buffer, path);
    if (forceStereo)
        *forceStereo = false;
    int32_t at = -1;
    // The bound keeps the three compared bytes inside the buffer.
    for (int32_t i = 0; i + 3 <= kFolderBytes - 1 && buffer[i] != 0; ++i)
        if (std::strncmp(buffer + i, ".so", 3) == 0)
        {
            at = i;
            break;
        }
    // Used when no extension is found. The backward search then starts near the buffer's end and
    // passes over the zeros behind the text to its last slash.
    int32_t p = kFolderBytes - 4;
    if (at < 0)
    {
        AM_STD::log("scanning path for .so did not succeed!");
        AM_STD::log("%s", buffer);
        AM_STD::log("Error! could not get location of .so. This might cause problems when "
                    "trying to load the GUI!");
    }
    else
        p = at - 1;
    if (p < 3)
    {
        AM_STD::log("scanning path for .so countloc <3..!");
        AM_STD::log("Error! could not get location of .so. This might cause problems when "
                    "trying to load the GUI!");
        p = 4;
    }
    int32_t slash = -1;
    for (int32_t i = p; i >= 1; --i)
        if (buffer[i] == '/')
        {
            slash = i;
            break;
        }
    if (slash >= 0)
    {
        // The file name without its first character, for the stereo test.
        const char* rest = buffer + slash + 2 < buffer + kFolderBytes ? buffer + slash + 2 : "";
        if (forceStereo && std::strstr(rest, "_2io") != nullptr)
            *forceStereo = true;
        buffer[slash + 1] = 0;
    }
    AM_STD::copyUtf8Prefix(folder, kFolderBytes, buffer);
}

// Asks the platform for the path again, while getDllPath copies the folder found at construction.
// Both write into a buffer that must hold kFolderBytes; here it is left empty when the path is
// unknown.
void AM_VST_base::findDllPath(char* text)
{
    std::memset(text, 0, kFolderBytes);
    const auto file = AM_Platform::modulePathOf(reinterpret_cast<const void*>(&libraryAnchor));
    if (!file)
    {
        AM_STD::log("alternative Method failed!");
        AM_STD::log("Error! could not get location of .so. This might cause problems when trying "
                    "to load the GUI!");
        return;
    }
    splitLibraryPath(file->c_str(), text, nullptr);
    AM_STD::log("%s", text);
}

void AM_VST_base::getDllPath(char* text)
{
    AM_STD::copyUtf8Prefix(text, kFolderBytes, libraryFolder);
}

// ------------------------------------------------------- identity

void AM_VST_base::suspend()
{
    AM_STD::log("AM_VST_base::suspend ()");
    resumed = 1;
    // No block comes until the resume: the edits made meanwhile apply at
    // once instead of waiting for one.
    if (audioMan)
        audioMan->hostStoppedProcessing();
    AM_STD::log("done AM_VST_base::suspend ()");
}

void AM_VST_base::resume()
{
    AudioEffectX::resume();
    AM_STD::log("AM_VST_base::resume ()");
    if (audioMan)
    {
        audioMan->reset();
        // The engine starts afresh, and so does the host's play: a host that
        // plays in the first block after the resume has started, even when
        // it played in the last block before the suspend (one export right
        // after another), so that block starts the engine's run as a start
        // from standing does.
        if (AM_ProcessContext* context = audioMan->getProcessContext())
            context->hostPlaying = 0;
        // All notes off on every channel, their voices ended at once: the
        // reset keeps the voices, and the note-offs of the notes held at the
        // suspend never come, since a suspended instance gets no events. The
        // host's output stopped at the suspend, so a fade would bring the old
        // notes back for its length.
        for (int32_t channel = 0; channel < AM_MidiEventType::kChannels; ++channel)
            audioMan->queueMidiEvent(AM_MidiEventType::kAllNotesOff, channel,
                                     AM_MidiEventType::kAllSoundCut, 0.0f, 0);
    }
    resumed = 1;
    AM_STD::log("done AM_VST_base::resume ()");
}

void AM_VST_base::setSampleRate(float rate)
{
    AudioEffect::setSampleRate(rate);
    if (!audioMan)
        return;
    // A missing context does not stop the reset below; it only skips the comparison and the
    // storing of the rate.
    AM_ProcessContext* context = audioMan->getProcessContext();
    // Some hosts set the rate they already run at again while they play on.
    // A reset then would start the samples in flight and the resampling
    // filters from zero, a click in every note that sounds; a suspended
    // instance is reset by its resume anyway.
    if (context && context->sampleRateDouble == static_cast<double>(rate))
        return;
    // Stored before the reset, so that the engine starts afresh at the new rate.
    if (context)
        context->setSampleRate(static_cast<double>(rate));
    audioMan->reset();
}

VstInt32 AM_VST_base::startProcess()
{
    resumed = 1;
    return 1;
}

VstInt32 AM_VST_base::stopProcess()
{
    resumed = 1;
    // No block comes until the host starts processing again: the edits made
    // meanwhile apply at once, as after a suspend. A stop on the rendering
    // thread leaves them to its next block.
    if (audioMan && !onRenderThread())
        audioMan->hostStoppedProcessing();
    return 1;
}

bool AM_VST_base::getEffectName(char* name)
{
    AM_STD::copyUtf8Prefix(name, kVstMaxEffectNameLen,
                           audioMan ? audioMan->getProductDescriptor()->productName : "empty fx");
    return true;
}

bool AM_VST_base::getVendorString(char* text)
{
    AM_STD::log("AM_VST_base::getVendorString (char* text)");
    AM_STD::copyUtf8Prefix(text, kVstMaxVendorStrLen,
                           audioMan ? audioMan->getProductDescriptor()->makerName : "vexo fx");
    AM_STD::log("/ AM_VST_base::getVendorString (char* text)");
    return true;
}

bool AM_VST_base::getProductString(char* text)
{
    AM_STD::copyUtf8Prefix(text, kVstMaxProductStrLen,
                           audioMan ? audioMan->getProductDescriptor()->displayName : "empty fx");
    return true;
}

VstInt32 AM_VST_base::getVendorVersion()
{
    return audioMan ? static_cast<VstInt32>(audioMan->getProductDescriptor()->versionWord) : 0;
}

// Answers 1 for the abilities listed and 0, which in VST2 means "don't know", for any other text,
// including null.
VstInt32 AM_VST_base::canDo(char* text)
{
    static const char* const kCan[] = {"receiveVstEvents",    "receiveVstMidiEvent",
                                       "receiveVstTimeInfo",  "2in2out",
                                       "plugAsChannelInsert", "plugAsSend"};
    if (!text)
        return 0;
    for (const char* can : kCan)
        if (std::strcmp(text, can) == 0)
            return 1;
    return 0;
}

VstInt32 AM_VST_base::getPlugCategory()
{
    return synth ? kPlugCategSynth : kPlugCategEffect;
}

// -------------------------------------------------------------- pins

namespace
{

// The few descriptor values the pin and arrangement calls need, with the same fallback as
// setUpBuses when there is no engine. name points into the descriptor and is not copied, so the
// record is meant for use within one call.
struct BusLayout
{
    int32_t inputs;
    int32_t outputs;
    int32_t channels;
    const char* name;
};

BusLayout busLayoutOf(AM_AudioMan* audioMan)
{
    if (!audioMan)
        return {0, 1, 2, "empty fx"};
    const ProcessDescription* product = audioMan->getProductDescriptor();
    return {static_cast<int32_t>(product->inputBusses), static_cast<int32_t>(product->outputBusses),
            static_cast<int32_t>(product->channelsPerBus), product->productName};
}

// Up to six characters of the product name and one digit make seven, which leaves the last of
// VST2's eight short-label bytes as the terminator. The memset provides that terminator for
// shorter names too.
void fillPin(VstPinProperties* properties, const BusLayout& bus, char digit)
{
    std::memset(properties->shortLabel, 0, sizeof properties->shortLabel);
    size_t n = 0;
    while (n < 6 && bus.name[n] != 0)
    {
        properties->shortLabel[n] = bus.name[n];
        ++n;
    }
    properties->shortLabel[n] = digit;
    properties->flags = kVstPinIsActive | (bus.channels != 1 ? kVstPinIsStereo : 0);
}

} // namespace

bool AM_VST_base::getInputProperties(VstInt32 index, VstPinProperties* properties)
{
    const BusLayout bus = busLayoutOf(audioMan);
    if (index < 0 || index >= bus.inputs * bus.channels)
        return false;
    if (properties)
    {
        // With two stereo input buses, index 2 is the first channel of the second bus, which is
        // the sidechain.
        if (bus.inputs == 2 && bus.outputs == 1 && index == 2)
            AM_STD::sprintv(properties->label, "%s External Sidechain", bus.name);
        else
            AM_STD::sprintv(properties->label, "%s-In%d", bus.name, index);
        fillPin(properties, bus, static_cast<char>('0' + index % 10));
    }
    return true;
}

bool AM_VST_base::getOutputProperties(VstInt32 index, VstPinProperties* properties)
{
    const BusLayout bus = busLayoutOf(audioMan);
    if (index < 0 || index >= bus.channels * bus.outputs)
        return false;
    if (properties)
    {
        AM_STD::sprintv(properties->label, "%s-Out%d", bus.name, index + 1);
        fillPin(properties, bus, static_cast<char>('1' + index % 10));
    }
    return true;
}

// --------------------------------------------- speaker arrangements

bool AM_VST_base::setSpeakerArrangement(VstSpeakerArrangement* pluginInput,
                                        VstSpeakerArrangement* pluginOutput)
{
    // Without an engine there is no layout to compare with, so any proposal is accepted and
    // nothing is stored.
    if (!audioMan)
        return true;
    if (!pluginInput || !pluginOutput)
        return false;
    const BusLayout bus = busLayoutOf(audioMan);
    arrangementNegotiated = true;
    AM_STD::log("AM_VST_base::setSpeakerArrangement, pluginInput->numChannels = %d, "
                "ProcessDescription->channelsPerBus * ProcessDescription->inputBusses = %d",
                pluginInput->numChannels, bus.channels * bus.inputs);
    const auto take =
        [&](VstSpeakerArrangement** own, VstSpeakerArrangement* proposed, int32_t limit)
    {
        // A proposal that fits is copied; any other is replaced by the product's own bus layout
        // and reported as refused, so the host can ask for the arrangement that now holds. With
        // two stereo input buses the limit is 4 for the input and 2 for the output.
        if (proposed->numChannels >= 0 && proposed->numChannels <= limit)
            return matchArrangement(own, proposed);
        allocateArrangement(own, bus.channels);
        if (*own)
            (*own)->type = arrangementTypeFor(bus.channels);
        return false;
    };
    // Both proposals are copied before the arrangements they replace are
    // freed: a host may hand back the very records effGetSpeakerArrangement
    // gave it.
    VstSpeakerArrangement* input = nullptr;
    VstSpeakerArrangement* output = nullptr;
    // Both sides are taken before the results are combined, so a refused input does not leave the
    // output without an arrangement.
    const bool inputFits = take(&input, pluginInput, bus.channels * bus.inputs);
    const bool outputFits = take(&output, pluginOutput, bus.channels);
    deallocateArrangement(&inputArrangement);
    deallocateArrangement(&outputArrangement);
    inputArrangement = input;
    outputArrangement = output;
    AM_STD::log("resulting in SpeakerArrangement plugInput->numChannels %d - "
                "plugOutput->numChannels %d",
                inputArrangement ? inputArrangement->numChannels : 0,
                outputArrangement ? outputArrangement->numChannels : 0);
    return inputFits && outputFits;
}

bool AM_VST_base::getSpeakerArrangement(VstSpeakerArrangement** pluginInput,
                                        VstSpeakerArrangement** pluginOutput)
{
    // The host gets the object's own records, not copies. They stay valid until the next
    // setSpeakerArrangement or the destructor frees them, and the input is null for a product
    // without inputs.
    if (pluginInput)
        *pluginInput = inputArrangement;
    if (pluginOutput)
        *pluginOutput = outputArrangement;
    arrangementNegotiated = true;
    return true;
}

void AM_VST_base::inputConnected(int32_t index, bool connected)
{
    AM_STD::log("inputConnected %d %d", index, connected ? 1 : 0);
    if (index >= 1 && index < kConnectionSlots)
        inputConnections[index] = connected ? 1 : 0;
}

void AM_VST_base::outputConnected(int32_t index, bool connected)
{
    if (index >= 1 && index < kConnectionSlots)
        outputConnections[index] = connected ? 1 : 0;
}

// ------------------------------------------------------ editor size

namespace
{

float editorScale(AM_AudioMan* audioMan)
{
    const ParamInfo* info = audioMan ? audioMan->findParameter("PCore", "GScale") : nullptr;
    if (!info)
        return 1.0f;
    const float g = audioMan->getParameterValue(static_cast<int32_t>(info->ParamID), false);
    // Zero is the unscaled size. The negated comparisons also reject a NaN, which would pass plain
    // tests for being out of range and then be cast to an integer.
    if (g == 0.0f || !(g >= -3.0f) || !(g <= 10.0f))
        return 1.0f;
    // Shifts the steps -3 to 10 onto the table's indices 0 to 13: -3 gives 0.7, 5 gives index 8
    // and 1.5, and 10 gives 2.0. A fraction is cut off, so 5.6 still gives 1.5.
    const auto step = static_cast<int32_t>(g + 3.0f);
    return step >= 0 && step < 14 ? kEditorScales[step] : 1.0f;
}

} // namespace

float AM_VST_base::getEditorScale() const
{
    return editorScale(audioMan);
}

int32_t AM_VST_base::getSizedWidth()
{
    const float scale = getEditorScale();
    // The fraction of a pixel is cut off, not rounded. A width of 1200 at scale 1.5 gives 1800.
    const auto width = static_cast<int32_t>(static_cast<float>(getEditorWidth()) * scale);
    AM_STD::log("AM_VST_base::getSizedWidth GUIScale %f -> %d", scale, width);
    return width;
}

int32_t AM_VST_base::getSizedHeight()
{
    return static_cast<int32_t>(static_cast<float>(getEditorHeight()) * getEditorScale());
}

AM_VST_Editor* AM_VST_base::getVstEditor() const
{
    return dynamic_cast<AM_VST_Editor*>(editor);
}

AM_VST_ViewInterface* AM_VST_base::getViewInterface() const
{
    // Null without an editor, with an editor of another class, or while the editor is closed, so
    // callers have to test the result each time.
    const AM_VST_Editor* vstEditor = getVstEditor();
    return vstEditor ? vstEditor->getViewInterface() : nullptr;
}

// --------------------------------------------------- engine callback

intptr_t AM_VST_base::hostCallback(int32_t code, intptr_t value, void* context, intptr_t value2)
{
    (void)value2;
    if (!context)
        return 0;
    // No exception may travel back into the engine, which calls this through a plain function
    // pointer. It is logged and the engine gets 0, as it does for every code.
    try
    {
        static_cast<AM_VST_base*>(context)->onHostCallback(code, static_cast<int32_t>(value));
    }
    catch (...)
    {
        AM_STD::log("ALERT! exception in the engine callback %d", code);
    }
    return 0;
}

void AM_VST_base::onHostCallback(int32_t code, int32_t value)
{
    if (!audioMan)
        return;
    switch (code)
    {
        case AM_HostCode::kParameterChanged:
        {
            const ParamInfo* info = audioMan->getParamInfo(value, false);
            if (!info)
                return;
            // A data block has no single value to normalise, so only the open editor is told.
            if (info->isDataBlock())
            {
                tellView(value);
                return;
            }
            const float v = audioMan->getParameterValue(value, false);
            float normalized = 0.0f;
            if (info->maxValue != info->minValue)
            {
                // Clamped to 0 through 1, unlike the value AM_VST_View_Interface::normalise gives.
                // With a range of -12 to 12, a value of 6 becomes 18 / 24 = 0.75; an empty range
                // gives 0.
                normalized = (v - info->minValue) / (info->maxValue - info->minValue);
                normalized = normalized < 0.0f ? 0.0f : (normalized > 1.0f ? 1.0f : normalized);
            }
            setParameter(hostIndexOf(value), normalized);
            return;
        }
        case AM_HostCode::kProgramChanged:
        {
            char name[kProgramNameChars + 1] = {};
            audioMan->getCurrentPresetName(name, sizeof name);
            // On the audio thread the name is only left in the mailbox, which never waits; the
            // next locked dispatcher call applies it through setProgramName. Elsewhere it is
            // applied at once.
            if (AM_STD::onAudioThread())
            {
                audioThreadName.post(name, kNameOfPreset);
                requestDisplayUpdate();
            }
            else
                setProgramName(name);
            return;
        }
        case AM_HostCode::kLatencyChanged:
        {
            const ProcessDescription* product = audioMan->getProductDescriptor();
            AM_STD::log("%s VST telling %s about %d samples latency", product->productName,
                        audioMan->getHostName(), value);
            // The new delay is stored first and the host is told afterwards through the notice, so
            // that it finds the new value when it looks. The engine may report this from a place
            // where the host must not be called.
            setInitialDelay(value);
            raiseNotice(kNoticeIoChanged);
            return;
        }
        default:
            return;
    }
}
