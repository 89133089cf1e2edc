// Cloning a control in the skin editor: a copy of the same type with the
// source's looks, state, properties and children, bound to the parameters
// the view manager's clone mode chooses, that follows its source.
#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_View_Interface.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <cstdio>
#include <cstring>

namespace
{

// Clone modes 1 to 16 bind the parameter that many numbers further; above
// them the parameter of the same name in the next module.
constexpr uint32_t kLastOffsetMode = 16;

// Copies the property values of the source's records into the copy's, record
// by record where the kinds match.
void copyProperties(AM_ViewControl& source, AM_ViewControl& copy)
{
    AM_View_Property from[iView_PropertyInterface::kMaxDescriptors];
    AM_View_Property to[iView_PropertyInterface::kMaxDescriptors];
    const int32_t n = source.getPropertyDescriptors(from);
    const int32_t m = copy.getPropertyDescriptors(to);
    for (int32_t i = 0; i < n && i < m && i < iView_PropertyInterface::kMaxDescriptors; ++i)
    {
        if (from[i].type != to[i].type || !from[i].value || !to[i].value)
            continue;
        switch (from[i].type)
        {
            case AM_PropertyType::kFloat:
            case AM_PropertyType::kInteger:
                std::memcpy(to[i].value, from[i].value, 4);
                break;
            case AM_PropertyType::kYesNo:
                std::memcpy(to[i].value, from[i].value, 1);
                break;
            case AM_PropertyType::kText:
                if (to[i].textBytes > 0)
                {
                    std::snprintf(static_cast<char*>(to[i].value), to[i].textBytes, "%s",
                                  static_cast<const char*>(from[i].value));
                }
                break;
            default:
                break;
        }
    }
}

// The parameter a copy's port takes from the source's, by the clone mode.
ParamInfo* clonedParameter(AM_ViewMan* viewMan, ParamInfo* source)
{
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    if (!source || !provider)
        return nullptr;
    if (viewMan->isCloning())
        return source;
    const uint32_t mode = viewMan->getCloneMode();
    if (mode == 0)
        return nullptr;
    if (mode <= kLastOffsetMode)
        return provider->getParamInfo(static_cast<int32_t>(source->ParamID + mode), false);
    const AM_ModuleInfo* next = provider->getModuleInfo(source->moduleIndex + 1);
    return next ? provider->findParameter(next->shortName, source->shortName) : nullptr;
}

} // namespace

void AM_ViewControl::copyKeptTexts(const KeptTexts& from, KeptTexts& to, int32_t count)
{
    for (const auto& [number, text] : from)
        if (number >= 0 && number < count)
            keepText(to, number, text.c_str());
}

AM_ViewControl* AM_ViewControl::clone(bool siblings, AM_ViewControl* newParent, float dx, float dy)
{
    AM_ViewControl* parentControl = newParent ? newParent : getParentControl();
    if (!factory || !parentControl)
        return nullptr;
    const AM_Rect rect{getRelativeX() + dx, getRelativeY() + dy, bounds.w, bounds.h};
    AM_ViewControl* copy = factory(owner, rect);
    if (!copy)
        return nullptr;
    copy->showForLayer(visible != 0, kAllLayers, true);
    for (int32_t i = 0; i < colourCount && i < copy->getColourCount(); ++i)
        copy->setColour(colours[static_cast<size_t>(i)], i);
    for (int32_t i = 0; i < graphicCount && i < copy->getGraphicCount(); ++i)
        copy->setGraphic(graphics[static_cast<size_t>(i)], i);
    // The names the skin gave to slots it has nothing of go with the copy,
    // so that its saved lines name them as the copied control's lines do.
    copyKeptTexts(unfoundColours, copy->unfoundColours, copy->getColourCount());
    copyKeptTexts(unfoundGraphics, copy->unfoundGraphics, copy->getGraphicCount());
    parentControl->addChild(copy, layerMask, true);
    copy->setStateFlags(state);
    copy->setPrototype(this);
    copy->setScriptFlags(isEditable(), !isSavedToScript(), false);
    state &= ~AM_ControlState::kSelected;
    copyProperties(*this, *copy);
    for (int32_t i = 0; i < portCount && i < copy->getPortCount(); ++i)
    {
        const Port& own = ports[static_cast<size_t>(i)];
        ParamInfo* parameter = clonedParameter(owner, own.parameter);
        if (!parameter)
            continue;
        // The value string the skin chose for the port shows the copy's
        // parameter as well when that is of the same kind; a parameter of
        // another kind gets the one connectParameterPort gives.
        if (own.formatter && parameter->type == own.parameter->type)
            copy->ports[static_cast<size_t>(i)].formatter = own.formatter;
        copy->connectParameterPort(i, parameter);
        // A port a snapshot dial moved to a snapshot's copy keeps its offset
        // in the copy: the copy follows the dial, and the skin names the
        // parameter of snapshot 0 for it as for its source.
        if (copy->ports[static_cast<size_t>(i)].parameter == parameter)
            copy->ports[static_cast<size_t>(i)].base = own.base;
    }
    // A copy that keeps its original's parameters keeps the lines naming
    // parameters the engine lacks too; the other clone modes leave a port
    // free when there is nothing to bind it to.
    if (owner && owner->isCloning())
    {
        copyKeptTexts(unfoundParameters, copy->unfoundParameters, copy->getPortCount());
        copy->unknownPortParameters = unknownPortParameters;
    }
    copyListenerLinks(*copy);
    if (AM_ViewControl* child = getFirstChildControl())
        if (!child->clone(true, copy, 0, 0))
            AM_STD::log("ERROR: couldn't clone child of %s", getName());
    cloned(copy);
    sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kControlCloned, 0, copy);
    if (siblings)
        if (AM_ViewControl* sibling = getNextControl())
            sibling->clone(true, newParent, 0, 0);
    if (nextSelected)
        nextSelected->clone(false, nullptr, dx, dy);
    return copy;
}

