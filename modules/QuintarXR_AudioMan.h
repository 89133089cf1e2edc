// The audio manager of the product: it names the instance, counts the live
// instances of the process, builds the fixed patch of seventeen modules,
// adapts the gathered parameter table to the product and hands the built-in
// initial preset to the state parser. Everything that depends on the plug-in
// identifier acts only for the product's identifier "vQXR"; with any other
// identifier the object is a bare AM_AudioMan without modules.
//
// Thread: construction, engage (createModules, adjustParameters,
// loadInitialState) and destruction on the thread that creates the
// instance; several instances may be created and destroyed on different
// threads at once. Rendering is the base's.
#pragma once

#include "AudioModulesFrame/engine/AM_AudioManager.h"
#include "AudioModulesFrame/engine/AM_PluginDefinition.h"

#include <cstdint>

class AM_String32;

class AM_ModMapper;

class QuintarXR_AudioMan : public AM_AudioMan
{
public:
    static constexpr uint32_t kPluginID = AM_fourCharCode("vQXR");
    // The main loop's channel count the product engages with.
    static constexpr uint32_t kOutputChannels = 10;
    static constexpr int32_t kSharedTableBytes = 512;
    static constexpr int32_t kProductNumber = 5;
    static constexpr uint32_t kVersionWord = 0x10001;
    static constexpr int32_t kTriggerSourceCount = 5;
    // The work channel of a voice's first audio output (the second is the
    // next one): apart from channels 0 and 1, where the voice mixers sum
    // every voice into the voice circuit's stereo output.
    static constexpr int32_t kVoiceAudioChannel = 2;

    // Registers the identifier in the instance records (a full table leaves
    // the instance uncounted, with an ALERT line), takes the bus counts of its definition row
    // (without one: "ALERT! No plug-in definition for Plug-In ID %X"), names
    // the product and, as the first live instance of the process, fills the
    // shared table with 0xFF.
    explicit QuintarXR_AudioMan(uint32_t pluginID);
    // Counts the instance out; the base gives up its record.
    ~QuintarXR_AudioMan() override;

    // The patch: the voice circuit with the envelopes, the LFO, the
    // modulation mapper, the oscillator voice with its six children and the
    // two voice mixers, then the sequencer, the scope and the delay in the
    // main loop. Nothing for another identifier.
    void createModules() override;
    // The parameter manager's hook after it gathered the table: runs
    // setupParameters.
    void adjustParameters() override;
    // The end of engage: runs loadDefaultState.
    void loadInitialState() override;
    // Thread: the timer's (user interface). Builds the tap maps the
    // modulation mapper asked for from the audio thread.
    void onTimerElapsed(double elapsedMs) override;

    // The product's edits of the gathered table: hides, MIDI-learn hides,
    // automatable multiples, then descriptor edits (defaults, pinned
    // selectors, long names, selector maxima up to "CV2"). A missing
    // parameter among the descriptor edits is logged and ends the edits; the
    // flag edits log their own failures and go on. Nothing for another
    // identifier.
    void setupParameters();
    // Hands the built-in initial preset to setStateInfo (mode 0). Nothing for
    // another identifier.
    void loadDefaultState();

    // Thread: any. The process-wide table of kSharedTableBytes bytes for the
    // product's identifier, else null.
    virtual uint8_t* getSharedTable();

    bool isProduct() const { return getPluginID() == kPluginID; }

    // Thread: any. Live instances of this class in the process.
    static int32_t liveInstanceCount();
    // Thread: any. "1.0.1", kept for the process.
    static const char* versionText();
    // The product's notice line.
    static const char* noticeText();
    // Thread: any. The trigger-source names of the envelopes ("Gate", "Loop", "LFO1",
    // "ModSeq1", "ModSeq2"), filled once per process.
    static const AM_String32* triggerSourceNames();

    // The built-in initial preset: a state text of initialPresetLength()
    // bytes, the last two of them NUL.
    static const char* initialPreset();
    static int32_t initialPresetLength();

private:
    void nameProduct();
    AM_ModMapper* mapper = nullptr;
    // The descriptor edits of setupParameters; false after the failure that
    // ends them.
    bool editDescriptors();
    bool pinSelector(const char* parameterName, const char* sourceName, const char* failure);
    bool limitToSource(const char* moduleName, const char* parameterName, float maximum,
                       const char* failure);
};
