// The rows of the NKS 1.0 and 1.5 vocabularies and the look-ups in them.
#include "presets/NKS_Taxonomy.h"

#include "presets/AM_TagModel.h"

#include <algorithm>
#include <vector>

namespace
{

using Description = AM_Tags::Description;

// Keeps the mode words and type rows of two vocabulary versions as constant tables and answers
// whether a word or a pair belongs to them. Modes are served straight from the arrays, while types
// are stored as compact groups that expand() turns into flat rows on first use. The accessors
// return views of that static data, so nothing is copied per call. vocabulary() picks the modes
// and types for a kind and version, and the two checks search what it selects by linear
// comparison.
constexpr std::string_view kInstrumentModes10[] = {
    "Additive",        "Arpeggiated",    "Chord",        "Dry",           "FM",
    "Glide/Pitch Mod", "Granular",       "Long Release", "Long/Evolving", "Monophonic",
    "Percussive",      "Physical Model", "Processed",    "Sample-based",  "Sequence/Loop",
    "Slow Attack",     "Surround",       "Synthetic",    "Tempo-synced"};

// NKS 1.0 and 1.5 have the same effect modes.
constexpr std::string_view kEffectModes[] = {"Bass",    "Drums", "Guitar", "Keys",   "Mastering",
                                             "Mixbus",  "Piano", "Pads",   "Plucks", "Special FX",
                                             "Strings", "Synth", "Vocal"};

// Not a superset of the 1.0 list: "Long/Evolving", "Sequence/Loop" and "Slow Attack" are absent
// here, so a word known under 1.0 can be unknown under 1.5. Keep the comma after every word, since
// two neighbouring literals without one merge into a single row.
constexpr std::string_view kInstrumentModes15[] = {
    "Acoustic",    "Airy",       "Additive",        "Analog",
    "Arpeggiated", "Bright",     "Chord",           "Clean",
    "Dark",        "Deep",       "Digital",         "Dirty",
    "Distorted",   "Dry",        "Electric",        "Evolving",
    "Filtered",    "FM",         "Glide/Pitch Mod", "Granular",
    "Huge",        "Human",      "Layered",         "Lead",
    "Lick",        "Lo-Fi",      "Long Release",    "Melodic",
    "Metallic",    "Monophonic", "Percussive",      "Physical Model",
    "Processed",   "Riser",      "Sample-based",    "Stabs & Hits",
    "Sub",         "Surround",   "Synthetic",       "Tempo-synced",
    "Top",         "Vinyl",      "Vocoded",         "Wet"};

// One type of a types list: its own row (the type alone) when ownRow, then
// one row per sub-type; sub-types are separated by '|'.
struct TypeGroup
{
    // The views point into string literals, which last for the whole program, so the expanded rows
    // can refer to them without copying.
    std::string_view type;
    // False leaves out the row with the empty sub-type, either because the vocabulary has none or
    // because an earlier group of the same type has already added it.
    bool ownRow;
    // Empty for a type without sub-types. Two bars in a row would produce a row with an empty
    // sub-type, which reads as the type alone.
    std::string_view subTypes;
};

// Neighbouring literals are joined by the language, so the space at the end of a piece belongs to
// the word: "Picked " and "Bass" become "Picked Bass". A list broken at a bar needs that bar on
// one side of the break. The first group yields 11 rows, its own and ten sub-types.
constexpr TypeGroup kInstrumentTypes10[] = {
    {"Bass", true,
     "Analog Bass|Bass Line|Digital Bass|Distorted Bass|Fingered Bass|Fretless Bass|Picked "
     "Bass|Slapped Bass|Sub Bass|Upright Bass"},
    {"Bowed Strings", true, "Cello|Double Bass|String Ensemble|Synth Strings|Viola|Violin"},
    {"Brass", false, "Brass Ensemble|French Horn|Synthetic Brass|Trombone|Trumpet|Tuba"},
    {"Drums", true,
     "Acoustic Drum Kit|Analog Drum Kit|Closed Hihat|Cymbal|Digital Drum Kit|Drum Pattern|Kick "
     "Drum|Open Hihat|Ride|Sliced Drum Loop|Snare Drum|Tom|Urban Drum Kit|Vinyl Drum Kit"},
    {"Flute", true, "Airy Flute|Concert Flute|Didgeridoo|Pan Pipe|Synthetic Flute|Whistle"},
    {"Guitar", true,
     "Classical Guitar|Clean E-Guitar|Digital Guitar|Distorted E-Guitar|Jazz Guitar"},
    {"Mallet Instruments", true,
     "Bell|Celesta|Chime|Glockenspiel|Gong|Marimba|Other Mallet|Vibraphone|Xylophone"},
    {"Multitrack", true,
     "Ambient/Electronica|Avantgarde|Dance/Trance|Drum&Bass/Breaks|Ethnic/World|Film "
     "Music|Folk/Country|Funk/Soul|HipHop/Downbeat|House|Industrial|Jazz|Latin/Afro-Cuban|"
     "Orchestral/Classical|Pop|Reggae/Dub|Rock|Techno/Electro"},
    {"Organ", true, "Accordion|Digital Organ|Electric Organ|Other Organ|Pipe Organ|Reed Organ"},
    {"Percussion", true,
     "Acoustic Perc Kit|Bong|Clap|Conga|Cowbell|Other Percussion|Percussion Loop|Shaker|Small "
     "Metal|Synthetic Perc Kit|Timpani|Wooden"},
    {"Piano/Keys", true,
     "Clavinet|Digital Piano|Electric Piano|Grand Piano|Harpsichord|Other Piano/Keys|Upright "
     "Piano"},
    {"Plucked Strings", true, "Banjo|Harp|koto|Mandolin|Other Plucked Strings|Sitar"},
    {"Reed Instruments", true,
     "Bag Pipe|Bassoon|Clarinet|Harmonica|Melodica|Oboe|Saxophone|Saxophone|Synthetic "
     "Reed|WindEnsemble"},
    {"Sound Effects", true,
     "Big & Bad|Machines|Metal|Nature|Noise|Orchestra|Other FX|Shots|Vinyl|Water"},
    {"Soundscapes", true,
     "Ambivalent|Destructive|Gloomy|Heavenly|Hypnotizing|Insanity|Peaceful|Wind & Noise"},
    {"Synth Lead", true,
     "Classic Mono Lead|Classic Poly Lead|Dirty Lead|Huge Lead|Other Lead|Soft Lead|Sync "
     "Lead|Vox Lead"},
    {"Synth Misc", true,
     "Classic Synth|FX Synth|Melodic Sequences|Other Sequences|Sweeps & Swells|Stabs & "
     "Hits|Percussive Synth"},
    {"Synth Pad", true,
     "Airy Pad|Basic Pad|Bright Pad|Chime Pad|Chord Pad|Deep Pad|Dirty Pad|Evolving Pad|Layered "
     "Pad|Other Pad"},
    {"Vocal", true, "Female Choir|Male Choir|Mixed Choir|Solo Voice|Synth Choir|Vocoded"},
};

// Spelling differs from 1.0 and the comparison is exact, so the tables can't stand in for each
// other. "Piano/Keys" is "Piano / Keys" here, "Fretless Bass" is "Fretless" under "Bass", and
// "koto" is "Koto".
constexpr TypeGroup kInstrumentTypes15[] = {
    {"Bass", true, "Line|Fingered|Fretless|Picked|Slapped|Synth|Upright"},
    {"Bowed Strings", true, "Cello|Double Bass|Ensemble|Synth|Viola|Violin"},
    {"Brass", true, "Ensemble|Flugelhorn|French Horn|Synth|Trombone|Trumpet|Tuba"},
    {"Drums", true,
     "Acoustic Kit|Analog Kit|Digital Kit|Hip Hop / Trap Kit|Vinyl Kit|Clap|Cymbal|Hi-Hat|Hi-Hat "
     "Pedal|Hi-Hat Closed|Hi-Hat Open|Ride Cymbal|Ride Bell|Splash Cymbal|China Cymbal|Clash "
     "Cymbal|Crash Cymbal|Finger Cymbal|Sizzle Cymbal|Drum Pattern|Kick|Sliced Drum "
     "Loop|Snare|Snare Roll|Snare Brush|Snare Rimshot|Snare Side Stick|Tom|Shaker"},
    {"Flute", true,
     "Concert|Didgeridoo|Ocarina|Pan Pipe|Piccolo|Recorder|Shakuhachi|Synth|Whistle"},
    {"Guitar", true, "Acoustic|Classical|Electric|Dobro|Jazz|Lap|Lute|Pedal Steel|Slide"},
    {"Mallet Instruments", true, "Bell|Chime|Glockenspiel|Gong|Marimba|Other|Vibraphone|Xylophone"},
    {"Multitrack", true,
     "Ambient / Electronica|Avantgarde|Dance / Trance|Drum & Bass / Breaks|Ethnic / World|Film "
     "Music|Folk / Country|Funk / Soul|HipHop / Downbeat|House|Industrial|Jazz|Latin / "
     "Afro-Cuban|Orchestral / Classical|Pop|Reggae / Dub|Rock|Techno / Electro"},
    {"Organ", true, "Accordion|Electric|Other|Pipe|Reed|Synth"},
    {"Percussion", true,
     "Acoustic Perc Kit|Agogo|Bell|Block|Bongo|Cajon|Castanets|Clave|Click|Conga|Cowbell|"
     "Darabuka|Djembe|Gong|Guiro|Hand Drum|Metal Drum|Other|Shaker|Small Metal|Snap|Steel "
     "Drum|Synth Perc Kit|Tabla|Taiko|Talking Drum|Tambourine|Timpani|Triangle|Udu|Wood"},
    {"Piano / Keys", true,
     "Clavinet|Celesta|Toy Piano|Digital Piano|Electric Piano|Grand Piano|Harpsichord|Other "
     "Piano / Keys|Upright Piano"},
    {"Plucked Strings", true, "Banjo|Harp|Koto|Mandolin|Other|Oud|Sitar|Ukulele"},
    {"Reed Instruments", true,
     "Bagpipes|Bassoon|Clarinet|Harmonica|Melodica|Oboe|Saxophone|Synth|Wind Ensemble"},
    {"Sound Effects", true,
     "Big & Bad|Distortion|Field Recording|Foley|Machines|Metal|Nature|Noise|Orchestra|Other "
     "FX|Shots|Synth|Vinyl|Water"},
    {"Soundscapes", true,
     "Ambivalent|Destructive|Gloomy|Heavenly|Hypnotizing|Insanity|Peaceful|Wind & Noise"},
    {"Synth Lead", true, "Classic Mono|Classic Poly|Other|Soft|Sync|Vox"},
    {"Synth Misc", true, "Classic|FX|Melodic Sequences|Other Sequences|Percussive|Sweeps & Swells"},
    {"Synth Pad", true, "Basic|Chime|Other"},
    {"Vocal", true,
     "Computer|Creature|Female Choir|Female Solo|Male Choir|Male Solo|Mixed Choir|Phoneme|Solo "
     "Voice|Synth Choir"},
};

// The effect types both versions share, from "Amps & Cabinets" to "Pitch".
constexpr TypeGroup kEffectTypesHead[] = {
    {"Amps & Cabinets", true, "Bass|Clean|Crunch|High Gain|Multi FX"},
    {"Audio Repair", true, "Clicks & Pops|Noise Reduction|Post-Production|Removal|Restoration"},
    {"Character", true, "Enhancer|Exciter|Sub-Bass|Tape|Vinyl"},
    {"Delay", true, "Analog|Creative|Digital|Modulated|Multi-Tap|Tape"},
    {"Distortion", true,
     "Bitcrusher|Distortion|Feedback|Fuzz|Multiband|Overdrive|Tube|Saturation|Speaker|"
     "Waveshaper"},
    {"Dynamics", true,
     "Compressor|De-Esser|Expander|Gate|Levelling|Limiter|Multiband|Transient Shaper"},
    {"EQ", true, "Classic|Dynamic|Graphic|Linear Phase|Modern|Tilt"},
    {"Filter", true,
     "Modulated|Bandpass|Comb|Envelope|Filterbank|Formant|High-Pass|Low-Pass|Multimode|Notch|"
     "Wah-Wah"},
    {"Mix Chain", true, "Channel Strip|Mastering|Mixing"},
    {"Modulation", true,
     "AM|Chorus|Doubler|Flanger|FM|Frequency Shift|Panner|Phaser|Ring Mod|Rotator|Tremolo"},
    {"Multi FX", true,
     "Clean|Colored|Complex|Creative|Dissonant|Distorted|Evolving|Mash-Up|Mixing|Modulated|"
     "Pitched|Plucks|Re-Sample|Rhythmic|Spacious|Special FX"},
    {"Pitch", true,
     "Doubler|Granular|Harmonizer|Micro Shift|Pitch Correction|Pitch Shift|Resonator|Vocoder"},
};

// "Specialized" is split in two so that the "Specialized Resample" row falls between its own row
// and its sub-types. The second part has ownRow false, otherwise the row of the type alone would
// occur twice. These groups give 11 + 1 + 1 + 2 + 1 + 8 = 24 rows.
constexpr TypeGroup kEffectTypesTail10[] = {
    {"Reverb", true,
     "Ambience|Chamber|Creative|Gated|Hall|Plates|Post-Production|Room|Spring|Studio"},
    {"Specialized", true, ""},
    {"Specialized Resample", false, "Resample"},
    {"Specialized", false, "Spectral|Timestretch"},
    {"Surround", true, ""},
    {"Utilities", true,
     "Analysis & Metering|Gain|Imaging|Modulator|Phase Correction|Signal Generator|Tuner"},
};

// "Resample" is an ordinary sub-type of "Specialized" here, "Plates" becomes "Plate" and "Tuner"
// is gone, which gives 11 + 4 + 1 + 7 = 23 rows.
constexpr TypeGroup kEffectTypesTail15[] = {
    {"Reverb", true,
     "Ambience|Chamber|Creative|Gated|Hall|Plate|Post-Production|Room|Spring|Studio"},
    {"Specialized", true, "Resample|Spectral|Timestretch"},
    {"Surround", true, ""},
    {"Utilities", true,
     "Analysis & Metering|Gain|Imaging|Modulator|Phase Correction|Signal Generator"},
};

// Appends the rows of the groups in order.
void expand(std::span<const TypeGroup> groups, std::vector<NKS_TypeRow>& rows)
{
    for (const TypeGroup& group : groups)
    {
        // The row of the type alone comes before its sub-types, with an empty view as sub-type.
        if (group.ownRow)
            rows.push_back({group.type, {}});
        std::string_view rest = group.subTypes;
        // An empty list skips the loop, so "Surround" ends up with its own row only.
        while (!rest.empty())
        {
            // For "Spectral|Timestretch" the bar is at 8: the first pass adds "Spectral" and
            // leaves "Timestretch". The second pass finds no bar, and substr(0, npos) takes the
            // whole remainder.
            const size_t bar = rest.find('|');
            rows.push_back({group.type, rest.substr(0, bar)});
            // The test for npos ends the loop. Without it, npos + 1 would wrap to 0, rest would
            // stay the same and the last row would be added forever.
            rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
        }
    }
}

// Joins several group tables into one list, in the order given, which lets the two effect versions
// share their first part.
std::vector<NKS_TypeRow> rowsOf(std::initializer_list<std::span<const TypeGroup>> parts)
{
    std::vector<NKS_TypeRow> rows;
    for (std::span<const TypeGroup> part : parts)
        expand(part, rows);
    return rows;
}

} // namespace

