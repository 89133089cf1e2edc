// The codes of the keys the editor's key handling speaks: what the format
// editors make of the host's and the window's keys, and what the view
// manager, the text fields and the controls test for. Printable keys are
// their characters.
#pragma once

#include <cstdint>

namespace AM_ProgramKey
{

inline constexpr int32_t kKeyBackspace = 8;
inline constexpr int32_t kKeyTab = 9;
inline constexpr int32_t kKeyReturn = 13;
inline constexpr int32_t kKeyEscape = 27;
inline constexpr int32_t kKeyLeft = 28;
inline constexpr int32_t kKeyRight = 29;
inline constexpr int32_t kKeyUp = 30;
inline constexpr int32_t kKeyDown = 31;
// Delete in an open text field, which removes what follows the caret;
// elsewhere the window gives Delete as Backspace.
inline constexpr int32_t kKeyDelete = 127;

} // namespace AM_ProgramKey
