// Module names as the preset library uses them: the type name of a module
// instance name, its base name, and the process-wide map from module type
// names to type short names that the soundset verifier looks folders up in.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Thread: any. The text before the first "/" without trailing digits and
// white space; "Amp Envelope" and "Mod Envelope" both give "Envelope".
std::string getModuleLongName(std::string_view moduleName);
// Thread: any. The text before the first "/" (the whole name without one).
std::string getModuleBaseName(std::string_view moduleName);
// Thread: UI. Enters the pair unless the type name is a key already (the
// first pair wins). The first call installs the map as the soundset
// verifier's lookup of module short names.
void registerModuleNames(const std::string& typeShortName, const std::string& typeName);
// Thread: any. The type short name registered for the type name.
std::optional<std::string> registeredModuleShortName(const std::string& typeName);
