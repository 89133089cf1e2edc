// The VST2 editor object without a window.
#include "AM_VST/common/AM_VST_Editor.h"

#include "AM_VST/common/AM_VST_UiTick.h"
#include "AM_VST/common/AM_VST_base.h"

#include <algorithm>

AM_VST_Editor::AM_VST_Editor(AM_VST_base* plugin) : AEffEditor(plugin), plugin(plugin) {}

bool AM_VST_Editor::getRect(ERect** out)
{
    if (!out)
        return false;
    const int32_t width = plugin ? plugin->getSizedWidth() : kInitialWidth;
    const int32_t height = plugin ? plugin->getSizedHeight() : kInitialHeight;
    rect.top = 0;
    rect.left = 0;
    rect.right = static_cast<int16_t>(std::clamp(width, 1, 32767));
    rect.bottom = static_cast<int16_t>(std::clamp(height, 1, 32767));
    *out = &rect;
    return true;
}

bool AM_VST_Editor::open(void* parent)
{
    (void)parent;
    return false;
}

void AM_VST_Editor::close()
{
    attachView(nullptr);
}

void AM_VST_Editor::idle()
{
    AM_VST_UiTick::runFromHost();
}
