// The face through which the parameter manager reaches the preset formats:
// the state text writer and parser and the compact program snapshots. The
// preset formats implement it and install it in the parameter manager; the
// manager forwards its state operations to it.
#pragma once

#include <cstdint>
#include <string>

class AM_ParaMan;

// Where a state to be checked comes from: a host hands back the state the
// adapters wrote, with its terminating zero; a preset file ends where its
// bytes end.
enum class AM_StateOrigin
{
    host,
    file,
};

// Receives the text preset piece by piece while it is written.
using AM_SettingReport = void (*)(void* context, const char* text);

class AM_ParaManStateCodec
{
public:
    virtual ~AM_ParaManStateCodec() = default;

    // Thread: the thread that asks for the state (never audio). The whole
    // state text of the manager and its size; the text stays owned by the
    // manager's state buffers. Null with size 0 on failure.
    virtual const char* getStateInfo(AM_ParaMan& manager, int32_t* size, int32_t flag,
                                     const char* prefix) = 0;
    // Thread: the loading thread. Parses a zero-terminated state text or
    // text preset (mode 0, 1 or 2) into the manager.
    virtual void setStateInfo(AM_ParaMan& manager, const char* text, int32_t length,
                              int32_t mode) = 0;
    // Why a host state or a preset file's bytes must not be applied, empty
    // when they are sound; a codec that cannot check refuses.
    virtual std::string checkStateInfo(AM_ParaMan& manager, const char* text, int32_t length,
                                       AM_StateOrigin origin)
    {
        (void)manager;
        (void)text;
        (void)length;
        (void)origin;
        return "the state codec cannot check a state";
    }
    // The compact snapshot of the current values and its size without the
    // end record.
    virtual void* createBinaryState(AM_ParaMan& manager, int32_t* size) = 0;
    // Thread: any; false when the snapshot was not applied.
    virtual bool applyBinaryState(AM_ParaMan& manager, const void* snapshot) = 0;
    // Packs the data blocks flagged for saving for the binary section.
    virtual void collectBinaryChunks(AM_ParaMan& manager) = 0;
    // Writes the text preset through report.
    virtual void createSetting(AM_ParaMan& manager, AM_SettingReport report, void* context) = 0;
};