namespace
{

// The outermost control of the copied branch that holds the copy: the copy
// itself when it was made in its original's place, else the parent it was
// copied under (a parent that is a new copy other than its prototype's
// parent), and so on up.
const AM_ViewControl& copiedBranchTop(const AM_ViewControl& copy)
{
    const AM_ViewControl* top = &copy;
    for (;;)
    {
        const AM_ViewControl* parent = top->getParentControl();
        const AM_ViewControl* original = top->getPrototype();
        if (!parent || !original || !parent->getPrototype() ||
            parent == original->getParentControl())
            return *top;
        top = parent;
    }
}

} // namespace

bool AM_ViewControl::copiedTogether(const AM_ViewControl& a, const AM_ViewControl& b)
{
    if (!a.getPrototype() || !b.getPrototype())
        return false;
    // Both in one copied branch (a pane's copy and what it holds), or in two
    // branches whose tops were copied as selected controls.
    const AM_ViewControl& topA = copiedBranchTop(a);
    const AM_ViewControl& topB = copiedBranchTop(b);
    if (&topA == &topB)
        return true;
    if (!topA.isSelected() || !topB.isSelected())
        return false;
    const AM_ViewMan* viewMan = a.getViewMan();
    for (const AM_ViewControl* s = viewMan ? viewMan->getFirstSelected() : nullptr; s;
         s = s->getNextSelected())
        if (s == &topA || s == &topB)
            return false;
    return true;
}

bool AM_ViewControl::isCopyMadeWith(const AM_ViewControl& made, const AM_ViewControl* named) const
{
    return named && &made != this && made.getPrototype() == named &&
           ((state | made.state) & AM_ControlState::kDeleted) == 0 && copiedTogether(*this, made);
}

void AM_ViewControl::forEachControlOfEditor(const std::function<void(AM_ViewControl*)>& visit) const
{
    AM_ViewMan* viewMan = getViewMan();
    if (AM_ViewControl* root = viewMan ? viewMan->getRootPane() : nullptr)
        forEachViewControl(root, visit);
}

void AM_ViewControl::copyListenerLinks(AM_ViewControl& copy) const
{
    // The copy listens where this control listens (a control listening to
    // its own port: the copy to its own), and keeps the lines naming
    // providers the skin lacks; setListener forgets a port's kept line, so
    // the lines follow the links.
    bool linked = false;
    for (int32_t k = 0; k < listenerCount && k < copy.getListenerPortCount(); ++k)
    {
        Port* link = listenerLinks[static_cast<size_t>(k)];
        if (!link)
            continue;
        if (link->owner == this && link->definition)
            link = copy.getPort(static_cast<int32_t>(link->definition->index));
        copy.setListener(k, link);
        linked = true;
    }
    copyKeptTexts(unfoundListeners, copy.unfoundListeners, copy.getListenerPortCount());
    // A provider copied together with this control, made before the copy:
    // the copy listens to the provider's copy. One made later is taken as it
    // announces itself (kControlCloned).
    if (linked)
        copy.forEachControlOfEditor([&copy](AM_ViewControl* made)
                                    { copy.takeCopyOfProvider(*made); });
}

void AM_ViewControl::takeCopyOfProvider(AM_ViewControl& made)
{
    const AM_ViewControl* source = prototype;
    for (int32_t k = 0; source && k < listenerCount; ++k)
    {
        Port* link = listenerLinks[static_cast<size_t>(k)];
        // Only a link that still names the port the copied control listens
        // to: one the designer set since stays.
        if (!link || !link->definition || link != source->getListenerLink(k) ||
            !isCopyMadeWith(made, link->owner))
            continue;
        if (Port* port = made.getPort(static_cast<int32_t>(link->definition->index)))
            setListener(k, port);
    }
}

bool AM_ViewControl::takeCopyFor(AM_ViewControl*& field, const AM_ViewControl* named,
                                 AM_ViewControl& made) const
{
    if (field != named || !isCopyMadeWith(made, named))
        return false;
    field = &made;
    return true;
}
