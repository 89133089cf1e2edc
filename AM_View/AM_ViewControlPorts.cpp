// The control base's parameter ports: binding, the skew conversion, the
// value flow in both directions, listener links and the rebase of ports.
#include "AM_View/AM_ViewControl.h"

#include "AM_View/AM_ViewMan.h"
#include "AM_View/AM_View_Interface.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "ObjectLibrary/AM_ValueToStringObject.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{

// The bits above the low byte play no part in comparisons made through this.
uint32_t typeByte(const ParamInfo& info)
{
    return info.type & 0xFF;
}

// The shaping of the skew: keeps 0 and 1 and maps 0.5 to 1/c.
float shape(float w, float c)
{
    // With c = 2 the denominator is 1 and w comes back unchanged, which is the linear case; with c
    // = 4 an input of 0.5 gives 0.5 / 2 = 0.25. For w from 0 to 1 and c above 1 the denominator
    // stays positive.
    const float denominator = (1.0f - c) * (w - 1.0f) + w;
    return denominator != 0.0f ? w / denominator : w;
}

} // namespace

// ------------------------------------------------------------- binding

void AM_ViewControl::connectParameterPort(int32_t i, ParamInfo* parameter)
{
    Port* port = getPort(i);
    AM_View_Interface* provider = owner ? owner->getViewInterface() : nullptr;
    if (!port)
        return;
    keepText(unfoundParameters, i, nullptr);
    if (!parameter)
    {
        // The index -1 with false takes the port off the provider's list. The port's last value
        // stays, so getValue goes on returning it, while the range falls back to 0 to 1.
        if (provider)
            provider->connect(port, -1, false);
        port->parameter = nullptr;
        return;
    }
    // A refused parameter leaves the port's present binding as it was, because nothing of the port
    // has been changed yet.
    if (!port->definition || !port->definition->accepts(parameter->type))
    {
        AM_STD::log("trying to connect wrong parameter type! %s %d %s", getName(), i,
                    parameter->longName);
        return;
    }
    // A port moves: its entry under the parameter it showed goes first, so
    // that no change of that parameter reaches it any more.
    if (port->parameter && port->parameter != parameter && provider)
        provider->connect(port, -1, false);
    port->owner = this;
    port->parameter = parameter;
    // Meters are not connected: getValue fetches their value whenever it is asked. A missing
    // provider is no failure here; the parameter is then simply noted in the port.
    if (parameter->type != AM_ParamType::kMeter && provider &&
        !provider->connect(port, static_cast<int32_t>(parameter->ParamID), true))
    {
        AM_STD::log("Error: AM_ViewControl::connectParameterPort failed to connect the parameter, "
                    "will simply return. param: %s",
                    parameter->longName);
        return;
    }
    const uint32_t type = typeByte(*parameter);
    // A formatter that can already turn values into text is kept when the port is bound anew; only
    // types 1 and 2 get the generic one.
    if (!(port->formatter && port->formatter->isValueToString()) && (type == 1 || type == 2) &&
        owner)
        port->formatter = owner->findValueToStringObject("generic");
    // Fetches the present value at once, so that the control does not show an old one until the
    // parameter next changes.
    if (parameter->type != AM_ParamType::kNumberBlock && parameter->type != AM_ParamType::kMeter &&
        provider)
        setParameterValue(i, provider->getValuePointer(static_cast<int32_t>(parameter->ParamID)));
    // The label names the parameter of the first bound port: binding port 2 while port 0 is bound
    // leaves the text alone, binding port 0 sets it.
    for (int32_t before = 0; before < i; ++before)
        if (ports[static_cast<size_t>(before)].parameter)
            return;
    setParentLabelText(parameter->longName);
}

// Takes the ports off the provider's list, or puts them back, without forgetting their parameters:
// the parameter stays in the port and is what the way back relies on. Meters are passed over, as
// they were never listed.
void AM_ViewControl::holdPortConnections(bool out)
{
    AM_View_Interface* provider = owner ? owner->getViewInterface() : nullptr;
    for (int32_t i = 0; provider && i < portCount; ++i)
    {
        Port& port = ports[static_cast<size_t>(i)];
        const ParamInfo* parameter = port.parameter;
        if (!parameter || parameter->type == AM_ParamType::kMeter)
            continue;
        const auto index = static_cast<int32_t>(parameter->ParamID);
        // On the way back the value is fetched again, since changes made in the meantime did not
        // reach the port.
        if (out)
            provider->connect(&port, -1, false);
        else if (provider->connect(&port, index, true) &&
                 parameter->type != AM_ParamType::kNumberBlock)
            setParameterValue(i, provider->getValuePointer(index));
    }
}

