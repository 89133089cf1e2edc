// The learn overlay of an editor's skin, found under the name the audio
// side's messages address it by, for the tests of the plug-in faces that
// check each open view takes the new assignment map.
#pragma once

#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_ViewMan.h"
#include "AM_View/Controls/AM_View_MidiLearnPane.h"
#include "AudioModulesFrame/framework/AM_InterComSubjects.h"

namespace qxr_test
{

// Null when the editor shows no skin or its skin has no overlay.
inline AM_View_MidiLearnPane* learnOverlay(const AM_ViewMan& viewMan)
{
    AM_ViewControl* root = viewMan.getRootPane();
    return root ? dynamic_cast<AM_View_MidiLearnPane*>(
                      root->findDescendant(AM_InterComAddressee::kMidiLearnPane))
                : nullptr;
}

} // namespace qxr_test
