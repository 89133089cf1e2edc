// The rows of the control type table that the classes of this folder take.
#include "AM_View/Controls/AM_View_Controls.h"

#include "AM_View/AM_FormatEditor.h"
#include "AM_View/AM_View_ControlsRegistrar.h"
#include "AM_View/AM_View_MidiAssignMenu.h"
#include "AM_View/AM_View_ModulationTable.h"
#include "AM_View/AM_View_PresetManager.h"
#include "AM_View/AM_View_PresetSelector.h"
#include "AM_View/AM_View_PresetTagger.h"
#include "AM_View/Controls/AM_GenericEQ_View.h"
#include "AM_View/Controls/AM_SplineEQ_View.h"
#include "AM_View/Controls/AM_SplineWaveEditor.h"
#include "AM_View/Controls/AM_StateButton.h"
#include "AM_View/Controls/AM_UnorderedSplineEditor.h"
#include "AM_View/Controls/AM_View_Button.h"
#include "AM_View/Controls/AM_View_ColourView.h"
#include "AM_View/Controls/AM_View_CompositeView.h"
#include "AM_View/Controls/AM_View_ControlLink.h"
#include "AM_View/Controls/AM_View_DataGraph.h"
#include "AM_View/Controls/AM_View_DefaultSkin.h"
#include "AM_View/Controls/AM_View_DefaultSkinPreferences.h"
#include "AM_View/Controls/AM_View_Display.h"
#include "AM_View/Controls/AM_View_EQ6_View.h"
#include "AM_View/Controls/AM_View_EncoderRGB.h"
#include "AM_View/Controls/AM_View_EnvelopeCurve.h"
#include "AM_View/Controls/AM_View_GSwitch.h"
#include "AM_View/Controls/AM_View_GenericStep.h"
#include "AM_View/Controls/AM_View_GraphicStack.h"
#include "AM_View/Controls/AM_View_GraphicsPlotter.h"
#include "AM_View/Controls/AM_View_Grid.h"
#include "AM_View/Controls/AM_View_Header.h"
#include "AM_View/Controls/AM_View_Hotspot.h"
#include "AM_View/Controls/AM_View_InfoDisplay.h"
#include "AM_View/Controls/AM_View_KeyboardV2.h"
#include "AM_View/Controls/AM_View_Knob.h"
#include "AM_View/Controls/AM_View_KnobInt.h"
#include "AM_View/Controls/AM_View_Label.h"
#include "AM_View/Controls/AM_View_LayerSelector.h"
#include "AM_View/Controls/AM_View_LfoShape.h"
#include "AM_View/Controls/AM_View_Light.h"
#include "AM_View/Controls/AM_View_MetaRange.h"
#include "AM_View/Controls/AM_View_MetaXY.h"
#include "AM_View/Controls/AM_View_Meter.h"
#include "AM_View/Controls/AM_View_MidiLearnPane.h"
#include "AM_View/Controls/AM_View_ModAssigner.h"
#include "AM_View/Controls/AM_View_MultiDataGraph.h"
#include "AM_View/Controls/AM_View_MultiOrder.h"
#include "AM_View/Controls/AM_View_MultiPoint.h"
#include "AM_View/Controls/AM_View_MultiStage.h"
#include "AM_View/Controls/AM_View_MultiXY.h"
#include "AM_View/Controls/AM_View_NodeView.h"
#include "AM_View/Controls/AM_View_Palette.h"
#include "AM_View/Controls/AM_View_ParameterSteps.h"
#include "AM_View/Controls/AM_View_PreferencesMenu.h"
#include "AM_View/Controls/AM_View_PresetBrowser.h"
#include "AM_View/Controls/AM_View_PresetInspector.h"
#include "AM_View/Controls/AM_View_PresetSaver.h"
#include "AM_View/Controls/AM_View_Primitive.h"
#include "AM_View/Controls/AM_View_RadiusDial.h"
#include "AM_View/Controls/AM_View_RangeSlider.h"
#include "AM_View/Controls/AM_View_Scale4.h"
#include "AM_View/Controls/AM_View_SegmentEnvelope.h"
#include "AM_View/Controls/AM_View_SegmentSelector.h"
#include "AM_View/Controls/AM_View_ShapeView.h"
#include "AM_View/Controls/AM_View_Slider.h"
#include "AM_View/Controls/AM_View_SnapshotDial.h"
#include "AM_View/Controls/AM_View_Sticker.h"
#include "AM_View/Controls/AM_View_TagFilter.h"
#include "AM_View/Controls/AM_View_TextInput.h"
#include "AM_View/Controls/AM_View_TreeGraph.h"
#include "AM_View/Controls/AM_View_ValueDisplay.h"
#include "AM_View/Controls/AM_View_WavetableSelector.h"
#include "AM_View/Controls/AM_View_Wires.h"
#include "AM_View/Controls/AM_View_XY.h"
#include "AM_View/Controls/RecKnob.h"

