// The reference renders of the voice engine: a handful of scripted scenes
// that play the whole product (notes, controllers, parameter automation,
// step edits, retriggers, every voice mode) at several host block sizes and
// rates, and scenes that run the oscillator voice alone (both process
// functions, both qualities, pieces of every length). Their output is kept
// under tests/data/reference_renders/ and must come out bit for bit the
// same after any change that is meant to leave the sound alone.
//
// Every scene is rendered in a fresh process (reference_render_probe) so
// that the process-wide generators start from their load-time state.
//
// Header-only and free of GoogleTest, so that the probe can use it.
#pragma once

#include "modules/VoiceProcessRig.h"

#include "AudioModulesFrame/framework/AM_MainLoopCircuit.h"
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "modules/QuintarXR_AudioMan.h"
#include "modules/Quintar_OscSourceList.h"
#include "presets/AM_PresetParser.h"
#include "presets/AM_PresetStateCodec.h"

#include <xmmintrin.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qxr_test::reference
{

namespace S = Quintar_OscSourceList;

// ------------------------------------------------------------ scripts

// What a product scene does at a sample time: a MIDI message (at its
// offset within the host block), a parameter set through the manager's
// host path, a direct write into a parameter's storage (for values the
// descriptors' ranges keep a host from setting), or new mapper steps
// through the data-block path. Everything but MIDI happens before the host
// block that contains its time.
struct Action
{
    // The kind decides which fields count: kMidi reads bytes, kSet and kPoke read module,
    // parameter and value, and kSteps reads steps alone.
    enum Kind
    {
        kMidi,
        kSet,
        kPoke,
        kSteps,
    };
    // In samples from the start of the render, at the rate of the script that holds the action.
    uint32_t at = 0;
    Kind kind = kMidi;
    uint8_t bytes[3] = {};
    std::string module;
    std::string parameter;
    float value = 0.0f;
    std::vector<float> steps;
};

class Script
{
public:
    // The rate is needed from the start because ms() turns times into samples with it while the
    // scene is being written; renderScript later plays at this same rate.
    explicit Script(double rateHz) : rate(rateHz) {}

    // Fractions of a sample are dropped: 25 ms at 44100 Hz is 1102.5 and gives 1102.
    uint32_t ms(double milliseconds) const
    {
        return static_cast<uint32_t>(milliseconds * rate / 1000.0);
    }
    // Actions are appended in call order and need not be in time order. data2 stays 0 for messages
    // with a single data byte, such as channel pressure (0xD0).
    void midi(uint32_t at, uint8_t status, uint8_t data1, uint8_t data2 = 0)
    {
        Action a;
        a.at = at;
        a.kind = Action::kMidi;
        a.bytes[0] = status;
        a.bytes[1] = data1;
        a.bytes[2] = data2;
        actions.push_back(a);
    }
    void noteOn(uint32_t at, uint8_t key, uint8_t velocity) { midi(at, 0x90, key, velocity); }
    void noteOff(uint32_t at, uint8_t key) { midi(at, 0x80, key, 0); }
    // value -1 .. 1
    void bend(uint32_t at, float value)
    {
        // Maps the value to the 14-bit bend range around its centre 8192: -1 gives 1, 0 gives 8192
        // and 1 gives 16383. The low seven bits are sent first. For 0.5 the sum 12287.5 rounds to
        // 12288, which is sent as 0 and 96.
        const int32_t raw = static_cast<int32_t>(std::lround(8192.0 + value * 8191.0));
        midi(at, 0xE0, static_cast<uint8_t>(raw & 127), static_cast<uint8_t>(raw >> 7));
    }
    void set(uint32_t at, const char* module, const char* parameter, float value)
    {
        add(at, Action::kSet, module, parameter, value);
    }
    void poke(uint32_t at, const char* module, const char* parameter, float value)
    {
        add(at, Action::kPoke, module, parameter, value);
    }
    void steps(uint32_t at, std::vector<float> values)
    {
        Action a;
        a.at = at;
        a.kind = Action::kSteps;
        a.steps = std::move(values);
        actions.push_back(a);
    }

    // Times already converted by ms() do not follow a later change of this value.
    double rate;
    std::vector<Action> actions;

private:
    // The names are copied into strings, so a caller may pass the text of a temporary, as
    // sources() does for its step names.
    void add(uint32_t at, Action::Kind kind, const char* module, const char* parameter, float value)
    {
        Action a;
        a.at = at;
        a.kind = kind;
        a.module = module;
        a.parameter = parameter;
        a.value = value;
        actions.push_back(a);
    }
};

// A scene of the whole product.
struct ProductScene
{
    // The key by which renderScene finds the scene; it has to be unique among the product and the
    // voice scenes.
    const char* name;
    double rateHz;
    uint32_t hostBlock;
    double lengthMs;
    // Fills a script that already has the scene's rate, so one function can serve scenes with
    // different rates and block sizes.
    void (*write)(Script&);
};

// A scene of the oscillator voice alone: three voices, both qualities and
// both process functions.
struct VoiceScene
{
    const char* name;
    bool calibrated;
    int32_t quality;
    double lengthMs;
};

// The output of a scene: frames of `channels` interleaved floats, and what
// went wrong while it played (unknown names and the like).
struct Render
{
    // The size of samples has to stay a multiple of this; 0 means that nothing was rendered.
    int32_t channels = 0;
    std::vector<float> samples;
    // Playing goes on after an unknown name, so a render with entries here can still have its full
    // length and should not be taken for a good one.
    std::vector<std::string> errors;
};

// -------------------------------------------------------- product scenes

inline void chord(Script& s)
{
    // The value is an index into the voice counts and not the count itself.
    s.set(0, "VCC", "Voices", 5.0f); // 8 voices
    const uint8_t keys[] = {48, 52, 55, 59, 60, 64, 67, 71};
    const uint8_t velocities[] = {100, 90, 110, 70, 127, 60, 100, 95};
    const uint32_t offsets[] = {0, 5, 40, 100, 130, 200, 333, 500};
    // The offsets put note-ons at different places in a host block. Offset 100 is sample 36 of the
    // second block at 64 samples, while 333 is the very first sample of the second block at 333.
    for (int32_t i = 0; i < 8; ++i)
        s.noteOn(offsets[i], keys[i], velocities[i]);
    s.midi(s.ms(60), 0xB0, 1, 64);
    s.bend(s.ms(80), 0.5f);
    s.bend(s.ms(140), -0.25f);
    for (uint8_t key : {52, 59, 64})
        s.noteOff(s.ms(200), key);
    s.noteOn(s.ms(260), 52, 80);
    s.noteOn(s.ms(262) + 3, 48, 120); // a key that still sounds
    s.noteOn(s.ms(300), 74, 100);     // more notes than voices
    s.noteOn(s.ms(301), 76, 64);
    // Keys 59 and 64 are missing here because they were released at 200 ms and not pressed again.
    for (uint8_t key : {48, 52, 55, 60, 67, 71, 74, 76})
        s.noteOff(s.ms(360), key);
}

// Starts from a patch that links both oscillators, the multiple, the lag and the outputs, then
// steps the selectors through their values while notes are held, so that switching is exercised as
// well as each setting.
inline void oscFeatures(Script& s)
{
    s.set(0, "VCC", "Voices", 5.0f);
    s.set(0, "LFO1", "Sync", 0.0f);
    s.set(0, "LFO1", "Rate", 2.0f);
    s.set(0, "ENV2", "Atk", 5.0f);
    s.set(0, "ENV2", "Dec", 30.0f);
    s.set(0, "ENV2", "Sus", 40.0f);
    const struct
    {
        const char* module;
        const char* parameter;
        float value;
    } patch[] = {
        {"Osc1", "PDWv1", 1},
        {"Osc1", "PDWv2", 4},
        {"Osc1", "PDVal", 70},
        {"Osc1", "PDSrc", S::kLFO1Tri},
        {"Osc1", "PDDpt", 40},
        {"Osc1", "PMSrc", S::kOsc2},
        {"Osc1", "PMDpt", 30},
        {"Osc1", "FMSrc", S::kLFO1Sqr},
        {"Osc1", "FMDpt", 20},
        {"Osc1", "FMRes", 1},
        {"Osc1", "FType", 2},
        {"Osc1", "FVal", 1.5f},
        {"Osc1", "FSrc", S::kADSR2},
        {"Osc1", "FDpt", 2},
        {"Osc1", "Vol", 60},
        {"Osc1", "VMSc", S::kVelocity},
        {"Osc1", "VMDpt", 50},
        {"Osc1", "Phase", 25},
        {"Osc1", "Reset", 0},
        {"Osc2", "TMode", 1},
        {"Osc2", "Tune", 2},
        {"Osc2", "FineTy", 2},
        {"Osc2", "Fine", 10},
        {"Osc2", "PDWv1", 5},
        {"Osc2", "PDVal", 40},
        {"Osc2", "Reset", 2},
        {"Multi1", "In1A", S::kOsc1},
        {"Multi1", "In1B", S::kOsc2},
        {"Multi1", "InRM", S::kLag1A},
        {"Multi1", "Gain12", 70},
        {"Multi1", "In2A", S::kOsc1Raw},
        {"Multi1", "Gain34", 30},
        {"Lag1", "Input", S::kADSR1},
        {"Lag1", "Attack", 3},
        {"Lag1", "Release", 5},
        {"Lag1", "Input2", S::kAlternate},
        {"PhsIV", "OutSrc1", S::kMultiple1},
        {"PhsIV", "OutSrc2", S::kOsc2Raw},
        {"PhsIV", "VtoD", 30},
    };
    // The patch goes into the list before the notes. Both fall into the first host block, where
    // list order decides, so the notes start with the patch in place.
    for (const auto& p : patch)
        s.set(0, p.module, p.parameter, p.value);
    const uint8_t keys[] = {45, 57, 64, 69, 72, 76};
    // The first four keys start 17 samples apart with velocities 70, 85, 100 and 115; the other
    // two join after 100 ms.
    for (int32_t i = 0; i < 4; ++i)
        s.noteOn(static_cast<uint32_t>(17 * i), keys[i], static_cast<uint8_t>(70 + 15 * i));
    s.noteOn(s.ms(100), keys[4], 100);
    s.noteOn(s.ms(105), keys[5], 50);
    // Every shape, range, fractal type, pitch mode and reset mode in turn.
    for (int32_t k = 1; k < 18; ++k)
    {
        // One step each 25 ms, with a different modulus per selector so that the combinations keep
        // changing. At k = 4 (100 ms) PDWv1 is 4, PDWv2 is 20 % 9 = 2 and Tune is 28 % 24 = 4. The
        // factors 5 and 2 share no divisor with 9, so nine steps in a row visit all nine values of
        // PDWv2.
        const uint32_t at = s.ms(25.0 * k);
        s.set(at, "Osc1", "PDWv1", static_cast<float>(k % 8));
        s.set(at, "Osc1", "PDWv2", static_cast<float>((k * 5) % 9));
        s.set(at, "Osc1", "PMRes", static_cast<float>(k % 7));
        s.set(at, "Osc1", "FMRes", static_cast<float>(k % 3));
        s.set(at, "Osc1", "FType", static_cast<float>(k % 4));
        s.set(at, "Osc2", "TMode", static_cast<float>(k % 5));
        s.set(at, "Osc2", "Tune", static_cast<float>((k * 7) % 24));
        s.set(at, "Osc2", "FineTy", static_cast<float>((k + 1) % 4));
        s.set(at, "Osc2", "PDWv2", static_cast<float>((k * 2) % 9));
        // Switches the input between source 0 on odd steps and the lag on even ones.
        s.set(at, "Multi1", "InRM", (k & 1) ? 0.0f : static_cast<float>(S::kLag1A));
        s.set(at, "Osc1", "Reset", static_cast<float>(k % 3));
    }
    for (uint8_t key : {45, 64})
        s.noteOff(s.ms(250), key);
    s.noteOn(s.ms(300), 45, 90);
    s.noteOn(s.ms(300) + 7, 69, 110);
    s.noteOn(s.ms(350), 81, 100);
}

// Both oscillators feed the filter through the multiple, and all its modulation inputs are in use.
// The same function serves filterHighQuality, so an edit here changes both renders.
inline void filterPatch(Script& s)
{
    s.set(0, "VCC", "Voices", 5.0f);
    s.set(0, "ENV1", "Atk", 10.0f);
    s.set(0, "ENV1", "Dec", 40.0f);
    s.set(0, "ENV1", "Sus", 30.0f);
    const struct
    {
        const char* module;
        const char* parameter;
        float value;
    } patch[] = {
        {"Osc1", "Vol", 80},
        {"Osc2", "PDWv1", 1},
        {"Osc2", "PDVal", 50},
        {"Osc2", "Tune", 7},
        {"Multi1", "In1A", S::kOsc1},
        {"Multi1", "In1B", S::kOsc2},
        {"Filt1", "FMSrc", S::kMultiple1},
        {"Filt1", "FBSrc", S::kPink},
        {"Filt1", "FMDpt", 6},
        {"Filt1", "Cutoff", 70},
        {"Filt1", "FMSrc1", S::kADSR1},
        {"Filt1", "FMDpt1", 40},
        {"Filt1", "FMSrc2", S::kLag1A},
        {"Filt1", "FMDpt2", -20},
        {"Filt1", "KeyFol", 50},
        {"Filt1", "Res", 70},
        {"Filt1", "ResSrc", S::kLFO1Tri},
        {"Filt1", "ResDpt", 30},
        {"Lag1", "Input", S::kLFO1Tri},
        {"Lag1", "Attack", 2},
        {"Lag1", "Release", 4},
        {"PhsIV", "OutSrc1", S::kLowpass1},
        {"PhsIV", "OutSrc2", S::kHighpass1},
        {"PhsIV", "Out1B", S::kBP1},
        {"PhsIV", "Out2B", S::kLP6_1},
        {"PhsIV", "FiltHP", 0},
    };
    for (const auto& p : patch)
        s.set(0, p.module, p.parameter, p.value);
    const uint8_t keys[] = {36, 48, 55, 60, 67, 79};
    // Starts lie 31 samples apart and velocities fall from 127 to 72.
    for (int32_t i = 0; i < 6; ++i)
        s.noteOn(static_cast<uint32_t>(31 * i), keys[i], static_cast<uint8_t>(127 - 11 * i));
    // Each 10 ms Cutoff moves in steps of 10 from 40 to 140, Res from 0 to 100 and FMDpt from -24
    // to 24. The cycles of 11 and 13 steps line up again after 143 steps, so no combination
    // repeats within these 39.
    for (int32_t k = 1; k < 40; ++k)
    {
        const uint32_t at = s.ms(10.0 * k);
        s.set(at, "Filt1", "Cutoff", 40.0f + 10.0f * static_cast<float>(k % 11));
        s.set(at, "Filt1", "Res", 10.0f * static_cast<float>(k % 11));
        s.set(at, "Filt1", "FMDpt", -24.0f + 4.0f * static_cast<float>(k % 13));
    }
    // The outputs move to other filter taps in the middle of the render, together with a new
    // FiltHP value; the last FiltHP value follows at 240 ms, shortly before keys are released and
    // new ones pressed.
    s.set(s.ms(120), "PhsIV", "OutSrc1", S::kLP12_1);
    s.set(s.ms(120), "PhsIV", "OutSrc2", S::kLP18_1);
    s.set(s.ms(120), "PhsIV", "FiltHP", 1);
    s.set(s.ms(240), "PhsIV", "FiltHP", 2);
    for (uint8_t key : {36, 55, 67})
        s.noteOff(s.ms(245), key);
    s.noteOn(s.ms(250), 36, 100);
    s.noteOn(s.ms(251), 60, 90); // a key that still sounds
    s.noteOn(s.ms(252), 84, 80);
}

// Same script as filterPatch plus one direct write at time 0, which lands in storage before the
// first block is rendered.
inline void filterHighQuality(Script& s)
{
    filterPatch(s);
    s.poke(0, "PhsIV", "Qly", 1.0f);
}

// Routes as many different sources as possible into the inputs of the voice, then keeps the
// MIDI-driven ones moving for the whole scene.
inline void sources(Script& s)
{
    s.set(0, "VCC", "Voices", 5.0f);
    s.set(0, "VCC", "Voicing", 2.0f);
    s.set(0, "VCC", "Vc1", -0.1f);
    s.set(0, "VCC", "Vc2", 0.15f);
    s.set(0, "LFO1", "Sync", 0.0f);
    s.set(0, "ENV2", "Trig", 3.0f); // triggered by the voice's sequencer
    s.set(0, "MMap1", "Mode", 1.0f);
    s.set(0, "MMap1", "MSrc", 20.0f); // CV1
    s.set(0, "MMap1", "Num", 10.0f);
    s.set(0, "VCA1", "PanSrc", 20.0f); // CV1
    s.set(0, "VCA1", "PanDpt", 50.0f);
    s.set(0, "VCA2", "ModSrc", 21.0f); // CV2
    s.set(0, "VCA2", "ModDpt", 50.0f);
    const struct
    {
        const char* module;
        const char* parameter;
        float value;
    } patch[] = {
        {"PhsIV", "SHSrc1", S::kWhite},
        {"PhsIV", "SHTrg1", S::kLFO1Sqr},
        {"PhsIV", "Qtz1S", S::kLFO1Tri},
        {"PhsIV", "Qtz1", 7},
        {"PhsIV", "InvSrc1", S::kOsc1},
        {"PhsIV", "RecSrc1", S::kOsc2},
        {"PhsIV", "CVSrc1", S::kQuantiser1},
        {"PhsIV", "CVSrc2", S::kSampleHold1},
        {"Osc1", "PMSrc", S::kMap1},
        {"Osc1", "PMDpt", 20},
        {"Osc1", "PMRes", 1},
        {"Osc1", "FMSrc", S::kPitchWheel},
        {"Osc1", "FMDpt", 50},
        {"Osc1", "VMSc", S::kGate},
        {"Osc1", "VMDpt", -30},
        {"Osc1", "PDSrc", S::kPressure},
        {"Osc1", "PDDpt", 60},
        {"Osc1", "PDVal", 30},
        {"Osc1", "FSrc", S::kBreath},
        {"Osc1", "FDpt", 3},
        {"Osc1", "FType", 3},
        {"Osc2", "PMSrc", S::kInverter1},
        {"Osc2", "PMDpt", 10},
        {"Osc2", "PMRes", 0},
        {"Osc2", "FMSrc", S::kXPress},
        {"Osc2", "FMDpt", 30},
        {"Osc2", "VMSc", S::kModWheel},
        {"Osc2", "VMDpt", 50},
        {"Osc2", "PDSrc", S::kRandom},
        {"Osc2", "PDDpt", 50},
        {"Osc2", "PDVal", 20},
        {"Osc2", "FSrc", S::kStackIndex},
        {"Osc2", "FDpt", 1},
        {"Osc2", "FType", 1},
        {"Osc2", "Tune", 12},
        {"Multi1", "In1A", S::kOsc1},
        {"Multi1", "In1B", S::kRectifier1},
        {"Multi1", "InRM", S::kCurrent},
        {"Multi1", "In2A", S::kSampleHold1},
        {"Multi1", "In2B", S::kQuantiser1},
        {"Multi1", "Gain12", 80},
        {"Multi1", "Gain34", 20},
        {"Multi2", "In1A", S::kKey1},
        {"Multi2", "In1B", S::kKey2},
        {"Multi2", "In2A", S::kLFO2Tri},
        {"Multi2", "In2B", S::kLFO1Rnd},
        {"Multi2", "Gain12", 50},
        {"Multi2", "Gain34", 50},
        {"Lag1", "Input", S::kVelocity},
        {"Lag1", "Input2", S::kPressure},
        {"Lag1", "Attack", 1},
        {"Lag1", "Release", 2},
        {"Filt1", "FMSrc", S::kMultiple1},
        {"Filt1", "FBSrc", S::kMultiple2},
        {"Filt1", "Cutoff", 90},
        {"Filt1", "Res", 40},
        {"Filt1", "KeyFol", 30},
        {"Filt1", "FMSrc1", S::kLag1B},
        {"Filt1", "FMDpt1", 30},
        {"Filt1", "FMSrc2", S::kSeq8},
        {"Filt1", "FMDpt2", 20},
        {"Filt1", "ResSrc", S::kSeq16},
        {"Filt1", "ResDpt", 40},
        {"PhsIV", "OutSrc1", S::kLowpass1},
        {"PhsIV", "Out1B", S::kSeq4},
        {"PhsIV", "OutSrc2", S::kMultiple2},
        {"PhsIV", "Out2B", S::kSeq12},
        {"Seq1", "Div", 2},
        {"Seq1", "Mul2", 2},
        {"Seq1", "Mul3", 3},
        {"Seq1", "Mul4", 4},
        {"Seq1", "SnMS", S::kLFO1Tri},
        {"Seq1", "SnMD", 2},
        {"Seq1", "SnMo", 1},
    };
    for (const auto& p : patch)
        s.set(0, p.module, p.parameter, p.value);
    // Gives the 128 sequencer steps, V1_1 to V8_16, different values between -100 and 99. Row 1,
    // step 1 is (17 * 37) % 200 - 100 = -71. No value occurs twice, since 37 shares no divisor
    // with 200 and fewer than 200 consecutive numbers are used, so reading a wrong step shows in
    // the output.
    for (int32_t row = 1; row <= 8; ++row)
        for (int32_t step = 1; step <= 16; ++step)
        {
            const std::string name = "V" + std::to_string(row) + "_" + std::to_string(step);
            const float value = static_cast<float>(((row * 16 + step) * 37) % 200 - 100);
            s.set(0, "Seq1", name.c_str(), value);
        }
    const uint8_t keys[] = {50, 57, 62, 69};
    for (int32_t i = 0; i < 4; ++i)
        s.noteOn(static_cast<uint32_t>(23 * i), keys[i], static_cast<uint8_t>(60 + 20 * i));
    // Each 10 ms brings controllers 1, 2 and 11, a bend and a key pressure, each on a sample of
    // its own; each fifth round adds a channel pressure. The factors differ so that the values do
    // not move in step. The key pressure goes round the four starting keys, including those
    // released later.
    for (int32_t k = 0; k < 45; ++k)
    {
        const uint32_t at = s.ms(10.0 * k) + 3;
        s.midi(at, 0xB0, 1, static_cast<uint8_t>((k * 9) % 128));
        s.midi(at + 1, 0xB0, 2, static_cast<uint8_t>((k * 23) % 128));
        s.midi(at + 2, 0xB0, 11, static_cast<uint8_t>(127 - (k * 5) % 128));
        s.bend(at + 5, static_cast<float>(std::sin(0.3 * k)));
        s.midi(at + 7, 0xA0, keys[k % 4], static_cast<uint8_t>((k * 13) % 128));
        if (k % 5 == 0)
            s.midi(at + 9, 0xD0, static_cast<uint8_t>((k * 3) % 128));
    }
    s.noteOff(s.ms(200), 57);
    s.noteOn(s.ms(220), 45, 100);
    // Key 62 is pressed again 1 ms after its release.
    s.noteOff(s.ms(300), 62);
    s.noteOn(s.ms(301), 62, 127);
}

// 128 steps of a sine whose speed grows with the seed. The factor 1.2 takes some steps beyond -1
// and 1. For seed 0 the first step is 1.2 * sin(0.7), about 0.77. A seed of -1 would give all
// zeros.
inline std::vector<float> stepPattern(int32_t seed)
{
    std::vector<float> steps(128);
    for (int32_t i = 0; i < 128; ++i)
        steps[static_cast<size_t>(i)] =
            static_cast<float>(std::sin(0.7 * (i + 1) * (seed + 1)) * 1.2);
    return steps;
}

// Uses the mapper's curve both as the Map setting of the two oscillators and as a phase modulation
// source, over keys from 24 to 96, and replaces the steps while notes sound.
inline void tapMaps(Script& s)
{
    s.set(0, "VCC", "Voices", 5.0f);
    s.set(0, "VCC", "Porta", 40.0f);
    s.set(0, "PhsIV", "Map1", 1.0f);
    s.set(0, "PhsIV", "Map2", 1.0f);
    s.set(0, "MMap1", "Num", 6.0f);
    s.set(0, "MMap1", "Mode", 0.0f);
    s.set(0, "Osc1", "PDVal", 0.0f);
    s.set(0, "Osc1", "Vol", 70.0f);
    s.set(0, "Osc2", "Tune", 19.0f);
    s.set(0, "Osc2", "Vol", 40.0f);
    s.set(0, "Osc2", "PDWv1", 2.0f);
    s.set(0, "Osc2", "PDVal", 30.0f);
    s.set(0, "Osc2", "PMSrc", S::kMap1);
    s.set(0, "Osc2", "PMDpt", 25.0f);
    s.set(0, "PhsIV", "OutSrc2", S::kOsc2);
    s.steps(0, stepPattern(0));
    const uint8_t keys[] = {24, 40, 60, 84, 96};
    for (int32_t i = 0; i < 5; ++i)
        s.noteOn(static_cast<uint32_t>(101 * i), keys[i], 100);
    // A step edit, then a preset-like change of the step count with new
    // steps, while the notes glide.
    s.steps(s.ms(150), stepPattern(1));
    s.noteOn(s.ms(200), 30, 90);
    s.noteOn(s.ms(210), 90, 90);
    // The count and the new steps share one time, and the player keeps list order, so the count is
    // applied first.
    s.set(s.ms(300), "MMap1", "Num", 15.0f);
    s.steps(s.ms(300), stepPattern(2));
    s.noteOff(s.ms(350), 24);
    s.noteOff(s.ms(350), 96);
}

// Plays one overlapping line while the mode goes from mono through legato and duo to poly. The
// line is written first and the mode changes after it, so the list is not in time order.
inline void voiceModes(Script& s)
{
    s.set(0, "VCC", "Voices", 3.0f); // 5 voices
    s.set(0, "VCC", "Mode", 1.0f);   // mono
    s.set(0, "VCC", "Voicing", 3.0f);
    s.set(0, "VCC", "Vc1", -0.1f);
    s.set(0, "VCC", "Vc2", 0.1f);
    s.set(0, "VCC", "Vc3", 12.0f);
    s.set(0, "VCC", "Porta", 30.0f);
    s.set(0, "Osc2", "Vol", 40.0f);
    s.set(0, "PhsIV", "OutSrc2", S::kOsc2);
    const uint8_t line[] = {48, 55, 52, 60, 59, 64, 57, 67, 62, 71, 65, 72};
    // Notes start 36 ms apart, shifted by one more sample each, and the previous key is released 5
    // ms after the new one. At 96000 Hz note 1 starts at sample 3457 and note 0 ends at 3937. The
    // mode changes at 110 and 220 ms therefore fall while two keys are down: at 110 ms both 52 and
    // 60 are held.
    for (int32_t i = 0; i < 12; ++i)
    {
        const uint32_t at = s.ms(36.0 * i) + static_cast<uint32_t>(i);
        s.noteOn(at, line[i], static_cast<uint8_t>(80 + i * 3));
        if (i > 0)
            s.noteOff(at + s.ms(5), line[i - 1]); // overlapping: legato
    }
    s.set(s.ms(110), "VCC", "Mode", 2.0f); // legato
    s.set(s.ms(220), "VCC", "Mode", 3.0f); // duo
    s.noteOn(s.ms(225), 40, 100);
    // Key 40 has no note-off in this scene, so it is still held when poly mode begins.
    s.set(s.ms(330), "VCC", "Mode", 0.0f); // poly
    s.set(s.ms(330), "VCC", "Voicing", 1.0f);
    s.set(s.ms(330), "VCC", "ContEn", 1.0f);
    s.set(s.ms(330), "VCC", "PortaM", 1.0f);
    s.noteOn(s.ms(340), 76, 100);
    s.noteOn(s.ms(345), 79, 100);
    s.noteOn(s.ms(350), 76, 120); // re-used while sounding, envelopes continue
}

inline void automation(Script& s)
{
    s.set(0, "VCC", "Voices", 5.0f);
    s.set(0, "Multi1", "In1A", S::kOsc1);
    s.set(0, "Multi1", "In1B", S::kOsc2);
    s.set(0, "Filt1", "FMSrc", S::kMultiple1);
    s.set(0, "PhsIV", "OutSrc1", S::kLowpass1);
    s.set(0, "PhsIV", "OutSrc2", S::kOsc2);
    s.set(0, "Osc2", "Tune", 5.0f);
    const uint8_t keys[] = {41, 53, 60, 65, 69, 72};
    for (int32_t i = 0; i < 6; ++i)
        s.noteOn(static_cast<uint32_t>(3 * i), keys[i], 100);
    // 48 samples is exactly the host block of the automation scene, so from the second block on
    // each block gets nine new values right at its start. With another block size the changes
    // would bunch up or skip blocks. The sines run at different speeds so the parameters do not
    // move together; Cutoff spans 15 to 135 and Res 5 to 95.
    for (uint32_t at = 48, k = 0; at < s.ms(400); at += 48, ++k)
    {
        const float x = static_cast<float>(k);
        s.set(at, "Filt1", "Cutoff", 75.0f + 60.0f * std::sin(0.05f * x));
        s.set(at, "Filt1", "Res", 50.0f + 45.0f * std::sin(0.031f * x));
        s.set(at, "Osc1", "PDVal", 50.0f + 50.0f * std::sin(0.07f * x));
        s.set(at, "Osc1", "Vol", 50.0f + 40.0f * std::cos(0.04f * x));
        s.set(at, "Multi1", "Gain12", 50.0f + 50.0f * std::sin(0.09f * x));
        s.set(at, "VCA1", "Pan", 90.0f * std::sin(0.02f * x));
        s.set(at, "LFO1", "Rate", 3.0f * std::sin(0.013f * x));
        s.set(at, "ENV1", "Sus", 60.0f + 30.0f * std::sin(0.05f * x));
        s.set(at, "Delay1", "FeedB", 40.0f + 30.0f * std::sin(0.011f * x));
    }
    s.noteOff(s.ms(200), 53);
    s.noteOn(s.ms(250), 53, 70);
}

// After time 0 the chord script holds nothing but MIDI, whose offsets are kept to the sample, so
// its five block sizes play the same events at the same samples. In the other scripts parameter
// changes are pulled forward to the start of a block, so their block size is part of the result.
inline const std::vector<ProductScene>& productScenes()
{
    static const std::vector<ProductScene> scenes = {
        {"chord_b1", 48000.0, 1, 420.0, chord},
        {"chord_b16", 48000.0, 16, 420.0, chord},
        {"chord_b17", 48000.0, 17, 420.0, chord},
        {"chord_b64", 48000.0, 64, 420.0, chord},
        {"chord_b333", 48000.0, 333, 420.0, chord},
        {"osc_features_b128", 48000.0, 128, 420.0, oscFeatures},
        {"filter_b100", 48000.0, 100, 400.0, filterPatch},
        {"filter_high_quality_b64", 48000.0, 64, 400.0, filterHighQuality},
        {"sources_b64", 48000.0, 64, 420.0, sources},
        {"tap_maps_b512_44k", 44100.0, 512, 420.0, tapMaps},
        {"voice_modes_b32_96k", 96000.0, 32, 420.0, voiceModes},
        {"automation_b48", 48000.0, 48, 400.0, automation},
    };
    return scenes;
}

// The four combinations of process function and quality, 100 ms each.
inline const std::vector<VoiceScene>& voiceScenes()
{
    static const std::vector<VoiceScene> scenes = {
        {"voice_calibrated_good", true, 0, 100.0},
        {"voice_calibrated_high", true, 1, 100.0},
        {"voice_analytic_good", false, 0, 100.0},
        {"voice_analytic_high", false, 1, 100.0},
    };
    return scenes;
}

// ------------------------------------------------------ product player

// The product as a plug-in face builds it: the preset codec goes in before
// engage, so that the built-in initial preset is loaded.
class CodecProduct final : public QuintarXR_AudioMan
{
public:
    using QuintarXR_AudioMan::QuintarXR_AudioMan;
    // The manager is asked for after the base class has done its own setup. Without one no codec
    // is installed and no error is raised here.
    void postSetup() override
    {
        QuintarXR_AudioMan::postSetup();
        if (AM_ParaMan* manager = getParaMan())
            AM_Presets::installStateCodec(*manager, std::make_unique<AM_PresetLoader>());
    }
};

// An engaged instance at a rate and 120 bpm, rendering into its own stereo
// buffers.
struct ProductPlayer
{
    // The length of the two output buffers, and so the largest host block a scene may use.
    static constexpr size_t kMaxBlock = 4096;

    // The context exists once the instance is engaged. Without it the constructor stops early and
    // leaves context null, which callers have to check before they render. The reset comes last,
    // with the rate, the tempo and the buffers already set.
    explicit ProductPlayer(double rateHz)
        : manager(std::make_unique<CodecProduct>(QuintarXR_AudioMan::kPluginID)),
          left(kMaxBlock, 0.0f), right(kMaxBlock, 0.0f)
    {
        manager->engage();
        context = manager->getProcessContext();
        if (!context)
            return;
        context->setSampleRate(rateHz);
        context->tempo = 120.0;
        context->hostOutputs[0] = left.data();
        context->hostOutputs[1] = right.data();
        manager->reset();
    }
    // Members are destroyed in reverse order, so the buffers go before the manager. Disengaging
    // here happens while the buffers the context points to still exist.
    ~ProductPlayer() { manager->disengage(); }
    // The context holds raw pointers into this object's buffers, so a copy would go on writing
    // into those of the original.
    ProductPlayer(const ProductPlayer&) = delete;
    ProductPlayer& operator=(const ProductPlayer&) = delete;

    int32_t id(const std::string& module, const std::string& parameter)
    {
        return manager->findParameterID(module.c_str(), parameter.c_str());
    }

    std::unique_ptr<CodecProduct> manager;
    AM_ProcessContext* context = nullptr;
    std::vector<float> left;
    std::vector<float> right;
};

// The local index of a module's parameter by short name, or -1.
inline int32_t localIndex(AM_AudioObject* module, const char* shortName)
{
    // The null test sits in the loop condition, so a null module gives -1 like an unknown name.
    // Indices without a descriptor are passed over.
    for (int32_t i = 0; module && i < module->getParameterCount(); ++i)
        if (const ParamInfo* info = module->getParameterInfo(i))
            if (std::strcmp(info->shortName, shortName) == 0)
                return i;
    return -1;
}

// Carries out one action that is not MIDI. A name that is not found is noted in out.errors and the
// render goes on without that action.
inline void apply(ProductPlayer& player, const Action& a, Render& out)
{
    AM_AudioMan& manager = *player.manager;
    const std::string where = a.module + ":" + a.parameter;
    if (a.kind == Action::kSet)
    {
        const int32_t id = player.id(a.module, a.parameter);
        if (id < 0)
            out.errors.push_back("no parameter " + where);
        else
            manager.setParameterValue(id, a.value, false);
    }
    else if (a.kind == Action::kPoke)
    {
        // A missing module needs no check of its own: localIndex then returns -1, and both storage
        // and info stay null.
        AM_AudioObject* module =
            AM_AudioObject::findByShortName(manager.getMainLoop(), a.module.c_str());
        const int32_t local = localIndex(module, a.parameter.c_str());
        void* storage = local >= 0 ? module->getParameterPointer(local) : nullptr;
        const ParamInfo* info = local >= 0 ? module->getParameterInfo(local) : nullptr;
        // The low byte of the type tells how the storage is laid out. Integers have to be
        // converted, because the bits of the float 1.0 read as an int32 would be 1065353216. All
        // other types are written as a float, so a poke suits integer and float parameters.
        if (!storage || !info)
            out.errors.push_back("no storage for " + where);
        else if ((info->type & 0xFF) == AM_ParamType::kInteger)
            *static_cast<int32_t*>(storage) = static_cast<int32_t>(std::lround(a.value));
        else
            *static_cast<float*>(storage) = a.value;
    }
    else if (a.kind == Action::kSteps)
    {
        // Steps have one fixed target, so module and parameter of the action are ignored. The size
        // is passed in bytes: 128 steps are 512.
        const int32_t id = player.id("MMap1", "Stps");
        if (id < 0)
            out.errors.push_back("no parameter MMap1:Stps");
        else
            manager.setParameterValueComplex(id, a.steps.data(),
                                             static_cast<uint32_t>(a.steps.size() * sizeof(float)));
    }
}

// Plays a script through a fresh instance in host blocks of hostBlock
// samples for lengthMs.
inline Render renderScript(const Script& script, uint32_t hostBlock, double lengthMs)
{
    // hostBlock has to be at least 1, or the loop below would not advance, and at most
    // ProductPlayer::kMaxBlock.
    Render out;
    out.channels = 2;
    ProductPlayer player(script.rate);
    if (!player.context)
    {
        out.errors.push_back("the instance did not engage");
        return out;
    }
    const auto total = static_cast<uint32_t>(lengthMs * script.rate / 1000.0);
    // One flag per action lets the list stay unsorted and still plays each action once. An action
    // at or after total is not played.
    std::vector<bool> done(script.actions.size(), false);
    for (uint32_t t = 0; t < total; t += hostBlock)
    {
        // The last block may be shorter: 420 ms at 44100 Hz are 18522 samples, which makes 36
        // blocks of 512 and one of 90.
        const uint32_t n = std::min(hostBlock, total - t);
        for (size_t i = 0; i < script.actions.size(); ++i)
        {
            // Everything due before the end of this block is taken in list order. Earlier actions
            // were taken in earlier blocks, so a.at - t lies between 0 and n - 1. With t = 64 and
            // a block of 64, an action at 100 is MIDI offset 36; a parameter change at 100 takes
            // effect from sample 64.
            const Action& a = script.actions[i];
            if (done[i] || a.at >= t + n)
                continue;
            done[i] = true;
            if (a.kind == Action::kMidi)
                player.manager->receiveMidiBytes(a.bytes, static_cast<int32_t>(a.at - t));
            else
                apply(player, a, out);
        }
        // Has to be set for each block because of the shorter last one; render() then fills the
        // start of left and right, which are copied out before the next block overwrites them.
        player.context->numSamples = n;
        player.manager->render();
        for (uint32_t i = 0; i < n; ++i)
        {
            out.samples.push_back(player.left[i]);
            out.samples.push_back(player.right[i]);
        }
    }
    return out;
}

// The script gets the scene's rate before it is written, since its times are converted on the way
// in.
inline Render renderProduct(const ProductScene& scene)
{
    Script script(scene.rateHz);
    scene.write(script);
    return renderScript(script, scene.hostBlock, scene.lengthMs);
}

// -------------------------------------------------------- voice player

// A deterministic stand-in for the modulation bus: every lane a different
// slow wave per voice, the key lanes a note per voice.
inline float laneValue(int32_t lane, int32_t voice, int64_t tick)
{
    using Lane = VoiceProcessRig::Lane;
    // Keys count from 64 in units of 64 keys: voice 1 has key 51 in the first key lane, (51 - 64)
    // / 64 = -0.203, and key 58 in the second. The small sine keeps the pitch from being constant.
    if (lane == Lane::kKeyLane || lane == Lane::kKeyLane + 1)
        return (static_cast<float>(40 + 11 * voice + 7 * (lane - Lane::kKeyLane)) - 64.0f) / 64.0f +
               0.002f * static_cast<float>(std::sin(0.01 * static_cast<double>(tick)));
    // Higher lanes move faster, and voices differ in phase and in height (0.6, 0.7 and 0.8 for
    // voices 0 to 2). Lanes whose number divides by three are folded to positive values. A tick is
    // one control value, four samples long.
    const double phase = 0.013 * (lane + 1) * static_cast<double>(tick) + 0.9 * voice + 0.37 * lane;
    const double wave = std::sin(phase) * (0.6 + 0.1 * voice);
    return static_cast<float>(lane % 3 == 0 ? std::fabs(wave) : wave);
}

// Every lane field of the voice's own parameters and its children's,
// lanes 2 and 3 too, so that no part of the voice runs on zeros.
inline void voicePatch(Quintar_OscParams& p, int32_t quality)
{
    // Quality is the one setting the caller varies; the rest is the same for each voice scene.
    p.Quality = quality;
    // The remainders keep each selector within its number of choices while the four lanes differ:
    // PDWave1 becomes 1, 4, 7 and 2, and PDWave2 becomes 3, 5, 7 and 0.
    for (int32_t L = 0; L < 4; ++L)
    {
        const auto f = static_cast<float>(L);
        p.TuneModus[L] = L;
        p.Tune[L] = 3.0f + 2.0f * f;
        p.FineTuneType[L] = (L + 1) % 4;
        p.FineTune[L] = 4.0f - 3.0f * f;
        p.Phase[L] = 10.0f * f;
        p.PhaseReset[L] = L % 3;
        p.Map[L] = L % 3;
        p.PhaseModDepth[L] = 20.0f + 5.0f * f;
        p.PhaseModRes[L] = (2 * L + 1) % 7;
        p.FreqModDepth[L] = 10.0f - 4.0f * f;
        p.FreqModRes[L] = L % 3;
        p.Volume[L] = 60.0f + 10.0f * f;
        p.VolumeModDepth[L] = 30.0f;
        p.PDWave1[L] = (3 * L + 1) % 8;
        p.PDWave2[L] = (2 * L + 3) % 9;
        p.PDValue[L] = 40.0f + 15.0f * f;
        p.PDModDepth[L] = 25.0f;
        p.FractalType[L] = (L + 2) % 4;
        p.FractalValue[L] = 0.5f + 0.5f * f;
        p.FractalModDepth[L] = 1.5f;
        p.Gain12[L] = 70.0f;
        p.Gain34[L] = 40.0f;
        p.InputGain[L] = 6.0f - 4.0f * f;
        p.Cutoff[L] = 60.0f + 15.0f * f;
        p.FreqModDepth1[L] = 30.0f;
        p.FreqModDepth2[L] = -15.0f;
        p.KeyFollow[L] = 40.0f;
        p.Resonance[L] = 50.0f + 10.0f * f;
        p.ResModDepth[L] = 30.0f;
        p.PhaseModSrc[L] = L == 0 ? S::kOsc2 : S::kLFO1Tri;
        p.FreqModSrc[L] = L == 1 ? S::kADSR1 : S::kMap1;
        p.PDModSrc[L] = L == 0 ? S::kLFO1Sqr : S::kADSR2;
        p.VolumeModSrc[L] = S::kVelocity;
        p.FractalModSrc[L] = L == 1 ? S::kLag1A : S::kModWheel;
        p.Input1[L] = S::kOsc1;
        p.Input2[L] = S::kOsc2;
        p.InputRM[L] = L == 1 ? S::kLFO1Rnd : 0;
        p.Input3[L] = S::kPink;
        p.Input4[L] = S::kOsc1Raw;
        p.Input[L] = S::kMultiple1;
        p.InputB[L] = S::kMultiple2;
        // Lanes 0 and 1 select from the oscillator source list, lanes 2 and 3 take a lane number
        // of the modulation bus. The casts give both arms of the conditional the same type.
        p.FreqModSrc1[L] = L < 2 ? int32_t{S::kLag1B} : int32_t{VoiceProcessRig::kEnvelopeLane};
        p.FreqModSrc2[L] = L < 2 ? int32_t{S::kSeq16} : int32_t{VoiceProcessRig::kLfoLane};
        p.ResCVSrc[L] = S::kGate;
    }
    p.LagTimes[0] = {2.0f, 3.0f};
    p.LagTimes[1] = {1.0f, 4.0f};
    p.LagInputs[0] = {S::kPitchWheel, S::kBreath};
    p.LagInputs[1] = {S::kXPress, S::kPressure};
    p.OutputSource1 = S::kLowpass1;
    p.OutputSource2 = S::kBP1;
    p.OutputSource1B = S::kMultiple2;
    p.OutputSource2B = S::kHighpass1;
    p.CVSource1 = S::kQuantiser1;
    p.CVSource2 = S::kSampleHold1;
    p.InverterSource1 = S::kOsc2Raw;
    p.InverterSource2 = S::kKey1;
    p.RectifierSource1 = S::kLFO2Tri;
    p.RectifierSource2 = S::kKey2;
    p.Quantiser1Src = S::kLFO1Tri;
    p.Quantiser1 = 5.0f;
    p.SampleHoldSrc1 = S::kWhite;
    p.SampleHoldTrg1 = S::kLFO1Sqr;
    p.Vibrato = 20.0f;
    p.SeqDivide = 3.0f;
    p.SeqMultiply[1] = 2;
    p.SnapshotModSource = S::kRandom;
    p.SnapshotModDepth = 1.5f;
}

// The band-limited copies of a made-up tap map (10 maps of 2052 floats).
inline std::vector<float> voiceTapMaps(int32_t seed)
{
    // Each map holds one period of 2048 points and 4 more that repeat its start, so index 2049
    // equals index 1 and a read slightly past the end still continues the wave. A map has seed + 1
    // cycles, and each later map is quieter, the last at about 0.27 of the first.
    std::vector<float> maps(static_cast<size_t>(10) * 2052);
    for (int32_t m = 0; m < 10; ++m)
        for (int32_t i = 0; i < 2052; ++i)
            maps[static_cast<size_t>(m) * 2052 + i] = static_cast<float>(
                std::sin(6.283185307179586 * (i % 2048) / 2048.0 * (seed + 1)) / (1.0 + 0.3 * m));
    return maps;
}

// Three voices, each processed in pieces of 1 to 4 blocks at every offset
// of the chunk, retriggered now and then; per voice the left and right
// outputs and the two CV lanes (each control value held for its 4 samples).
inline Render renderVoices(const VoiceScene& scene)
{
    constexpr int32_t kVoices = 3;
    Render out;
    // Four channels per voice, 12 in all: left, right and the two CV lanes.
    out.channels = 4 * kVoices;
    VoiceProcessRig rig(kVoices, 48000.0);
    const std::vector<float> mapsA = voiceTapMaps(0);
    const std::vector<float> mapsB = voiceTapMaps(2);
    rig.rig.osc->setTapMap(0, mapsA.data());
    rig.rig.osc->setTapMap(1, mapsB.data());
    voicePatch(rig.params(), scene.quality);
    float* steps = rig.rig.osc->getStepValues();
    // 128 different values between -80 and 79, as 29 shares no divisor with 160.
    for (int32_t i = 0; i < 128; ++i)
        steps[i] = static_cast<float>((i * 29) % 160 - 80);
    rig.rig.osc->reset();
    // The analytic scenes put their process function in after this call and mark the parameters as
    // uncalibrated to match.
    rig.chooseProcess();
    if (!scene.calibrated)
    {
        rig.params().Uncalibrated = 1;
        rig.process = &Quintar_Osc::processVoiceAnalytic;
    }
    // The pieces of one chunk: (first block, blocks) pairs, 0xFF ending.
    static const uint8_t kPatterns[][5][2] = {
        {{0, 4}, {0xFF, 0}},
        {{0, 1}, {1, 3}, {0xFF, 0}},
        {{0, 2}, {2, 2}, {0xFF, 0}},
        {{0, 3}, {3, 1}, {0xFF, 0}},
        {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {0xFF, 0}},
        {{1, 3}, {0xFF, 0}},
        {{2, 1}, {3, 1}, {0xFF, 0}},
    };
    // A chunk is 64 samples and the rig runs at 48 samples per millisecond, so 100 ms make 75
    // chunks.
    const auto chunks = static_cast<int32_t>(scene.lengthMs * 48.0 / 64.0);
    std::vector<float> frame(static_cast<size_t>(out.channels) * 64);
    for (int32_t c = 0; c < chunks; ++c)
    {
        // Blocks that a pattern leaves out keep these zeros; without the fill they would repeat
        // the previous chunk.
        std::fill(frame.begin(), frame.end(), 0.0f);
        for (int32_t v = 0; v < kVoices; ++v)
        {
            // The gates are staggered: voice 0 gets one at chunks 0, 23, 46 and 69, voice 1 first
            // at chunk 18 and voice 2 first at chunk 13. Until then those two run without a gate
            // event.
            if ((c + 5 * v) % 23 == 0)
                rig.rig.osc->onGateEvent(v, 1);
            // The voices use different patterns in the same chunk: in chunk 0 they take patterns
            // 0, 2 and 4.
            const auto& pattern = kPatterns[(c + 2 * v) % 7];
            for (int32_t k = 0; k < 5 && pattern[k][0] != 0xFF; ++k)
            {
                const uint32_t first = pattern[k][0];
                const uint32_t blocks = pattern[k][1];
                // The lanes are shared by the voices, so they are refilled for the current voice
                // right before it runs. A block has 4 control values and 16 samples. Lanes from
                // kCVLane on are left alone, because the voice's own CV output is read from there
                // afterwards.
                for (int32_t lane = 0; lane < VoiceProcessRig::kCVLane; ++lane)
                    for (uint32_t t = 4 * first; t < 4 * (first + blocks); ++t)
                        rig.lane(lane)[t] =
                            laneValue(lane, v, static_cast<long>(16) * c + static_cast<int64_t>(t));
                // The shown voice moves on with each chunk, so each voice is processed both while
                // shown and while not.
                rig.context().shownVoice = static_cast<uint32_t>(c % kVoices);
                rig.run(v, first, blocks);
                // The work buffer is shared too, so the output is copied before the next run.
                // Voice 1 at sample 20 writes from index 12 * 20 + 4 = 244, and its CV comes from
                // control value 20 / 4 = 5, which serves samples 20 to 23.
                for (uint32_t s = 16 * first; s < 16 * (first + blocks); ++s)
                {
                    float* at = frame.data() + static_cast<size_t>(out.channels) * s +
                                static_cast<ptrdiff_t>(4) * v;
                    at[0] = rig.work[s];
                    at[1] = rig.work[kWorkChannelSamples + s];
                    at[2] = rig.lane(VoiceProcessRig::kCVLane)[s / 4];
                    at[3] = rig.lane(VoiceProcessRig::kCVLane + 1)[s / 4];
                }
            }
        }
        // Advances by the four blocks of a chunk even where a pattern skipped some, and only after
        // all voices have run, so they see the same count within a chunk.
        rig.context().runningBlockCounter += 4;
        out.samples.insert(out.samples.end(), frame.begin(), frame.end());
    }
    return out;
}

// ------------------------------------------------------------- files

// The renders are exact only on machines whose reciprocal estimates and
// maths library give the same bits; this word tells them apart.
inline uint64_t fingerprint()
{
    // A running hash that takes each float's bits from the low byte up, by xor and then
    // multiplication. The order of the mix calls is therefore part of the result.
    uint64_t hash = 1469598103934665603ull;
    auto mix = [&hash](float value)
    {
        uint32_t bits = 0;
        // Hashes the exact bits, so a difference in the last place counts and 0 differs from -0.
        std::memcpy(&bits, &value, sizeof bits);
        for (int32_t b = 0; b < 4; ++b)
        {
            hash ^= (bits >> (8 * b)) & 0xFFu;
            hash *= 1099511628211ull;
        }
    };
    // x runs from 0.01373 to about 56, always above zero, so the logarithm, the roots and the
    // reciprocals stay finite. Changing the range, the functions or their order changes the word
    // on all machines, and earlier words can no longer be compared.
    for (int32_t i = 1; i < 4096; ++i)
    {
        const float x = static_cast<float>(i) * 0.01373f;
        mix(_mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(x))));
        mix(_mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(x))));
        mix(std::exp(-x));
        mix(std::pow(x, -0.25f));
        mix(std::tan(x * 0.01f));
        mix(static_cast<float>(std::sin(static_cast<double>(x))));
        mix(static_cast<float>(std::exp(std::log(0.01) / (x * 480.0))));
    }
    return hash;
}

