// The process's own clipboard.
#include "platform/AM_EditorWindow.h"

namespace AM_Platform
{

bool MemoryClipboard::setText(const std::string& text)
{
    held = text;
    return true;
}

std::optional<std::string> MemoryClipboard::getText()
{
    return held;
}

} // namespace AM_Platform
