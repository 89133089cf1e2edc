// The editor-side parameter provider of an editor whose engine is an audio
// manager in the same process: it copies the module records and parameter
// descriptors once when the view manager attaches, builds the published
// index table, and reads and writes values through the audio manager. Edits
// of published parameters are reported to the host through the host's edit
// face, when the format gives one.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_View_Interface.h"
#include "AudioModulesFrame/framework/AM_InterCom.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <cstdint>
#include <memory>
#include <vector>

// How a host hears of the editor's edits, by published index; the value is
// normalised to 0..1.
class AM_View_HostEdits
{
public:
    virtual ~AM_View_HostEdits() = default;
    virtual void beginEdit(int32_t published) = 0;
    virtual void performEdit(int32_t published, double normalised) = 0;
    virtual void endEdit(int32_t published) = 0;
};

class AM_Base_View_Interface : public AM_View_Interface
{
public:
    // The liveness tag while the object lives.
    static constexpr uint32_t kLiveTag = 0x61755649;
    // The size the engine is first offered for its state.
    static constexpr int32_t kStateSizeHint = 1000;
    // The format version word of the program files the editor writes.
    static constexpr uint32_t kFxpFormatVersion = 1;

    // The audio manager must outlive the provider; hostEdits may be null.
    explicit AM_Base_View_Interface(AM_AudioMan* audioMan, AM_View_HostEdits* hostEdits = nullptr);
    // Logs "AM_Base_View_Interface::~AM_Base_View_Interface()".
    ~AM_Base_View_Interface() override;

    // From the copies; a published index through the published table.
    ParamInfo* getParamInfo(int32_t index, bool published) override;
    // All parameters: the copies; published: the engine's count.
    int32_t getNumParameters(bool published) override;
    int32_t getNumModules() override { return static_cast<int32_t>(moduleCount); }
    // The record at that position.
    const AM_ModuleInfo* getModuleInfo(int32_t moduleIndex) override;
    // Loads the copies, then runs the common set-up.
    void attachViewMan(AM_ViewMan* manager) override;
    // Writes the engine (a data block as a block), tells the host of a
    // published parameter, then runs the common tail.
    void view_setParameter(int32_t index, const void* value) override;
    // Integer parameters show their value names when they have them.
    void getValueString(int32_t index, const float* value, char* text, size_t textBytes) override;
    // A data block's storage, or the value in a cache that the next call
    // overwrites; a negative index gives the cache holding 0.
    const void* getValuePointer(int32_t index) override;
    // Begin and end of a published parameter's edit, to the host.
    void hostGesture(int32_t index, bool begin) override;
    // The engine's ring is copied out under the InterCom lock, which is
    // released before the messages are handed on: an answer sent from
    // receiveCom (a clipboard reply) never waits on the lock the poll holds.
    void pollInterCom() override;
    void getProductInfo(ProcessDescription& out) override;
    // The audio manager's state; for a module preset list's module that
    // module is selected ("PCore":"SelMod") while the state is taken.
    std::vector<uint8_t> getStateInfo(const char* moduleName) override;
    // A VST2 program file in the opaque-chunk form: "CcnK", the byte size,
    // "FPCh", version 1, the plug-in identifier, version 1, the published
    // count, the 28-byte program name (the "Presets" list's current name,
    // "init" when empty), the state size and the state; big-endian words.
    std::vector<uint8_t> getFxpChunk() override;
    // The state to the engine; for a module preset list's module that
    // module is selected while the engine reads it. An empty state changes
    // nothing (logged).
    void setStateInfo(const void* data, int32_t size, const char* moduleName) override;
    std::string loadPresetFileState(const void* data, int32_t size,
                                    const char* moduleName) override;
    uint32_t getStateLoadCount() override;
    // Reconciles the "Presets" list with the preset file the state names
    // ("PCore":"PFile"), unless a state the editor gave the engine itself
    // (setStateInfo of a format) asked to skip the next notification; the
    // common form runs after.
    void presentPresetChanged() override;
    // The host or format changed the preset: the controls are refreshed at
    // the next tick and the view manager reports the preset name.
    void nativePresetChanged(const char* name) override;

    uint32_t getLiveTag() const { return liveTag; }
    bool isIgnoringPresetNotification() const { return ignorePresetNotification; }

protected:
    // A state the editor applies itself: the next preset notification finds
    // the list showing the right preset already.
    void ignoreNextPresetNotification() { ignorePresetNotification = true; }
    // Clears the skip of the next notification; true (logged
    // "ignorePresetNotification true") when it was set.
    bool takePresetNotificationSkip();
    // Drops the skip of the next notification without taking it.
    void dropPresetNotificationSkip() { ignorePresetNotification = false; }

    // The engine write of view_setParameter.
    void writeToEngine(int32_t index, const void* value);
    AM_AudioMan* getEngine() const { return engine; }

private:
    uint32_t liveTag = kLiveTag;
    AM_AudioMan* engine;
    AM_View_HostEdits* host;
    size_t moduleCount = 0;
    std::vector<ParamInfo> descriptors;
    float valueCache = 0.0f;
    bool ignorePresetNotification = false;
    std::unique_ptr<AM_InterComPoller> poller; // made on the first poll
};
