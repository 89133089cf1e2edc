// The preset library's face of an audio manager in the same process: named
// parameters, the state text through the same checked path the hosts load
// their states through, module presets through the selected module, and the
// host format's own preset file image.
//
// Thread: user interface (the audio manager's state calls are safe while
// its audio thread renders).
#pragma once

#include "presets/library/AM_PresetLibraryHost.h"

#include <cstdint>
#include <string>

class AM_AudioMan;

class AM_AudioManPresetEngine : public AM_PresetLibraryEngine
{
public:
    // Whether the host format has a preset file of its own: VST 2 and VST3
    // write an opaque-chunk program file, AAX none.
    enum class HostFormat
    {
        programFile,
        none,
    };

    // The audio manager must outlive the face.
    explicit AM_AudioManPresetEngine(AM_AudioMan& audioMan,
                                     HostFormat hostFormat = HostFormat::programFile);

    AM_LibraryProduct getProductDescriptor() override;
    std::optional<ParameterID> findParameter(const char* moduleName,
                                             const char* parameterName) override;
    std::string getParameterText(ParameterID parameter) override;
    void setParameterText(ParameterID parameter, std::string_view text) override;
    float getParameterValue(ParameterID parameter) override;
    void setParameterValue(ParameterID parameter, float value) override;
    void setParameterData(ParameterID parameter, const void* data, size_t bytes) override;
    // The bytes of a preset file: a state the engine's checker refuses
    // changes nothing and answers false, its reason kept for stateRefusal.
    // A text needs no terminating zero. Any name but "Presets" loads a
    // module preset into that module.
    bool setStateInfo(const char* data, size_t bytes, const std::string& name) override;
    std::string stateRefusal() override { return refusal; }
    std::string getStateInfo(const std::string& moduleName) override;
    // The 60-byte "CcnK"/"FPCh" header with the plug-in ID and the name of
    // the target file (its stem: a copy saved beside the current preset
    // names itself), then the native preset text; empty for a host format
    // without preset files.
    std::string getHostPresetData(const boost::filesystem::path& target) override;
    // This product has no rack patches: always empty.
    std::string getRackPatch() override { return {}; }
    int32_t getPresetFormat() override { return presetFormat; }
    void setPresetFormat(int32_t code) { presetFormat = code; }
    std::string getPresetExtension() override { return "qxp"; }
    std::optional<int32_t> findModuleByName(const std::string& moduleName) override;
    // The engine has no controls to refresh.
    void refreshModuleControls(int32_t /*moduleNumber*/) override {}
    // Writes "\@addressee\#subject\+body" into "iCom"/"iMSG".
    void sendInterComMessage(const char* addressee, const char* subject, const char* body) override;

private:
    // The module's directory position for a module preset, or -1.
    int32_t modulePosition(const std::string& moduleName);
    void selectModule(int32_t position);

    AM_AudioMan& audioMan;
    HostFormat hostFormat;
    int32_t presetFormat = 1;
    std::string refusal;
};

// The opaque-chunk program file image of a VST 2 preset: the big-endian
// header ("CcnK", byte size, "FPCh", version 1, plug-in ID and version, the
// count word (one program by default; the editor writes its published
// parameter count), the 28-byte name field, the chunk size) followed by the
// text.
std::string makeProgramFileImage(uint32_t pluginID, uint32_t pluginVersion, const std::string& name,
                                 const std::string& text, uint32_t countWord = 1);
// Writes name into the 28-byte name field of such an image: cut to at most
// 27 bytes before a character, never inside one, zero-padded, "init" for an
// empty name. An image without the "CcnK"/"FPCh" header stays as it is.
void setProgramFileName(std::string& image, const std::string& name);
