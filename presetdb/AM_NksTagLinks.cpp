// The stand-in NKS taxonomy (a few rows of each list) and the recorded NKS
// mapping.
#include "presetdb/AM_NksTagLinks.h"

#include <atomic>
#include <utility>

namespace AM_Tags
{

namespace
{

using Pair = std::pair<const char*, const char*>;

// Rows taken from the NKS 1.0 and 1.5 lists, enough to tell a known word from
// an unknown one; the full lists belong to the NKS code.
const char* const kInstrumentModes10[] = {"Additive", "Arpeggiated", "Chord",      "Dry",
                                          "FM",       "Monophonic",  "Percussive", "Synthetic"};
// The version selects one list and they are not merged: "Chord" is known only to 1.0 and "Analog"
// only to 1.5, while "Dry" is in both.
const char* const kInstrumentModes15[] = {"Acoustic",   "Analog",   "Bright", "Dark",
                                          "Digital",    "Dry",      "FM",     "Lead",
                                          "Monophonic", "Synthetic"};
// Effects have one list for both versions.
const char* const kEffectModes[] = {"Bass", "Drums", "Guitar", "Keys", "Synth", "Vocal"};
const Pair kInstrumentTypes10[] = {
    {"Bass", ""},          {"Bass", "Analog Bass"},    {"Bass", "Sub Bass"},
    {"Bowed Strings", ""}, {"Bowed Strings", "Cello"}, {"Drums", ""},
    {"Drums", "Kick Drum"}};
// An empty second word means the type without a subtype. Each type has such a row of its own, so
// the lookup needs no special case for it. Spellings differ between versions: "Kick Drum" in the
// 1.0 rows is "Kick" here.
const Pair kInstrumentTypes15[] = {{"Bass", ""},      {"Bass", "Synth"}, {"Bass", "Fingered"},
                                   {"Drums", ""},     {"Drums", "Kick"}, {"Flute", ""},
                                   {"Flute", "Synth"}};
const Pair kEffectTypes[] = {{"Delay", ""},          {"Delay", "Tape"}, {"Filter", ""},
                             {"Filter", "Low-Pass"}, {"EQ", ""},        {"EQ", "Graphic"}};

// Taking the array by reference lets the compiler supply N, so the lists can grow without a count
// to maintain. A word must match in full and in case: "bass" does not find "Bass".
template <size_t N>
bool listed(const char* const (&list)[N], const std::string& word)
{
    for (const char* row : list)
        if (word == row)
            return true;
    return false;
}

// Both words must match in the same row. "Flute" with "Fingered" is refused although each of them
// occurs in the 1.5 list.
template <size_t N>
bool listedPair(const Pair (&list)[N], const std::string& type, const std::string& subtype)
{
    for (const Pair& row : list)
        if (type == row.first && subtype == row.second)
            return true;
    return false;
}

class StandInTaxonomy : public NksTaxonomy
{
public:
    bool isKnownType(const std::string& mode, int32_t kind, int32_t version) const override
    {
        // The version is tested before the kind, so a bad version is refused for effects too, even
        // though their list does not depend on it.
        if (mode.empty() || (version != 0 && version != 1))
            return false;
        // Any kind other than 0 is treated as an effect.
        if (kind != 0)
            return listed(kEffectModes, mode);
        return version == 0 ? listed(kInstrumentModes10, mode) : listed(kInstrumentModes15, mode);
    }
    bool isKnownTypePair(const std::string& type, const std::string& subtype, int32_t kind,
                         int32_t version) const override
    {
        // No test for an empty type is needed, since no row has an empty first word; an empty
        // subtype is legitimate.
        if (version != 0 && version != 1)
            return false;
        if (kind != 0)
            return listedPair(kEffectTypes, type, subtype);
        return version == 0 ? listedPair(kInstrumentTypes10, type, subtype)
                            : listedPair(kInstrumentTypes15, type, subtype);
    }
};

const StandInTaxonomy kStandIn;
std::atomic<const NksTaxonomy*> gTaxonomy{nullptr};

} // namespace

const NksTaxonomy& nksTaxonomy()
{
    // Loaded once into a local, so the test and the use see the same pointer even if another is
    // installed in between. Acquire pairs with the release store in setNksTaxonomy, so the
    // installed object's contents are visible as well.
    const NksTaxonomy* installed = gTaxonomy.load(std::memory_order_acquire);
    return installed ? *installed : kStandIn;
}

// References handed out earlier keep pointing to the previous taxonomy, which therefore has to
// live until their users are done with it.
void setNksTaxonomy(const NksTaxonomy* taxonomy)
{
    gTaxonomy.store(taxonomy, std::memory_order_release);
}

void RecordedNksMapping::addPredefinedType(const std::string& type, const std::string& subtype)
{
    fed.push_back({"NKSPreDefinedTypes", {type, subtype}});
}

void RecordedNksMapping::addPredefinedMode(const std::string& mode)
{
    fed.push_back({"NKSPreDefinedModes", {mode}});
}

// The map kind becomes decimal text and goes first, so the values follow the column order of
// NKSTypes: maptype, category, subcategory, type, subtype. The description is not recorded.
void RecordedNksMapping::addTypeMapping(int32_t mapKind, const std::string& category,
                                        const std::string& subcategory, const std::string& type,
                                        const std::string& subtype, const Description&)
{
    fed.push_back({"NKSTypes", {std::to_string(mapKind), category, subcategory, type, subtype}});
}

// Adds the group's name as a third value after the two table columns. A null group gives an empty
// name, so the row still has three values.
void RecordedNksMapping::addFeatureMode(const std::string& feature, const std::string& mode,
                                        const TagGroup* features)
{
    fed.push_back({"NKSFeatureApplicationModes", {feature, mode, features ? features->name : ""}});
}

// Same three-value shape as a feature row, with the same handling of a null group.
void RecordedNksMapping::addCharacterMode(const std::string& character, const std::string& mode,
                                          const TagGroup* characters)
{
    fed.push_back({"NKSCharacterModes", {character, mode, characters ? characters->name : ""}});
}

// Keeps the three column values only; the description is left out as for type mappings.
void RecordedNksMapping::addCategoryMode(const std::string& category,
                                         const std::string& subcategory, const std::string& mode,
                                         const Description&)
{
    fed.push_back({"NKSCategoryModes", {category, subcategory, mode}});
}

} // namespace AM_Tags
