// The control base's input hooks and its caption label: what a control
// does with mouse, wheel and key events that its type leaves alone.
#include "AM_View/AM_ViewControl.h"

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

bool AM_ViewControl::enterValueText(int32_t, uint32_t)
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
