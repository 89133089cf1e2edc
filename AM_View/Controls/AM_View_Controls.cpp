// The rows of the control type table that the classes of this folder take.
#include "AM_View/Controls/AM_View_Controls.h"

#include "AM_View/AM_FormatEditor.h"
#include "AM_View/AM_View_ControlsRegistrar.h"
#include "AM_View/Controls/AM_StateButton.h"
#include "AM_View/Controls/AM_View_Button.h"
#include "AM_View/Controls/AM_View_ControlLink.h"
#include "AM_View/Controls/AM_View_DefaultSkin.h"
#include "AM_View/Controls/AM_View_Display.h"
#include "AM_View/Controls/AM_View_EncoderRGB.h"
#include "AM_View/Controls/AM_View_GSwitch.h"
#include "AM_View/Controls/AM_View_Header.h"
#include "AM_View/Controls/AM_View_Hotspot.h"
#include "AM_View/Controls/AM_View_InfoDisplay.h"
#include "AM_View/Controls/AM_View_Knob.h"
#include "AM_View/Controls/AM_View_KnobInt.h"
#include "AM_View/Controls/AM_View_Label.h"
#include "AM_View/Controls/AM_View_LayerSelector.h"
#include "AM_View/Controls/AM_View_MetaRange.h"
#include "AM_View/Controls/AM_View_MetaXY.h"
#include "AM_View/Controls/AM_View_Meter.h"
#include "AM_View/Controls/AM_View_ModAssigner.h"
#include "AM_View/Controls/AM_View_MultiXY.h"
#include "AM_View/Controls/AM_View_Palette.h"
#include "AM_View/Controls/AM_View_RadiusDial.h"
#include "AM_View/Controls/AM_View_RangeSlider.h"
#include "AM_View/Controls/AM_View_SegmentSelector.h"
#include "AM_View/Controls/AM_View_Slider.h"
#include "AM_View/Controls/AM_View_SnapshotDial.h"
#include "AM_View/Controls/AM_View_TextInput.h"
#include "AM_View/Controls/AM_View_ValueDisplay.h"
#include "AM_View/Controls/AM_View_XY.h"
#include "AM_View/Controls/RecKnob.h"

namespace AM_View_Controls
{

void registerTypes(AM_View_ControlsRegistrar& registrar)
{
    registrar.takeOverType("ControlLink", &AM_View_ControlLink::create,
                           sizeof(AM_View_ControlLink));
    registrar.takeOverType("Knob", &AM_View_Knob::create, sizeof(AM_View_Knob));
    registrar.takeOverType("Label", &AM_View_Label::create, sizeof(AM_View_Label));
    registrar.takeOverType("Button On-Off", &AM_View_Button::create, sizeof(AM_View_Button));
    registrar.takeOverType("Radio/Buttongroup", &AM_View_Radio::create, sizeof(AM_View_Radio));
    registrar.takeOverType("Slider", &AM_View_Slider::create, sizeof(AM_View_Slider));
    registrar.takeOverType("Rotary Switch", &AM_View_KnobInt::create, sizeof(AM_View_KnobInt));
    registrar.takeOverType("Display", &AM_View_Display::create, sizeof(AM_View_Display));
    registrar.takeOverType("FaderBox16", &AM_View_FaderBox::create, sizeof(AM_View_FaderBox));
    registrar.takeOverType("Meter", &AM_View_Meter::create, sizeof(AM_View_Meter));
    registrar.takeOverType("RangeSlider", &AM_View_RangeSlider::create,
                           sizeof(AM_View_RangeSlider));
    registrar.takeOverType("RadiusDial", &AM_View_RadiusDial::create, sizeof(AM_View_RadiusDial));
    registrar.takeOverType("Rec_Knob", &AM_View_Rec_Knob::create, sizeof(AM_View_Rec_Knob));
    registrar.takeOverType("ValueDisplay", &AM_View_ValueDisplay::create,
                           sizeof(AM_View_ValueDisplay));
    registrar.takeOverType("ModAssigner", &AM_View_ModAssigner::create,
                           sizeof(AM_View_ModAssigner));
    registrar.takeOverType("TextInput", &AM_View_TextInput::create, sizeof(AM_View_TextInput));
    registrar.takeOverType("GSwitch", &AM_View_GSwitch::create, sizeof(AM_View_GSwitch));
    registrar.takeOverType("Hotspot", &AM_View_Hotspot::create, sizeof(AM_View_Hotspot));
    registrar.takeOverType("Palette", &AM_View_Palette::create, sizeof(AM_View_Palette));
    registrar.takeOverType("EncoderRGB", &AM_View_EncoderRGB::create, sizeof(AM_View_EncoderRGB));
    registrar.takeOverType("InfoDisplay", &AM_View_InfoDisplay::create,
                           sizeof(AM_View_InfoDisplay));
    registrar.takeOverType("StateButton", &AM_StateButton::Control::create,
                           sizeof(AM_StateButton::Control));
    registrar.takeOverType("LayerSelector", &AM_View_LayerSelector::create,
                           sizeof(AM_View_LayerSelector));
    registrar.takeOverType("Header", &AM_View_Header::create, sizeof(AM_View_Header));
    registrar.takeOverType("XY", &AM_View_XY::create, sizeof(AM_View_XY));
    registrar.takeOverType("MetaXY", &AM_View_MetaXY::create, sizeof(AM_View_MetaXY));
    registrar.takeOverType("MetaRange", &AM_View_MetaRange::create, sizeof(AM_View_MetaRange));
    registrar.takeOverType("MultiXY", &AM_View_MultiXY::create, sizeof(AM_View_MultiXY));
    registrar.takeOverType("SnapshotDial", &AM_View_SnapshotDial::create,
                           sizeof(AM_View_SnapshotDial));
    registrar.takeOverType("SegmentSelector", &AM_View_SegmentSelector::create,
                           sizeof(AM_View_SegmentSelector));
}

void install()
{
    AM_View_ControlsRegistrar::addTypeInstaller(&registerTypes);
    AM_FormatEditor::setDefaultSkinWriter(&AM_View_DefaultSkin::writeSkin);
}

} // namespace AM_View_Controls
