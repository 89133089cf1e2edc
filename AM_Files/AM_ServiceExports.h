// The small functions the plug-in library exports for installers and host
// tools. Wide texts are wchar_t, which is UTF-32 on this platform; narrow
// texts are UTF-8. No exception leaves any of them: a failure is logged and
// answered with false, nothing or an empty text.
#pragma once

#include <cstdint>

#define AM_SERVICE_EXPORT extern "C" __attribute__((visibility("default")))

// Thread: any. Always true.
AM_SERVICE_EXPORT bool InitDll();
// Thread: any. Always true.
AM_SERVICE_EXPORT bool ExitDll();
// Thread: any. Does nothing.
AM_SERVICE_EXPORT void postInstall();
// Thread: any. The build number, 12185.
AM_SERVICE_EXPORT int32_t getBuildNo();
// Thread: any. Logs "HELLO WORLD!".
AM_SERVICE_EXPORT void Function1();
// Thread: any. Logs "Log: " and the text ("Log: (null)" for null).
AM_SERVICE_EXPORT void Function2(const wchar_t* text);
// Thread: any. Whether the current user may write to the folder at the path,
// or, when the path does not exist or is no folder, to its nearest existing
// ancestor folder. False on every failure and for null.
AM_SERVICE_EXPORT bool checkWritePermissions(const wchar_t* path);
// Thread: one caller at a time (the result buffer is shared). The target of
// the link at the path as UTF-8 in a process-wide buffer of 260 bytes (cut
// at 259 bytes on a character boundary), or an empty text when the path is
// no link. The next call overwrites the buffer.
AM_SERVICE_EXPORT const char* resolveShortcut(const wchar_t* linkPath);

// The build number of this library.
constexpr int32_t kBuildNumber = 12185;
