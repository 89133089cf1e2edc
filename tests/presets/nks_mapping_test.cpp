// The default NKS mapping: names resolved against the tag model, mono and
// poly type lists, feature, character and category modes.
#include "presets/NKS_Mapping.h"

#include "NksTagModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using Types = std::vector<NKS_TypePair>;
using Modes = std::vector<std::string>;

const AM_Tags::TagGroup* group(const AM_Tags::Description& tags, const char* name)
{
    return NKS_DefaultMapping::findGroup(tags, name);
}

TEST(NksMapping, CategoriesAreStoredAndFoundUnderTheirCanonicalNames)
{
    const AM_Tags::Description tags = nks_test::tagModel();
    NKS_DefaultMapping mapping;
    // "Basses", "SubBass" and "Bass" spell names of the tag model in different ways. Both this row
    // and the next end up under the same category pair, so their types form one list in the order
    // they were added.
    mapping.addTypeMapping(NKS_Mapping::kCategory, "Basses", "SubBass", "Bass", "Sub Bass", tags);
    mapping.addTypeMapping(NKS_Mapping::kCategory, "Bass", "Sub", "Bass", "", tags);
    // "Unknown" does not resolve inside the group, so the row is dropped without an error. The
    // "Drums" row below leaves nothing to be found either.
    mapping.addTypeMapping(NKS_Mapping::kCategory, "Bass", "Unknown", "Bass", "x", tags);
    mapping.addTypeMapping(NKS_Mapping::kCategory, "Drums", "Sub", "Drums", "", tags);
    // 3 is none of the category kinds used here. The row resolves by name, yet "Never" must not
    // turn up in the expected list.
    mapping.addTypeMapping(3, "Bass", "Sub", "Never", "", tags);
    mapping.addCategoryMode("Basses", "Sub", "Dry", tags);

    const Types expected = {{"Bass", "Sub Bass"}, {"Bass", ""}};
    // The lookup resolves its arguments the same way as the add calls do, so one stored entry
    // answers all three spellings.
    for (const NKS_CategoryPair& spelling :
         {NKS_CategoryPair{"Bass", "Sub"}, NKS_CategoryPair{"Basses", "SubBass"},
          NKS_CategoryPair{"Bass", "SubBass"}})
    {
        EXPECT_EQ(mapping.getTypes(spelling, {}, {}, tags), expected) << spelling.first;
        EXPECT_EQ(mapping.getCategoryModes(spelling, {}, {}, tags), Modes{"Dry"});
    }
    // A subcategory that is not a tag of the group yields nothing, nor does
    // a category alone when the group has no tag with an empty name.
    EXPECT_TRUE(mapping.getTypes({"Bass", "Unknown"}, {}, {}, tags).empty());
    EXPECT_TRUE(mapping.getTypes({"Bass", ""}, {}, {}, tags).empty());
    EXPECT_TRUE(mapping.getCategoryModes({"Bass", "Synth Bass"}, {}, {}, tags).empty());
    EXPECT_TRUE(mapping.getTypes({"Drums", "Sub"}, {}, {}, tags).empty());

    mapping.addTypeMapping(NKS_Mapping::kCategory, "Pad", "", "Synth Pad", "", tags);
    // An empty subcategory is looked up like any other name. It works for "Pad" and fails for
    // "Bass" above because the groups differ, not because an empty string is refused.
    EXPECT_EQ(mapping.getTypes({"Pad", ""}, {}, {}, tags), (Types{{"Synth Pad", ""}}));
}

