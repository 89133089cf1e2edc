// The control link's menus: the MIDI-learn and lock entries over the linked
// parameters, the skin editor's link submenus, their commands, the
// properties and the script lines naming the linked controls.
#include "AM_View/AM_ScriptText.h"
#include "AM_View/AM_UndoObject.h"
#include "AM_View/AM_ViewControlMenuCommands.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/Controls/AM_View_ControlLink.h"
#include "AM_View/Controls/AM_View_EditMenu.h"
#include "AM_View/Controls/AM_View_Knob.h"
#include "AM_View/Controls/AM_View_KnobInt.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/AM_ParamFlags.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{

// The controls whose value parameter the link's MIDI-learn and lock
// entries offer: those it can link (knobs, sliders and rotary switches).
bool offersItsParameter(const AM_ViewControl* control)
{
    return dynamic_cast<const AM_View_Knob*>(control) ||
           dynamic_cast<const AM_View_KnobInt*>(control) ||
           (control && std::strcmp(control->getTypeName(), "Slider") == 0);
}

} // namespace

std::vector<ParamInfo*> AM_View_ControlLink::linkedParameters() const
{
    std::vector<ParamInfo*> list;
    for (AM_ViewControl* link : {liveLink(0), liveLink(1)})
        if (offersItsParameter(link) && link->getParamInfo(0))
            list.push_back(link->getParamInfo(0));
    if (list.size() == 2 && std::strcmp(list[0]->longName, list[1]->longName) > 0)
        std::swap(list[0], list[1]);
    return list;
}

void AM_View_ControlLink::collectPortParams(int32_t menu)
{
    std::vector<ParamInfo*> parameters = linkedParameters();
    addMidiLearnMenu(menu, getViewMan(), parameters.data(), static_cast<int32_t>(parameters.size()),
                     this);
}

bool AM_View_ControlLink::buildContextMenu(const AM_Point& point, bool open)
{
    if (!AM_View_EditMenu::begin(*this, point, open))
        return false;
    AM_ViewMan* viewMan = getViewMan();
    menuId1 = viewMan->addSubMenu(0, "Linked Control 1", this, false);
    sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kLinkTarget, static_cast<uint32_t>(menuId1),
                linked1);
    menuId2 = viewMan->addSubMenu(0, "Linked Control 2", this, false);
    sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kLinkTarget, static_cast<uint32_t>(menuId2),
                linked2);
    return AM_View_EditMenu::finish(*this, open);
}

bool AM_View_ControlLink::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                            int32_t entryIndex, const AM_MenuEntry* entry)
{
    if (!entry || entry->command == 0)
        return true;
    const int32_t code = entry->command & 0xFFFF;
    const int32_t v = entry->command >> 16;
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    if (menuContext == AM_MenuType_ControlMenu && code == AM_ControlMenuCmd::kLock)
    {
        // The entry was offered over the linked controls' parameters: it
        // locks each of those it was offered for.
        const bool lock = (entry->flags & AM_Menu::Flag::kChecked) == 0;
        // One step of the history, or a part of the step already open.
        const bool ownStep = viewMan && viewMan->getPendingUndo() == nullptr;
        auto* record =
            viewMan ? new AM_ViewControl_LockUndo(this, lock ? "Lock" : "Unlock") : nullptr;
        if (record)
            viewMan->beginUndo(record);
        for (AM_ViewControl* link : {liveLink(0), liveLink(1)})
        {
            ParamInfo* parameter = offersItsParameter(link) ? link->getParamInfo(0) : nullptr;
            if (!isLockableParameter(parameter) || !provider)
                continue;
            if (record)
                record->add(parameter);
            provider->lockParameter(parameter, lock);
            link->invalidate();
        }
        if (record && ownStep)
            viewMan->endUndo();
        invalidate();
        return true;
    }
    if (code == AM_EditMenuCmd_Object && (v == menuId1 || v == menuId2) && v != 0)
    {
        auto* chosen = reinterpret_cast<AM_ViewControl*>(static_cast<uintptr_t>(entry->data));
        AM_ViewControl*& link = v == menuId1 ? linked1 : linked2;
        // The record holds control pointers: a control the skin editor
        // deletes is kept until its own (later) record leaves the history,
        // and loading a skin drops the history, so no record outlives the
        // controls it names.
        AM_View_EditMenu::changeSavedField(*this,
                                           v == menuId1 ? "Linked Control 1" : "Linked Control 2",
                                           link, [&link, chosen] { link = chosen; });
        AM_STD::log(v == menuId1 ? "linked control 1: %s" : "linked control 2: %s",
                    chosen ? chosen->getName() : "");
        invalidate();
        return true;
    }
    return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
}

