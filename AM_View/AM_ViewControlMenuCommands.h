// The commands of a control's menus: the low 16 bits of an entry's command
// word; the high 16 bits carry an index or a value.
//
// Thread: user interface.
#pragma once

#include <cstdint>

// The skin editor's control menu (menu context AM_MenuType_EditMenu).
namespace AM_ControlEditCmd
{
constexpr int32_t kCreateControl = 1; // data: the type record
constexpr int32_t kRename = 2;
constexpr int32_t kCreateForModule = 3; // index: the module
constexpr int32_t kGraphic = 4;         // index: the slot; data: the graphic or null
constexpr int32_t kParameter = 6;       // index: the port; data: the parameter
constexpr int32_t kMenuModule = 7;      // index: the module
constexpr int32_t kSelectChildren = 8;
constexpr int32_t kLocked = 11;
constexpr int32_t kFrontBack = 12; // index 0 to the front, 1 to the back
constexpr int32_t kLayer = 13;     // index: the layer
constexpr int32_t kNewLayer = 14;
constexpr int32_t kLayerMask = 15;        // index: the bit, 32 all layers
constexpr int32_t kColour = 18;           // index: the slot; data: the colour or null
constexpr int32_t kListener = 20;         // index: the listener; data: the provider's port
constexpr int32_t kSizeToFit = 21;        // data: the graphic
constexpr int32_t kReassignChildren = 22; // index: the module
constexpr int32_t kLast = 22;
} // namespace AM_ControlEditCmd

// The entries of a control's normal popup (menu context AM_MenuType_ControlMenu).
namespace AM_ControlMenuCmd
{
constexpr int32_t kAssignMeta = 24; // index: (port << 8) + meta parameter
constexpr int32_t kValue = 25;      // index: the value; data: the parameter
constexpr int32_t kMidiLearn = 26;  // index: the list position; data: the parameter
constexpr int32_t kMidiUnlearn = 27;
constexpr int32_t kLock = 28;
constexpr int32_t kWheelRaster = 29; // the entry's word is 65565: index 1
constexpr int32_t kWheelRasterWord = 65565;
} // namespace AM_ControlMenuCmd
