// The drawing core of the editor: the drawing context, its geometry, blend
// modes and the skin's colours.
#pragma once

#include "AM_View/AM_BlendModes.h"
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Geometry.h"
#include "AM_View/AM_PathGeometry.h"