inline std::string fingerprintText()
{
    // Always 16 hex digits with leading zeros, so the texts have one length and fit the buffer
    // with room to spare.
    char text[32];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(fingerprint()));
    return text;
}

inline Render renderScene(const std::string& name)
{
    // Product scenes are searched first. An unknown name gives a render with no channels, no
    // samples and one error. Random scenes are not listed here and have their own entry,
    // renderRandomScene.
    for (const ProductScene& scene : productScenes())
        if (name == scene.name)
            return renderProduct(scene);
    for (const VoiceScene& scene : voiceScenes())
        if (name == scene.name)
            return renderVoices(scene);
    Render none;
    none.errors.push_back("no scene " + name);
    return none;
}

// Product scenes first, then voice scenes, each in table order; renderScene accepts each of these
// names.
inline std::vector<std::string> sceneNames()
{
    std::vector<std::string> names;
    for (const ProductScene& scene : productScenes())
        names.emplace_back(scene.name);
    for (const VoiceScene& scene : voiceScenes())
        names.emplace_back(scene.name);
    return names;
}

// The render file: "QXRR", the channel count and the frame count (u32 each,
// little-endian), then the frames as little-endian f32.
inline bool writeRender(const std::string& path, const Render& render)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    // Stored low byte first, the first word spells Q, X, R, R. The header and the samples are
    // written as they lie in memory, which gives the described format on a little-endian machine.
    // The frame count is a quotient, so the render needs at least one channel.
    const uint32_t header[3] = {
        0x52525851u, static_cast<uint32_t>(render.channels),
        static_cast<uint32_t>(render.samples.size() / static_cast<size_t>(render.channels))};
    bool ok = std::fwrite(header, sizeof header, 1, file) == 1;
    ok = ok && std::fwrite(render.samples.data(), sizeof(float), render.samples.size(), file) ==
                   render.samples.size();
    // fclose stands first so that the file is closed even after a failed write. Its result counts
    // because buffered data may not reach the disk until then.
    return std::fclose(file) == 0 && ok;
}

// Returns true when the header is plausible and all its frames were read. After false the render
// may already have been resized or partly filled and should not be used.
inline bool readRender(const std::string& path, Render* render)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    uint32_t header[3] = {};
    // The limits are checked before the resize below, so a damaged header cannot ask for an
    // arbitrary amount of memory: at most 64 channels and 2 to the power of 24 frames.
    bool ok = std::fread(header, sizeof header, 1, file) == 1 && header[0] == 0x52525851u &&
              header[1] > 0 && header[1] <= 64 && header[2] <= 1u << 24;
    if (ok)
    {
        render->channels = static_cast<int32_t>(header[1]);
        // One factor is widened first, so the product is worked out in size_t and not in 32 bits.
        render->samples.resize(static_cast<size_t>(header[1]) * header[2]);
        ok = std::fread(render->samples.data(), sizeof(float), render->samples.size(), file) ==
             render->samples.size();
    }
    std::fclose(file);
    return ok;
}

} // namespace qxr_test::reference
