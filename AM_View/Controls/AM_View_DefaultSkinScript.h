// The lines of skin script the default skin's writers share: a control with
// its bounds and parent, its colours and properties, and a label.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_Geometry.h"

#include <cstdint>
#include <initializer_list>
#include <string>

namespace AM_View_DefaultSkin
{

// " bounds='x y w h'", in whole pixels.
void appendBounds(std::string& out, const AM_Rect& r);
// A CONTROL line: the type, the name, the bounds, the parent and, when not
// zero, the layers it shows on.
void writeControl(std::string& out, const char* type, const std::string& name, const AM_Rect& r,
                  const std::string& parent, uint32_t layerMask = 0);
// The control's colours by id, in the order given from id 0; a null name
// leaves its id out.
void writeColours(std::string& out, const std::string& control,
                  std::initializer_list<const char*> colours);
void writeColour(std::string& out, const std::string& control, int32_t id, const char* colour);
// A property of id 0.
void writeProperty(std::string& out, const std::string& control, const char* property,
                   const char* value);
// The command a button sends ("ActionID"), as its hexadecimal code.
void writeAction(std::string& out, const std::string& control, uint32_t code);
// A list of names that opens as a menu on a click, however long: the
// panels' menu colours, the text in the caption size, centred.
void writeMenuLook(std::string& out, const std::string& control);
// A PARAMETER line: the control's port bound to a module's parameter.
void writeParameter(std::string& out, const std::string& control, const char* port,
                    const char* module, const char* parameter);
// A label: its text (quoted for the script) in the colour and size, centred
// or from the left.
void writeLabel(std::string& out, const std::string& name, const AM_Rect& r,
                const std::string& parent, const std::string& text, const char* colour, float size,
                bool centred, uint32_t layerMask = 0);

} // namespace AM_View_DefaultSkin
