// The control classes of this folder take over their rows of the control
// type table: install() hands the view managers' type registration the
// function that does so. Whoever opens editors with these controls (the
// format editors, the editor harness, the tests) installs them; every view
// manager that registers its types afterwards makes controls of these
// classes.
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
