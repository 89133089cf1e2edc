// The control base's skin-script lines (the readers of PROPERTY, PARAMETER
// and LISTENER lines and the writers of a control's lines), its undo
// records, and the walks over the control tree.
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_ScriptText.h"
#include "AM_View/AM_UndoObject.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_View_Interface.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "ObjectLibrary/AM_ValueToStringObject.h"

#include <cstdio>
#include <cstring>
#include <functional>

namespace
{

using AM_ScriptText::append;

// Makes a text ready to stand between the single quotes of a script attribute, where a quote or
// line break inside it would end the attribute or the line too early.
std::string quoted(const char* text)
{
    return AM_STD::quotableText(text);
}

// Upper bound for the walk from a deleted prototype to the one it was cloned from, in
// outputProperties.
constexpr int32_t kMaxPrototypeSteps = 64;

// The PROPERTY line of a control whose position is locked in the skin editor.
constexpr const char* kLockedProperty = "locked";

// The attributes of a PARAMETER line after its port, as the writers write
// them.
std::string parameterAttributes(const char* moduleName, const char* parameterName,
                                const char* valueStringName)
{
    // A null module or parameter name becomes an empty attribute, while a null value string leaves
    // its attribute out altogether. For 'Osc', 'Level' and null the result is module='Osc'
    // parameter='Level'.
    std::string attributes = "module='" + quoted(moduleName ? moduleName : "") + "' parameter='" +
                             quoted(parameterName ? parameterName : "") + "'";
    if (valueStringName)
        attributes += " valuestring='" + quoted(valueStringName) + "'";
    return attributes;
}

bool isDeleted(const AM_ViewControl& control)
{
    return (control.getStateFlags() & AM_ControlState::kDeleted) != 0;
}

} // namespace

// ---------------------------------------------------------- the readers

void AM_ViewControl::setProperty(const char* name, int32_t id, const char* value)
{
    // Names with a meaning of their own (colours, locked, graphics) are handled first and return;
    // every other name goes to the property table through readProperty.
    if (!name || !value)
        return;
    if (std::strcmp(name, "colours") == 0)
    {
        // The id is a slot index straight from the script. It is checked before the cast to
        // size_t, which would turn a negative id into a huge index.
        if (id < 0 || id >= colourCount)
            return;
        const bool none = std::strcmp(value, "none") == 0;
        AM_Colour* colour = none || !owner ? nullptr : owner->findColour(value);
        colours[static_cast<size_t>(id)] = colour;
        // A name is kept only when the look-up failed; a found colour or an explicit 'none' passes
        // null instead. With an unknown 'Red' the slot stays null, and outputControl writes
        // value='Red' rather than 'none', so loading and saving does not lose the reference.
        keepUnfoundName(true, id, colour || none ? nullptr : value);
        if (!colour && !none)
            AM_STD::log("ERROR: %s: control %s names the colour '%s', which the skin does not "
                        "have; the control goes without it, and the name is kept for the save",
                        AM_ViewMan::readingPlace().c_str(), getName(), value);
        return;
    }
    // Only the exact text YES sets the lock; any other value, "yes" included, clears it.
    if (std::strcmp(name, kLockedProperty) == 0)
    {
        // The position lock of the skin editor ("locked" in its menu).
        if (std::strcmp(value, "YES") == 0)
            state |= AM_ControlState::kLocked;
        else
            state &= ~AM_ControlState::kLocked;
        return;
    }
    if (std::strcmp(name, "graphics") == 0)
    {
        if (id < 0 || id >= graphicCount)
            return;
        const bool none = std::strcmp(value, "none") == 0;
        AM_Graphic* graphic = none || !owner ? nullptr : owner->findGraphic(value);
        graphics[static_cast<size_t>(id)] = graphic;
        // Same rule as for colours: the slot is overwritten in every case, and the name is kept
        // only for a graphic that was asked for and not found.
        keepUnfoundName(false, id, graphic || none ? nullptr : value);
        if (graphic)
            graphic->use(this);
        else if (!none)
            AM_STD::log("ERROR: %s: control %s names the graphic '%s', which the skin does not "
                        "have; the control goes without it, and the name is kept for the save",
                        AM_ViewMan::readingPlace().c_str(), getName(), value);
        return;
    }
    // A false result ends the reading here; only a true one goes on to the prototype link or to
    // propertyChanged.
    const bool hook = AM_View_Property::readProperty(*this, name, value);
    if (!hook)
        return;
    // In edit mode a prototype name is resolved to the control itself, so that outputProperties
    // can later write that control's current name. When it resolves, propertyChanged is not
    // called; out of edit mode, or when no control bears the name, the property takes the ordinary
    // way below.
    if ((state & AM_ControlState::kEditMode) != 0 && std::strcmp(name, "prototype") == 0 && owner &&
        owner->getRootPane())
    {
        if (auto* named =
                dynamic_cast<AM_ViewControl*>(owner->getRootPane()->findDescendant(value)))
        {
            prototype = named;
            return;
        }
    }
    propertyChanged(name);
}

