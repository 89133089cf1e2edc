// The per-instance object of the AAX adapter: it creates and owns the
// product's audio manager, publishes its published parameters as AAX
// parameters after a master bypass, keeps both sides in step, answers the
// host's chunk calls with the state text and serves the editor through the
// custom-data channel.
//
// Thread: construction, EffectInit, Uninitialize, notifications, chunks and
// custom data on the host's main thread; UpdateParameterNormalizedValue and
// GenerateCoefficients on its automation and coefficient threads; the
// engine callback on the thread on which the engine raises it (the engine's
// tick runs from the plug-in's own tick thread: the host gives no idle call).
// The main-thread calls, construction and destruction hold the tick's
// user-interface lock; nothing else locks.
#pragma once

#include "AM_AAX/AM_AAX_CustomData.h"
#include "AM_AAX/sdk/AAX_CEffectParameters.h"
#include "ObjectLibrary/AM_SampleDelay.h"
#include "platform/AM_TimerService.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class AM_AudioMan;
class AM_InterComPoller;
struct ParamInfo;

class AM_AAX_Parameters : public AAX_CEffectParameters
{
public:
    static constexpr uint32_t kChunkID = AAX_fourCC("vexo");
    static constexpr int32_t kChunkVersion = 1;
    static constexpr int32_t kDelayLines = 16;
    static constexpr int32_t kOwnDelayLines = 2;
    static constexpr int32_t kDelayCapacity = 4096;
    static constexpr const char* kBypassID = "MasterBypassID";
    // The master bypass's texts: the host shows them beside its name
    // ("Master Bypass off" while the instrument plays).
    static constexpr const char* kBypassOffText = "off";
    static constexpr const char* kBypassOnText = "on";
    // The largest state text a chunk or k_State may carry.
    static constexpr uint32_t kMaxStateBytes = 64u * 1024u * 1024u;

    // Creates the instance's audio manager for the plug-in code.
    using AudioManFactory = AM_AudioMan* (*)(uint32_t pluginCode);
    // Milliseconds of a steady clock, which tells how long ago the engine
    // was created.
    using Clock = int64_t (*)();

    // row: the plug-in definition row; one outside the table uses row 0.
    explicit AM_AAX_Parameters(int32_t row);
    ~AM_AAX_Parameters() override;

    // Null restores the product's audio manager and the steady clock. Thread:
    // the host's main thread, before instances are created.
    static void setAudioManFactory(AudioManFactory factory);
    static void setClock(Clock clock);
    // The clock's milliseconds now.
    static int64_t clockMilliseconds();
    // Live objects of this class in the process.
    static int32_t liveInstanceCount();
    // The published index in lower-case hexadecimal without leading zeros,
    // in one process-wide 32-byte buffer (main thread only).
    static const char* paramIdToString(int32_t publishedIndex);
    // Digits 0-9 and letters a-f in either case up to the first other
    // character; 0 when the text starts with none.
    static int32_t parseParamId(const char* identifier);

    AAX_Result EffectInit() override;
    AAX_Result Uninitialize() override;
    AAX_Result NotificationReceived(AAX_CTypeID type, const void* data, uint32_t size) override;
    // Thread: the host's automation thread.
    AAX_Result UpdateParameterNormalizedValue(const char* parameterID, double value,
                                              int32_t source) override;
    // Thread: any the host chooses (the editor's on the main thread). Each
    // finds a published parameter by its identifier in either case, as
    // automation does, and names it to the host as it was published.
    AAX_Result GetParameterNormalizedValue(const char* parameterID, double* value) const override;
    AAX_Result SetParameterNormalizedValue(const char* parameterID, double value) override;
    AAX_Result TouchParameter(const char* parameterID) override;
    AAX_Result ReleaseParameter(const char* parameterID) override;
    // Thread: the host's coefficient thread.
    AAX_Result GenerateCoefficients() override;
    AAX_Result ResetFieldData(AAX_CFieldIndex field, void* data, uint32_t size) override;
    AAX_Result GetChunkIDFromIndex(int32_t index, AAX_CTypeID* chunkID) const override;
    AAX_Result GetChunkSize(AAX_CTypeID chunkID, uint32_t* size) override;
    AAX_Result GetChunk(AAX_CTypeID chunkID, AAX_SPlugInChunk* chunk) override;
    AAX_Result SetChunk(AAX_CTypeID chunkID, const AAX_SPlugInChunk* chunk,
                        uint32_t chunkBytes) override;
    AAX_Result CompareActiveChunk(const AAX_SPlugInChunk* chunk, bool* isEqual) const override;
    AAX_Result GetCustomData(AAX_CTypeID dataBlockID, uint32_t dataSize, void* data,
                             uint32_t* dataSizeOut) override;
    AAX_Result SetCustomData(AAX_CTypeID dataBlockID, uint32_t dataSize, const void* data) override;

    // Thread: the one on which the engine raises it (audio or main). The
    // function the audio manager calls; context is this object.
    static intptr_t hostCallback(int32_t code, intptr_t value, void* context, intptr_t value2);
    // Tells the host and the own delay lines the audio manager's latency.
    void reportLatency();
    // Thread: main, or the engine's callback thread. Sets every published
    // AAX parameter to the engine's value.
    void UpdateParametersInHost();
    // Thread: the host's main thread (the editor's timer). Passes the
    // registered editor what the engine told on the audio thread meanwhile:
    // the values of the parameters it moved itself and a new preset. The
    // audio thread never reaches the editor itself: it may neither wait for
    // the editor's locks nor allocate. Then every open view is handed each
    // message the audio side queued for the editor since (the InterCom
    // ring, which the first reader empties).
    void deliverViewNotices();
    // Thread: the user-interface side (the own tick's timer, the editor's
    // timer). Posts to the host's automation the values the engine moved on
    // the audio thread meanwhile, so that the host shows and records them.
    void deliverHostNotices();
    // How often the own tick looks for those values.
    static constexpr uint32_t kHostNoticeIntervalMs = 50;

