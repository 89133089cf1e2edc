// The eight client slots of a control that drives other controls (a range
// slider, a palette): attaching and detaching with the back pointer each
// client keeps, the skin editor's submenu of candidate clients, and the
// "client" script lines that name them.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_ScriptText.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/Controls/AM_View_EditMenu.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

// Client is the interface the clients implement, with a back pointer
// Owner* Client::*back to the owner they are attached to; label names the
// owner in the log ("RangeSlider", "Palette").
template <typename Client, typename Owner>
class AM_View_ClientSlots
{
public:
    static constexpr int32_t kSlots = 8;
    using BackPointer = Owner* Client::*;

    AM_View_ClientSlots(Owner* slotOwner, BackPointer backPointer, const char* ownerLabel)
        : owner(slotOwner), back(backPointer), label(ownerLabel)
    {
    }
    AM_View_ClientSlots(const AM_View_ClientSlots&) = delete;
    AM_View_ClientSlots& operator=(const AM_View_ClientSlots&) = delete;

    Client* operator[](int32_t i) const { return slots[i]; }
    Client* first() const { return slots[0]; }
    Client* const* begin() const { return slots; }
    Client* const* end() const { return slots + kSlots; }

    bool has(const Client* client) const
    {
        for (const Client* slot : slots)
            if (client && slot == client)
                return true;
        return false;
    }

    // Empties every slot that holds the client; a client attached here
    // forgets its owner.
    void detach(Client* client)
    {
        for (Client*& slot : slots)
            if (client && slot == client)
                release(slot);
    }

    // Empties every slot (the owner goes).
    void detachAll()
    {
        for (Client*& slot : slots)
            if (slot)
                release(slot);
    }

    // Takes the first empty slot; a client of another owner is detached
    // there first (through that owner's connect(client, false)). False, with
    // nothing changed, when every slot is taken.
    bool attach(Client* client, void (Owner::*connect)(Client*, bool))
    {
        Client** free = nullptr;
        for (Client*& slot : slots)
            if (!slot && !free)
                free = &slot;
        if (!client || !free)
            return false;
        AM_STD::log("inConnect! %X", hex(client));
        if (client->*back && client->*back != owner)
        {
            AM_STD::log("disconnecting");
            ((client->*back)->*connect)(client, false);
        }
        AM_STD::log("%s %X", label, hex(owner));
        client->*back = owner;
        *free = client;
        return true;
    }

    // The client's links as they are, as a call that puts them back
    // through the owners' connect: attached here in its slot, or detached
    // from here and attached to the owner it pointed back at (if any). An
    // owner other than this one gives the client its first free slot.
    std::function<void()> linksOf(Client* client, void (Owner::*connect)(Client*, bool))
    {
        int32_t slot = -1;
        for (int32_t i = 0; i < kSlots; ++i)
            if (client && slots[i] == client)
                slot = i;
        Owner* backOwner = client ? client->*back : nullptr;
        return [this, client, connect, slot, backOwner]
        {
            if (!client)
                return;
            (owner->*connect)(client, false);
            if (slot >= 0)
                (owner->*connect)(client, true);
            else if (backOwner && backOwner != owner)
                (backOwner->*connect)(client, true);
            moveTo(client, slot);
        };
    }

    // On a copy's slots: made, a control the skin editor's clone has just
    // made, is attached in the slot its prototype holds in the copied owner's
    // slots, when it was copied together with the copy (ownerControl). A
    // client left out of the copy stays with the copied owner alone: a client
    // points back at one owner.
    void takeCopy(const AM_View_ClientSlots& original, const AM_ViewControl& ownerControl,
                  AM_ViewControl& made, void (Owner::*connect)(Client*, bool))
    {
        auto* client = dynamic_cast<Client*>(&made);
        if (!client || has(client) || !made.getPrototype() ||
            (made.getStateFlags() & AM_ControlState::kDeleted) != 0 ||
            !AM_ViewControl::copiedTogether(ownerControl, made))
            return;
        for (int32_t i = 0; i < kSlots; ++i)
            if (!slots[i] && original.slots[i] &&
                dynamic_cast<AM_ViewControl*>(original.slots[i]) == made.getPrototype())
            {
                (owner->*connect)(client, true);
                moveTo(client, i);
                return;
            }
    }