// Ends in one of three ways: no such port, and the whole line is kept as text; a port but no such
// parameter, and the attributes are kept under the port's index; or both found, and the port is
// connected. The two kinds of kept text are written back by outputControl.
void AM_ViewControl::connectParameter(const char* portName, const char* moduleName,
                                      const char* parameterName, const char* valueStringName)
{
    Port* port = findPort(portName);
    if (!port || !port->definition)
    {
        AM_STD::log("AM_ViewControl::connectParameter wrong port!\n");
        // The line alone does not tell the skin's author which one it was.
        AM_STD::log("ERROR: %s: %s %s has no port '%s' for %s:%s; the line is kept for the save",
                    AM_ViewMan::readingPlace().c_str(), getTypeName() ? getTypeName() : "control",
                    getName(), portName ? portName : "", moduleName ? moduleName : "",
                    parameterName ? parameterName : "");
        // A later line for the same port replaces the earlier, as it does
        // for a port the control has.
        const std::string port = "port='" + quoted(portName ? portName : "") + "' ";
        // The prefix holds the closing quote and a blank, so a line for 'Gain' replaces an earlier
        // one for 'Gain' but leaves one for 'Gain2' alone.
        std::erase_if(unknownPortParameters,
                      [&port](const std::string& kept) { return kept.starts_with(port); });
        // The control's own name is not part of the kept text. outputControl puts it in front when
        // saving, so the line still fits after the control has been renamed.
        unknownPortParameters.push_back(
            port + parameterAttributes(moduleName, parameterName, valueStringName));
        return;
    }
    AM_View_Interface* provider = owner ? owner->getViewInterface() : nullptr;
    ParamInfo* parameter = provider ? provider->findParameter(moduleName, parameterName) : nullptr;
    if (!parameter)
    {
        AM_STD::log("AM_ViewControl::connectParameter no target -> '%s' '%s'!!!\n",
                    moduleName ? moduleName : "", parameterName ? parameterName : "");
        AM_STD::log("ERROR: %s: control %s names the parameter '%s' of the module '%s', which "
                    "the engine does not have; the port stays free, and the line is kept for "
                    "the save",
                    AM_ViewMan::readingPlace().c_str(), getName(),
                    parameterName ? parameterName : "", moduleName ? moduleName : "");
        // The key is the index from the port's definition, and outputControl must look the text up
        // with the same one.
        keepText(unfoundParameters, static_cast<int32_t>(port->definition->index),
                 parameterAttributes(moduleName, parameterName, valueStringName).c_str());
        return;
    }
    // The formatter is set before the port is connected, and only when the object found really
    // turns values into strings; otherwise the port keeps the formatter it had.
    if (valueStringName && owner)
        if (AM_ValueToStringObject* formatter = owner->findValueToStringObject(valueStringName))
            if (formatter->isValueToString())
                port->formatter = formatter;
    connectParameterPort(static_cast<int32_t>(port->definition->index), parameter);
}