// ------------------------------------------------------- script lines

int32_t AM_View_ControlLink::getPropertyDescriptors(AM_View_Property* d)
{
    using namespace AM_PropertyType;
    int32_t n = AM_ViewControl::getPropertyDescriptors(d);
    d[n++] = {kYesNo, "isMidiLearnable", nullptr, &midiLearnable, 0, 1, 1, 1};
    d[n++] = {kYesNo, "switchProportionalCtrl", nullptr, &switchProportionalCtrl, 0, 1, 0, 1};
    d[n++] = {kYesNo, "forwardRightClick", nullptr, &forwardRightClick, 0, 1, 0, 1};
    return n;
}

void AM_View_ControlLink::outputProperties(std::string* out)
{
    AM_ViewControl::outputProperties(out);
    if (!out)
        return;
    const std::string name = AM_STD::quotableText(getName());
    if (isInSkin(linked1))
        AM_ScriptText::append(*out,
                              "\nPROPERTY control='%s' name='linkedControl1' id='1' value='%s'",
                              name.c_str(), AM_STD::quotableText(linked1->getName()).c_str());
    if (isInSkin(linked2))
        AM_ScriptText::append(*out,
                              "\nPROPERTY control='%s' name='linkedControl2' id='1' value='%s'",
                              name.c_str(), AM_STD::quotableText(linked2->getName()).c_str());
    if (!midiLearnable)
        AM_ScriptText::append(
            *out, "\nPROPERTY control='%s' name='isMidiLearnable' id='1' value='no'", name.c_str());
}

void AM_View_ControlLink::cloned(AM_ViewControl* copy)
{
    AM_ViewControl::cloned(copy);
    auto* link = dynamic_cast<AM_View_ControlLink*>(copy);
    if (!link)
        return;
    // A copy is no link of its own source, and copies linked in place of
    // the originals mirror the originals' links: no ring can arise here.
    link->linked1 = linked1;
    link->linked2 = linked2;
    // The linked controls' copies the clone made before this one; those it
    // makes later are taken as they come (kControlCloned).
    if (linked1 || linked2)
        forEachControlOfEditor([link](AM_ViewControl* control)
                               { link->takeCopyOfLinked(*control); });
}

void AM_View_ControlLink::takeCopyOfLinked(AM_ViewControl& made)
{
    const auto* source = dynamic_cast<const AM_View_ControlLink*>(getPrototype());
    AM_ViewControl* original = made.getPrototype();
    if (!source || !original || &made == this ||
        (made.getStateFlags() & AM_ControlState::kDeleted) != 0 ||
        !AM_ViewControl::copiedTogether(*this, made))
        return;
    if (linked1 == original && source->linked1 == original)
        linked1 = &made;
    if (linked2 == original && source->linked2 == original)
        linked2 = &made;
}

bool AM_View_ControlLink::leadsTo(const AM_ViewControl* from, const AM_View_ControlLink* target,
                                  int32_t depth)
{
    if (from == target)
        return true;
    const auto* link = dynamic_cast<const AM_View_ControlLink*>(from);
    if (!link)
        return false;
    // A chain longer than any skin builds is taken for a ring.
    if (depth >= kMostChainedLinks)
        return true;
    return leadsTo(link->linked1, target, depth + 1) || leadsTo(link->linked2, target, depth + 1);
}

void AM_View_ControlLink::setLink(AM_ViewControl*& link, const char* property, const char* wanted)
{
    AM_ViewMan* viewMan = getViewMan();
    AM_ViewControl* root = viewMan ? viewMan->getRootPane() : nullptr;
    auto* found = root ? dynamic_cast<AM_ViewControl*>(root->findDescendant(wanted)) : nullptr;
    if (!found || found == this)
    {
        AM_STD::log("WOOOPS... %s wants %s %s, but it doesn't exist...", getName(), property,
                    wanted);
        return;
    }
    if (leadsTo(found, this, 0))
    {
        AM_STD::log("%s wants %s %s, which passes its gestures back to it: not linked", getName(),
                    property, wanted);
        return;
    }
    link = found;
}

void AM_View_ControlLink::setProperty(const char* name, int32_t id, const char* text)
{
    if (name && text)
    {
        if (std::strcmp(name, "linkedControl1") == 0)
            setLink(linked1, name, text);
        else if (std::strcmp(name, "linkedControl2") == 0)
            setLink(linked2, name, text);
        else if (std::strcmp(name, "isMidiLearnable") == 0 && std::strcmp(text, "no") == 0)
            midiLearnable = 0;
    }
    AM_ViewControl::setProperty(name, id, text);
}
