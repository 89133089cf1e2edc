// The developer dump of a state as a source text that declares it as a
// byte array, and the product's support folder it is written to.
#include "presets/AM_PresetStateCodec.h"

#include "AM_Files/AM_SafeWrite.h"
#include "AudioModulesFrame/engine/AM_AudioManager.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "platform/AM_KnownFolders.h"

#include <boost/filesystem/operations.hpp>
#include <boost/system/error_code.hpp>

#include <string>

namespace
{

// The source text: the size, then every byte as a signed number followed by
// a comma, 32 to a line.
std::string dumpText(const char* state, int32_t size)
{
    std::string text = "int initStateSize = " + std::to_string(size) + ";\n\n";
    text += "char init_state[] = {\n";
    for (int32_t i = 0; i < size; ++i)
    {
        if (i % 32 == 0)
            text += '\n';
        text += std::to_string(static_cast<int>(static_cast<signed char>(state[i])));
        text += ',';
    }
    text += "\n};\n\n";
    return text;
}

} // namespace

void AM_PresetStateCodec::writeDeveloperDump(AM_ParaMan& manager, const char* state, int32_t size)
{
    AM_STD::log("kAM_Override_PrintBinaryState");
    AM_ParaManOwner* owner = manager.getManager();
    const char* product = owner && owner->getProductName() ? owner->getProductName() : "";
    uint32_t version = 0;
    if (auto* audioManager = dynamic_cast<AM_AudioMan*>(owner))
        version = audioManager->getProductDescriptor()->versionWord;
    char hex[16];
    AM_STD::sprintv(hex, "%X", version);
    const boost::filesystem::path folder = AM_Presets::supportFolder();
    boost::system::error_code error;
    if (!folder.empty())
        boost::filesystem::create_directories(folder, error);
    if (folder.empty() || error ||
        !AM_SafeWrite::writeWholeFile(folder / (std::string(product) + "." + hex + ".state.h"),
                                      dumpText(state, size)))
        AM_STD::log("can't do that file thing\n");
}

namespace AM_Presets
{

boost::filesystem::path supportFolder()
{
    const auto dataHome = AM_Platform::knownFolder(AM_Platform::KnownFolder::DataHome);
    if (!dataHome)
        return {};
    return boost::filesystem::path(*dataHome) / "vexo" / "QuintarXR";
}

} // namespace AM_Presets