bool AM_ViewControl::connectListener(const char* portName, AM_ViewControl* provider,
                                     const char* providerPort)
{
    // Both ends are looked up before anything changes, so a false result leaves the control's
    // links as they were.
    const int32_t k = findListenerPort(portName);
    Port* port = provider ? provider->findPort(providerPort) : nullptr;
    if (k < 0 || !port)
        return false;
    setListener(k, port);
    return true;
}

bool AM_ViewControl::keepUnlinkedListener(const char* portName, const char* providerName,
                                          const char* providerPort)
{
    // A port that already has a link refuses the text: outputProperties writes kept text only for
    // a port without one, so it would never reach the script.
    const int32_t k = findListenerPort(portName);
    if (k < 0 || getListenerLink(k))
        return false;
    const std::string attributes = "listento='" + quoted(providerName ? providerName : "") +
                                   "' extport='" + quoted(providerPort ? providerPort : "") + "'";
    keepText(unfoundListeners, k, attributes.c_str());
    return true;
}

// ---------------------------------------------------------- the writers

void AM_ViewControl::outputControl(std::string* out)
{
    const char* typeName = getTypeName();
    // The deleted flag is only logged here and does not stop the writing; leaving controls out is
    // up to writeTree, through isSavedToScript.
    if ((state & AM_ControlState::kDeleted) != 0)
        AM_STD::log("%s OUTPUTTING DESPITE DISPOSEFLAG!!!!", getName());
    // Without a type name there is no CONTROL line to write, so the note goes to the log and the
    // script gets nothing.
    if (!typeName)
    {
        AM_STD::log("\n# unspecified control %s", getName());
        return;
    }
    if (!out)
        return;
    const std::string name = quoted(getName());
    append(*out, "\n\nCONTROL type='%s' name='%s'", typeName, name.c_str());
    append(*out, " bounds='%.2f %.2f %.2f %.2f'", getRelativeX(), getRelativeY(), bounds.w,
           bounds.h);
    if (const AM_ViewControl* up = getParentControl())
        append(*out, " parent='%s'", quoted(up->getName()).c_str());
    // The mask is written in hexadecimal without a prefix: 255 becomes 'ff'.
    append(*out, " layerMask='%x'", layerMask);
    // Every slot gets a line, empty ones too, with 'none' as the value that setProperty reads back
    // as an empty slot.
    for (int32_t i = 0; i < colourCount; ++i)
    {
        const AM_Colour* colour = colours[static_cast<size_t>(i)];
        const std::string* unfound = colour ? nullptr : unfoundName(true, i);
        // The quoted strings are temporaries that live until the end of this whole call, which is
        // why their c_str() may be passed here but must not be stored in a variable first.
        append(*out, "\nPROPERTY control='%s' name='colours' id='%d' value='%s'", name.c_str(), i,
               colour ? quoted(colour->getName()).c_str()
                      : (unfound ? quoted(unfound->c_str()).c_str() : "none"));
    }
    for (int32_t i = 0; i < graphicCount; ++i)
    {
        // The graphic's name comes from the owner. Without an owner, or when it gives no name, the
        // kept name is written, and 'none' if there is none.
        const char* graphic =
            owner ? owner->getGraphicName(graphics[static_cast<size_t>(i)]) : nullptr;
        const std::string* unfound = graphic ? nullptr : unfoundName(false, i);
        append(*out, "\nPROPERTY control='%s' name='graphics' id='%d' value='%s'", name.c_str(), i,
               graphic ? quoted(graphic).c_str()
                       : (unfound ? quoted(unfound->c_str()).c_str() : "none"));
    }
    AM_View_Interface* provider = owner ? owner->getViewInterface() : nullptr;
    for (const Port& port : ports)
    {
        // Kept text counts only while the port has no parameter, so a port connected since then
        // writes its live connection and not the old line as well. The check after it skips free
        // ports, which leaves at most one line per port in this loop.
        const std::string* unfound =
            port.definition && !port.parameter
                ? keptText(unfoundParameters, static_cast<int32_t>(port.definition->index))
                : nullptr;
        if (unfound)
            append(*out, "\nPARAMETER control='%s' port='%s' %s", name.c_str(),
                   port.definition->name, unfound->c_str());
        if (!port.parameter || !port.definition || !provider)
            continue;
        // A rebased port is written with the parameter it had before.
        const ParamInfo* written = provider->getParamInfo(
            static_cast<int32_t>(port.parameter->ParamID - port.base), false);
        // The look-up above subtracts the port's base: with ParamID 130 and base 100 it asks for
        // parameter 30. When that finds nothing, the connected parameter itself is written.
        if (!written)
            written = port.parameter;
        const AM_ModuleInfo* module = provider->getModuleInfo(written->moduleIndex);
        append(*out, "\nPARAMETER control='%s' port='%s' module='%s' parameter='%s'", name.c_str(),
               port.definition->name, module ? module->shortName : "", written->shortName);
        if (port.formatter)
            append(*out, " valuestring='%s'", port.formatter->getName());
    }
    for (const std::string& kept : unknownPortParameters)
        append(*out, "\nPARAMETER control='%s' %s", name.c_str(), kept.c_str());
    // Only a locked control writes the line: skins without locks read and
    // write as they did.
    if ((state & AM_ControlState::kLocked) != 0)
        append(*out, "\nPROPERTY control='%s' name='%s' id='0' value='YES'", name.c_str(),
               kLockedProperty);
}

