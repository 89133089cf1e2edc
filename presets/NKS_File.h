// NKS preset files (".nksf" instruments, ".nksfx" effects): RIFF files of
// form "NIKS" with the chunks "NISI" (sound info), "NICA" (controller
// assignment), "PLID" (plug-in info) and "PCHK" (plug-in state), each body a
// little-endian 32-bit version followed by the payload. NKS_File moves the
// chunk bodies between a RIFF file object and an NKS_Data; libgig's RIFF
// module reads and writes the container.
//
// Thread: the one that loads or saves the preset; nothing is shared.
#pragma once

#include "presets/NKS_Data.h"

#include <cstdint>
#include <memory>
#include <string>

namespace RIFF
{
class File;
}

// A four-character code as RIFF keeps it: the first character in the low
// byte.
constexpr uint32_t NKS_fourCC(const char (&code)[5])
{
    return static_cast<uint32_t>(static_cast<uint8_t>(code[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(code[3])) << 24;
}

class NKS_File
{
public:
    static constexpr uint32_t kForm = NKS_fourCC("NIKS");
    static constexpr int kChunkCount = 4;
    // In file order: "NISI", "NICA", "PLID", "PCHK".
    static constexpr const char* kChunkNames[kChunkCount] = {"NISI", "NICA", "PLID", "PCHK"};

    // Neither is owned; both outlive the object. The versions start at 1.
    NKS_File(RIFF::File* file, NKS_Data* data) : file(file), data(data) {}
    NKS_File(const NKS_File&) = delete;
    NKS_File& operator=(const NKS_File&) = delete;
    virtual ~NKS_File() = default;

    // Opens the file at path (UTF-8) for reading; libgig's exceptions pass.
    // A file shorter than its RIFF header says is read as far as it goes:
    // libgig is handed a copy in memory whose header says the true length,
    // because it would otherwise make chunks from the bytes past the end.
    static std::unique_ptr<RIFF::File> open(const std::string& path);
    // The callers' form check: FormatException "Not a NKS file" when the
    // form type is not "NIKS".
    static void checkForm(const RIFF::File& file);
    // For a new file: NullPointerException "NULL pointer reference to
    // RIFF::File object" without one, the form check, then every missing
    // chunk is added with a 1-byte body, in file order.
    static void check(RIFF::File* file);

    // Fills data and the versions from the file, chunk by chunk in file
    // order wherever the chunks lie. Throws FormatException "Broken NKS file
    // (missing NISI chunk)" (NICA, PLID, PCHK alike), "... (short NISI
    // chunk)" for a body without a whole version word and "... (truncated
    // NISI chunk)" for one that passes the end of the file; the chunk layer's
    // and libgig's exceptions pass. The chunks read before a failure stay
    // filled.
    void read();
    // Fills the four chunks from data and the versions (the sound info and
    // controller assignment validate first and throw), then saves the whole
    // file under path (UTF-8): libgig writes it to a private temporary file
    // whose bytes replace the file at path in one rename. Nothing reaches
    // path before the save, and a failed save leaves it as it was.
    void write(const std::string& path);

    RIFF::File* file;
    NKS_Data* data;
    uint32_t versions[kChunkCount] = {1, 1, 1, 1};
};