#include <cstdio>

namespace AM_View_Controls
{

// Each row ties a type name to a factory and the size of the class it makes. The factories share
// one function type, so a row that pairs one class's create with another's sizeof still compiles:
// change both together. takeOverType gets no default size and is used for names that have a row
// already; a new name needs a full record and registerType, as the sticker shows.
void registerTypes(AM_View_ControlsRegistrar& registrar)
{
    // The name is the same text that the link's getTypeName returns, so a rename has to be made in
    // both places.
    registrar.takeOverType("ControlLink", &AM_View_ControlLink::create,
                           sizeof(AM_View_ControlLink));
    registrar.takeOverType("Knob", &AM_View_Knob::create, sizeof(AM_View_Knob));
    // The type name and the class name differ here, as in several rows below. The name is the key
    // of the row, so renaming the class must leave the text alone.
    registrar.takeOverType("GraphicsScene", &AM_View_GraphicsPlotter::create,
                           sizeof(AM_View_GraphicsPlotter));
    registrar.takeOverType("ViewPrimitive", &AM_ViewPrimitive::create, sizeof(AM_ViewPrimitive));
    registrar.takeOverType("ViewLight", &AM_ViewLight::create, sizeof(AM_ViewLight));
    // The sticker has no row of the placeholder table: its record is made
    // here (default size 64 by 12, no caption).
    if (!registrar.findType("Sticker"))
    {
        // Fields not set here keep what the record's own construction gives them.
        AM_ControlTypeRecord sticker;
        // The name goes into a fixed array: snprintf cuts a longer one to fit and ends it with a
        // zero, and a cut name would no longer match a search for the full one.
        std::snprintf(sticker.name, sizeof sticker.name, "%s", "Sticker");
        sticker.defaultWidth = 64;
        sticker.defaultHeight = 12;
        sticker.factory = &AM_View_Sticker::create;
        // The size travels beside the record, not in it, so it has to be given again for each new
        // type.
        registrar.registerType(sticker, sizeof(AM_View_Sticker));
    }
    // The envelope curve and the LFO shape have no row of the placeholder
    // table either.
    const struct
    {
        // One entry holds all that the loop needs for a new type, so another type without a row
        // takes one more line here and no further code.
        const char* name;
        float width, height;
        AM_ControlFactory factory;
        uint32_t size;
    } curves[] = {
        {"EnvelopeCurve", 140, 80, &AM_View_EnvelopeCurve::create, sizeof(AM_View_EnvelopeCurve)},
        {"LfoShape", 46, 31, &AM_View_LfoShape::create, sizeof(AM_View_LfoShape)}};
    // Each name is tested by itself, so that a type already present is left alone while the other
    // is still added. This also keeps a second run on the same registrar from adding either of
    // them twice.
    for (const auto& curve : curves)
        if (!registrar.findType(curve.name))
        {
            // A new record for each pass, so that nothing set for one type carries over to the
            // next.
            AM_ControlTypeRecord record;
            // The name is passed as an argument and not as the format, so that a percent sign in a
            // name would be copied as it stands.
            std::snprintf(record.name, sizeof record.name, "%s", curve.name);
            record.defaultWidth = curve.width;
            record.defaultHeight = curve.height;
            record.factory = curve.factory;
            // The size comes from the table entry, since sizeof needs the class itself and the
            // loop knows it just through its factory.
            registrar.registerType(record, curve.size);
        }
    // The step editor over plain parameters has no row either: the block
    // editor's default size, caption centred below.
    const AM_ControlTypeRecord* block = registrar.findType("GenericStep");
    // Without a GenericStep row there is nothing to copy the defaults from, and ParameterSteps is
    // then not registered at all.
    if (block && !registrar.findType("ParameterSteps"))
    {
        // A copy by value: the new name and factory below must not reach the GenericStep row that
        // block points to. Default size and caption settings come along unchanged, so a change to
        // that row's defaults changes this type too.
        AM_ControlTypeRecord steps = *block;
        std::snprintf(steps.name, sizeof steps.name, "%s", "ParameterSteps");
        // Has to be replaced in the copy, or the name ParameterSteps would make the block editor's
        // class.
        steps.factory = &AM_View_ParameterSteps::create;
        registrar.registerType(steps, sizeof(AM_View_ParameterSteps));
    }
    // The space is part of the name, as in "Rotary Switch" below; a search without it looks for
    // another type.
    registrar.takeOverType("Wire Out", &AM_View_WireOut::create, sizeof(AM_View_WireOut));
    registrar.takeOverType("Wire In", &AM_View_WireIn::create, sizeof(AM_View_WireIn));
    // Taken over after its record was copied above. The order does no harm to ParameterSteps,
    // which sets its own factory and size and takes just the defaults from this row.
    registrar.takeOverType("GenericStep", &AM_View_GenericStep::create,
                           sizeof(AM_View_GenericStep));
    registrar.takeOverType("Label", &AM_View_Label::create, sizeof(AM_View_Label));
    registrar.takeOverType("Button On-Off", &AM_View_Button::create, sizeof(AM_View_Button));
    // The slash belongs to the name and separates nothing: this is one row with one factory, not
    // two types.
    registrar.takeOverType("Radio/Buttongroup", &AM_View_Radio::create, sizeof(AM_View_Radio));
    // The control link's menus know a slider by this text, compared with getTypeName, and not by
    // its class. A rename has to include that test, or linked sliders lose their MIDI-learn and
    // lock entries.
    registrar.takeOverType("Slider", &AM_View_Slider::create, sizeof(AM_View_Slider));
    // Made by AM_View_KnobInt. The control link finds this type by a cast to that class, so here
    // the class matters to it and the text does not.
    registrar.takeOverType("Rotary Switch", &AM_View_KnobInt::create, sizeof(AM_View_KnobInt));
    registrar.takeOverType("Display", &AM_View_Display::create, sizeof(AM_View_Display));
    // The number stands in the type name alone; the class is plain AM_View_FaderBox.
    registrar.takeOverType("FaderBox16", &AM_View_FaderBox::create, sizeof(AM_View_FaderBox));
    registrar.takeOverType("Meter", &AM_View_Meter::create, sizeof(AM_View_Meter));
    registrar.takeOverType("RangeSlider", &AM_View_RangeSlider::create,
                           sizeof(AM_View_RangeSlider));
    registrar.takeOverType("RadiusDial", &AM_View_RadiusDial::create, sizeof(AM_View_RadiusDial));
    // The underscore is in both the type name and the class name, but not in the name of the
    // header, RecKnob.h.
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
    // The class is nested in AM_StateButton under the general name Control, so the factory and the
    // size both need the full qualification.
    registrar.takeOverType("StateButton", &AM_StateButton::Control::create,
                           sizeof(AM_StateButton::Control));
    registrar.takeOverType("LayerSelector", &AM_View_LayerSelector::create,
                           sizeof(AM_View_LayerSelector));
    registrar.takeOverType("Header", &AM_View_Header::create, sizeof(AM_View_Header));
    registrar.takeOverType("ModulationTable", &AM_View_ModulationTable::create,
                           sizeof(AM_View_ModulationTable));
    registrar.takeOverType("MidiAssignMenu", &AM_View_MidiAssignMenu::create,
                           sizeof(AM_View_MidiAssignMenu));
    // The equaliser views have rows of their own with similar names: EQ6_View, EQView,
    // GenericEQ_View and SplineEQ_View. EQView has no underscore, and the last one's class is
    // AM_View_SplineEQ, without the ending.
    registrar.takeOverType("EQ6_View", &AM_View_EQ6_View::create, sizeof(AM_View_EQ6_View));
    registrar.takeOverType("EQView", &AM_View_EQView::create, sizeof(AM_View_EQView));
    registrar.takeOverType("GenericEQ_View", &AM_View_GenericEQ_View::create,
                           sizeof(AM_View_GenericEQ_View));
    registrar.takeOverType("SplineEQ_View", &AM_View_SplineEQ::create, sizeof(AM_View_SplineEQ));
    // Keyboard and KeyboardV2 stay separate types with separate classes, so a skin that names the
    // first does not get the second.
    registrar.takeOverType("Keyboard", &AM_View_Keyboard::create, sizeof(AM_View_Keyboard));
    registrar.takeOverType("KeyboardV2", &AM_View_KeyboardV2::create, sizeof(AM_View_KeyboardV2));
    registrar.takeOverType("Grid", &AM_View_Grid::create, sizeof(AM_View_Grid));
    // Not to be confused with SplineWave further down, which makes AM_SplineWaveEditor.
    registrar.takeOverType("UnoSplineWave", &AM_UnorderedSplineEditor::create,
                           sizeof(AM_UnorderedSplineEditor));
    registrar.takeOverType("MidiLearnPane", &AM_View_MidiLearnPane::create,
                           sizeof(AM_View_MidiLearnPane));
    registrar.takeOverType("MultiStage", &AM_View_MultiStage::create, sizeof(AM_View_MultiStage));
    // The type name has a capital P and the class, AM_View_Multipoint, a small one; the header
    // follows the type name.
    registrar.takeOverType("MultiPoint", &AM_View_Multipoint::create, sizeof(AM_View_Multipoint));
    registrar.takeOverType("MultiOrder", &AM_View_MultiOrder::create, sizeof(AM_View_MultiOrder));
    registrar.takeOverType("Scale4", &AM_View_Scale4::create, sizeof(AM_View_Scale4));
    registrar.takeOverType("SegmentEnvelope", &AM_View_SegmentEnvelope::create,
                           sizeof(AM_View_SegmentEnvelope));
    registrar.takeOverType("DataGraph", &AM_View_DataGraph::create, sizeof(AM_View_DataGraph));
    registrar.takeOverType("MultiDataGraph", &AM_View_MultiDataGraph::create,
                           sizeof(AM_View_MultiDataGraph));
    // The ending On-Off is part of the key although the class name has none, as with "Button
    // On-Off" above.
    registrar.takeOverType("WavetableSelector On-Off", &AM_View_WavetableSelector::create,
                           sizeof(AM_View_WavetableSelector));
    registrar.takeOverType("SplineWave", &AM_SplineWaveEditor::create, sizeof(AM_SplineWaveEditor));
    registrar.takeOverType("TagFilter", &AM_View_TagFilter::create, sizeof(AM_View_TagFilter));
    registrar.takeOverType("PresetTagger", &AM_View_PresetTagger::create,
                           sizeof(AM_View_PresetTagger));
    registrar.takeOverType("PresetInspector", &AM_View_PresetInspector::create,
                           sizeof(AM_View_PresetInspector));
    registrar.takeOverType("PresetManager", &AM_View_PresetManager::create,
                           sizeof(AM_View_PresetManager));
    registrar.takeOverType("PresetSelector", &AM_View_PresetSelector::create,
                           sizeof(AM_View_PresetSelector));
    registrar.takeOverType("PresetBrowser", &AM_View_PresetBrowser::create,
                           sizeof(AM_View_PresetBrowser));
    registrar.takeOverType("PresetSaver", &AM_View_PresetSaver::create,
                           sizeof(AM_View_PresetSaver));
    registrar.takeOverType("XY", &AM_View_XY::create, sizeof(AM_View_XY));
    registrar.takeOverType("MetaXY", &AM_View_MetaXY::create, sizeof(AM_View_MetaXY));
    registrar.takeOverType("MetaRange", &AM_View_MetaRange::create, sizeof(AM_View_MetaRange));
    registrar.takeOverType("MultiXY", &AM_View_MultiXY::create, sizeof(AM_View_MultiXY));
    registrar.takeOverType("SnapshotDial", &AM_View_SnapshotDial::create,
                           sizeof(AM_View_SnapshotDial));
    registrar.takeOverType("PreferencesMenu", &AM_View_PreferencesMenu::create,
                           sizeof(AM_View_PreferencesMenu));
    registrar.takeOverType("SegmentSelector", &AM_View_SegmentSelector::create,
                           sizeof(AM_View_SegmentSelector));
    registrar.takeOverType("NodeView", &AM_View_NodeView::create, sizeof(AM_View_NodeView));
    registrar.takeOverType("TreeGraph", &AM_View_TreeGraph::create, sizeof(AM_View_TreeGraph));
    // This class and AM_CompositeView below lack the AM_View_ prefix of most classes here; the
    // type names do not show it.
    registrar.takeOverType("GraphicControl", &AM_ViewGraphicControl::create,
                           sizeof(AM_ViewGraphicControl));
    registrar.takeOverType("CompositeView", &AM_CompositeView::create, sizeof(AM_CompositeView));
    // The type name says ShapeEditView, while the class and its header say ShapeView.
    registrar.takeOverType("ShapeEditView", &AM_View_ShapeView::create, sizeof(AM_View_ShapeView));
    registrar.takeOverType("ColourView", &AM_View_ColourView::create, sizeof(AM_View_ColourView));
}

// Makes no control and adds no row itself: it hands over function addresses. The rows are made
// when registerTypes is called with the registrar to fill.
void install()
{
    // registerTypes needs a registrar, and passing the function instead of calling it means that
    // install needs none.
    AM_View_ControlsRegistrar::addTypeInstaller(&registerTypes);
    // The format editor is given the default skin's two writers as functions, so its calls to them
    // pass through these pointers. Both have to be set, since each serves a separate output: the
    // skin and the preferences menu.
    AM_FormatEditor::setDefaultSkinWriter(&AM_View_DefaultSkin::writeSkin);
    AM_FormatEditor::setPreferencesMenuWriter(&AM_View_DefaultSkin::writePreferencesMenu);
}

} // namespace AM_View_Controls
