// The window drawing context with its text, and the skin's fonts.
#pragma once

#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_Font.h"
#include "AM_View/AM_ViewGraphic.h"
