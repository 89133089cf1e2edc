// The window drawing context with its text and image blits, the skin's
// fonts and its bitmap graphics.
#pragma once

#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_AGG_Graphic.h"
#include "AM_View/AM_Font.h"
#include "AM_View/AM_ViewGraphic.h"
