// The editor harness's play command: the editor opened as a plug-in format
// opens it (the format editor over the product's engine, with the default
// skin written into a data folder that has none, the themes of the data
// folder and the control types installed), in a headless window of a given
// work area, played the way a musician plays it: clicks, drags, the wheel,
// right-click menus with a chosen entry, typing, host changes and
// screenshots between them.
//
// Thread: the main thread plays the host's user-interface thread.
#pragma once

#include <filesystem>

namespace EditorHarness
{

// The output folder the arguments name ("." by default); the harness lays
// out its log, home and data-folder setting there before runPlay.
std::filesystem::path playOutFolder(int argc, char** argv);

// argv holds the arguments after "play"; 0 when every event was played, 2
// for arguments it cannot read.
int runPlay(int argc, char** argv);

} // namespace EditorHarness