// Moves each bound port to the parameter with the same short name in the given module, then does
// the same for everything inside. A port whose parameter has no counterpart there keeps its
// binding.
void AM_ViewControl::reconnectPorts(uint32_t moduleIndex, bool siblings)
{
    AM_View_Interface* provider = owner ? owner->getViewInterface() : nullptr;
    for (int32_t i = 0; provider && i < portCount; ++i)
    {
        // An unbound port yields no module and therefore no target, and is skipped below.
        const ParamInfo* present = ports[static_cast<size_t>(i)].parameter;
        const AM_ModuleInfo* module =
            present ? provider->getModuleInfo(static_cast<int32_t>(moduleIndex)) : nullptr;
        ParamInfo* moved =
            module ? provider->findParameter(module->shortName, present->shortName) : nullptr;
        if (!moved)
            continue;
        AM_STD::log("%s port %d reassigned to %s:%s", getName(), i, module->shortName,
                    moved->longName);
        // Unbinding first means that a target refused for its type leaves the port unbound and not
        // on the old module's parameter.
        connectParameterPort(i, nullptr);
        connectParameterPort(i, moved);
    }
    // The children are always walked with their siblings; the flag decides only about the siblings
    // of the control the call began with.
    if (AM_ViewControl* child = getFirstChildControl())
        child->reconnectPorts(moduleIndex, true);
    if (siblings)
        if (AM_ViewControl* sibling = getNextControl())
            sibling->reconnectPorts(moduleIndex, true);
}

// Message 68: ports counted from a base move to the same place counted from
// the new one.
void AM_ViewControl::rebasePorts(uint32_t relative, uint32_t newBase)
{
    AM_View_Interface* provider = owner ? owner->getViewInterface() : nullptr;
    for (int32_t i = 0; provider && i < portCount; ++i)
    {
        // With base 100 and parameter 105, a message with relative 5 and a new base of 200 leads
        // to parameter 205. A port already on the new base is skipped, so a repeated message
        // changes nothing.
        Port& port = ports[static_cast<size_t>(i)];
        if (!port.parameter || port.parameter->ParamID - port.base != relative ||
            port.base == newBase)
            continue;
        const auto target = static_cast<int32_t>(relative + newBase);
        // Looked up before anything is written, so a port whose target does not exist keeps its
        // base and parameter.
        ParamInfo* moved = provider->getParamInfo(target, false);
        if (!moved)
        {
            AM_STD::log("AM_ViewControl::rebase %s port %d: no parameter %d", getName(), i, target);
            continue;
        }
        port.base = newBase;
        provider->connect(&port, target, true);
        port.parameter = moved;
        setParameterValue(i, provider->getValuePointer(target));
    }
}

// ------------------------------------------------------------- queries

bool AM_ViewControl::isPortConnected(int32_t i)
{
    // The provider's list decides, not the parameter in the port: a bound meter, or a port held
    // out by holdPortConnections, still has its parameter.
    const Port* port = getPort(i);
    AM_View_Interface* provider = owner ? owner->getViewInterface() : nullptr;
    return port && provider && provider->isListed(port);
}

const AM_ViewControl::PortDefinition* AM_ViewControl::getPortDefinition(int32_t i) const
{
    return i >= 0 && i < portCount ? ports[static_cast<size_t>(i)].definition : nullptr;
}

// Returns the first port of that name; ports without a definition, and a null name, match nothing.
AM_ViewControl::Port* AM_ViewControl::findPort(const char* portName)
{
    for (Port& port : ports)
        if (portName && port.definition && std::strcmp(port.definition->name, portName) == 0)
            return &port;
    return nullptr;
}

AM_ViewControl::Port* AM_ViewControl::getPort(int32_t i)
{
    // Null for an index out of range, which callers have to test. The pointer leads into the ports
    // themselves, and other controls keep such pointers as listener links, so a port must not
    // change its address while it is linked.
    return i >= 0 && i < portCount ? &ports[static_cast<size_t>(i)] : nullptr;
}

// Passes the call up to the root. Each level hands on itself, so a parent hears of its direct
// child and not of the control where the call began.
void AM_ViewControl::notifyParent(AM_ViewControl* child)
{
    (void)child;
    if (AM_ViewControl* up = getParentControl())
        up->notifyParent(this);
}

