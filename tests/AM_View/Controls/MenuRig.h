// An editor over a fake engine whose view manager records the menus it is
// asked to show, for the tests of the value controls, with the host's view
// of its parameters.
#pragma once

#include "AM_View/Controls/ControlsRig.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace qxr_test
{

// A view manager that records the menus it is asked to show; a text the
// test queued chooses its entry before the menu closes, as the modal popup
// does inside the press that opened it.
class RecordingMenuViewMan : public AM_ViewMan
{
public:
    using AM_ViewMan::AM_ViewMan;
    bool showMenu(AM_ViewControl* owner, int32_t command) override
    {
        shown.push_back(command);
        if (choices.empty())
            return true;
        const std::string wanted = choices.front();
        choices.pop_front();
        for (int32_t i = 1; i <= getLastMenuEntry(); ++i)
            if (const AM_MenuEntry* e = getMenuEntry(i); e && e->text && wanted == e->text)
            {
                // The handler may build another menu over the table.
                const AM_MenuEntry chosen = *e;
                return dispatchMenuEntry(chosen.target ? chosen.target : owner, {}, command, i,
                                         &chosen);
            }
        return true;
    }
    // The entries of the open table that carry a command.
    std::vector<const AM_MenuEntry*> entries() const
    {
        std::vector<const AM_MenuEntry*> list;
        for (int32_t i = 1; i <= getLastMenuEntry(); ++i)
            if (const AM_MenuEntry* entry = getMenuEntry(i))
                if ((entry->flags & (AM_MenuEntry::kSubMenu | AM_MenuEntry::kSeparator)) == 0)
                    list.push_back(entry);
        return list;
    }
    // The first entry whose text is the text, or null.
    const AM_MenuEntry* entry(const char* text) const
    {
        for (const AM_MenuEntry* e : entries())
            if (e->text && std::string(e->text) == text)
                return e;
        return nullptr;
    }
    std::vector<int32_t> shown;
    std::deque<std::string> choices;
};

// The fake engine's editor with a recording view manager; the test adds its
// modules and parameters in SetUp before calling openMenus().
class MenuRig : public FakeEngineRig
{
protected:
    void openMenus()
    {
        viewMan = std::make_unique<RecordingMenuViewMan>(&provider);
        viewMan->registerControls();
        viewMan->setScriptPath(AM_ViewMan::kFontsFolder, fonts.path);
        pane = new TestPane(viewMan.get(), {0, 0, 400, 300});
        viewMan->addControl(pane, nullptr);
        pane->showForLayer(true, kAllLayers, false);
    }
    static int32_t id(const ParamInfo& info) { return static_cast<int32_t>(info.ParamID); }
    RecordingMenuViewMan& menus() { return static_cast<RecordingMenuViewMan&>(*viewMan); }
    // The engine holds the value and tells the controls.
    void set(int32_t parameter, float v)
    {
        provider.setValue(parameter, v);
        provider.extern_setParameter(parameter, &v, false);
    }
    template <typename T>
    T& bound(int32_t parameter, const AM_Rect& rect, int32_t port = 0)
    {
        T& control = add<T>(rect);
        control.setEditMode(false);
        control.connectParameterPort(port, provider.getParamInfo(parameter, false));
        return control;
    }
    // The parameter as the host sees it, so that a press frames its edits
    // with the host's gesture.
    void publish(int32_t parameter)
    {
        provider.getParamInfo(parameter, false)->flags |= AM_ParamFlag::kPublished;
    }
    // A gesture the host heard, as the fake engine records it.
    static std::string gesture(bool begin, int32_t parameter)
    {
        return (begin ? "begin " : "end ") + std::to_string(parameter);
    }
    // Runs the entry as the view manager does after a choice.
    bool choose(AM_ViewControl& control, int32_t context, const AM_MenuEntry* entry)
    {
        return control.handleMenuCommand({}, context, 0, entry);
    }
};

} // namespace qxr_test
