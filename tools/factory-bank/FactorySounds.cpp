// The factory bank's sounds. Each starts from the built-in initial preset
// (one sawtooth of oscillator 1 on the first output, envelope 1 on its
// amplifier) and sets only what makes it differ.
#include "tools/factory-bank/FactorySounds.h"

#include "modules/Quintar_OscSourceList.h"

#include <initializer_list>

namespace qxr_factory
{

namespace
{

namespace S = Quintar_OscSourceList;

using Settings = std::vector<Setting>;

// The values of the selectors that the sounds use.
constexpr float kSaw = 0, kSquare = 1, kPulse2 = 3, kHalfSaw = 4, kResI = 5, kResII = 6,
                kResIII = 7;
// These are positions in the VCC module's Mode selector, passed on by voices(). They are floats
// because a Setting holds a float whatever kind of parameter it sets, so a selector's choice
// travels as a plain number like a cutoff or a level.
constexpr float kPoly = 0, kMono = 1, kLegato = 2;
// The position in the VCC module's Voices selector, not the number of voices: 5 is the entry to
// choose, and writing 8 here would choose another one. Every sound passes it, the mono and legato
// ones too, so a change here reaches the whole bank.
constexpr float kEightVoices = 5;
// The mod wheel in the list of modulation sources (not the oscillator
// sources).
constexpr float kModulationByWheel = 1;
// Envelope trigger: the steps of the sequencer.
constexpr float kTriggerSequencer = 3;

// Puts the parts of a sound one after the other in a single list, keeping their order. The order
// matters because applySound sets the values from first to last, so of two values for one
// parameter the later one stands. Sync Scream relies on this: filtered() puts oscillator 1 into
// In1A of Multi1, and the block after it replaces that by oscillator 2 and sets In1B to 0. Moved
// before filtered(), that block would be undone.
Settings join(std::initializer_list<Settings> parts)
{
    // Nothing is merged or removed here: a parameter that two parts set is in the list twice, and
    // both values are sent to the engine in turn. Without parts the list is empty, which means the
    // initial preset as it is.
    Settings all;
    // The elements of an initializer list are const, so the settings are copied out of each part
    // and cannot be moved. This happens only while the table is built, once in a run of the
    // program.
    for (const Settings& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Both oscillators into multiple 1, through the low-pass of filter 1 to the
// first output; envelope 2 opens the filter by `sweep`.
Settings filtered(float cutoff, float resonance, float sweep, float keyFollow)
{
    // For Filt1, FMSrc is the signal that goes in, while FMSrc1 and FMDpt1 are the first
    // modulation slot, taken here by envelope 2. The second slot, FMSrc2 and FMDpt2, is left free,
    // and Slow Tide, Shimmer Field and Growl Bass put LFO 1 there, Velvet Pad the mod wheel. A
    // sound with a sweep other than 0 should also give envelope("ENV2", ...), or the filter
    // follows the initial preset's envelope 2; Drawbar Organ has a sweep of 0 and leaves it out.
    return {{"Multi1", "In1A", S::kOsc1},      {"Multi1", "In1B", S::kOsc2},
            {"Filt1", "FMSrc", S::kMultiple1}, {"Filt1", "Cutoff", cutoff},
            {"Filt1", "Res", resonance},       {"Filt1", "FMSrc1", S::kADSR2},
            {"Filt1", "FMDpt1", sweep},        {"Filt1", "KeyFol", keyFollow},
            {"PhsIV", "OutSrc1", S::kLowpass1}};
}

// Sets the wave, the shape amount and the level of one oscillator. The first argument must be the
// module's short name, "Osc1" or "Osc2": it is not checked here, but a name the engine does not
// know makes applySound report the sound, and the write ends there with the files of the output
// folder untouched.
Settings oscillator(const char* osc, float wave, float shape, float volume)
{
    // The wave is one of the selector values above (kSaw, kSquare and so on). A volume of 0 is how
    // a sound takes an oscillator out of the mix: filtered() feeds both oscillators into the
    // filter, so a sound of one oscillator, such as Acid Glide or Deep Pulse, still has to silence
    // Osc2. Its wave and shape then do not matter to the mix and are given as kSaw and 0.
    return {{osc, "PDWv1", wave}, {osc, "PDVal", shape}, {osc, "Vol", volume}};
}

// Oscillator 2 a number of semitones above oscillator 1, fine-tuned by
// cents.
Settings detuned(float semitones, float cents)
{
    // Only oscillator 2 is written, so the interval equals the argument just as long as the sound
    // leaves oscillator 1's Tune alone. Crystal Bell sets Osc1 to 12 and calls detuned(24, 3),
    // which puts oscillator 2 at 24 - 12 = 12 semitones and 3 cents above oscillator 1, not 24.
    return {{"Osc2", "Tune", semitones}, {"Osc2", "Fine", cents}};
}

// Sets the four stages of one envelope, "ENV1" for the amplifier or "ENV2" for what the sound
// modulates with S::kADSR2, the filter in most cases. A sustain of 0, as in the plucks and Crystal
// Bell, lets the note die away while the key is still held; the release then counts for a key let
// go before the decay is over.
Settings envelope(const char* env, float attack, float decay, float sustain, float release)
{
    // Velocity and trigger of the envelopes are not set here but by touch() and sequence(). The
    // three write different parameters, so they can stand in any order within join().
    return {
        {env, "Atk", attack}, {env, "Dec", decay}, {env, "Sus", sustain}, {env, "Rel", release}};
}

// How far the key's velocity scales both envelopes (0 to 100): a soft key
// plays quieter and, through envelope 2, darker; full velocity as without.
Settings touch(float amount)
{
    // Both envelopes get the same amount, so loudness and brightness follow the key together.
    // Without this call the Vel values stay as the initial preset has them. The "Velocity" word in
    // a sound's features is separate text that nothing derives from this setting: the five sounds
    // that carry it are the five that call touch(), and a new sound has to keep the two in step by
    // hand.
    return {{"ENV1", "Vel", amount}, {"ENV2", "Vel", amount}};
}

// Sets how keys share the voices. The mode is kPoly, kMono or kLegato, and count is a selector
// position such as kEightVoices, not a number of voices. The glide goes to Porta, and 0 is what
// the sounds without glide pass.
Settings voices(float mode, float count, float glide)
{
    // All three values are written even where they may equal the initial preset's, so a sound's
    // way of playing can be read from its row and does not shift if that preset changes.
    return {{"VCC", "Mode", mode}, {"VCC", "Voices", count}, {"VCC", "Porta", glide}};
}

// Switches the delay on with a time for each side, the level of the echoes, their feedback and a
// low-pass on them. Left and right go to LDel and RDel unconverted, so they are in those
// parameters' own terms. Each sound here gives the right side a larger value than the left, which
// keeps the two sides from repeating at the same moment.
Settings echo(float left, float right, float level, float feedback, float tone)
{
    // CVol and HP are fixed for the whole bank at 0 and 20; a sound that needs others must add its
    // own settings after echo() in its join(). The bare 0 and 20 may become floats inside braces
    // because they are constants that a float holds exactly; an int variable in their place would
    // not compile.
    return {{"Delay1", "LDel", left}, {"Delay1", "RDel", right},     {"Delay1", "SVol", level},
            {"Delay1", "CVol", 0},    {"Delay1", "FeedB", feedback}, {"Delay1", "LP", tone},
            {"Delay1", "HP", 20}};
}

// The voices' output level (0 to 100, linear; the initial preset's is 30).
// A sound whose chord of every voice at full velocity would reach full scale
// sets it lower.
Settings outputLevel(float volume)
{
    // The scale is linear, so the change against the initial preset is the ratio to 30. Poly Brass
    // at 22 gets 22 / 30 = 0.73 of the level, about 2.7 dB less, and Wind Noise at 18 gets 0.6,
    // about 4.4 dB less. Dark Drone goes the other way: 55 / 30 = 1.83, about 5.3 dB more. A sound
    // without this call stays at 30.
    return {{"VCA1", "Vol", volume}};
}

// The counterpart of echo(): each sound uses exactly one of the two, so whether it has echoes is
// stated in its row and not left to the initial preset.
Settings dry()
{
    // The delay times and filters are left alone. In a join() with both, the later of dry() and
    // echo() would decide SVol, CVol and FeedB, as both write these three.
    return {{"Delay1", "SVol", 0}, {"Delay1", "CVol", 0}, {"Delay1", "FeedB", 0}};
}

// Sets the depth of the pitch movement and nothing else: its source and speed stay those of the
// initial preset unless the sound changes them with settings of its own.
Settings vibrato(float depth)
{
    // Solo Saw pairs this with wheelDepth(100): its depth of 10 is then silent with the wheel down
    // and reaches the full 10 only with the wheel up. Square Whistle has no wheelDepth(), so its
    // vibrato of 18 does not wait for the wheel.
    return {{"PhsIV", "VtoD", depth}};
}

// How much of LFO 1's depth the mod wheel holds (0 to 100): at 100 the
// wheel down stops the LFO's modulation, at 50 it halves it; the wheel up
// gives the whole depth.
Settings wheelDepth(float share)
{
    // This scales the LFO itself, so it reaches everything in the sound that LFO 1 moves, not one
    // target. In Growl Bass the filter depth from LFO 1 is 35 and the share 50: with the wheel
    // down the filter moves by 35 * 0.5 = 17.5, with the wheel up by the full 35.
    return {{"LFO1", "DMS1", kModulationByWheel}, {"LFO1", "DMD1", share}};
}

// Sixteen steps of layer 1 of the sequencer, each a number of semitones,
// played by both oscillators; envelope 1 (and 2) start again on each step.
Settings sequence(std::initializer_list<float> semitones, float division)
{
    // The sequencer takes the FMSrc slot of both oscillators, so a sound cannot also use that slot
    // for something else, as Laser Riser does with envelope 2: the later setting would replace the
    // earlier. Both oscillators get the same source and depth, so an interval set by detuned()
    // holds on every step. A division of 1 gives sixteenths, as in Step Runner, and 2 gives
    // eighths, as in Major Lift.
    Settings s = {{"Seq1", "Time", 0},
                  {"Seq1", "Div", division},
                  {"Seq1", "gate", 2},
                  {"Osc1", "FMSrc", S::kSeq16},
                  {"Osc1", "FMRes", 2},
                  {"Osc1", "FMDpt", 50},
                  {"Osc2", "FMSrc", S::kSeq16},
                  {"Osc2", "FMRes", 2},
                  {"Osc2", "FMDpt", 50},
                  {"ENV1", "Trig", kTriggerSequencer},
                  {"ENV2", "Trig", kTriggerSequencer}};
    // The step parameters are numbered from 1, so the first value goes to V1_1 and the sixteenth
    // to V1_16.
    int step = 1;
    // The factor of two belongs with the FMDpt of 50 above: the step holds twice the interval and
    // half of it is applied, so changing one without the other puts the line out of tune. In Step
    // Runner the third value, 12, is stored as V1_3 = 24, and the eleventh, 15, as V1_11 = 30. The
    // list is not checked for length: fewer than sixteen values leave the last steps as the
    // initial preset has them, and a seventeenth would ask for a parameter named V1_17.
    for (float semitone : semitones)
        s.push_back({"Seq1", "V1_" + std::to_string(step++), semitone * 2.0f});
    return s;
}

} // namespace

// Gives the table that generateBank walks through, making one preset of each row. applySound loads
// the initial preset again before each row, so no row inherits from the one before and rows can be
// moved freely. Names must differ: replaceBankFiles compares the number of saved files with the
// size of this table and reports a missing preset when two sounds end up in one file.
const std::vector<Sound>& factorySounds()
{
    // Built on the first call, and the language makes sure that this happens once even if several
    // threads call at the same time. Each row is filled by position: name, categories, features,
    // character, description, usage, settings. The first six are all strings, so two of them
    // swapped still compile and end up in the wrong metadata field. The texts are written by hand
    // and not checked against the settings, so a changed sound may need its tags and description
    // changed too.
    static const std::vector<Sound> sounds = {
        // ---------------------------------------------------------- basses
        {"Round Sub", "Bass:Sub Bass", "Mono, Legato", "Warm, Dark, Clean",
         "A sine-like sub bass with a soft attack.", "Low notes and long bass lines under a mix.",
         join({oscillator("Osc1", kSaw, 10, 70), oscillator("Osc2", kSquare, 0, 0),
               voices(kLegato, kEightVoices, 0), envelope("ENV1", 2, 40, 100, 12), dry()})},
        {"Rubber Bass", "Bass:Synth Bass", "Mono, Velocity", "Warm, Short",
         "Two detuned saws through a plucked low-pass.", "Play staccato lines an octave low.",
         join({oscillator("Osc1", kSaw, 100, 60), oscillator("Osc2", kSaw, 100, 50), detuned(0, 8),
               filtered(45, 35, 55, 30), envelope("ENV2", 0, 28, 10, 12),
               envelope("ENV1", 0, 40, 70, 10), touch(50), voices(kMono, kEightVoices, 0), dry()})},
        {"Acid Glide", "Bass:Acid Bass", "Mono, Glide, Legato", "Bright, Hard, Moving",
         "A resonant square with a snappy filter and glide between tied notes.",
         "Overlap notes to slide; raise the resonance for more squelch.",
         join({oscillator("Osc1", kSquare, 100, 70), oscillator("Osc2", kSaw, 0, 0),
               filtered(50, 78, 80, 20), envelope("ENV2", 0, 30, 5, 10),
               envelope("ENV1", 0, 50, 85, 8), voices(kLegato, kEightVoices, 25), dry()})},
        {"Fat Octaves", "Bass:Synth Bass", "Mono", "Warm, Dirty",
         "Saw and square an octave apart, a wide low-pass.", "Basslines that need weight.",
         join({oscillator("Osc1", kSaw, 100, 55), oscillator("Osc2", kSquare, 100, 55),
               detuned(12, 4), filtered(60, 20, 35, 40), envelope("ENV2", 0, 45, 30, 15),
               envelope("ENV1", 0, 60, 90, 10), voices(kMono, kEightVoices, 0), dry()})},
        {"Deep Pulse", "Bass:Sub Bass", "Mono", "Dark, Soft",
         "A hollow double pulse, filtered dark.", "Sustained low notes under a pad.",
         join({oscillator("Osc1", kPulse2, 70, 70), oscillator("Osc2", kSaw, 0, 0),
               filtered(35, 10, 20, 20), envelope("ENV2", 5, 50, 40, 20),
               envelope("ENV1", 1, 50, 95, 15), voices(kMono, kEightVoices, 0), dry()})},
        // ----------------------------------------------------------- leads
        {"Solo Saw", "Lead:Mono Lead", "Mono, Glide, Legato, Mod Wheel", "Bright, Hard",
         "Two saws a few cents apart with glide and vibrato on the wheel.",
         "Melodies; the mod wheel brings in vibrato.",
         join({oscillator("Osc1", kSaw, 100, 55), oscillator("Osc2", kSaw, 100, 50), detuned(0, 12),
               filtered(95, 25, 30, 50), envelope("ENV2", 0, 50, 60, 20),
               envelope("ENV1", 1, 50, 90, 15), voices(kLegato, kEightVoices, 12), vibrato(10),
               wheelDepth(100), echo(6, 8, 18, 25, 60)})},
        {"Square Whistle", "Lead:Mono Lead", "Mono, Legato", "Soft, Clean",
         "A soft square lead with a slow vibrato.", "High melodies over a mix.",
         join({oscillator("Osc1", kSquare, 60, 60), oscillator("Osc2", kSaw, 0, 0),
               filtered(85, 10, 15, 60), envelope("ENV2", 5, 50, 80, 20),
               envelope("ENV1", 6, 50, 90, 20), voices(kLegato, kEightVoices, 6), vibrato(18),
               echo(4, 6, 15, 20, 50)})},
        {"Sync Scream", "Lead:Sync Lead", "Mono, Glide", "Bright, Dirty, Moving",
         "Oscillator 2 phase-driven by oscillator 1, swept by the envelope.",
         "Rock leads; hold notes to hear the sweep.",
         join({oscillator("Osc1", kSaw, 100, 0),
               oscillator("Osc2", kSaw, 100, 70),
               detuned(7, 0),
               {{"Osc2", "PMSrc", S::kOsc1Raw},
                {"Osc2", "PMDpt", 60},
                {"Osc2", "PDSrc", S::kADSR2},
                {"Osc2", "PDDpt", 40}},
               filtered(110, 15, 20, 40),
               {{"Multi1", "In1A", S::kOsc2}, {"Multi1", "In1B", 0}},
               envelope("ENV2", 0, 60, 30, 20),
               envelope("ENV1", 0, 50, 90, 15),
               voices(kMono, kEightVoices, 10),
               echo(6, 8, 15, 25, 60)})},
        {"Poly Brass", "Lead:Poly Lead", "Poly, Velocity", "Bright, Warm",
         "Saws with a swelling filter, brassy chords.", "Chords and stabs.",
         join({oscillator("Osc1", kSaw, 100, 50), oscillator("Osc2", kSaw, 100, 45), detuned(0, 9),
               filtered(55, 15, 50, 50), envelope("ENV2", 12, 50, 55, 20),
               envelope("ENV1", 6, 50, 90, 20), touch(50), voices(kPoly, kEightVoices, 0),
               outputLevel(22), echo(6, 8, 12, 20, 50)})},
        {"Glass Lead", "Lead:Poly Lead", "Poly", "Bright, Cold, Clean",
         "A resonant impulse wave, thin and glassy.", "Top lines and counter melodies.",
         join({oscillator("Osc1", kResI, 80, 55), oscillator("Osc2", kSquare, 40, 30),
               detuned(12, 3), filtered(120, 20, 10, 50), envelope("ENV2", 0, 50, 80, 20),
               envelope("ENV1", 1, 40, 80, 25), voices(kPoly, kEightVoices, 0),
               echo(8, 12, 20, 35, 55)})},
        // ------------------------------------------------------------ pads
        {"Warm Blanket", "Pad:Warm Pad", "Poly", "Warm, Soft, Long",
         "Slow detuned saws under a gentle low-pass.", "Long chords.",
         join({oscillator("Osc1", kSaw, 100, 45), oscillator("Osc2", kSaw, 100, 45), detuned(0, 14),
               filtered(65, 10, 15, 40), envelope("ENV2", 40, 60, 70, 40),
               envelope("ENV1", 40, 60, 90, 45), voices(kPoly, kEightVoices, 0),
               echo(8, 12, 15, 30, 45)})},
        {"Slow Tide", "Pad:Evolving Pad", "Poly", "Warm, Moving, Long",
         "The filter breathes with the LFO, the shape drifts.", "Held chords; let it move.",
         join({oscillator("Osc1", kSaw, 100, 45),
               oscillator("Osc2", kSquare, 70, 40),
               detuned(7, 6),
               filtered(60, 25, 15, 40),
               {{"Filt1", "FMSrc2", S::kLFO1Tri},
                {"Filt1", "FMDpt2", 25},
                {"LFO1", "Rate", -2},
                {"Osc2", "PDSrc", S::kLFO1Tri},
                {"Osc2", "PDDpt", 30}},
               envelope("ENV2", 50, 60, 70, 45),
               envelope("ENV1", 50, 60, 90, 50),
               voices(kPoly, kEightVoices, 0),
               echo(8, 12, 18, 35, 45)})},
        {"Bright Choir", "Pad:Bright Pad", "Poly", "Bright, Long",
         "Resonant waves an octave apart, open and airy.", "Chords high on the keyboard.",
         join({oscillator("Osc1", kResII, 70, 45), oscillator("Osc2", kSaw, 100, 35),
               detuned(12, 7), filtered(100, 30, 15, 50), envelope("ENV2", 30, 60, 80, 40),
               envelope("ENV1", 35, 60, 90, 45), voices(kPoly, kEightVoices, 0), vibrato(6),
               echo(8, 12, 20, 35, 50)})},
        {"Night Strings", "Pad:Warm Pad", "Poly", "Dark, Soft, Long",
         "Half saws with a slow attack, string-like.", "Background chords.",
         join({oscillator("Osc1", kHalfSaw, 90, 50), oscillator("Osc2", kHalfSaw, 90, 45),
               detuned(0, 10), filtered(70, 5, 10, 50), envelope("ENV2", 35, 60, 80, 40),
               envelope("ENV1", 30, 60, 90, 40), voices(kPoly, kEightVoices, 0), vibrato(5),
               echo(8, 12, 12, 25, 40)})},
        {"Shimmer Field", "Pad:Evolving Pad", "Poly, Delay", "Bright, Moving, Long",
         "A slowly swept square pad in long echoes.", "Sparse chords; let the echoes ring.",
         join({oscillator("Osc1", kSquare, 80, 45),
               oscillator("Osc2", kSaw, 100, 35),
               detuned(19, 5),
               filtered(80, 35, 20, 40),
               {{"Filt1", "FMSrc2", S::kLFO1Tri}, {"Filt1", "FMDpt2", 30}, {"LFO1", "Rate", -1}},
               envelope("ENV2", 45, 60, 70, 50),
               envelope("ENV1", 45, 60, 90, 55),
               voices(kPoly, kEightVoices, 0),
               echo(12, 16, 30, 55, 55)})},
        // ------------------------------------------------------------ keys
        {"Tine Keys", "Keys:Electric Keys", "Poly, Velocity", "Warm, Clean",
         "A soft bell-like tone that decays like an electric piano.", "Chords and comping.",
         join({oscillator("Osc1", kSaw, 35, 60), oscillator("Osc2", kSquare, 20, 20),
               detuned(12, 2), filtered(90, 5, 30, 60), envelope("ENV2", 0, 55, 20, 30),
               envelope("ENV1", 0, 70, 20, 30), touch(50), voices(kPoly, kEightVoices, 0),
               echo(6, 8, 10, 15, 40)})},
        {"Drawbar Organ", "Keys:Organ", "Poly", "Warm, Static",
         "Square and octave saw, on as long as the key is held.", "Chords; no decay.",
         join({oscillator("Osc1", kSquare, 50, 50), oscillator("Osc2", kSaw, 40, 40),
               detuned(12, 0), filtered(100, 0, 0, 60), envelope("ENV1", 0, 50, 100, 5),
               voices(kPoly, kEightVoices, 0), vibrato(4), dry()})},
        {"Crystal Bell", "Keys:Bell", "Poly", "Bright, Cold, Long",
         "A fifth-and-octave bell with a long ring.", "Single notes and arpeggios.",
         join({oscillator("Osc1", kResI, 70, 55),
               oscillator("Osc2", kResII, 70, 40),
               {{"Osc1", "Tune", 12}},
               detuned(24, 3),
               envelope("ENV1", 0, 80, 0, 60),
               voices(kPoly, kEightVoices, 0),
               echo(8, 12, 20, 35, 60)})},
        {"Soft Clav", "Keys:Electric Keys", "Poly, Velocity", "Bright, Short",
         "A pulse that snaps shut, funky and short.", "Rhythmic chords.",
         join({oscillator("Osc1", kPulse2, 90, 60), oscillator("Osc2", kSaw, 0, 0),
               filtered(60, 30, 60, 50), envelope("ENV2", 0, 25, 0, 10),
               envelope("ENV1", 0, 35, 0, 10), touch(50), voices(kPoly, kEightVoices, 0), dry()})},
        // ---------------------------------------------------------- plucks
        {"Harp Pluck", "Pluck:Soft Pluck", "Poly", "Soft, Short",
         "A saw plucked through a closing filter.", "Arpeggios and broken chords.",
         join({oscillator("Osc1", kSaw, 100, 55), oscillator("Osc2", kSaw, 100, 30), detuned(12, 5),
               filtered(35, 15, 70, 50), envelope("ENV2", 0, 30, 0, 25),
               envelope("ENV1", 0, 45, 0, 30), voices(kPoly, kEightVoices, 0),
               echo(6, 8, 15, 25, 50)})},
        {"Hard Pick", "Pluck:Hard Pluck", "Poly, Velocity", "Bright, Hard, Short",
         "A bright square pick with a quick decay.", "Fast riffs.",
         join({oscillator("Osc1", kSquare, 100, 55), oscillator("Osc2", kSaw, 100, 40),
               detuned(0, 7), filtered(55, 40, 75, 40), envelope("ENV2", 0, 20, 0, 10),
               envelope("ENV1", 0, 30, 0, 10), touch(50), voices(kPoly, kEightVoices, 0), dry()})},
        {"Marimba Drop", "Pluck:Soft Pluck", "Poly", "Warm, Short", "A round wooden pluck.",
         "Melodies with space between the notes.",
         join({oscillator("Osc1", kSaw, 15, 65),
               oscillator("Osc2", kSquare, 10, 25),
               {{"Osc1", "Tune", 12}},
               detuned(24, 0),
               envelope("ENV1", 0, 35, 0, 25),
               voices(kPoly, kEightVoices, 0),
               echo(6, 8, 10, 15, 40)})},
        {"Echo Pluck", "Pluck:Hard Pluck", "Poly, Delay, Tempo-synced", "Bright, Short",
         "A short pluck in dotted echoes.", "Single notes; the echoes fill in.",
         join({oscillator("Osc1", kSaw, 100, 55), oscillator("Osc2", kSquare, 80, 35),
               detuned(7, 4), filtered(50, 30, 65, 50), envelope("ENV2", 0, 22, 0, 15),
               envelope("ENV1", 0, 30, 0, 15), voices(kPoly, kEightVoices, 0),
               echo(3, 6, 35, 50, 55)})},
        // ------------------------------------------------------- sequences
        {"Step Runner", "Sequence:Step Sequence", "Mono, Step Sequenced, Tempo-synced",
         "Bright, Short, Moving", "A sixteen-step line in sixteenths, plucked on each step.",
         "Hold one key; the sequencer plays the line from it.",
         join({oscillator("Osc1", kSaw, 100, 60), oscillator("Osc2", kSquare, 80, 35),
               detuned(12, 5), filtered(45, 40, 60, 40), envelope("ENV2", 0, 22, 0, 10),
               envelope("ENV1", 0, 30, 0, 10), voices(kMono, kEightVoices, 0),
               sequence({0, 0, 12, 0, 7, 0, 10, 12, 0, 0, 15, 0, 7, 12, 10, 7}, 1), dry()})},
        {"Minor Arp", "Sequence:Arpeggio", "Mono, Arpeggiated, Step Sequenced, Tempo-synced",
         "Bright, Short, Moving", "A minor chord broken up over two octaves.",
         "Hold one key; it arpeggiates from there.",
         join({oscillator("Osc1", kSquare, 70, 60), oscillator("Osc2", kSaw, 100, 30),
               detuned(0, 6), filtered(60, 25, 45, 40), envelope("ENV2", 0, 25, 10, 10),
               envelope("ENV1", 0, 35, 20, 10), voices(kMono, kEightVoices, 0),
               sequence({0, 3, 7, 12, 15, 12, 7, 3, 0, 3, 7, 12, 15, 19, 15, 12}, 1),
               echo(3, 6, 20, 30, 50)})},
        {"Bass Stepper", "Sequence:Step Sequence", "Mono, Step Sequenced, Tempo-synced",
         "Dark, Short, Moving", "An octave-jumping bass sequence.",
         "Hold a low key for a driving bassline.",
         join({oscillator("Osc1", kSaw, 100, 65), oscillator("Osc2", kSquare, 100, 45),
               detuned(0, 5), filtered(35, 45, 50, 30), envelope("ENV2", 0, 25, 5, 10),
               envelope("ENV1", 0, 35, 40, 10), voices(kMono, kEightVoices, 0),
               sequence({0, 12, 0, 0, 12, 0, 10, 0, 0, 12, 0, 7, 0, 12, 3, 5}, 1), dry()})},
        {"Major Lift", "Sequence:Arpeggio",
         "Mono, Arpeggiated, Step Sequenced, Delay, Tempo-synced", "Bright, Soft, Moving",
         "A rising major arpeggio in eighths with echoes.",
         "Hold one key in the middle of the keyboard.",
         join({oscillator("Osc1", kResI, 70, 55), oscillator("Osc2", kSaw, 60, 25), detuned(12, 3),
               envelope("ENV1", 0, 40, 10, 20), voices(kMono, kEightVoices, 0),
               sequence({0, 4, 7, 11, 12, 16, 19, 23, 24, 23, 19, 16, 12, 11, 7, 4}, 2),
               echo(4, 8, 25, 40, 55)})},
        // No voice stack: its parameter ("Voicing") is hidden and no save
        // keeps it. The width is the two saws' detune.
        {"Stack Lead", "Lead:Poly Lead", "Poly", "Bright, Dirty",
         "Two saws sixteen cents apart, wide and bright.", "Big leads and chords.",
         join({oscillator("Osc1", kSaw, 100, 45), oscillator("Osc2", kSaw, 100, 40), detuned(0, 16),
               filtered(90, 20, 25, 50), envelope("ENV2", 0, 50, 60, 20),
               envelope("ENV1", 1, 50, 90, 20), voices(kPoly, kEightVoices, 0),
               echo(6, 8, 15, 25, 55)})},
        {"Growl Bass", "Bass:Synth Bass", "Mono, Mod Wheel", "Dirty, Hard, Moving",
         "A saw bass whose filter wobbles with the LFO; the wheel deepens it.",
         "Long bass notes; ride the mod wheel.",
         join({oscillator("Osc1", kSaw, 100, 60),
               oscillator("Osc2", kSquare, 100, 50),
               detuned(0, 6),
               filtered(40, 55, 20, 30),
               {{"Filt1", "FMSrc2", S::kLFO1Tri},
                {"Filt1", "FMDpt2", 35},
                {"LFO1", "Sync", 6},
                {"LFO1", "Trig", 1}},
               wheelDepth(50),
               envelope("ENV2", 0, 50, 50, 15),
               envelope("ENV1", 0, 50, 100, 10),
               voices(kMono, kEightVoices, 0),
               dry()})},
        {"Velvet Pad", "Pad:Warm Pad", "Poly, Mod Wheel", "Warm, Soft, Long",
         "Rounded square waves, the wheel opens the filter.", "Soft chords; ride the wheel.",
         join({oscillator("Osc1", kSquare, 40, 50),
               oscillator("Osc2", kSaw, 60, 40),
               detuned(0, 11),
               filtered(55, 10, 10, 40),
               {{"Filt1", "FMSrc2", S::kModWheel}, {"Filt1", "FMDpt2", 40}},
               envelope("ENV2", 40, 60, 80, 45),
               envelope("ENV1", 40, 60, 90, 45),
               voices(kPoly, kEightVoices, 0),
               echo(8, 12, 15, 30, 45)})},
        // --------------------------------------------------------- effects
        {"Wind Noise", "Effect:Noise", "Poly", "Soft, Moving, Long",
         "Filtered pink noise that rises and falls with the LFO.", "Atmospheres and transitions.",
         join({{{"Multi1", "In1A", S::kPink},
                {"Multi1", "In1B", 0},
                {"Filt1", "FMSrc", S::kMultiple1},
                {"Filt1", "Cutoff", 70},
                {"Filt1", "Res", 60},
                {"Filt1", "FMSrc2", S::kLFO1Tri},
                {"Filt1", "FMDpt2", 35},
                {"LFO1", "Rate", -2},
                {"PhsIV", "OutSrc1", S::kBP1}},
               envelope("ENV1", 40, 60, 90, 50),
               voices(kPoly, kEightVoices, 0),
               outputLevel(18),
               echo(8, 12, 20, 40, 50)})},
        {"Dark Drone", "Effect:Drone", "Poly", "Dark, Long, Moving",
         "Low ring-modulated oscillators, slowly moving.", "One held low note.",
         join({oscillator("Osc1", kSaw, 100, 60),
               oscillator("Osc2", kSquare, 60, 60),
               detuned(7, 13),
               {{"Multi1", "In1A", S::kOsc1},
                {"Multi1", "InRM", S::kOsc2},
                {"Filt1", "FMSrc", S::kMultiple1},
                {"Filt1", "Cutoff", 55},
                {"Filt1", "Res", 40},
                {"Filt1", "FMSrc2", S::kLFO1Tri},
                {"Filt1", "FMDpt2", 20},
                {"LFO1", "Rate", -3},
                {"PhsIV", "OutSrc1", S::kLowpass1}},
               envelope("ENV1", 45, 60, 100, 55),
               voices(kPoly, kEightVoices, 0),
               outputLevel(55),
               echo(12, 16, 25, 50, 40)})},
        {"Laser Riser", "Effect:Riser", "Mono", "Bright, Moving",
         "A resonant sweep that climbs while the key is held.", "Builds and transitions.",
         join({oscillator("Osc1", kSaw, 100, 60),
               oscillator("Osc2", kSaw, 100, 50),
               detuned(0, 20),
               filtered(20, 80, 110, 0),
               {{"Osc1", "FMSrc", S::kADSR2},
                {"Osc1", "FMRes", 2},
                {"Osc1", "FMDpt", 12},
                {"Osc2", "FMSrc", S::kADSR2},
                {"Osc2", "FMRes", 2},
                {"Osc2", "FMDpt", 12}},
               envelope("ENV2", 70, 60, 100, 30),
               envelope("ENV1", 30, 60, 100, 30),
               voices(kMono, kEightVoices, 0),
               echo(6, 8, 25, 40, 60)})},
        {"Metal Ring", "Effect:Noise", "Poly", "Cold, Hard, Short",
         "Ring-modulated impulses: a metallic hit.", "Percussive accents.",
         join({oscillator("Osc1", kResIII, 100, 60),
               oscillator("Osc2", kSquare, 100, 60),
               detuned(17, 31),
               {{"Multi1", "In1A", S::kOsc1},
                {"Multi1", "InRM", S::kOsc2},
                {"PhsIV", "OutSrc1", S::kMultiple1}},
               envelope("ENV1", 0, 40, 0, 35),
               voices(kPoly, kEightVoices, 0),
               echo(4, 6, 20, 30, 60)})},
    };
    // The reference stays valid to the end of the program and later calls return the same vector,
    // so callers can hold on to a Sound without copying it, and the count that replaceBankFiles
    // checks is that of the very rows generateBank saved.
    return sounds;
}

} // namespace qxr_factory