void AM_ViewControl::notifyParentSecond(AM_ViewControl* child)
{
    notifyParent(child);
}

void AM_ViewControl::addPortListener(int32_t i, bool add)
{
    Port* port = getPort(i);
    if (!port)
        return;
    // The count decides in setParameterValue whether a value is sent to listeners at all, so each
    // add needs its matching removal; setListener makes both calls. A removal too many stops at 0.
    if (add)
        ++port->listenCount;
    else if (port->listenCount > 0)
        --port->listenCount;
}

const void* AM_ViewControl::getPortValuePointer(int32_t i)
{
    const Port* port = getPort(i);
    AM_View_Interface* provider = owner ? owner->getViewInterface() : nullptr;
    if (!port || !port->parameter || !provider)
        return nullptr;
    return provider->getValuePointer(static_cast<int32_t>(port->parameter->ParamID));
}

float AM_ViewControl::getValue(int32_t i)
{
    Port* port = getPort(i);
    if (!port)
    {
        AM_STD::log("AM_ViewControl::getValue( %d ) exceeds port in %s", i, getName());
        return 0.0f;
    }
    // No change of a meter is pushed to its port, so the value is read here, as the engine holds
    // it and without convertValue. If there is no pointer, the last value read is returned.
    if (port->parameter && port->parameter->type == AM_ParamType::kMeter)
        if (const auto* value = static_cast<const float*>(getPortValuePointer(i)))
            port->value = *value;
    return port->value;
}

float AM_ViewControl::getMinValue(int32_t i)
{
    const Port* port = getPort(i);
    if (!port)
    {
        AM_STD::log("AM_ViewControl::getMinValue( %d ) exceeds port in %s", i, getName());
        return 0.0f;
    }
    // An unbound port has the range 0 to 1, here and in getMaxValue.
    return port->parameter ? port->parameter->minValue : 0.0f;
}

float AM_ViewControl::getMaxValue(int32_t i)
{
    const Port* port = getPort(i);
    if (!port)
    {
        AM_STD::log("AM_ViewControl::getMaxValue( %d ) exceeds port in %s", i, getName());
        return 0.0f;
    }
    return port->parameter ? port->parameter->maxValue : 1.0f;
}

// Gives the engine's own value, without the skew conversion. Because it goes through getParamInfo,
// an index out of range is logged, which getPortValuePointer does not do.
const float* AM_ViewControl::engineFloat(int32_t i)
{
    const ParamInfo* parameter = getParamInfo(i);
    AM_View_Interface* provider = owner ? owner->getViewInterface() : nullptr;
    return parameter && provider ? static_cast<const float*>(provider->getValuePointer(
                                       static_cast<int32_t>(parameter->ParamID)))
                                 : nullptr;
}

ParamInfo* AM_ViewControl::getParamInfo(int32_t i)
{
    const Port* port = getPort(i);
    if (!port)
    {
        AM_STD::log("AM_ViewControl::getParamInfo( %d ) exceeds port in %s", i, getName());
        return nullptr;
    }
    return port->parameter;
}

void AM_ViewControl::collectLearnablePorts(std::vector<ParamInfo*>& list)
{
    for (const Port& port : ports)
    {
        // Unbound ports hand null to the test. A parameter shown by two ports enters the list
        // twice.
        if (isLearnableParameter(port.parameter))
            list.push_back(port.parameter);
    }
}

// ---------------------------------------------------------- value flow

float AM_ViewControl::convertValue(int32_t i, int32_t direction, float v)
{
    const Port* port = getPort(i);
    // Without a parameter there is no range or skew, so the value passes through with no clamping
    // and no rounding.
    if (!port || !port->parameter)
        return v;
    const ParamInfo& info = *port->parameter;
    const float minimum = info.minValue;
    const float maximum = info.maxValue;
    // The size of the skew gives the curve, and its sign, read below, whether the curve is
    // mirrored about the middle.
    float a = std::fabs(info.skew);
    // A skew of 0 or of magnitude 1 and more (or none at all) has no
    // shaping to offer; it is taken as linear rather than dividing by zero.
    if (!(a > 0.0f && a < 1.0f))
        a = 0.5f;
    const bool bipolar = info.skew < 0.0f;
    // Brings the value to 0 to 1. A range of no width would divide by zero; it gives 0 here and
    // the minimum as the result. Values outside the range are clamped in the next step.
    float t = maximum != minimum ? (v - minimum) / (maximum - minimum) : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    // The two directions undo each other. With a skew of 0.25, direction 0 has c = 4 and takes 0.5
    // to 0.25; the other has c = 4/3 and takes 0.25 back to 0.5.
    const float c = direction == 0 ? 1.0f / a : 1.0f / (1.0f - a);
    float r = 0.0f;
    if (!bipolar)
        r = shape(t, c);
    else if (t > 0.5f)
        r = 0.5f + 0.5f * shape(2.0f * t - 1.0f, c);
    else
        r = 0.5f - 0.5f * shape(1.0f - 2.0f * t, c);
    float x = maximum != minimum ? minimum + (maximum - minimum) * r : minimum;
    const uint32_t type = typeByte(info);
    if (type == AM_ParamType::kInteger || type == AM_ParamType::kReference)
        x = std::floor(x + 0.5f);
    // Rounds to hundredths on the magnitude, so that both signs round alike: 0.126 gives 0.13 and
    // -0.126 gives -0.13. Finer steps do not survive the conversion.
    const float magnitude = std::round(std::fabs(x) * 100.0f);
    return x < 0.0f ? magnitude * -0.01f : magnitude * 0.01f;
}

