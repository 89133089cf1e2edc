// Shared by the fuzz targets that hand their input to a file reader: a
// private temporary folder, whole-file reads and writes, the failure that
// stops the run with what was found, and the rig kept for the whole run.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace qxr_fuzz
{

// Names the program and the broken rule, prints the detail and aborts, so
// that libFuzzer keeps the input.
[[noreturn]] inline void fail(const char* what, const std::string& detail = {})
{
    std::fprintf(stderr, "%s: %s\n%s\n", program_invocation_short_name, what, detail.c_str());
    std::abort();
}

inline std::string readWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeWhole(const std::string& path, const uint8_t* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// A new folder "<TMPDIR or /tmp>/<prefix>XXXXXX" for the run, removed with
// all it holds when the run ends (libFuzzer ends it with exit()); a crash
// keeps it.
inline std::string makeTempFolder(const char* prefix)
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "XXXXXX";
    if (!::mkdtemp(pattern.data()))
        fail("no temporary folder", pattern);
    static auto* made = new std::vector<std::string>();
    if (made->empty())
        std::atexit(
            []
            {
                for (const std::string& folder : *made)
                {
                    std::error_code ec;
                    std::filesystem::remove_all(folder, ec);
                }
            });
    made->push_back(pattern);
    return pattern;
}

// The one object of the type for the whole run, made at the first call and
// never destroyed (inputs run until the process ends).
template <typename T>
T& shared()
{
    static T* one = new T();
    return *one;
}

} // namespace qxr_fuzz
