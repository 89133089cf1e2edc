// The controller assignment chunk: reading pages from a file, building them
// from a controller layout, the NKS page rules and the msgpack form.
#include "presets/NKS_ControllerAssignmentChunk.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "presets/NKS_MsgPackForms.h"

namespace
{

// Keeps a table of pages and slots that is filled either from a controller layout through fillPage
// or from msgpack data through readArray, and is turned into bytes by write. Both ways start from
// unassignedSlot, so a slot that nothing fills still carries a name. validateState checks the
// pages, and write validates before the first byte is appended. The shared state is pages: built
// pages have exactly eight slots, read ones may have fewer.
const ControllerAssignmetChunkProperty& ni8Definition()
{
    // A function-local static gives one object, created on first use, so that ni8() and fillValues
    // hand out the same address.
    static const ControllerAssignmetChunkProperty definition{"ni8", kMsgPackArray, true};
    return definition;
}

const msgpack::object_array& arrayOf(const msgpack::object& object)
{
    // The union member via.array is meaningful only for the ARRAY type, so the type is checked
    // before it is read.
    if (object.type != msgpack::type::ARRAY)
        throw msgpack::type_error();
    return object.via.array;
}

[[noreturn]] void throwSlotOutOfBounds(size_t slot)
{
    throw IndexOutOfBoundsException(
        formatString("Error: index %d out of bounds, only 8 params exist", static_cast<int>(slot)));
}

} // namespace

const ControllerAssignmetChunkProperty& ControllerAssignmetChunkProperty::ni8()
{
    return ni8Definition();
}

void ControllerAssignmetChunkProperty::fillValues(std::vector<const SmartEnum*>& list) const
{
    list = {&ni8Definition()};
}

ParameterAssignmetChunk unassignedSlot()
{
    ParameterAssignmetChunk slot;
    slot.setStringValue(&ParameterAssignmetChunkProperty::name(), "unassigned");
    return slot;
}

ControllerAssignmentChunk::ControllerAssignmentChunk(
    const std::vector<AM_ControllerLayoutPage>& layout)
    : ControllerAssignmentChunk()
{
    for (size_t p = 0; p < layout.size(); ++p)
    {
        // The page must exist with all its slots before fillPage runs, because slotAt only looks
        // slots up and throws for a missing page.
        pages.emplace_back(kSlotsPerPage, unassignedSlot());
        fillPage(p, layout[p]);
    }
}

ParameterAssignmetChunk& ControllerAssignmentChunk::slotAt(size_t page, size_t slot)
{
    if (page >= pages.size())
        throw IndexOutOfBoundsException(
            formatString("Error: index %d out of bounds, only %d pages exist",
                         static_cast<int>(page), static_cast<int>(pages.size())));
    if (slot >= pages[page].size())
        throwSlotOutOfBounds(slot);
    return pages[page][slot];
}

void ControllerAssignmentChunk::fillPage(size_t pageIndex, const AM_ControllerLayoutPage& page)
{
    using Key = ParameterAssignmetChunkProperty;
    // j runs on across the sections of the page: with sections of 3 and 4 parameters the second
    // one fills slots 3 to 6.
    size_t j = 0;
    for (const AM_ControllerLayoutPageSection& section : page.sections)
    {
        bool sectionLabelled = false;
        for (const AM_ControllerLayoutParameter& parameter : section.parameters)
        {
            if (j >= kSlotsPerPage)
            {
                AM_STD::log("Too many param on page %d, param %d", static_cast<int>(pageIndex),
                            static_cast<int>(j));
                throwSlotOutOfBounds(j);
            }
            ParameterAssignmetChunk& slot = slotAt(pageIndex, j++);
            if (parameter.parameter)
            {
                slot.setIntValue(&Key::id(), static_cast<int32_t>(parameter.parameter->spare));
                slot.setStringValue(&Key::name(), parameter.name);
                if (!sectionLabelled)
                    slot.setStringValue(&Key::section(), section.name);
                // Set only for a parameter with a descriptor, so a section that begins with an
                // empty knob still gets its label on the next assigned one. Labelling every slot
                // would make validateState reject the page.
                sectionLabelled = true;
                AM_STD::log("added %s to section %s on page %s", parameter.name.c_str(),
                            section.name.c_str(), page.name.c_str());
            }
            else
            {
                slot.setStringValue(&Key::name(), "unset");
                AM_STD::log("added empty controller slot section %s on page %s",
                            section.name.c_str(), page.name.c_str());
            }
            slot.setBoolValue(&Key::autoname(), false);
            slot.setBoolValue(&Key::vflag(), false);
        }
    }
}

bool ControllerAssignmentChunk::validateState() const
{
    if (pages.empty())
        throw ValueNotSetException("no pages!");
    const auto* section = &ParameterAssignmetChunkProperty::section();
    for (const std::vector<ParameterAssignmetChunk>& page : pages)
    {
        std::string lastSection;
        for (const ParameterAssignmetChunk& slot : page)
        {
            slot.doValidateState();
            // An unlabelled slot leaves lastSection as it is: "Filter", none, "Filter" throws,
            // while "Filter", "Amp", "Filter" passes. A new page starts afresh.
            if (!slot.findPair(section))
                continue;
            const std::string& label = slot.getStringValue(section);
            if (!lastSection.empty() && lastSection == label)
                throw NotStandardConformException(
                    formatString("Two controllers with same section name \"%s\" next to each "
                                 "other, on the same page. NI really doesn't like that.. Death "
                                 "by snu snu!!",
                                 label.c_str()));
            lastSection = label;
        }
    }
    return true;
}

uint32_t ControllerAssignmentChunk::write(std::string& stream) const
{
    doValidateState();
    // Checked for all pages before anything is appended, because the inner array headers below
    // always announce eight slots and a ninth would break the encoding.
    for (const std::vector<ParameterAssignmetChunk>& page : pages)
        if (page.size() > kSlotsPerPage)
            throwSlotOutOfBounds(kSlotsPerPage);
    uint32_t written = NKS_MsgPack::appendMapHeader(stream, 1);
    written += NKS_MsgPack::appendString(stream, "ni8");
    written += NKS_MsgPack::appendArrayHeader(stream, static_cast<uint32_t>(pages.size()));
    const ParameterAssignmetChunk padding = unassignedSlot();
    for (const std::vector<ParameterAssignmetChunk>& page : pages)
    {
        written += NKS_MsgPack::appendArrayHeader(stream, kSlotsPerPage);
        for (const ParameterAssignmetChunk& slot : page)
            written += slot.write(stream);
        for (size_t j = page.size(); j < kSlotsPerPage; ++j)
            written += padding.write(stream);
    }
    return written;
}

bool ControllerAssignmentChunk::readArray(const std::string& key, const msgpack::object& value)
{
    if (key != "ni8")
        return true;
    const msgpack::object_array& outer = arrayOf(value);
    for (uint32_t p = 0; p < outer.size; ++p)
    {
        const msgpack::object_array& elements = arrayOf(outer.ptr[p]);
        // The reference stays valid because pages doesn't grow again until the next round.
        std::vector<ParameterAssignmetChunk>& page = pages.emplace_back();
        for (uint32_t j = 0; j < elements.size && j < kSlotsPerPage; ++j)
        {
            // Starting from an unassigned slot gives it a name before the map is parsed, and
            // validateState needs one.
            ParameterAssignmetChunk slot = unassignedSlot();
            slot.parseMap(elements.ptr[j]);
            page.push_back(slot);
        }
    }
    return true;
}
