// The in-process engine face of the preset library.
#include "presets/library/AM_AudioManPresetEngine.h"

#include "AudioModulesFrame/engine/AM_AudioManager.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "presets/AM_PresetStateCodec.h"

#include <cstring>
#include <vector>

namespace
{

// Lets the preset library work on the audio manager of the same process: it reads and writes
// parameters, saves and loads states, and wraps a state in a host program file. Parameters are
// found by module and name first, and the resulting ID is then passed to the getters and setters.
// Whole states and single-module presets share the same calls, told apart by the module name.
// Loading a module preset selects that module for the duration of the call and deselects it
// afterwards. The reason for a failed load stays in refusal until the next load.
constexpr const char* kLibraryModule = "Presets";
constexpr size_t kInterComNameChars = 32;
// Seven four-byte fields come before the name: 7 * 4 = 28.
constexpr size_t kProgramNameOffset = 28;
constexpr size_t kProgramNameField = 28;
// 28 bytes before the name, 28 for the name and 4 for the text length. The fields appended in
// makeProgramFileImage() have to add up to this.
constexpr size_t kProgramHeaderBytes = 60;

void putBigEndian(std::string& out, uint32_t value)
{
    // Shifting from the top byte down makes the result independent of the machine's byte order:
    // 0x01020304 is appended as 01 02 03 04.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

size_t blockBytes(const ParamInfo& info)
{
    // For a text block maxValue carries the block size in bytes. Values below 1 become 0 before
    // the cast, because converting a negative float to an unsigned type is undefined.
    return info.maxValue >= 1.0f ? static_cast<size_t>(info.maxValue) : 0;
}

} // namespace

std::string makeProgramFileImage(uint32_t pluginID, uint32_t pluginVersion, const std::string& name,
                                 const std::string& text, uint32_t countWord)
{
    std::string image;
    image.reserve(kProgramHeaderBytes + text.size());
    image.append("CcnK");
    // The size field counts what follows the first 8 bytes, so a text of 100 bytes gives 60 - 8 +
    // 100 = 152.
    putBigEndian(image, static_cast<uint32_t>(kProgramHeaderBytes - 8 + text.size()));
    image.append("FPCh");
    putBigEndian(image, 1);
    putBigEndian(image, pluginID);
    putBigEndian(image, pluginVersion);
    putBigEndian(image, countWord);
    image.append(kProgramNameField, '\0');
    putBigEndian(image, static_cast<uint32_t>(text.size()));
    image.append(text);
    // Has to come after the header is complete, since setProgramFileName() ignores an image
    // shorter than 60 bytes. With an empty text the image is exactly 60 and still passes.
    setProgramFileName(image, name);
    return image;
}

void setProgramFileName(std::string& image, const std::string& name)
{
    // An image that is too short or has other markers is left unchanged.
    if (image.size() < kProgramHeaderBytes || image.compare(0, 4, "CcnK") != 0 ||
        image.compare(8, 4, "FPCh") != 0)
        return;
    const std::string& shown = name.empty() ? std::string("init") : name;
    // At most 27 of the 28 bytes are used, which keeps a terminating zero in the field.
    const size_t kept = AM_STD::utf8PrefixLength(shown.c_str(), kProgramNameField - 1);
    // Clearing the field first removes the rest of a longer earlier name. Both replacements keep
    // the length, so the text behind the field doesn't move.
    image.replace(kProgramNameOffset, kProgramNameField, kProgramNameField, '\0');
    image.replace(kProgramNameOffset, kept, shown, 0, kept);
}

AM_AudioManPresetEngine::AM_AudioManPresetEngine(AM_AudioMan& manager, HostFormat format)
    : audioMan(manager), hostFormat(format)
{
}

AM_LibraryProduct AM_AudioManPresetEngine::getProductDescriptor()
{
    const ProcessDescription& d = *audioMan.getProductDescriptor();
    return {d.makerName, d.productName, d.name, d.name, d.isInstrument != 0};
}

std::optional<AM_PresetLibraryEngine::ParameterID>
AM_AudioManPresetEngine::findParameter(const char* moduleName, const char* parameterName)
{
    const ParamInfo* info = audioMan.findParameter(moduleName, parameterName);
    return info ? std::optional<ParameterID>(info->ParamID) : std::nullopt;
}

std::string AM_AudioManPresetEngine::getParameterText(ParameterID parameter)
{
    const ParamInfo* info = audioMan.getParamInfo(static_cast<int32_t>(parameter), false);
    if (!info || info->type != AM_ParamType::kTextBlock)
        return {};
    const auto* stored = static_cast<const char*>(
        audioMan.getParameterValueComplex(static_cast<int32_t>(parameter)));
    if (!stored)
        return {};
    // The stored text need not end within its block.
    return std::string(stored, strnlen(stored, blockBytes(*info)));
}

void AM_AudioManPresetEngine::setParameterText(ParameterID parameter, std::string_view text)
{
    const ParamInfo* info = audioMan.getParamInfo(static_cast<int32_t>(parameter), false);
    // The zero size must be refused here, because block.size() - 1 below would wrap around.
    if (!info || info->type != AM_ParamType::kTextBlock || blockBytes(*info) == 0)
        return;
    std::vector<char> block(blockBytes(*info), 0);
    // A text longer than the block is cut before a character, not inside
    // one, so that a save of the block writes UTF-8.
    const std::string whole(text.substr(0, text.find('\0')));
    std::memcpy(block.data(), whole.data(),
                AM_STD::utf8PrefixLength(whole.c_str(), block.size() - 1));
    // The whole block is sent, zeros included, so nothing of a longer earlier text remains behind
    // the new one.
    audioMan.setParameterValueComplex(static_cast<int32_t>(parameter), block.data(),
                                      static_cast<uint32_t>(block.size()));
}

float AM_AudioManPresetEngine::getParameterValue(ParameterID parameter)
{
    return audioMan.getParameterValue(static_cast<int32_t>(parameter), false);
}

void AM_AudioManPresetEngine::setParameterValue(ParameterID parameter, float value)
{
    audioMan.setParameterValue(static_cast<int32_t>(parameter), value, false);
}

void AM_AudioManPresetEngine::setParameterData(ParameterID parameter, const void* data,
                                               size_t bytes)
{
    audioMan.setParameterValueComplex(static_cast<int32_t>(parameter), data,
                                      static_cast<uint32_t>(bytes));
}

int32_t AM_AudioManPresetEngine::modulePosition(const std::string& moduleName)
{
    // A negative position tells the callers to handle the whole state instead of one module.
    if (moduleName.empty() || moduleName == kLibraryModule)
        return -1;
    return audioMan.findModule(moduleName.c_str());
}

void AM_AudioManPresetEngine::selectModule(int32_t position)
{
    if (const auto id = findParameter("PCore", "SelMod"))
        setParameterValue(*id, static_cast<float>(position));
}

bool AM_AudioManPresetEngine::setStateInfo(const char* data, size_t bytes, const std::string& name)
{
    refusal.clear();
    // The manager takes the size as a signed 32-bit number, so a larger one must be refused before
    // the cast.
    if (bytes > static_cast<size_t>(INT32_MAX))
    {
        AM_STD::log("ERROR: a state of %zu bytes is too large to load", bytes);
        refusal = "it is too large";
        return false;
    }
    const int32_t position = modulePosition(name);
    // The position from findModule() only serves to look up the module info; what gets selected is
    // the moduleIndex stored there.
    if (position >= 0)
        selectModule(audioMan.getModuleInfo(position)->moduleIndex);
    // An empty text means success, anything else is the reason for the refusal. The selection
    // below is reset in both cases.
    refusal = audioMan.setPresetFileState(data, static_cast<int32_t>(bytes), 0);
    // A module left selected would make the host's next song state a module
    // preset of it.
    if (position >= 0)
        selectModule(0);
    return refusal.empty();
}

std::string AM_AudioManPresetEngine::getStateInfo(const std::string& moduleName)
{
    int32_t size = 0;
    const char* text = nullptr;
    const int32_t position = modulePosition(moduleName);
    if (position >= 0)
    {
        if (AM_ParaMan* paraMan = audioMan.getParaMan())
            text = AM_Presets::getModulePreset(
                *paraMan, audioMan.getModuleInfo(position)->moduleIndex, &size);
    }
    else
        text = audioMan.getStateInfo(&size, 0, nullptr);
    // Copied by length rather than up to a zero byte. Without a parameter manager text is still
    // null, and the result is an empty string.
    return text && size > 0 ? std::string(text, static_cast<size_t>(size)) : std::string();
}

std::string AM_AudioManPresetEngine::getHostPresetData(const boost::filesystem::path& target)
{
    if (hostFormat == HostFormat::none)
        return {};
    const std::string text = getStateInfo(kLibraryModule);
    const ProcessDescription& d = *audioMan.getProductDescriptor();
    // The program name is the file name without folder and extension: "Pads/Warm.fxp" gives
    // "Warm".
    return makeProgramFileImage(d.pluginID, d.versionWord, target.stem().string(), text);
}

std::optional<int32_t> AM_AudioManPresetEngine::findModuleByName(const std::string& moduleName)
{
    const int32_t position = audioMan.findModule(moduleName.c_str());
    if (position < 0)
        return std::nullopt;
    return audioMan.getModuleInfo(position)->moduleIndex;
}

void AM_AudioManPresetEngine::sendInterComMessage(const char* addressee, const char* subject,
                                                  const char* body)
{
    // Null becomes an empty string first, since strlen() must not be given null.
    addressee = addressee ? addressee : "";
    subject = subject ? subject : "";
    if (std::strlen(addressee) > kInterComNameChars || std::strlen(subject) > kInterComNameChars)
    {
        AM_STD::log("InterCom message refused: addressee and subject hold at most 32 characters");
        return;
    }
    const auto id = findParameter("iCom", "iMSG");
    if (!id)
    {
        AM_STD::log("CAN'T FIND iCom:iMSG");
        return;
    }
    // Addressee "Mixer", subject "Level" and body "3" give \@Mixer\#Level\+3. The body has no
    // limit of its own here, but setParameterText() cuts the joined message to the size of the
    // parameter's block.
    setParameterText(*id,
                     std::string("\\@") + addressee + "\\#" + subject + "\\+" + (body ? body : ""));
}
