// A view manager for tests whose popup menus are answered by the test: every
// menu it is asked to show is kept, and the next text the test queued
// chooses that entry, after an optional action that stands for what goes on
// while a menu is up; it also records the keys it is handed.
#pragma once

#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_ViewMan.h"

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qxr_test
{

class MenuViewMan : public AM_ViewMan
{
public:
    using AM_ViewMan::AM_ViewMan;

    struct Shown
    {
        int32_t context = 0;
        std::vector<AM_MenuEntry> entries; // entry 0 is the main menu
        std::vector<std::string> texts;

        // The index of the entry with the text, -1 when none.
        int32_t find(const std::string& text) const
        {
            for (size_t i = 1; i < texts.size(); ++i)
                if (texts[i] == text)
                    return static_cast<int32_t>(i);
            return -1;
        }
        bool has(const std::string& text) const { return find(text) >= 0; }
        uint32_t flagsOf(const std::string& text) const
        {
            const int32_t i = find(text);
            return i < 0 ? 0 : entries[static_cast<size_t>(i)].flags;
        }
    };

    bool showMenu(AM_ViewControl* owner, int32_t command) override
    {
        // What goes on (the engine playing) while the menu is up.
        if (whileShown)
            whileShown();
        Shown shown;
        shown.context = command;
        for (int32_t i = 0; i <= getLastMenuEntry(); ++i)
        {
            const AM_MenuEntry* entry = getMenuEntry(i);
            shown.entries.push_back(*entry);
            shown.texts.emplace_back(entry->text ? entry->text : "");
        }
        menus.push_back(shown);
        if (choices.empty())
            return false;
        const std::string wanted = choices.front();
        choices.pop_front();
        const int32_t index = shown.find(wanted);
        if (index < 0)
            return false;
        const AM_MenuEntry entry = shown.entries[static_cast<size_t>(index)];
        return dispatchMenuEntry(entry.target ? entry.target : owner, {}, command, index, &entry);
    }
    bool handleKeyEvent(int32_t key, uint32_t modifiers) override
    {
        keys.emplace_back(key, modifiers);
        return true;
    }
    const Shown& lastMenu() const { return menus.back(); }

    std::deque<std::string> choices;
    std::function<void()> whileShown;
    std::vector<Shown> menus;
    std::vector<std::pair<int32_t, uint32_t>> keys;
};

} // namespace qxr_test
