// Making graphics from the type names of GRAPHIC lines.
//
// Thread: user interface.
#pragma once

#include <cstdint>

class AM_Graphic;
class AM_ViewMan;

// A new graphic of the type (with its starting values), owned by the
// caller, or null for a type that script lines do not make ("png" and
// "multi" come from image files).
AM_Graphic* AM_createGraphic(const char* typeName, AM_ViewMan* owner, int32_t scriptId);
