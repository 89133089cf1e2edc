// The object-message numbers, kind bits and state flags that the editor's
// view manager and controls exchange and test.
//
// Thread: user interface.
#pragma once

#include <cstdint>

// Messages between the view manager, its controls and the skin's objects.
namespace AM_ViewMsg
{
constexpr uint32_t kHostGone = 0;
constexpr uint32_t kInterCom = 8;
// A modulation assigner shows (pointer: the depth parameter) or withdraws
// (pointer null, argument negative) the routings of a destination
// parameter (argument: its index); argument 0 or more with a null pointer
// asks the assigners to show a source.
constexpr uint32_t kModulationDisplay = 29;
constexpr uint32_t kAnswerBack = 33;
constexpr uint32_t kSelectedAnswer = 34;
constexpr uint32_t kPrepareSave = 37;
constexpr uint32_t kGoingAway = 38;
constexpr uint32_t kWriteControl = 39;
constexpr uint32_t kWriteProperties = 40;
constexpr uint32_t kPrototypeGrew = 42;
constexpr uint32_t kPrototypeGraphic = 43;
constexpr uint32_t kPrototypeColour = 44;
constexpr uint32_t kLayerChanged = 45; // argument: the container's new layer
constexpr uint32_t kPaneEntries = 47;
constexpr uint32_t kTypeEntries = 49;
constexpr uint32_t kContainerEntries = 50;
constexpr uint32_t kColourEntry = 51;
constexpr uint32_t kOfferPorts = 52;
constexpr uint32_t kPaneEmbedToLayerReply = 59; // argument: the layer mask to adopt with
constexpr uint32_t kPortValue = 53;
constexpr uint32_t kGraphicChanged = 54;
constexpr uint32_t kColourChanged = 56;
constexpr uint32_t kValueHint = 60;
// A text input ended: argument 1 aborted, 0 accepted; pointer the cookie.
constexpr uint32_t kTextInputDone = 67;
constexpr uint32_t kRebase = 68;
constexpr uint32_t kRefresh = 70;
constexpr uint32_t kViewInitialized = 74;
constexpr uint32_t kScaleChanged = 75;
constexpr uint32_t kTypeKey = 76;  // pointer: "@" (Alt) and "^" (Shift) prefixes, then the key
constexpr uint32_t kHintText = 78; // argument 1 adds, 0 withdraws; pointer: the text
constexpr uint32_t kMakeVisible = 100;
constexpr uint32_t kInstanceSize = 103;
constexpr uint32_t kInspectorColour = 108;
// A control link builds its menu: controls offer themselves as targets
// (argument: the menu; pointer: the linked control).
constexpr uint32_t kLinkTarget = 190;
} // namespace AM_ViewMsg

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
