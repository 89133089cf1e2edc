// Child program that loads the plug-in library with dlopen and calls one of
// its service exports, as an installer or host tool would.
//
// Usage: exports_probe <library> symbols          the exports found, one a line
//        exports_probe <library> <export> [arg]   calls it; "null" passes a null
//                                                 text; prints the result
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{

const char* const kExports[] = {
    "InitDll",         "ExitDll",   "getBuildNo", "postInstall", "checkWritePermissions",
    "resolveShortcut", "Function1", "Function2"};

// UTF-8 to UTF-32 for the wide arguments.
std::wstring widen(const char* text)
{
    std::wstring out;
    for (size_t at = 0; text[at];)
    {
        const auto lead = static_cast<unsigned char>(text[at]);
        const size_t extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
        uint32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
        for (size_t i = 1; i <= extra && text[at + i]; ++i)
            c = (c << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
        out += static_cast<wchar_t>(c);
        at += extra + 1;
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library)
    {
        // NOLINTNEXTLINE(concurrency-mt-unsafe): glibc keeps the error text per thread
        std::fprintf(stderr, "dlopen failed: %s\n", dlerror());
        return 3;
    }
    const std::string name = argv[2];
    if (name == "symbols")
    {
        for (const char* exported : kExports)
            if (dlsym(library, exported))
                std::printf("%s\n", exported);
        return 0;
    }
    void* symbol = dlsym(library, name.c_str());
    if (!symbol)
        return 4;
    const bool hasArg = argc > 3 && std::strcmp(argv[3], "null") != 0;
    const std::wstring arg = hasArg ? widen(argv[3]) : std::wstring();
    const wchar_t* text = hasArg ? arg.c_str() : nullptr;
    if (name == "getBuildNo")
        std::printf("%d\n", reinterpret_cast<int32_t (*)()>(symbol)());
    else if (name == "InitDll" || name == "ExitDll")
        std::printf("%d\n", reinterpret_cast<bool (*)()>(symbol)() ? 1 : 0);
    else if (name == "postInstall" || name == "Function1")
        reinterpret_cast<void (*)()>(symbol)();
    else if (name == "Function2")
        reinterpret_cast<void (*)(const wchar_t*)>(symbol)(text);
    else if (name == "checkWritePermissions")
        std::printf("%d\n", reinterpret_cast<bool (*)(const wchar_t*)>(symbol)(text) ? 1 : 0);
    else if (name == "resolveShortcut")
        std::printf("%s\n", reinterpret_cast<const char* (*)(const wchar_t*)>(symbol)(text));
    else
        return 2;
    dlclose(library);
    return 0;
}