    // The skin editor's submenu: every control of the tree from the root
    // that implements Client and is not deleted, under command 16 with the
    // client as the entry's data, checked when attached here. Logs the
    // counts with the format (visited, found).
    void fillMenu(AM_ViewMan& viewMan, int32_t menu, const char* countFormat) const
    {
        int32_t visited = 0;
        int32_t found = 0;
        if (AM_ViewControl* root = viewMan.getRootPane())
            forEachViewControl(
                root,
                [&](AM_ViewControl* control)
                {
                    ++visited;
                    auto* client = dynamic_cast<Client*>(control);
                    if (!client || (control->getStateFlags() & AM_ControlState::kDeleted) != 0)
                        return;
                    ++found;
                    viewMan.addMenuItem(menu, AM_EditMenuCmd_Object, control->getName(), owner,
                                        AM_View_EditMenu::checkable(has(client)),
                                        reinterpret_cast<uintptr_t>(client));
                });
        AM_STD::log(countFormat, visited, found);
    }

    // The client a chosen entry of that submenu carries, or null for any
    // other entry.
    static Client* chosen(int32_t menuContext, const AM_MenuEntry* entry)
    {
        if (!entry || menuContext != AM_MenuType_EditMenu ||
            (entry->command & 0xFFFF) != AM_EditMenuCmd_Object)
            return nullptr;
        return reinterpret_cast<Client*>(static_cast<uintptr_t>(entry->data));
    }

    // One "client" line per occupied slot whose client is a control.
    void writeLines(std::string* out, const char* ownerName) const
    {
        if (!out)
            return;
        const std::string name = AM_STD::quotableText(ownerName);
        for (int32_t i = 0; i < kSlots; ++i)
        {
            auto* control = dynamic_cast<AM_ViewControl*>(slots[i]);
            if (!control)
                continue;
            AM_STD::log("Name %d %s", i, control->getName());
            AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='client' id='%d' value='%s'",
                                  name.c_str(), i,
                                  AM_STD::quotableText(control->getName()).c_str());
        }
    }

    // A "client" line: the control it names below the root pane, which
    // must already exist (a later line of the script is not found). A found
    // control that is not a client is logged with refusal and the line is
    // taken; false for another property or a name not found, which the
    // base reader gets.
    bool readLine(AM_ViewMan* viewMan, const char* name, const char* text,
                  void (Owner::*connect)(Client*, bool), const char* refusal)
    {
        AM_ViewControl* root = viewMan ? viewMan->getRootPane() : nullptr;
        if (!name || !text || !root || std::strcmp(name, "client") != 0)
            return false;
        auto* control = dynamic_cast<AM_ViewControl*>(root->findDescendant(text));
        if (!control)
            return false;
        if (auto* client = dynamic_cast<Client*>(control))
            (owner->*connect)(client, true);
        else
            AM_STD::log("%s", refusal);
        return true;
    }

    static uint32_t hex(const void* pointer)
    {
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
    }

private:
    // Puts the attached client into that slot when it is free, so that the
    // saved lines keep their slot numbers.
    void moveTo(Client* client, int32_t slot)
    {
        if (slot < 0 || slots[slot])
            return;
        for (Client*& held : slots)
            if (held == client)
            {
                held = nullptr;
                slots[slot] = client;
                return;
            }
    }

    void release(Client*& slot)
    {
        AM_STD::log("disConnect!");
        if (slot->*back == owner)
        {
            AM_STD::log("%s %X -> NULL", label, hex(slot));
            slot->*back = nullptr;
        }
        slot = nullptr;
    }

    Owner* owner;
    BackPointer back;
    const char* label;
    Client* slots[kSlots] = {};
};