std::span<const std::string_view> NKS_InstrumentModes10()
{
    return kInstrumentModes10;
}

std::span<const std::string_view> NKS_EffectModes10()
{
    return kEffectModes;
}

std::span<const std::string_view> NKS_InstrumentModes15()
{
    return kInstrumentModes15;
}

std::span<const std::string_view> NKS_EffectModes15()
{
    // The same array as for 1.0, so an edit to it changes both versions.
    return kEffectModes;
}

std::span<const NKS_TypeRow> NKS_InstrumentTypes10()
{
    // The static is initialised once, even when several threads make the first call together. The
    // returned span points into this vector, so the vector must never be changed afterwards.
    static const std::vector<NKS_TypeRow> rows = rowsOf({kInstrumentTypes10});
    return rows;
}

std::span<const NKS_TypeRow> NKS_EffectTypes10()
{
    // The shared head expands to 106 rows and the tail to 24, which makes the 130 rows stated in
    // the header.
    static const std::vector<NKS_TypeRow> rows = rowsOf({kEffectTypesHead, kEffectTypesTail10});
    return rows;
}

std::span<const NKS_TypeRow> NKS_InstrumentTypes15()
{
    static const std::vector<NKS_TypeRow> rows = rowsOf({kInstrumentTypes15});
    return rows;
}

