// The editor harness's rename of a skin-edit script: the current control's
// "Rename Control" entry, the name typed into the editor's text dialog and
// Return.
//
// Thread: the harness's main thread, playing the user-interface thread.
#pragma once

#include <string>

class AM_AGG_ViewMan;

// False when there is no current control or no text dialog opened.
bool playRename(AM_AGG_ViewMan& viewMan, const std::string& name);