// Takes a new value into the port, tells the listeners and repaints. It sends nothing to the
// provider; that is the part of sendParameterValue, and changeParameterValue does both.
void AM_ViewControl::setParameterValue(int32_t i, const void* value)
{
    Port* port = getPort(i);
    if (!port)
        return;
    // Only types up to 2 are read as a single float. For others, and for a null value, the port
    // keeps its number, but the message and the repaint below still take place.
    if (port->parameter && value && typeByte(*port->parameter) <= 2)
        port->value = convertValue(i, 0, *static_cast<const float*>(value));
    // Listeners get the value as it was passed in, not the converted one in the port. They compare
    // the argument with the index in the port's definition, so that index has to equal the port's
    // position. They must not write through the pointer, as the const is cast away only to fit the
    // message.
    if (port->listenCount != 0)
        sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kPortValue, static_cast<uint32_t>(i),
                    const_cast<void*>(value));
    invalidate();
}

void AM_ViewControl::changeParameterValue(int32_t i, const float* value)
{
    const Port* port = getPort(i);
    if (!port || !value)
        return;
    // Nothing to send without a parameter, but listeners of the port still hear of the value.
    if (!port->parameter)
    {
        setParameterValue(i, value);
        return;
    }
    const void* passed = value;
    float x = 0.0f;
    // A data block is no single float, so its pointer goes on untouched; for the other types the
    // converted number is passed from the local x, which lives until this method ends.
    if (typeByte(*port->parameter) != AM_ParamType::kDataBlock)
    {
        x = convertValue(i, 0, *value);
        const uint32_t type = typeByte(*port->parameter);
        if (type == AM_ParamType::kInteger || type == AM_ParamType::kReference)
            x = std::floor(x + 0.5f);
        passed = &x;
    }
    sendParameterValue(i, passed);
    setParameterValue(i, value);
}

// Passes the value on exactly as given, so the caller converts it beforehand, as
// changeParameterValue does.
void AM_ViewControl::sendParameterValue(int32_t i, const void* value)
{
    Port* port = getPort(i);
    AM_View_Interface* provider = owner ? owner->getViewInterface() : nullptr;
    if (!port || !port->parameter || !provider)
        return;
    // The first value of an open wheel run begins the host's gesture, which
    // the run's end ends (beginWheelGesture, endWheelGesture).
    if (wheelGestureOpen && wheelDriven && !dragging && !port->wheelGestureBegun &&
        wheelMovesPort(i))
    {
        // The gesture has to begin before the value is sent. The flag in the port keeps later
        // values of the same run from beginning it again.
        provider->parameterGesture(static_cast<int32_t>(port->parameter->ParamID), true);
        port->wheelGestureBegun = 1;
    }
    provider->view_setParameter(static_cast<int32_t>(port->parameter->ParamID), value);
    updateValueString(i, value);
}

void AM_ViewControl::updateValueString(int32_t i, const void* value)
{
    const Port* port = getPort(i);
    AM_View_Interface* provider = owner ? owner->getViewInterface() : nullptr;
    // A provider is found only through the owner, so the owner is not null once this test has
    // passed it.
    if (!port || !port->parameter || !port->formatter || !provider || owner->isRefreshRequested())
        return;
    AM_ValueHint* hint = owner->getValueHint(0);
    if (!hint)
        return;
    hint->module = provider->getModuleInfo(port->parameter->moduleIndex);
    AM_STD::sprintv(hint->longName, "%s", port->parameter->longName);
    port->formatter->valueToString(owner, port->parameter, static_cast<const float*>(value),
                                   hint->valueText, sizeof hint->valueText);
    // Shown last, when module, name and value text are all filled in.
    owner->setValueHintShown(0, true);
}

