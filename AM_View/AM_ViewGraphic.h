// The drawing core of the editor: the drawing context, its geometry, blend
// modes, the skin's colours, its graphics and vector shapes, and the pixel
// runs of mostly transparent images.
#pragma once

#include "AM_View/AM_BlendModes.h"
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Geometry.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_MultiFrameGraphic.h"
#include "AM_View/AM_PathGeometry.h"
#include "AM_View/AM_PngGraphic.h"
#include "AM_View/AM_Shape.h"
#include "AM_View/AM_ShapeCirc.h"
#include "AM_View/AM_ShapeDials.h"
#include "AM_View/AM_ShapePanels.h"
#include "AM_View/AM_ShapeStar.h"
#include "AM_View/AM_ViewCompressedImageData.h"
#include "AM_View/AM_View_StackFilters.h"
#include "AM_View/AM_View_StackGraphic.h"