// The result is the common list followed by either the mono or the poly list, never both.
TEST(NksMapping, MonoFeaturesChooseTheMonoTypesAndOthersThePolyTypes)
{
    // Not const, unlike in the other tests, because a tag is erased from it further down.
    AM_Tags::Description tags = nks_test::tagModel();
    NKS_DefaultMapping mapping;
    mapping.addTypeMapping(NKS_Mapping::kCategory, "Bass", "Sub", "Bass", "", tags);
    mapping.addTypeMapping(NKS_Mapping::kMonoCategory, "Bass", "Sub", "Bass", "Sub Bass", tags);
    mapping.addTypeMapping(NKS_Mapping::kPolyCategory, "Bass", "Sub", "Synth Pad", "", tags);
    const Types mono = {{"Bass", ""}, {"Bass", "Sub Bass"}};
    const Types poly = {{"Bass", ""}, {"Synth Pad", ""}};
    // "Mono" decides even when it comes second and "Poly" is present too.
    EXPECT_EQ(mapping.getTypes({"Bass", "Sub"}, {"Poly", "Mono"}, {}, tags), mono);
    EXPECT_EQ(mapping.getTypes({"Bass", "Sub"}, {"Poly"}, {}, tags), poly);
    EXPECT_EQ(mapping.getTypes({"Bass", "Sub"}, {}, {}, tags), poly);
    // The features must hold the tag's name itself.
    EXPECT_EQ(mapping.getTypes({"Bass", "Sub"}, {"Monophonic"}, {}, tags), poly);

    // Without a "Mono" tag in "Features" every preset gets the poly types.
    tags.groups[2].tags.erase(tags.groups[2].tags.begin());
    // The erase counts on the model's third group being "Features" with "Mono" as its first tag. A
    // change to the order in the test model has to be followed there.
    EXPECT_EQ(mapping.getTypes({"Bass", "Sub"}, {"Mono"}, {}, tags), poly);
}

TEST(NksMapping, FeatureAndCharacterModesResolveAlternativeNames)
{
    const AM_Tags::Description tags = nks_test::tagModel();
    NKS_DefaultMapping mapping;
    // "Monophonic" and "Mono" lead to the same tag, so this row and the next share one list. Equal
    // modes are kept twice, as the two-element results show.
    mapping.addFeatureMode("Monophonic", "Monophonic", group(tags, "Features"));
    mapping.addFeatureMode("Mono", "Monophonic", group(tags, "Features"));
    mapping.addFeatureMode("Unknown", "Dry", group(tags, "Features"));
    // A null group is accepted and adds nothing, so the lookup of "Poly" stays empty although the
    // name itself is valid.
    mapping.addFeatureMode("Poly", "Chord", nullptr);
    mapping.addCharacterMode("Shiny", "Bright", group(tags, "Character"));
    // "Dark" is given with the wrong group, where it does not resolve, so the character lookup
    // finds nothing.
    mapping.addCharacterMode("Dark", "Dark", group(tags, "Features"));

    EXPECT_EQ(mapping.getFeatureModes("Mono", {}, {}, tags), (Modes{"Monophonic", "Monophonic"}));
    EXPECT_EQ(mapping.getFeatureModes("Monophonic", {}, {}, tags),
              (Modes{"Monophonic", "Monophonic"}));
    EXPECT_TRUE(mapping.getFeatureModes("Poly", {}, {}, tags).empty());
    EXPECT_TRUE(mapping.getFeatureModes("Unknown", {}, {}, tags).empty());
    EXPECT_EQ(mapping.getCharacterModes("Bright", {}, {}, tags), Modes{"Bright"});
    EXPECT_TRUE(mapping.getCharacterModes("Dark", {}, {}, tags).empty());
    // The names are resolved against the description passed to the lookup. With an empty one even
    // a stored mode cannot be reached.
    EXPECT_TRUE(mapping.getCharacterModes("Bright", {}, {}, AM_Tags::Description()).empty());
}

TEST(NksMapping, PredefinedListsAreCopiedInOrderWithoutChecks)
{
    // No tag model takes part here, so unknown names such as "Nonsense" and repeated modes come
    // back as they were added.
    NKS_DefaultMapping mapping;
    mapping.addPredefinedType("Synth Misc", "");
    mapping.addPredefinedType("Nonsense", "Type");
    mapping.addPredefinedMode("Synthetic");
    mapping.addPredefinedMode("Synthetic");
    EXPECT_EQ(mapping.getPredefinedTypes(), (Types{{"Synth Misc", ""}, {"Nonsense", "Type"}}));
    EXPECT_EQ(mapping.getPredefinedModes(), (Modes{"Synthetic", "Synthetic"}));
}

} // namespace
