// The external tuning master: what the voice circuit asks of it (is a master
// connected, does it keep one table per MIDI channel, does it filter a note,
// the frequency it gives a key, the standard frequency of a key), the
// standard tuning that stands in when there is no master, and the client of
// the MTS-ESP library, which is loaded with dlopen when it is installed.
#pragma once

#include <string>
#include <vector>

namespace AM_Platform
{

class ITuningMaster
{
public:
    static constexpr int kKeys = 128;
    static constexpr int kChannels = 16;

    virtual ~ITuningMaster() = default;

    // Thread: any (the audio thread asks at every note start). Whether a
    // master is connected right now.
    virtual bool isConnected() const = 0;
    // Whether the master keeps a table of its own for MIDI channel 0..15.
    virtual bool usesChannelTable(int channel) const = 0;
    // Whether the master filters (wants silenced) key 0..127 on a channel.
    virtual bool filtersNote(int key, int channel) const = 0;
    // The master's frequency of key 0..127 in Hz, from the table of channel
    // 0..15, or from its global table for channel -1. Keys and channels out
    // of range answer 0, which callers treat as "no answer".
    virtual double frequencyOfKey(int key, int channel) const = 0;
    // The frequency of key 0..127 in twelve-tone equal temperament with
    // key 69 at 440 Hz; 0 for keys out of range.
    virtual double standardFrequency(int key) const = 0;
};

// No master: every key has its standard frequency.
class StandardTuning final : public ITuningMaster
{
public:
    StandardTuning();
    bool isConnected() const override { return false; }
    bool usesChannelTable(int) const override { return false; }
    bool filtersNote(int, int) const override { return false; }
    double frequencyOfKey(int key, int) const override { return standardFrequency(key); }
    double standardFrequency(int key) const override;

private:
    double frequencies[kKeys];
};

// The client of the MTS-ESP library "libMTS.so". It registers with the
// library when it finds one and deregisters when destroyed. Without the
// library (or without a master in it) it answers as the standard tuning.
class MTSClient final : public ITuningMaster
{
public:
    // The usual system library folders, searched in this order.
    static const std::vector<std::string>& defaultFolders();

    // Thread: the thread that creates the instance. Opens the first
    // "<folder>/libMTS.so" that loads and offers the functions a client
    // needs; a library that lacks them is closed again and the next folder
    // tried.
    explicit MTSClient(const std::vector<std::string>& folders = defaultFolders());
    ~MTSClient() override;
    MTSClient(const MTSClient&) = delete;
    MTSClient& operator=(const MTSClient&) = delete;

    // Thread: any. The process-wide client, created on first use (never
    // first used on the audio thread: the audio manager asks for it when it
    // is constructed).
    static MTSClient& shared();

    bool isLoaded() const { return library != nullptr; }
    // The path of the loaded library; empty when none is loaded.
    const std::string& libraryPath() const { return path; }

    bool isConnected() const override;
    bool usesChannelTable(int channel) const override;
    bool filtersNote(int key, int channel) const override;
    double frequencyOfKey(int key, int channel) const override;
    double standardFrequency(int key) const override { return standard.standardFrequency(key); }

private:
    using VoidFn = void (*)();
    using BoolFn = bool (*)();
    using BoolCharFn = bool (*)(char);
    using BoolCharCharFn = bool (*)(char, char);
    using TableFn = const double* (*)();
    using ChannelTableFn = const double* (*)(char);

    bool bind(void* handle);

    StandardTuning standard;
    void* library = nullptr;
    std::string path;
    VoidFn registerClient = nullptr;
    VoidFn deregisterClient = nullptr;
    BoolFn hasMaster = nullptr;
    BoolCharFn shouldFilterNote = nullptr;
    BoolCharCharFn shouldFilterNoteOnChannel = nullptr;
    TableFn getTuning = nullptr;
    ChannelTableFn getChannelTuning = nullptr;
    BoolCharFn useChannelTuning = nullptr;
};

} // namespace AM_Platform
