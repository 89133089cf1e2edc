// The rows of the control type table that the classes of this folder take.
#include "AM_View/Controls/AM_View_Controls.h"

#include "AM_View/AM_View_ControlsRegistrar.h"
#include "AM_View/Controls/AM_View_Knob.h"
#include "AM_View/Controls/AM_View_Label.h"
#include "AM_View/Controls/AM_View_ModAssigner.h"

namespace AM_View_Controls
{

void registerTypes(AM_View_ControlsRegistrar& registrar)
{
    registrar.takeOverType("Knob", &AM_View_Knob::create, sizeof(AM_View_Knob));
    registrar.takeOverType("Label", &AM_View_Label::create, sizeof(AM_View_Label));
    registrar.takeOverType("ModAssigner", &AM_View_ModAssigner::create,
                           sizeof(AM_View_ModAssigner));
}

void install()
{
    AM_View_ControlsRegistrar::addTypeInstaller(&registerTypes);
}

} // namespace AM_View_Controls