void AM_ViewControl::outputProperties(std::string* out)
{
    if (!out)
        return;
    const std::string name = quoted(getName());
    // A deleted control is not in the script: a clone of it names the
    // prototype it was cloned from in turn, and a listener to it is left out.
    // (Script lines may link prototypes in a ring: the walk is bounded.)
    const AM_ViewControl* from = prototype;
    // Each step moves to the deleted control's own prototype. If B is deleted and was cloned from
    // C, a clone of B names C. After 64 moves that still end at a deleted control the result is
    // null, and no prototype line is written.
    for (int32_t step = 0; from && isDeleted(*from); ++step)
        from = step < kMaxPrototypeSteps ? from->getPrototype() : nullptr;
    if (from)
        append(*out, "\nPROPERTY control='%s' name='prototype' id='0' value='%s'", name.c_str(),
               quoted(from->getName()).c_str());
    for (int32_t k = 0; k < listenerCount; ++k)
    {
        const Port* link = listenerLinks[static_cast<size_t>(k)];
        // An unlinked port writes its kept text, if it has one; a linked port never looks at it.
        if (const std::string* unfound = link ? nullptr : keptText(unfoundListeners, k))
            append(*out, "\nLISTENER control='%s' port='%s' %s", name.c_str(),
                   listenerDefinitions[k].name, unfound->c_str());
        if (!link || !link->owner || !link->definition || isDeleted(*link->owner))
            continue;
        append(*out, "\nLISTENER control='%s' port='%s' listento='%s' extport='%s'", name.c_str(),
               listenerDefinitions[k].name, quoted(link->owner->getName()).c_str(),
               link->definition->name);
    }
    // The properties that setProperty hands to readProperty are written by the same property
    // table.
    AM_View_Property::writePropertyLines(*out, *this, "PROPERTY", "control", getName(), 0);
}

void AM_ViewControl::writeTree(std::string* out, void (AM_ViewControl::*writer)(std::string*))
{
    // Walks this control and the siblings after it, so a call on a first child covers the whole
    // level. A control not saved to the script is skipped with everything below it. The writer
    // runs before the descent, so a parent's lines stand ahead of those of its children, which
    // name it in their parent attribute.
    for (AM_ViewControl* control = this; control; control = control->getNextControl())
    {
        if (!control->isSavedToScript())
            continue;
        (control->*writer)(out);
        if (AM_ViewControl* child = control->getFirstChildControl())
            child->writeTree(out, writer);
    }
}

void AM_ViewControl::writeControlTree(std::string* out)
{
    writeTree(out, &AM_ViewControl::outputControl);
}

void AM_ViewControl::writePropertiesTree(std::string* out)
{
    writeTree(out, &AM_ViewControl::outputProperties);
}

// ----------------------------------------------------------------- undo

