// The metadata block of the text preset and the core parameter reads that
// the writer and the state codec share.
#include "presets/AM_PresetWriterParts.h"

#include "presets/AM_MetadataReader.h"
#include "presets/AM_PresetWriter.h"

#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/AM_AudioObject.h"
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "AudioModulesFrame/framework/AM_ParaManOwner.h"
#include "AudioModulesFrame/framework/AM_RelaxedValue.h"

#include <cstring>

namespace AM_PresetWriterParts
{

namespace
{

struct MetaField
{
    AM_ParaMan::Metadata which;
    const char* key;
    bool escaped;
};

// The fields in the order they are written.
constexpr MetaField kFields[] = {
    {AM_ParaMan::kBank, "Bank:", true},
    {AM_ParaMan::kAuthor, "Author:", true},
    {AM_ParaMan::kDescription, "Description:", true},
    {AM_ParaMan::kUsage, "Usage:", true},
    {AM_ParaMan::kCategories, "Categories:", false},
    {AM_ParaMan::kFeatures, "Features:", false},
    {AM_ParaMan::kCharacter, "Character:", false},
};

constexpr size_t kMidiAKept = 254;
constexpr size_t kMidiPKept = 126;

// Read byte by byte with relaxed loads: a MIDI program change writes the
// texts so on the audio thread while a host may be saving the state.
std::string metadataText(AM_ParaMan& manager, AM_ParaMan::Metadata which)
{
    const char* text = manager.getMetadata(which);
    const int32_t capacity = manager.getMetadataCapacity(which);
    std::string copy(capacity > 0 && text ? static_cast<size_t>(capacity) : 0, '\0');
    AM_Relaxed::loadBytes(copy.data(), text, copy.size());
    copy.resize(strnlen(copy.data(), copy.size()));
    return copy;
}

// Copies at most kept characters of text into the core text parameter,
// within its block.
void copyInto(char* target, int32_t targetBytes, const std::string& text, size_t kept)
{
    if (!target || targetBytes <= 0)
        return;
    size_t n = text.size() < kept ? text.size() : kept;
    if (n > static_cast<size_t>(targetBytes) - 1)
        n = static_cast<size_t>(targetBytes) - 1;
    std::memcpy(target, text.data(), n);
    target[n] = 0;
}

// The first author of the sound, and the file under which somebody else
// first saved it.
void fillMidiFields(AM_ParaMan& manager, const std::string& author)
{
    int32_t bytesA = 0;
    int32_t bytesP = 0;
    int32_t bytesFile = 0;
    char* midiA = coreText(manager, AM_Core::kMidiAParam, &bytesA);
    char* midiP = coreText(manager, AM_Core::kMidiPParam, &bytesP);
    const char* file = coreText(manager, AM_Core::kPatchFileName, &bytesFile);
    if (!midiA || bytesA <= 0)
        return;
    if (midiA[0] == 0)
        copyInto(midiA, bytesA, author, kMidiAKept);
    if (midiP && midiP[0] == 0 && author != std::string(midiA, strnlen(midiA, bytesA)))
        copyInto(midiP, bytesP,
                 file ? std::string(file, strnlen(file, static_cast<size_t>(bytesFile)))
                      : std::string(),
                 kMidiPKept);
}

} // namespace

int32_t coreInt(AM_ParaMan& manager, AM_Core::Fixed fixed)
{
    const int32_t id = manager.getParameterBase() + manager.getCoreLayout().firstFixed() + fixed;
    return AM_PresetWriter::roundValue(manager.getParameterValue(id, false));
}

char* coreText(AM_ParaMan& manager, AM_Core::Fixed fixed, int32_t* bytes)
{
    const int32_t local = manager.getCoreLayout().firstFixed() + fixed;
    const int32_t id = manager.getParameterBase() + local;
    if (bytes)
        *bytes = 0;
    if (id < 0 || id >= manager.getNumParams())
        return nullptr;
    if (bytes)
        *bytes = blockSize(manager.getParamsInfo()[id]);
    return static_cast<char*>(manager.getParameterPointer(local));
}

const char* moduleShortName(AM_ParaMan& manager, int32_t module)
{
    const AM_ModuleInfo* entry =
        manager.getManager() ? manager.getManager()->getModuleInfo(module) : nullptr;
    return entry ? entry->shortName : "";
}

int32_t blockSize(const ParamInfo& info)
{
    if (!(info.maxValue > 0.0f))
        return 0;
    if (info.maxValue >= 2147483520.0f)
        return INT32_MAX - 16;
    return static_cast<int32_t>(info.maxValue);
}

void writeMetadata(AM_ParaMan& manager, const Output& out)
{
    bool anySet = false;
    for (const MetaField& field : kFields)
    {
        const char* text = manager.getMetadata(field.which);
        if (!text)
            return;
        // The first byte with a relaxed load, as metadataText reads them.
        uint8_t first = 0;
        AM_Relaxed::loadBytes(&first, text, 1);
        anySet = anySet || first != 0;
    }
    if (!anySet)
        return;
    out.put("/*@Meta\n\n");
    for (const MetaField& field : kFields)
    {
        const std::string text = metadataText(manager, field.which);
        if (text.empty())
            continue;
        // The author as it reads back, so that the first save and every
        // later one fill the fields alike.
        if (field.which == AM_ParaMan::kAuthor)
            fillMidiFields(manager, AM_Parser::withCrLfBreaks(text));
        // A tag list has no escapes: it ends at a line break, so that its
        // closing quote stays the one at the end of its line.
        out.put(std::string(field.key) + "\n'" +
                (field.escaped ? AM_Parser::escapeMetaText(text)
                               : text.substr(0, text.find_first_of("\r\n"))) +
                "'\n\n");
    }
    out.put("*/\n\n");
}

} // namespace AM_PresetWriterParts