// ------------------------------------------------------ listener links

const AM_ViewControl::PortDefinition* AM_ViewControl::getListenerPort(int32_t k) const
{
    return k >= 0 && k < listenerCount && listenerDefinitions ? &listenerDefinitions[k] : nullptr;
}

AM_ViewControl::Port* AM_ViewControl::getListenerLink(int32_t k) const
{
    // Null means either an index out of range or a listener that follows nothing.
    return k >= 0 && k < listenerCount ? listenerLinks[static_cast<size_t>(k)] : nullptr;
}

void AM_ViewControl::setListener(int32_t k, Port* provider)
{
    if (k < 0 || k >= listenerCount)
    {
        AM_STD::log("AM_ViewControl::setListener( %d ) exceeds listeners in %s", k, getName());
        return;
    }
    keepText(unfoundListeners, k, nullptr);
    Port*& link = listenerLinks[static_cast<size_t>(k)];
    // The old provider's count goes down before the new one's goes up, so setting the same port
    // again leaves its count as it was. This calls into the old provider, so a control that goes
    // away has to announce it while it can still be called.
    if (link && link->owner && link->definition)
        link->owner->addPortListener(static_cast<int32_t>(link->definition->index), false);
    link = provider;
    if (link && link->owner && link->definition)
        link->owner->addPortListener(static_cast<int32_t>(link->definition->index), true);
}

// The base follows nothing. The kPortValue message calls this with the listener's slot and the
// sender's unconverted value, for each slot linked to the port that changed.
void AM_ViewControl::listenerValueChanged(int32_t, const void*) {}

int32_t AM_ViewControl::findListenerPort(const char* portName) const
{
    for (int32_t k = 0; portName && listenerDefinitions && k < listenerCount; ++k)
        if (std::strcmp(listenerDefinitions[k].name, portName) == 0)
            return k;
    return -1;
}

// Message 52: a control whose name begins with '_' offers the ports that
// the asking listener may listen to, in a submenu named after itself.
void AM_ViewControl::offerPortsTo(AM_Object* sender, uint32_t listener, void* pointer)
{
    auto* asking = dynamic_cast<AM_ViewControl*>(sender);
    // An empty name fails the test too, as its first character is the terminating zero.
    if ((state & AM_ControlState::kDeleted) != 0 || getName()[0] != '_' || !asking || !pointer ||
        !owner)
        return;
    AM_STD::log("potential PortProvider: %s", getName());
    const PortDefinition* wanted = asking->getListenerPort(static_cast<int32_t>(listener));
    if (!wanted)
        return;
    // The pointer carries the number of the menu to add to.
    const auto menu = static_cast<int32_t>(*static_cast<const uint32_t*>(pointer));
    int32_t subMenu = -1;
    for (int32_t i = 0; i < portCount; ++i)
    {
        AM_STD::log("testing for Port %d", i);
        const PortDefinition* own = ports[static_cast<size_t>(i)].definition;
        bool found = false;
        // One type in common is enough for a port to be offered.
        for (int32_t l = 0; own && l < wanted->typeCount; ++l)
        {
            for (int32_t p = 0; p < own->typeCount; ++p)
            {
                AM_STD::log("testing for ListenerParamType %d, being %d", i,
                            static_cast<int32_t>(wanted->types[l]));
                AM_STD::log("testing for ProviderParamType %d which is %d", i,
                            static_cast<int32_t>(own->types[p]));
                if (wanted->types[l] == own->types[p])
                    found = true;
                else
                    AM_STD::log("fail");
            }
        }
        if (!found)
            continue;
        AM_STD::log("found...");
        // Made at the first port that fits, so a control without any adds no empty submenu.
        if (subMenu < 0)
            subMenu = owner->addSubMenu(menu, getName(), this, true);
        // The listener's slot goes into the upper 16 bits and the command into the lower: slot 2
        // gives 2 * 65536 + 20 = 131092, which handleMenuCommand splits into index 2 and command
        // 20. The entry's data is the address of the port.
        owner->addMenuItem(subMenu, static_cast<int32_t>((listener << 16) | 20u), own->name,
                           nullptr, 0, reinterpret_cast<uint64_t>(&ports[static_cast<size_t>(i)]));
    }
}
