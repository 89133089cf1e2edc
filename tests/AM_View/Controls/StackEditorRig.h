// Test stand-ins for the stack editor's controls: graphics that fill their
// rectangle with one colour, a stack graphic of the skin built element by
// element, and an editor over a fake engine whose popup menus the test
// answers.
#pragma once

#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_View_StackGraphic.h"
#include "AM_View/Controls/ControlsRig.h"
#include "AM_View/MenuViewMan.h"

#include <string>

namespace qxr_test
{

// A graphic of a natural size that fills its rectangle with one colour.
class SolidGraphic : public AM_Graphic
{
public:
    SolidGraphic(AM_ViewMan* owner, const char* name, uint32_t rgba, float w, float h)
        : AM_Graphic(owner, 0), colour(rgba)
    {
        setName(name);
        setWidth(w);
        setHeight(h);
    }
    void paint(AM_Context* context, const AM_Rect& r, float, float, float alpha, AM_Colour*,
               AM_Colour*) override
    {
        AM_Colour c(nullptr, "c", colour);
        context->setColour(c.red, c.green, c.blue, c.alpha * alpha);
        context->fillRect(r);
        ++paints;
        last = r;
    }
    uint32_t colour;
    int paints = 0;
    AM_Rect last{};
};

class StackEditorRig : public FakeEngineRig
{
protected:
    void SetUp() override
    {
        FakeEngineRig::SetUp();
        open<MenuViewMan>();
    }
    MenuViewMan& menus() { return static_cast<MenuViewMan&>(*viewMan); }
    SolidGraphic* graphic(const char* name, uint32_t rgba, float w = 20, float h = 20)
    {
        auto* g = new SolidGraphic(viewMan.get(), name, rgba, w, h);
        viewMan->addGraphic(g);
        return g;
    }
    // A stack of the skin with an open root folder "Root".
    AM_View_StackGraphic* newStack()
    {
        auto* stack = new AM_View_StackGraphic(viewMan.get(), 0);
        viewMan->addGraphic(stack);
        auto* root = new AM_View_StackFolder();
        root->setName("Root");
        root->setOpen(true);
        stack->insertElement(root);
        return stack;
    }
    static AM_View_StackFolder* folder(AM_View_StackElement* parent, const char* name,
                                       bool open = true)
    {
        auto* f = new AM_View_StackFolder();
        f->setName(name);
        f->setOpen(open);
        parent->addChild(f);
        return f;
    }
    static AM_View_StackImage* image(AM_View_StackElement* parent, const char* name,
                                     AM_Rect bounds = {0, 0, 50, 50})
    {
        auto* e = new AM_View_StackImage();
        e->setName(name);
        *e->getBounds() = bounds;
        parent->addChild(e);
        return e;
    }
    // The names of the children of a folder, in order.
    static std::string childNames(AM_View_StackElement* parent)
    {
        std::string names;
        for (AM_View_StackElement* e = parent->firstChildElement(); e; e = e->nextElement())
            names += (names.empty() ? "" : " ") + std::string(e->getName());
        return names;
    }
};

} // namespace qxr_test
