// The AAX editor object. The editor window itself comes with the editor
// classes; until then the object only keeps its parameters object, so a
// host that asks for the editor gets a valid object with no window.
#pragma once

#include "AM_AAX/sdk/AAX_CEffectGUI.h"

class AM_AAX_EffectGUI_Win : public AAX_CEffectGUI
{
public:
    AM_AAX_EffectGUI_Win() = default;
};
