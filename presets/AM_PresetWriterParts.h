// Helpers shared by the files of the text preset writer and the state
// codec: the report output, reads of the core parameters, module names and
// block sizes, and the metadata block.
#pragma once

#include "AudioModulesFrame/framework/AM_CoreModule.h"
#include "AudioModulesFrame/framework/AM_ParaManStateCodec.h"

#include <cstdint>
#include <string>

class AM_ParaMan;
struct ParamInfo;

namespace AM_PresetWriterParts
{

struct Output
{
    AM_SettingReport report;
    void* context;

    void put(const char* text) const { report(context, text); }
    void put(const std::string& text) const { report(context, text.c_str()); }
};

// The current value of a fixed core parameter, rounded.
int32_t coreInt(AM_ParaMan& manager, AM_Core::Fixed fixed);
// The storage of a fixed core text parameter and its size in bytes (the
// block size); null when it has none.
char* coreText(AM_ParaMan& manager, AM_Core::Fixed fixed, int32_t* bytes);
// The short name of a module from its directory record; "" when unknown.
const char* moduleShortName(AM_ParaMan& manager, int32_t module);
// A data block's size in bytes: its maximum truncated, 0 when negative.
int32_t blockSize(const ParamInfo& info);

// The metadata block, when some metadata field is set; fills "MidiA" and
// "MidiP" on the way (see AM_PresetWriter::createSetting).
void writeMetadata(AM_ParaMan& manager, const Output& out);

} // namespace AM_PresetWriterParts
