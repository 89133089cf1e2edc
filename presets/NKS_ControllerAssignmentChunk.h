// The controller assignment chunk of an NKS file ("NICA"), also what the
// VST2 plug-in hands to an NKS host: pages of eight knob slots, filled from
// a file or from the instance's controller layout.
//
// Thread: one thread per chunk.
#pragma once

#include "AudioModulesFrame/engine/AM_ControllerLayout.h"
#include "presets/NKS_MsgPackChunk.h"
#include "presets/NKS_ParameterChunks.h"

#include <string>
#include <vector>

// The one key "ni8" (array, required; checked by the chunk).
class ControllerAssignmetChunkProperty final : public MsgPackKeyValuePairDefinition
{
public:
    using MsgPackKeyValuePairDefinition::MsgPackKeyValuePairDefinition;

    static const ControllerAssignmetChunkProperty& ni8();

protected:
    void fillValues(std::vector<const SmartEnum*>& list) const override;
};

class ControllerAssignmentChunk : public MsgPackChunk
{
public:
    static constexpr size_t kSlotsPerPage = 8;

    ControllerAssignmentChunk() : MsgPackChunk(ControllerAssignmetChunkProperty::ni8()) {}
    // One page of eight slots per layout page: slots reached by a layout
    // parameter get its id, label, "autoname" and "vflag" false, and the
    // section's label on the section's first parameter with a descriptor;
    // empty knobs are "unset", slots left over "unassigned". More than
    // eight parameters on a page log "Too many param on page %d, param %d"
    // and throw IndexOutOfBoundsException.
    explicit ControllerAssignmentChunk(const std::vector<AM_ControllerLayoutPage>& layout);

    // Validates first, then writes "ni8" with eight slots a page: a page
    // read with fewer slots is padded with "unassigned" slots, so that the
    // bytes always match the header. A page of more than eight slots throws
    // IndexOutOfBoundsException before anything is written.
    uint32_t write(std::string& stream) const override;
    // ValueNotSetException "no pages!" without pages; every slot needs its
    // "name"; equal section labels in a row on one page (unlabelled slots
    // between them do not part them) throw NotStandardConformException.
    bool validateState() const override;
    MsgPackChunk* getSubChunk(const std::string&) override { return nullptr; }
    // "ni8": one page per inner array, one slot preset to "unassigned" per
    // map among its first eight elements. Other keys are ignored.
    bool readArray(const std::string& key, const msgpack::object& value) override;

    std::vector<std::vector<ParameterAssignmetChunk>> pages;

private:
    // Slot j of page p, created as "unassigned" slots.
    ParameterAssignmetChunk& slotAt(size_t page, size_t slot);
    void fillPage(size_t pageIndex, const AM_ControllerLayoutPage& page);
};

// A slot holding only "name" = "unassigned".
ParameterAssignmetChunk unassignedSlot();
