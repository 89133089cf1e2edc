// The control classes of this folder take over their rows of the control
// type table: install() hands the view managers' type registration the
// function that does so. The plug-in installs them when it loads; a program
// that links the controls without the plug-in calls install() itself.
//
// Thread: user interface.
#pragma once

class AM_View_ControlsRegistrar;

namespace AM_View_Controls
{

// Idempotent.
void install();
// Gives the built classes their rows.
void registerTypes(AM_View_ControlsRegistrar& registrar);

} // namespace AM_View_Controls
