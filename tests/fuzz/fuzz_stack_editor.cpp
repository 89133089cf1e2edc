// Feeds arbitrary bytes as a skin script to an editor with the control
// classes installed, so that the stack editor's controls (node view, tree
// graph, graphic stack control) read their properties from it; then every
// graphic stack control edits the first stack graphic read, each of these
// controls is drawn and walked by presses, and the skin is written and read
// back into a fresh tree.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_ViewMan.h"
#include "AM_View/AM_View_StackGraphic.h"
#include "AM_View/Controls/AM_View_Controls.h"
#include "AM_View/Controls/AM_View_GraphicStack.h"
#include "AM_View/Controls/AM_View_NodeView.h"
#include "AM_View/Controls/AM_View_TreeGraph.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{

AM_View_StackGraphic* firstStack(AM_Tree* node, int depth = 0)
{
    for (; node && depth < 16; node = node->getNext())
    {
        if (auto* stack = dynamic_cast<AM_View_StackGraphic*>(node))
            return stack;
        if (AM_View_StackGraphic* inner = firstStack(node->getFirstChild(), depth + 1))
            return inner;
    }
    return nullptr;
}

// Presses, drags and releases along the control's diagonal.
void walk(AM_ViewControl& control)
{
    const AM_Rect r = *control.getRect();
    for (float f : {0.05f, 0.3f, 0.6f, 0.95f})
    {
        const AM_Point p{r.x + r.w * f, r.y + r.h * f};
        control.mouseDown(p, 0);
        control.mouseDrag({p.x + 3.0f, p.y + 17.0f}, 0);
        control.mouseUp({p.x + 3.0f, p.y + 17.0f}, 0);
        control.mouseWheel(1, 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool installed = []
    {
        AM_View_Controls::install();
        return true;
    }();
    (void)installed;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string written;
    {
        AM_ViewMan viewMan;
        viewMan.registerControls();
        viewMan.setUpTopControl({0, 0, 1200, 600});
        viewMan.parseSetup(text.c_str(), static_cast<int32_t>(text.size()), true);
        AM_View_StackGraphic* stack = firstStack(viewMan.getGraphics());
        std::vector<AM_ViewControl*> controls;
        for (const char* type : {"GraphicControl", "NodeView", "TreeGraph"})
            if (AM_ViewControl* root = viewMan.getRootPane())
                root->isOfType(type, controls);
        AM_AGG_Context context(64, 64);
        for (AM_ViewControl* control : controls)
        {
            if (auto* editor = dynamic_cast<AM_ViewGraphicControl*>(control))
                editor->editStack(stack);
            control->setEditMode(false);
            control->draw(&context);
            walk(*control);
        }
        viewMan.writeSetup(written);
    }
    AM_ViewMan again;
    again.registerControls();
    again.setUpTopControl({0, 0, 1200, 600});
    again.parseSetup(written.c_str(), static_cast<int32_t>(written.size()), true);
    return 0;
}
