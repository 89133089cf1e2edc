// The editor harness's scroll bar command: one vertical scroll bar of the
// given view and content lengths, one press on it, and the offset it ends at.
//
// Thread: the harness's main thread.
#pragma once

namespace EditorHarness
{

// argv holds the options after the command: --view LENGTH --content LENGTH
// --press Y [--step STEP] [--offset OFFSET]. Prints "offset N" and answers
// 0; a missing or unreadable option, or a step that is not positive, prints
// the usage to standard error and answers 2.
int runScrollBar(int argc, char** argv);

} // namespace EditorHarness
