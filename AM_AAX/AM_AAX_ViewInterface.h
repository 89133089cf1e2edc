// The editor-side parameter provider of the AAX editor: the editor may not
// share the engine's memory, so descriptors, module records, value texts,
// the product descriptor and unpublished values travel through the effect's
// custom-data blocks, and published values through the host's automation
// (SetParameterNormalizedValue with the identifier in lower-case
// hexadecimal, normalised and clamped to 0..1, 0 for an empty range),
// framed by TouchParameter and ReleaseParameter. The provider registers
// itself with the effect by its checked handle for its whole life.
//
// Thread: user interface (the host's main thread).
#pragma once

#include "AM_AAX/AM_AAX_CustomData.h"
#include "AM_View/AM_HostHeldSize.h"
#include "AM_View/AM_View_Interface.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <cstdint>
#include <optional>
#include <vector>

class AAX_IEffectParameters;
class AM_AAX_EffectGUI_Win;

class AM_AAX_ViewInterface : public AM_View_Interface, public AM_AAX_ViewSeam
{
public:
    // The modifier set of a parameter click the host handles itself: the
    // secondary button or command key with Control and Alt.
    static constexpr uint32_t kHostClickModifiers = 14;

    // effect: the effect's parameters object; gui: the editor object that
    // owns the provider (its view container answers sizes and modifiers).
    AM_AAX_ViewInterface(AAX_IEffectParameters* effect, AM_AAX_EffectGUI_Win* gui,
                         void* parentWindow);
    // Deregisters.
    ~AM_AAX_ViewInterface() override;

    // ---------------------------------------------- provider face
    ParamInfo* getParamInfo(int32_t index, bool published) override;
    // All: the copies; published: the published count.
    int32_t getNumParameters(bool published) override;
    int32_t getNumModules() override { return moduleCount; }
    // Loads the copies through custom data, runs the common set-up, builds
    // the published table, registers with the effect and, when the effect
    // runs in this process, fetches its audio manager.
    void attachViewMan(AM_ViewMan* manager) override;
    void detach() override;
    AM_AudioMan* getAudioMan() override { return audioMan; }
    void view_setParameter(int32_t index, const void* value) override;
    const void* getValuePointer(int32_t index) override;
    void getValueString(int32_t index, const float* value, char* text, size_t textBytes) override;
    void hostGesture(int32_t index, bool begin) override;
    bool handleParameterMouseDown(int32_t index, uint32_t modifiers) override;
    // Asks the host's container for the size; a size it refuses leaves its
    // window as it was and the editor returns to the theme and the scale it
    // had there (to the largest smaller size the host takes when it refused
    // the opening size), which the stored "GFile" and "GScale" then hold.
    void sizeEditor(int32_t widthPx, int32_t heightPx) override;
    void getProductInfo(ProcessDescription& out) override;
    std::vector<uint8_t> getFxpChunk() override { return {}; }
    // The engine state through custom data (its size first, logged "State
    // size %d"), with a module preset list's module selected meanwhile.
    std::vector<uint8_t> getStateInfo(const char* moduleName) override;
    // The state to the effect through custom data (with the module
    // selected), then every parameter's value to the controls (meters and
    // internal or unstored ones left out).
    void setStateInfo(const void* data, int32_t size, const char* moduleName) override;
    // A preset file's state: checked by the engine as a preset file when it
    // runs in this process, else by the effect as a state.
    std::string loadPresetFileState(const void* data, int32_t size,
                                    const char* moduleName) override;
    uint32_t getStateLoadCount() override;
    void nativePresetChanged(const char* name) override;

    // ---------------------------------------------- effect seam
    using AM_View_Interface::extern_setParameter;
    void extern_setParameter(int32_t index, const float* value, bool published) override;
    void presentPresetChanged() override;
    // The message to the editor's addressees, as the other formats' editors
    // dispatch the messages they read.
    void receiveInterCom(const AM_InterComMessage& message) override;

    // The host's ParameterUpdated: the identifier is the published index
    // in hexadecimal; its control shows the current value unless it is a
    // meter or flagged not to be refreshed. The master bypass's identifier
    // is taken with nothing to refresh; any other with anything but 1 to 8
    // hexadecimal digits is refused (false, logged).
    bool parameterUpdated(const char* identifier);
    // The published index of an internal one, -1 when it is not published.
    int32_t publishedIndexOf(int32_t internal) const;
    // The host's normalised value: (value − min) / (max − min) clamped to
    // 0..1; 0 for an empty range.
    static double normalise(const ParamInfo& info, float value);

private:
    bool fetchBlock(uint32_t id, std::vector<uint8_t>& bytes, const char* sizeFailure,
                    const char* dataFailure);
    void registerWithEffect(bool on);
    // Asks the host for a published parameter's value and notes the request
    // while the host has not applied it.
    void requestHostValue(const ParamInfo& info, const char* identifier, float value);
    // After a state or preset load every control shows the engine's values.
    void forgetRequests();
    const char* identifierOf(int32_t internal) const;

    AAX_IEffectParameters* effect;
    AM_AAX_EffectGUI_Win* gui;
    void* parent;
    AM_AudioMan* audioMan = nullptr;
    int32_t moduleCount = 0;
    std::vector<ParamInfo> descriptors;
    std::vector<int32_t> published;   // published index → internal
    std::vector<int32_t> publishedOf; // internal → published, -1
    std::vector<uint8_t> dataBuffer;
    // A value of a published parameter the editor asked the host for, with
    // the host's normalised value when it was asked: the host applies the
    // request in its own time, and until the host's value moves the control
    // and the undo history see the value asked for.
    struct Requested
    {
        float value;
        double hostValue;
    };
    std::vector<std::optional<Requested>> requested; // internal → request
    float valueCache = 0.0f;
    bool registered = false;
    // The editor's scale and theme at the size the host's container last
    // took.
    AM_HostHeldSize heldSize;
};
