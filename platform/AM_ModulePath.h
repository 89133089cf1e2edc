// The file of the loaded library (or program) that holds a given address,
// the stand-in for the module handle and its file name.
#pragma once

#include <optional>
#include <string>

namespace AM_Platform
{

// Thread: any. The real path (links resolved) of the object file that
// holds `address` (a function or variable of that file), from dladdr and
// realpath; for code linked into the program itself this is the program.
// Nothing when the address belongs to no loaded file or the file is gone.
std::optional<std::string> modulePathOf(const void* address);

// Thread: any. Keeps the loaded library that holds `address` mapped for the
// rest of the process, for a callback of it that a library outliving it
// keeps and cannot be made to let go. True when the library is now kept;
// false for code linked into the program itself, which is never unloaded.
bool keepModuleLoaded(const void* address);

// Thread: any. The base name of the running program, from /proc/self/exe.
std::string processImageName();

} // namespace AM_Platform
