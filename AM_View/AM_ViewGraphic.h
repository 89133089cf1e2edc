// The drawing core of the editor: the drawing context, its geometry, blend
// modes, the skin's colours and its graphics.
#pragma once

#include "AM_View/AM_BlendModes.h"
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Geometry.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_MultiFrameGraphic.h"
#include "AM_View/AM_PathGeometry.h"
#include "AM_View/AM_PngGraphic.h"
#include "AM_View/AM_View_StackFilters.h"
#include "AM_View/AM_View_StackGraphic.h"