void AM_ViewControl::recordUndo(const char* name, int32_t kind, bool children, bool siblings)
{
    AM_UndoObject* record = nullptr;
    // Kinds 0 and 1 both record bounds and differ only in the flag passed on; kind 4 records a
    // deletion. Any other kind makes no record, but the walk below still goes on.
    if (kind == 0 || kind == 1)
        record = new AM_ViewControl_BoundsUndo(this, name, kind == 0);
    else if (kind == 4)
        record = new AM_ViewControl_DeleteUndo(this, name);
    // The record is handed to the owner's history. Without an owner it is freed here, and deleting
    // null is harmless when the kind made none.
    if (record && owner)
        owner->beginUndo(record);
    else
        delete record;
    // The first child is asked to cover its siblings as well, since only that reaches the rest of
    // the level.
    if (children)
        if (AM_ViewControl* child = getFirstChildControl())
            child->recordUndo(name, kind, true, true);
    if (siblings)
        if (AM_ViewControl* sibling = getNextControl())
            sibling->recordUndo(name, kind, children, true);
    // Each selected control passes the call on to the next one, without children or siblings. The
    // selection chain must therefore end in null, or the recursion would not stop.
    if (nextSelected)
        nextSelected->recordUndo(name, kind, false, false);
}

void AM_ViewControl::deleteControl()
{
    // Covers this control and those selected after it in the chain. Nothing is removed in this
    // method itself; it only hands the deletion records to the owner.
    recordUndo("delete control", 4, false, false);
}

void AM_ViewControl::recordParameterUndo(const ParamInfo* parameter, bool keepOpen)
{
    // During a gesture such as a knob drag, the first call with keepOpen makes the record and
    // marks the history as open, and the following calls return here. The record thus keeps the
    // value from the start of the gesture.
    if (!parameter || !owner || (keepOpen && owner->isKeepUndoOpen()))
        return;
    // A gesture that records the parameter already (a wheel turn opens its
    // record before the knob's first notch asks for one) keeps its value
    // from that record: a second would give it back twice, two edits for
    // the host where the user made one.
    if (!AM_ViewControl_ParameterUndo::heldIn(owner->getPendingUndo(), parameter, this))
        owner->beginUndo(
            new AM_ViewControl_ParameterUndo(owner, "Change Parameter", parameter, this));
    // Also done when the parameter was already held in the pending record, so that later calls of
    // the gesture take the early return.
    if (keepOpen)
        owner->setKeepUndoOpen(true);
}

// ---------------------------------------------------------- tree walks

void AM_ViewControl::isOfType(const char* typeName, std::vector<AM_ViewControl*>& list)
{
    // Appends matches to the list without clearing it, each control ahead of its descendants. As
    // the walk includes the siblings after this control, start it at the top of the part to be
    // searched.
    for (AM_ViewControl* control = this; control; control = control->getNextControl())
    {
        const char* own = control->getTypeName();
        if (typeName && own && std::strcmp(own, typeName) == 0)
            list.push_back(control);
        if (AM_ViewControl* child = control->getFirstChildControl())
            child->isOfType(typeName, list);
    }
}

void forEachViewControl(AM_Tree* node, const std::function<void(AM_ViewControl*)>& function)
{
    for (; node; node = node->getNext())
    {
        // Nodes that are not view controls are passed over, but their children are still visited.
        // The function runs before the node's child and next links are read, so it must not
        // destroy the node or take it out of the tree.
        if (auto* control = dynamic_cast<AM_ViewControl*>(node))
            function(control);
        if (AM_Tree* child = node->getFirstChild())
            forEachViewControl(child, function);
    }
}

AM_ViewControl* findParentRack(AM_ViewControl* control)
{
    // The search starts at the parent, so a rack given as the argument yields the rack around it,
    // if any, and not itself. Null gives null.
    for (AM_ViewControl* up = control ? control->getParentControl() : nullptr; up;
         up = up->getParentControl())
    {
        const char* typeName = up->getTypeName();
        // An ancestor without a type name ends the search, even if a rack stands further up.
        if (!typeName)
            return nullptr;
        if (std::strcmp(typeName, "Rack") == 0)
            return up;
    }
    return nullptr;
}
