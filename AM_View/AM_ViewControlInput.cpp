// The control base's input hooks, its menu frame and its caption label:
// what a control does with mouse, wheel and key events that its type leaves
// alone.
#include "AM_View/AM_ViewControl.h"

#include "AM_View/AM_UndoObject.h"
#include "AM_View/AM_ViewMan.h"
#include "AM_View/AM_View_Interface.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <cstring>

namespace
{

// The caption of a control: its first child when that is a label.
AM_ViewControl* captionOf(const AM_ViewControl& control)
{
    if (control.isContainer())
        return nullptr;
    AM_ViewControl* child = control.getFirstChildControl();
    const char* typeName = child ? child->getTypeName() : nullptr;
    return typeName && std::strcmp(typeName, "Label") == 0 ? child : nullptr;
}

// Type words whose changes an undo record can keep.
bool isRecorded(const ParamInfo& info)
{
    switch (info.type)
    {
        case AM_ParamType::kInteger:
        case AM_ParamType::kFloat:
        case AM_ParamType::kMeta:
        case AM_ParamType::kDataBlock:
        case AM_ParamType::kReference:
            return true;
        default:
            return false;
    }
}

} // namespace

void AM_ViewControl::mouseDoubleClick(const AM_Point&, uint32_t) {}

bool AM_ViewControl::mouseDown(const AM_Point&, uint32_t)
{
    return false;
}

void AM_ViewControl::mouseDrag(const AM_Point&, uint32_t) {}

void AM_ViewControl::mouseUp(const AM_Point&, uint32_t) {}

void AM_ViewControl::mouseWheel(int32_t delta, uint32_t modifiers)
{
    if (AM_ViewControl* up = getParentControl())
        up->mouseWheel(delta, modifiers);
}

bool AM_ViewControl::mouseEnter(const AM_Point&, const AM_Point&)
{
    return false;
}

void AM_ViewControl::setParentLabelText(const char* text)
{
    if (AM_ViewControl* caption = captionOf(*this))
        caption->setText(text);
}

const char* AM_ViewControl::getLabelText()
{
    if (AM_ViewControl* caption = captionOf(*this))
        return caption->getText();
    return getText();
}

AM_ViewMan* AM_ViewControl::beginEditMenu(const AM_Point& point, bool open)
{
    if (owner && open)
    {
        owner->beginMenu(this, point, AM_MenuType_EditMenu);
        owner->addMenuItem(0, 0, getName(), this, 0, 0);
    }
    return owner;
}

bool AM_ViewControl::endEditMenu(bool open)
{
    if (!owner)
        return false;
    return open ? owner->showMenu(this, AM_MenuType_EditMenu) : true;
}

void AM_ViewControl::createParentLabel(uint32_t code)
{
    AM_ViewControl* label = owner ? owner->createControl("Label", nullptr) : nullptr;
    if (!label)
        return;
    label->setText(getName());
    label->setProperty("parentLabel", 0, "yes");
    addChild(label, kAllLayers, false);
    label->moveToRect(bounds, code >> 8, false);
    label->setEditMode(true);
    label->showForLayer(true, kAllLayers, false);
    label->invalidate();
}

void AM_ViewControl::beginWheelGesture()
{
    // A turn while the control is dragged belongs to the drag: the end of
    // the wheel's run must not end the drag's gesture or close its record.
    wheelGestureOpen = dragging ? 0 : 1;
    AM_View_Interface* provider = owner ? owner->getViewInterface() : nullptr;
    if (dragging || !wheelDriven || ports.empty() || !provider)
        return;
    // The host's gesture of a port begins with the first value the run
    // sends for it (sendParameterValue): a notch that changes nothing, as at
    // the end of a list, is no edit for the host.
    for (size_t i = 0; i < ports.size(); ++i)
    {
        Port& port = ports[i];
        port.wheelGestureBegun = 0;
        if (!port.parameter || !wheelMovesPort(static_cast<int32_t>(i)))
            continue;
        // A run turned while a press is held joins the press's step, which
        // may hold the parameter already: from the press (another control of
        // it) or from an earlier run. Its value at the step's start is that
        // record's; a second record, undone after it, would give back the
        // value at this run's start, and tell the host of a second edit.
        if (isRecorded(*port.parameter) &&
            !AM_ViewControl_ParameterUndo::heldIn(owner->getPendingUndo(), port.parameter, nullptr))
            owner->beginUndo(
                new AM_ViewControl_ParameterUndo(owner, "Wheel Parameter", port.parameter, this));
    }
}

void AM_ViewControl::endWheelGesture()
{
    AM_View_Interface* provider = owner ? owner->getViewInterface() : nullptr;
    if (wheelGestureOpen && wheelDriven && provider)
    {
        for (Port& port : ports)
        {
            if (port.parameter && port.wheelGestureBegun)
                provider->parameterGesture(static_cast<int32_t>(port.parameter->ParamID), false);
            port.wheelGestureBegun = 0;
        }
        // A run turned while another control is pressed is part of that
        // press's step, which its release closes.
        if (!owner->isTracking())
            owner->endUndo();
    }
    wheelGestureOpen = 0;
}
