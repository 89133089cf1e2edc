// The kind bits and state flags that the editor's view manager and controls
// test, with the object messages they exchange (AM_ViewMsg).
//
// Thread: user interface.
#pragma once

#include "AudioModulesFrame/framework/AM_ObjectMessages.h"

#include <cstdint>

// Kind bits of the editor's objects (the AM_Object kind word).
namespace AM_ViewKind
{
constexpr uint32_t kViewMan = 0x200;
constexpr uint32_t kGuiObject = 0x400;
constexpr uint32_t kControl = 0x800; // mask 2048 reaches every control
constexpr uint32_t kGraphic = 0x1000;
constexpr uint32_t kColour = 0x2000; // mask 8192 reaches every named colour
constexpr uint32_t kSurface = 0x4000;
constexpr uint32_t kFilter = 0x8000;
constexpr uint32_t kPrimitive = 0x10000;
constexpr uint32_t kTimer = 0x80000;
constexpr uint32_t kEditable = 0x100000;
constexpr uint32_t kNotSaved = 0x200000;
constexpr uint32_t kDisplay = 0x800000;
} // namespace AM_ViewKind

// State flags of a control (its state word).
namespace AM_ControlState
{
constexpr uint32_t kDragMoves = 0x1;
constexpr uint32_t kDragLeft = 0x2;
constexpr uint32_t kDragTop = 0x4;
constexpr uint32_t kDragRight = 0x8;
constexpr uint32_t kDragBottom = 0x10;
constexpr uint32_t kEditMode = 0x10000;
constexpr uint32_t kLocked = 0x20000;
constexpr uint32_t kNoLockEntry = 0x40000;
constexpr uint32_t kNotResizable = 0x80000;
constexpr uint32_t kSelected = 0x100000;
constexpr uint32_t kGroupMember = 0x200000;
constexpr uint32_t kEditPresses = 0x800000;
constexpr uint32_t kDeleted = 0x1000000;
constexpr uint32_t kHidden = 0x2000000;
} // namespace AM_ControlState

// Every layer of a 32-bit layer mask.
constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
