// The instance's root circuit "main: Main Output": it ramps the four global
// controllers (ModWhl, PitchW, CtrlA, CtrlB) into their lanes of the
// modulation bus, applies the modulation routes of its circuit, runs its
// children once per chunk and takes the routes off again. Its own parameters
// are the output level that the renderer's gain stage applies, and the
// randomisation amount and trigger.
//
// Thread: construction and setup on the engaging thread; setParameter where
// the parameter manager sets parameters; the process function and the MIDI
// event receiver on the audio thread, without allocating or locking.
#pragma once

#include "AudioModulesFrame/framework/AM_Circuit.h"

#include <cstdint>

class AM_MainLoopCircuit : public AM_CircuitObject
{
public:
    static constexpr const char* kName = "main: Main Output";
    static constexpr int32_t kOwnCount = 3;
    static constexpr int32_t kControllers = 4; // ModWhl, PitchW, CtrlA, CtrlB
    // Differences below this are taken at once, without a ramp.
    static constexpr float kSnapDistance = 6.103888e-5f;

    // channels: the audio manager's output channel count. The circuit has 4
    // modulation sources and 4 lanes; its output level is 0 until the
    // parameter is first set.
    AM_MainLoopCircuit(AM_AudioOwner* owner, int32_t channels);

    // AM_Msg::kRouting with argument 1 is answered by sending it again with
    // argument kRoutingForwarded and the same payload to the audio manager;
    // every message then goes to the circuit.
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    // The three own values follow the circuit's data in its parameter block.
    int32_t getParameterBlockSize() override;
    ParamInfo* getParameterInfo(int32_t localIndex) override;
    int32_t getValueNames(int32_t localIndex, const AM_String32** names) override;
    void* getParameterPointer(int32_t localIndex) override;
    // Setting "RnDmB" (own parameter 2) to a value other than 0 logs
    // "randomizing...", randomises the circuit's modules by the amount held
    // in "RnDm" and sets "RnDmB" back to 0. Thread: where the parameter is
    // set (audio while the host renders).
    void setParameter(int32_t localIndex, float value, float sampleRate) override;
    AM_ProcessFunction getProcessFunction(AM_ProcessContext* context) override;
    // "ModWhl" 0x60002, "PitchW" 0x50003, "CtrlA" and "CtrlB" 0x70002.
    void getModSourceName(int32_t n, AM_ModSourceInfo* entry) override;
    // The circuit's set-up, then the first lane of the circuit is kept.
    void setup(AM_ProcessContext* context) override;
    // Thread: audio. Types 3, 2, 16 and 17 set the ModWhl, PitchW, CtrlA and
    // CtrlB targets to field2 and restart that controller's ramp; other
    // types, and values that are not finite (logged), are ignored.
    void receiveMidiEvent(int32_t type, int32_t id, float field1, float field2,
                          int32_t timestamp) override;

    // Thread: audio. The output level in percent, or 100 while the output
    // level is bypassed.
    float getOutputLevel();
    void setOutputLevelBypass(bool on) { outputLevelBypass = on ? 1 : 0; }
    // The same values under the names of the block-render paths.
    float getVolume() { return getOutputLevel(); }
    void setFullVolume(bool on) { setOutputLevelBypass(on); }

    // One global controller: the value it ramps to, the value reached and
    // the step per control value.
    struct Controller
    {
        float target;
        float current;
        float step;
    };
    const Controller& getController(int32_t c) const { return controllers[c & 3]; }
    int32_t getFirstLane() const { return firstLane; }

    // Thread: audio. The circuit's process function: controller ramps,
    // routes, children, routes taken off.
    static void processMainLoop(uint32_t* chunkOffset, uint32_t* chunkLength, AM_RunRecord* record,
                                AM_ProcessContext* context);

private:
    struct OwnValues
    {
        float output;
        float random;
        int32_t randomize;
        int32_t unused;
    };
    OwnValues* ownValues();
    // Ramps every controller over the chunk and writes its lane.
    void rampControllers(uint32_t chunkOffset, uint32_t chunkLength, AM_ProcessContext* context);
    static void runChildren(AM_MainLoopCircuit* circuit, AM_CircuitParams* header,
                            uint32_t* chunkOffset, uint32_t* chunkLength, AM_RunRecord* record,
                            AM_ProcessContext* context);

    uint8_t outputLevelBypass = 0;
    int32_t firstLane = 0;
    Controller controllers[kControllers] = {};
};
