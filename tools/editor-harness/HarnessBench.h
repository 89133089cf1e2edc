// The editor harness's bench command: one control (or a few) read from a
// skin fragment, bound to the parameters of a table the bench is given
// instead of an engine, driven by scripted pointer, key, wheel, tick, value
// and drop events, its menus written down and answered by text, and the
// frame written as a PNG. The control tests of the suite drive it.
//
// Thread: the main thread plays the host's user-interface thread.
#pragma once

#include <filesystem>

namespace EditorHarness
{

// argv holds the arguments after "bench"; 0 when every event was played, 1
// when something could not be read or written, 2 for arguments it cannot
// read.
int runBench(int argc, char** argv);

} // namespace EditorHarness
