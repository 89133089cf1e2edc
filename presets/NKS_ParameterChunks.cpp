// The parameter assignment and plug-in info chunks.
#include "presets/NKS_ParameterChunks.h"

#include "presets/NKS_MsgPackForms.h"

namespace
{

// Holds one shared definition object for each key of the two flat chunks and writes such a chunk
// as a msgpack map. The accessors and fillValues give out the same objects, so the address that
// validateState looks up is the one a caller stores a value under.
struct SlotDefinitions
{
    ParameterAssignmetChunkProperty id{"id", kMsgPackInt, false};
    ParameterAssignmetChunkProperty name{"name", kMsgPackString, true};
    ParameterAssignmetChunkProperty section{"section", kMsgPackString, false};
    ParameterAssignmetChunkProperty autoname{"autoname", kMsgPackBool, false};
    ParameterAssignmetChunkProperty vflag{"vflag", kMsgPackBool, false};
};

const SlotDefinitions& slotDefinitions()
{
    // Built on the first call, so the accessors also work while other files' statics are still
    // being initialized.
    static const SlotDefinitions all;
    return all;
}

const PluginInfoChunkProperty& vstMagicDefinition()
{
    static const PluginInfoChunkProperty definition{"VST.magic", kMsgPackInt, false};
    return definition;
}

} // namespace

const ParameterAssignmetChunkProperty& ParameterAssignmetChunkProperty::id()
{
    return slotDefinitions().id;
}
const ParameterAssignmetChunkProperty& ParameterAssignmetChunkProperty::name()
{
    return slotDefinitions().name;
}
const ParameterAssignmetChunkProperty& ParameterAssignmetChunkProperty::section()
{
    return slotDefinitions().section;
}
const ParameterAssignmetChunkProperty& ParameterAssignmetChunkProperty::autoname()
{
    return slotDefinitions().autoname;
}
const ParameterAssignmetChunkProperty& ParameterAssignmetChunkProperty::vflag()
{
    return slotDefinitions().vflag;
}

void ParameterAssignmetChunkProperty::fillValues(std::vector<const SmartEnum*>& list) const
{
    const SlotDefinitions& d = slotDefinitions();
    // Keeps the slot keys in their documented write order; the assignment replaces what the list
    // held.
    list = {&d.id, &d.name, &d.section, &d.autoname, &d.vflag};
}

const PluginInfoChunkProperty& PluginInfoChunkProperty::vstMagic()
{
    return vstMagicDefinition();
}

void PluginInfoChunkProperty::fillValues(std::vector<const SmartEnum*>& list) const
{
    list = {&vstMagicDefinition()};
}

uint32_t writeFlatChunk(const MsgPackChunk& chunk, std::string& stream)
{
    // A statement of its own, because the operands of + have no fixed evaluation order and the
    // header must precede the values. Two pairs give the single byte 0x82, so the result is 1 plus
    // the values' bytes.
    const uint32_t written =
        NKS_MsgPack::appendMapHeader(stream, static_cast<uint32_t>(chunk.getPairs().size()));
    return written + chunk.writeProperties(stream);
}

uint32_t ParameterAssignmetChunk::write(std::string& stream) const
{
    return writeFlatChunk(*this, stream);
}

uint32_t PluginInfoChunk::write(std::string& stream) const
{
    return writeFlatChunk(*this, stream);
}

bool PluginInfoChunk::validateState() const
{
    // Only presence counts: a stored 0 passes too.
    return findPair(&PluginInfoChunkProperty::vstMagic()) != nullptr;
}
