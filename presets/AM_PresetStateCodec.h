// The preset formats' side of the parameter manager's state operations: the
// complete state text (prefix line, text preset, binary section of encoded
// data-block records), the records, the developer dump, and the seam through
// which the loading side (the text parser and the compact program
// snapshots) is reached. One codec serves one parameter manager; the state
// entry points run one at a time under the codec's lock.
#pragma once

#include "AudioModulesFrame/foundation/AM_STD_Mutex.h"
#include "AudioModulesFrame/framework/AM_ParaManStateCodec.h"

#include <boost/filesystem/path.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

class AM_ParaMan;
class AM_PresetStateCodec;

// The loading side of the state: reading a state text or text preset into
// the manager and the compact program snapshots. The codec calls it with
// its state lock held, never on the audio thread.
class AM_PresetStateLoader
{
public:
    virtual ~AM_PresetStateLoader() = default;
    // text is zero-terminated at length; mode 0, 1 or 2.
    virtual void setStateInfo(AM_PresetStateCodec& codec, AM_ParaMan& manager, const char* text,
                              int32_t length, int32_t mode) = 0;
    // The snapshot stays valid until the next state call of the codec.
    virtual void* createBinaryState(AM_PresetStateCodec& codec, AM_ParaMan& manager,
                                    int32_t* size) = 0;
    virtual void applyBinaryState(AM_PresetStateCodec& codec, AM_ParaMan& manager,
                                  const void* snapshot) = 0;
};

class AM_PresetStateCodec final : public AM_ParaManStateCodec
{
public:
    // The header line of the binary section, before its "$$$$" count line.
    static constexpr const char* kSectionHeader =
        "\n\n// Section for ugly compressed binary Data\n// DON'T TOUCH THIS\n\n";
    // The smallest record buffer.
    static constexpr size_t kMinimumRecordBuffer = 16384;

    // loader may be null: the loading operations then log and do nothing.
    explicit AM_PresetStateCodec(std::unique_ptr<AM_PresetStateLoader> loader = nullptr);
    ~AM_PresetStateCodec() override;
    AM_PresetStateCodec(const AM_PresetStateCodec&) = delete;
    AM_PresetStateCodec& operator=(const AM_PresetStateCodec&) = delete;

    // ------------------------------------------ AM_ParaManStateCodec
    // Thread: any but audio (refused there with a log line). The state of
    // manager in the codec's state buffer, valid until the next state call;
    // *size counts the terminator, the padding and, with a binary section,
    // one zero byte after its terminator. Broadcasts AM_Msg::kStateWriting with 0
    // before and 1 after. flag is not used by the text format.
    const char* getStateInfo(AM_ParaMan& manager, int32_t* size, int32_t flag,
                             const char* prefix) override;
    // Thread: any but audio. Forwarded to the loader under the state lock.
    void setStateInfo(AM_ParaMan& manager, const char* text, int32_t length, int32_t mode) override;
    // Thread: any but audio. AM_Presets::checkHostState under the state lock.
    std::string checkStateInfo(AM_ParaMan& manager, const char* text, int32_t length,
                               AM_StateOrigin origin) override;
    void* createBinaryState(AM_ParaMan& manager, int32_t* size) override;
    // Thread: any. On the audio thread (a MIDI program change) the state
    // lock is only tried: while another state call runs, the snapshot is
    // not applied (logged) and the answer is false.
    bool applyBinaryState(AM_ParaMan& manager, const void* snapshot) override;
    // Packs, in table order, the records of the data blocks the writer has
    // just written (those flagged AM_ParamFlag::kChunkPending) into
    // the record buffer and clears the flag on each.
    void collectBinaryChunks(AM_ParaMan& manager) override;
    // The text preset through report (AM_PresetWriter::createSetting); adds
    // to the binary byte counter, which the caller zeroes.
    void createSetting(AM_ParaMan& manager, AM_SettingReport report, void* context) override;

    // ----------------------------------------------------- the seam
    void setLoader(std::unique_ptr<AM_PresetStateLoader> newLoader);
    AM_PresetStateLoader* getLoader() const { return loader.get(); }
    // The lock the state entry points hold (recursive: a state call made
    // while one runs on the same thread nests).
    AM_STD::RecursiveMutex& getStateLock() { return stateLock; }

    // ------------------------------------------------------ buffers
    // Thread: the thread holding the state lock. The state buffer grown to
    // at least bytes (never shrunk; grown contents are zeroed, the old
    // contents are lost); null when bytes cannot be had.
    char* reserveStateBuffer(size_t bytes);
    size_t getStateCapacity() const { return stateCapacity; }
    // The records packed by the last collectBinaryChunks and their bytes.
    const uint8_t* getRecords() const { return records; }
    size_t getRecordBytes() const { return recordBytes; }
    size_t getRecordCapacity() const { return recordCapacity; }
    // The sum of block size + 16 over the blocks written since the counter
    // was last zeroed.
    int64_t getBinaryByteCount() const { return binaryBytes; }
    void setBinaryByteCount(int64_t bytes) { binaryBytes = bytes; }

private:
    const char* buildState(AM_ParaMan& manager, int32_t* size, const char* prefix);
    size_t appendBinarySection(AM_ParaMan& manager, size_t alignedLength);
    bool reserveRecords(size_t bytes);
    void writeDeveloperDump(AM_ParaMan& manager, const char* state, int32_t size);

    std::unique_ptr<AM_PresetStateLoader> loader;
    AM_STD::RecursiveMutex stateLock;
    char* stateBuffer = nullptr;
    size_t stateCapacity = 0;
    uint8_t* records = nullptr;
    size_t recordCapacity = 0;
    size_t recordBytes = 0;
    int64_t binaryBytes = 0;
};

namespace AM_Presets
{

// Thread: the engaging thread, before any state call. Installs a new codec
// (with the given loading side, which may be null) in manager, which owns it
// from then on, and returns it.
AM_PresetStateCodec& installStateCodec(AM_ParaMan& manager,
                                       std::unique_ptr<AM_PresetStateLoader> loader = nullptr);

// The codec installed in manager, or null when it has another or none.
AM_PresetStateCodec* findStateCodec(AM_ParaMan& manager);

// Thread: any but audio. The state of one module (the module preset of
// module number moduleIndex): SelectModule is set to it for the call and
// restored afterwards. Same buffer and size rules as getStateInfo.
const char* getModulePreset(AM_ParaMan& manager, int32_t moduleIndex, int32_t* size);

// The support folder of the product: $XDG_DATA_HOME (else ~/.local/share)
// and "vexo/QuintarXR"; empty when no home folder is known.
boost::filesystem::path supportFolder();

} // namespace AM_Presets