    AM_AudioMan* getAudioMan() const { return audioMan; }
    uint32_t getPluginCode() const { return pluginCode; }
    int32_t getChangeCount() const { return changeCount.load(std::memory_order_relaxed); }
    bool isBypassChanged() const { return bypassChanged.load(std::memory_order_relaxed); }
    // The view registered last among those still registered and alive,
    // else null.
    AM_AAX_ViewSeam* getViewInterface() const;
    const AM_SampleDelay* getInputDelay(int32_t index) const;
    int64_t getCreationTime() const { return creationTime; }

private:
    void onEngineCallback(int32_t code, intptr_t value);
    // Thread: not audio. Calls visit with each registered view that is
    // alive when its turn comes, in the order they registered; a view that
    // goes meanwhile is skipped.
    template <typename Visit>
    void forEachView(Visit&& visit) const;
    // Thread: user interface. Hands every open view each message the audio
    // side queued for the editor since the last call.
    void deliverInterCom();
    // Registers or withdraws a view by the editor's record.
    AAX_Result registerView(const AM_AAX::ViewRegistration& registration);
    // The AAX parameter of an identifier; a published one is also found by
    // its identifier in upper case.
    AAX_IParameter* findParameter(const char* parameterID) const;
    // The identifier the parameter was published under, or the text itself
    // when it names none.
    const char* publishedIdentifier(const char* parameterID) const;
    void publishParameters();
    // Passes every registered view the internal parameter's value: at once
    // off the audio thread, else at an editor's next timer call.
    void tellView(int32_t internal);
    // Sets the AAX parameter of published index p to value by its type; a
    // value that moved is posted to the host's automation (tellHost).
    void setHostParameter(int32_t published, uint32_t type, float value);
    // Tells the host the AAX parameter's new value: at once off the audio
    // thread, else at the next deliverHostNotices.
    void tellHost(int32_t aaxIndex);
    // Thread: not audio. The set-value request of the AAX parameter's value.
    void postHostValue(int32_t aaxIndex);
    void startHostTimer();
    void stopHostTimer();
    static void hostTimerProc(AM_Platform::TimerId id);
    // The size of a custom-data block; false for an unknown one.
    bool customDataSize(uint32_t id, uint32_t* size);
    AAX_Result getPropertySize(uint32_t dataSize, void* data, uint32_t* dataSizeOut);
    AAX_Result getInternalParameter(uint32_t index, uint32_t dataSize, void* data,
                                    uint32_t* dataSizeOut);
    AAX_Result setInternalParameter(uint32_t index, uint32_t dataSize, const void* data);
    AAX_Result fillValueString(uint32_t dataSize, void* data, uint32_t* dataSizeOut);
    // Writes the block of a fixed-size identifier (k_ParamInfoList,
    // k_ModuleList, k_PluginInfo, k_AudioMan, k_ProcessID); the caller has
    // checked that bytes hold its size.
    void writeFixedBlock(uint32_t id, uint8_t* bytes);
    AAX_Result prepareStateSnapshot(uint32_t* size);
    AAX_Result loadState(const char* text, uint32_t size, bool inSong);
    // Thread: any. One more change of the sound since the host's last
    // SetChunk: CompareActiveChunk then reports the host's chunk as unequal.
    void countChange() { changeCount.fetch_add(1, std::memory_order_relaxed); }
    // Thread: any. Counts a change of a parameter of the sound, as the
    // state's binary part counts them: not one of the instance's own (such
    // as its count of editor openings) nor one never stored.
    void countChangeOf(const ParamInfo& info);
    // The descriptor of an internal index within the table, or null.
    const ParamInfo* internalParameter(uint32_t index) const;

    AAX_CString bypassID;
    std::atomic<bool> bypassChanged{false};
    int32_t row = 0;
    uint32_t pluginCode = 0;
    AM_AudioMan* audioMan = nullptr;
    std::unique_ptr<AM_SampleDelay> inputDelays[kDelayLines];
    int64_t creationTime = 0;
    std::atomic<int32_t> changeCount{0};
    std::vector<char> stateSnapshot;
    bool snapshotPrepared = false;
    // The data size the last GetChunkSize reported; GetChunk writes no more.
    uint32_t reportedChunkSize = 0;
    bool chunkSizeReported = false;
    // The handles of the registered views, in the order they registered
    // (user-interface lock).
    std::vector<uint32_t> viewHandles;
    // The reader of the engine's InterCom ring for the registered views;
    // made on the first read with a view registered.
    std::unique_ptr<AM_InterComPoller> interComPoller;
    // The editor's notices raised on the audio thread: a mark per internal
    // parameter (made by EffectInit), whether any is set, and a new preset.
    std::unique_ptr<std::atomic<bool>[]> viewMarks;
    int32_t viewMarkCount = 0;
    std::atomic<bool> viewMarksRaised{false};
    std::atomic<bool> viewPresetPending{false};
    // The host's notices raised on the audio thread: a mark per AAX
    // parameter (made by EffectInit) and whether any is set, and the own
    // tick's timer that delivers them.
    std::unique_ptr<std::atomic<bool>[]> hostMarks;
    int32_t hostMarkCount = 0;
    std::atomic<bool> hostMarksRaised{false};
    AM_Platform::TimerId hostTimer = 0;
};