std::span<const NKS_TypeRow> NKS_EffectTypes15()
{
    // 106 shared rows and 23 of the 1.5 tail make 129.
    static const std::vector<NKS_TypeRow> rows = rowsOf({kEffectTypesHead, kEffectTypesTail15});
    return rows;
}

namespace
{

// A pair of views that owns nothing. Default construction leaves both empty, which is the answer
// for an unsupported version.
struct Vocabulary
{
    std::span<const std::string_view> modes;
    std::span<const NKS_TypeRow> types;
};

Vocabulary vocabulary(int32_t kind, int32_t version)
{
    // Only the instrument constant is tested, so any other kind selects the effect lists.
    const bool instrument = kind == Description::kNksInstrument;
    // Both members are filled whichever one the caller wants, so even a request for modes expands
    // the type rows on its first use.
    if (version == Description::kNksVersion10)
        return instrument ? Vocabulary{NKS_InstrumentModes10(), NKS_InstrumentTypes10()}
                          : Vocabulary{NKS_EffectModes10(), NKS_EffectTypes10()};
    if (version == Description::kNksVersion15)
        return instrument ? Vocabulary{NKS_InstrumentModes15(), NKS_InstrumentTypes15()}
                          : Vocabulary{NKS_EffectModes15(), NKS_EffectTypes15()};
    // With empty lists the two checks below answer false for every word, so an unsupported version
    // needs no error path of its own.
    return {};
}

} // namespace

std::span<const std::string_view> NKS_modesFor(int32_t kind, int32_t version)
{
    return vocabulary(kind, version).modes;
}

std::span<const NKS_TypeRow> NKS_typesFor(int32_t kind, int32_t version)
{
    return vocabulary(kind, version).types;
}

bool NKS_isKnownType(std::string_view name, int32_t kind, int32_t version)
{
    const std::span<const std::string_view> modes = NKS_modesFor(kind, version);
    // A single word is looked up among the modes, not the types. For a 1.5 instrument "Acoustic"
    // is found, while "Bass" is not, as it occurs there only as a type.
    return !name.empty() && std::find(modes.begin(), modes.end(), name) != modes.end();
}

bool NKS_isKnownTypePair(std::string_view type, std::string_view subType, int32_t kind,
                         int32_t version)
{
    for (const NKS_TypeRow& row : NKS_typesFor(kind, version))
        if (row.type == type && row.subType == subType)
            return true;
    return false;
}
