// Small named settings kept as one-line UTF-8 files, the stand-in for
// registry values: the user's under $XDG_CONFIG_HOME, the machine's under
// /etc/xdg (or a root set for tests).
#pragma once

#include <optional>
#include <string>

namespace AM_Platform
{

enum class ConfigScope
{
    User,    // $XDG_CONFIG_HOME (default ~/.config)
    Machine, // the machine root, /etc/xdg unless set otherwise
};

// Thread: any. The value stored at <root>/<key>/<name>: the file's first line
// (at most 64 KiB read) without its line end and with zero bytes removed.
// Nothing when the file is missing or unreadable, or when key or name is not
// a safe relative path ("VEXO/QuintarXR" is one: no empty, "." or ".."
// element, name without "/").
std::optional<std::string> readConfigValue(ConfigScope scope, const std::string& key,
                                           const std::string& name);

// Thread: any. Stores the value atomically: a temporary file in the same
// folder is written, flushed and renamed over the old one, so a reader sees
// the old or the new value, never a part. The folders are created as needed.
// Fails (with a reason in *error when given) for an unsafe key or name, for a
// value holding a line end or a zero byte, and on any file-system error; a
// failure leaves the old value and no temporary file behind.
bool writeConfigValue(ConfigScope scope, const std::string& key, const std::string& name,
                      const std::string& value, std::string* error = nullptr);

// The folder that holds machine-wide values; an empty text restores
// /etc/xdg. Tests point it at a temporary folder before any lookup.
void setMachineConfigRoot(const std::string& root);
std::string machineConfigRoot();

} // namespace AM_Platform
