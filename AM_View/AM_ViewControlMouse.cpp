// The control base's mouse handlers: a plain control takes no press.
#include "AM_View/AM_ViewControl.h"

void AM_ViewControl::mouseDoubleClick(const AM_Point&, uint32_t) {}

bool AM_ViewControl::mouseDown(const AM_Point&, uint32_t)
{
    return false;
}

void AM_ViewControl::mouseDrag(const AM_Point&, uint32_t) {}

void AM_ViewControl::mouseUp(const AM_Point&, uint32_t) {}
