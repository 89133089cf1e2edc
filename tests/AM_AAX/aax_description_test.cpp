// The AAX effect description as a recording host receives it.
#include "AaxRig.h"

#include "AM_AAX/AM_AAX_Entry.h"

#include "support/LogCapture.h"

namespace
{

using aax_host::ComponentRecord;
using aax_host::RecordingCollection;
using aax_test::plug;

// Packs four characters with the first in the highest byte, giving 0x76515852, or 1985042514; the
// identifier checks below add to this number.
constexpr uint32_t kCode = AAX_fourCC("vQXR");

TEST(AaxDescription, DescribesTheProductAsOneSoftwareGenerator)
{
    RecordingCollection collection;
    // The ASSERT forms end the test on failure, so the indexing below is reached only when one
    // effect was really recorded.
    ASSERT_EQ(GetEffectDescriptions(plug(&collection)), AAX_SUCCESS);
    ASSERT_EQ(collection.effects.size(), 1u);
    EXPECT_EQ(collection.effects[0].id, "com.vexo.QuintarXR.aax.effect.id");
    EXPECT_EQ(collection.manufacturer, "vexo");
    EXPECT_EQ(collection.packages, std::vector<std::string>{"QuintarXR"});
    EXPECT_EQ(collection.version, 1u);

    const aax_host::RecordingEffect& effect = *collection.effects[0].effect;
    EXPECT_EQ(effect.names, std::vector<std::string>{"QuintarXR"});
    EXPECT_EQ(effect.categories, std::vector<uint32_t>{0x800});
    EXPECT_NE(effect.parametersCreator(), nullptr);
    EXPECT_NE(effect.guiCreator(), nullptr);
}

// Walks the two components in step with two parallel tables: entry 0 is the mono stem with
// processMono, entry 1 the stereo stem with processStereo. Swapping the order in which the
// components are described fails here even if both are present.
TEST(AaxDescription, ComponentsCarryStemFormatsIdentifiersAndProcedures)
{
    RecordingCollection collection;
    ASSERT_EQ(GetEffectDescriptions(plug(&collection)), AAX_SUCCESS);
    const auto& components = collection.effects.at(0).effect->components;
    ASSERT_EQ(components.size(), 2u);
    const uint32_t stems[2] = {1, 0x10002};
    const AAX_CProcessProc procs[2] = {&AM_AAX::processMono, &AM_AAX::processStereo};
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        const ComponentRecord& component = components[static_cast<size_t>(i)];
        ASSERT_EQ(component.procs.size(), 1u);
        const auto& properties = component.procs[0].properties;
        EXPECT_EQ(component.procs[0].proc, procs[i]);
        EXPECT_FALSE(component.procs[0].hasInitProc);
        EXPECT_FALSE(component.procs[0].hasBackgroundProc);
        EXPECT_EQ(properties.get(11), AAX_fourCC("VXfX"));
        EXPECT_EQ(properties.get(12), kCode);
        // The identifier is the product's code plus eight times the stem format, so each component
        // gets its own. For mono that is 1985042514 + 8 * 1 = 1985042522; for stereo 8 * 0x10002
        // is 524304, which gives 1985566818.
        EXPECT_EQ(properties.get(13), static_cast<uint32_t>(kCode + 8 * stems[i]));
        EXPECT_EQ(properties.get(51), stems[i]);
        EXPECT_EQ(properties.get(52), stems[i]);
        EXPECT_EQ(properties.get(60), 1);
        // Only the presence of the property is asked, so no place for a value is passed.
        EXPECT_FALSE(properties.GetProperty(116, nullptr)) << "no side chain without two buses";
        EXPECT_TRUE(component.sideChains.empty());
    }
    // The loop recomputes the identifiers from kCode and would follow a change to that constant;
    // these literals hold the resulting numbers themselves fixed.
    EXPECT_EQ(components[0].procs[0].properties.get(13), 1985042522);
    EXPECT_EQ(components[1].procs[0].properties.get(13), 1985566818);
}

TEST(AaxDescription, ContextFieldsMidiNodesAndMetersAreDeclared)
{
    RecordingCollection collection;
    ASSERT_EQ(GetEffectDescriptions(plug(&collection)), AAX_SUCCESS);
    const aax_host::RecordingEffect& effect = *collection.effects.at(0).effect;
    const ComponentRecord& mono = effect.components.at(0);
    const ComponentRecord& stereo = effect.components.at(1);
    for (const ComponentRecord* component : {&mono, &stereo})
    {
        // The field indices checked in this loop run from 0 to 8 without a gap: data port 0, MIDI
        // nodes 1 to 3, private data 4, audio in 5, audio out 6, buffer length 7 and meters 8.
        // Moving one field shifts what the others must be.
        EXPECT_EQ(component->audioIns, std::vector<AAX_CFieldIndex>{5});
        EXPECT_EQ(component->audioOuts, std::vector<AAX_CFieldIndex>{6});
        EXPECT_EQ(component->bufferLengths, std::vector<AAX_CFieldIndex>{7});
        EXPECT_EQ(component->meterField, 8);
        ASSERT_EQ(component->dataInPorts.size(), 1u);
        EXPECT_EQ(component->dataInPorts[0].field, 0);
        EXPECT_EQ(component->dataInPorts[0].size, 4u);
        EXPECT_EQ(component->dataInPorts[0].type, 1);
        ASSERT_EQ(component->privateData.size(), 1u);
        EXPECT_EQ(component->privateData[0].field, 4);
        EXPECT_EQ(component->privateData[0].size, 8);
        EXPECT_EQ(component->privateData[0].options, 0u);
        ASSERT_EQ(component->midiNodes.size(), 3u);
        const char* names[3] = {"QuintarXR MIDI In", "QuintarXR MIDI Out",
                                "QuintarXR MIDI Transport"};
        const int32_t types[3] = {AAX_eMIDINodeType_LocalInput, AAX_eMIDINodeType_LocalOutput,
                                  AAX_eMIDINodeType_Transport};
        for (int n = 0; n < 3; ++n)
        {
            // The nodes follow the data port at field 0, so node n sits at field n + 1: input 1,
            // output 2, transport 3.
            EXPECT_EQ(component->midiNodes[static_cast<size_t>(n)].field, n + 1);
            EXPECT_EQ(component->midiNodes[static_cast<size_t>(n)].name, names[n]);
            EXPECT_EQ(component->midiNodes[static_cast<size_t>(n)].type, types[n]);
            // All sixteen bits are set, one for each MIDI channel.
            EXPECT_EQ(component->midiNodes[static_cast<size_t>(n)].mask, 0xFFFFu);
        }
    }
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments. The trailing space in "Min " fills the identifier up to four characters.
    EXPECT_EQ(mono.meters, (std::vector<AAX_CTypeID>{AAX_fourCC("Min "), AAX_fourCC("MdsO")}));
    EXPECT_EQ(stereo.meters, (std::vector<AAX_CTypeID>{AAX_fourCC("MinL"), AAX_fourCC("MinR"),
                                                       AAX_fourCC("MdsL"), AAX_fourCC("MdsR")}));

    struct Expected
    {
        AAX_CTypeID id;
        const char* name;
        int type;
    };
    // The effect declares the meters of both components in one list: two for mono and four for
    // stereo make six. The inputs come first with type 0, then the outputs with type 1, and the
    // comparison below depends on this order.
    const Expected meters[6] = {
        {AAX_fourCC("Min "), "Input", 0},   {AAX_fourCC("MinL"), "LeftIn", 0},
        {AAX_fourCC("MinR"), "RightIn", 0}, {AAX_fourCC("MdsO"), "Output", 1},
        {AAX_fourCC("MdsL"), "LeftOut", 1}, {AAX_fourCC("MdsR"), "RightOut", 1}};
    ASSERT_EQ(effect.meters.size(), 6u);
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(effect.meters[i].id, meters[i].id);
        EXPECT_EQ(effect.meters[i].name, meters[i].name);
        EXPECT_EQ(effect.meters[i].properties.get(200), meters[i].type);
        EXPECT_EQ(effect.meters[i].properties.get(201), 0);
    }
}

TEST(AaxDescription, MapsProcessCategories)
{
    // Rows are grouped by result, not by process: 2 and 7 share 0x20, 4 and 8 share 0x40. The last
    // two, 9 and -1, lie on either side of the mapped values and give 0.
    const std::pair<int32_t, uint32_t> rows[] = {{0, 0x800}, {1, 0x10}, {2, 0x20}, {7, 0x20},
                                                 {3, 0x8},   {4, 0x40}, {8, 0x40}, {5, 0x1},
                                                 {6, 0x2},   {9, 0},    {-1, 0}};
    for (const auto& [process, category] : rows)
        EXPECT_EQ(AM_AAX::categoryForProcess(process), category) << process;
}

TEST(AaxDescription, FailedCreationsLeaveTheEffectOut)
{
    for (int which = 0; which < 2; ++which)
    {
        SCOPED_TRACE(which);
        // A new collection for each pass keeps the failure switch of the first from acting in the
        // second. The conditional yields the member itself, so the assignment sets whichever flag
        // was chosen.
        RecordingCollection collection;
        (which == 0 ? collection.failComponents : collection.failPropertyMaps) = true;
        EXPECT_EQ(GetEffectDescriptions(plug(&collection)), AAX_ERROR_NULL_OBJECT);
        EXPECT_TRUE(collection.effects.empty());
        // The manufacturer is recorded although the effect is not, so a failure does not undo what
        // was already set on the collection.
        EXPECT_EQ(collection.manufacturer, "vexo");
    }
    RecordingCollection noDescriptors;
    noDescriptors.failDescriptors = true;
    EXPECT_EQ(GetEffectDescriptions(plug(&noDescriptors)), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ(GetEffectDescriptions(nullptr), AAX_ERROR_NULL_OBJECT);
}

TEST(AaxDescription, CreatorsBuildParametersObjectsForTheirRow)
{
    // The capture has to exist before the calls whose messages are looked for.
    qxr_test::LogCapture log;
    AAX_CreateEffectParametersProc creator = AM_AAX::creatorForRow(0);
    // A row outside the table is logged and falls back to the creator of row 0 instead of giving
    // null.
    EXPECT_EQ(AM_AAX::creatorForRow(16), creator);
    EXPECT_TRUE(log.contains("AAX: Invalid indexInPlugDef 16"));
    AAX_IEffectParameters* parameters = creator();
    ASSERT_NE(parameters, nullptr);
    EXPECT_TRUE(log.contains("Create 0"));
    EXPECT_EQ(static_cast<AM_AAX_Parameters*>(parameters)->getPluginCode(), kCode);
    // The caller owns what a creator returns, so both objects are deleted here.
    delete parameters;
    AAX_IEffectGUI* gui = AM_AAX::createEffectGUI();
    ASSERT_NE(gui, nullptr);
    delete gui;
    EXPECT_EQ(AM_AAX::rowOfEffectID("com.vexo.QuintarXR.aax.effect.id"), 0);
    EXPECT_EQ(AM_AAX::rowOfEffectID("com.vexo.Other.aax.effect.id"), -1);
}

} // namespace

namespace
{

TEST(AaxEntry, EntryFunctionsLeadToTheDescriptionAndTheCreators)
{
    EXPECT_EQ(ACFStartup(nullptr), AAX_SUCCESS);
    uint64_t version = 0;
    EXPECT_EQ(ACFGetSDKVersion(&version), AAX_SUCCESS);
    EXPECT_NE(version, 0u);
    EXPECT_EQ(ACFGetSDKVersion(nullptr), AAX_ERROR_NULL_OBJECT);
    RecordingCollection collection;
    EXPECT_EQ(ACFRegisterPlugin(nullptr, plug(&collection)), AAX_SUCCESS);
    ASSERT_EQ(collection.effects.size(), 1u);
    EXPECT_EQ(ACFRegisterPlugin(nullptr, nullptr), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ(ACFRegisterComponent(nullptr, 0), AAX_SUCCESS);
    EXPECT_EQ(ACFRegisterComponent(nullptr, 1), AAX_ERROR_INVALID_ARGUMENT);

    void* factory = nullptr;
    const char* id = "com.vexo.QuintarXR.aax.effect.id";
    EXPECT_EQ(ACFGetClassFactory(nullptr, id, 0, &factory), AAX_SUCCESS);
    // Procedure 0 is the parameters creator, as the cast and call further down show; the factory
    // hands out the very pointer registered with the effect.
    EXPECT_EQ(factory, collection.effects[0].effect->procs.at(0));
    EXPECT_EQ(ACFGetClassFactory(nullptr, id, 1, &factory), AAX_SUCCESS);
    EXPECT_EQ(factory, collection.effects[0].effect->procs.at(1));
    // Three refusals: a procedure index past the two registered, an unknown effect, and no effect
    // name. The first starts with factory still holding procedure 1, so the null afterwards proves
    // that a failed lookup clears it.
    for (const auto& [effectID, proc] : {std::pair<const char*, int32_t>{id, 2},
                                         {"com.vexo.Other.aax.effect.id", 0},
                                         {nullptr, 0}})
    {
        EXPECT_EQ(ACFGetClassFactory(nullptr, effectID, proc, &factory),
                  AAX_ERROR_INVALID_ARGUMENT);
        EXPECT_EQ(factory, nullptr);
    }

    // The answer is 0 when unloading is allowed and 1 while an effect object is alive, the reverse
    // of a boolean reading. It goes 0, 1, 0 around the life of one parameters object, so the first
    // check also needs no such object left over from before.
    EXPECT_EQ(ACFCanUnloadNow(nullptr), 0);
    auto create =
        reinterpret_cast<AAX_CreateEffectParametersProc>(collection.effects[0].effect->procs.at(0));
    AAX_IEffectParameters* parameters = create();
    EXPECT_EQ(ACFCanUnloadNow(nullptr), 1);
    delete parameters;
    EXPECT_EQ(ACFCanUnloadNow(nullptr), 0);
    EXPECT_EQ(ACFShutdown(nullptr), AAX_SUCCESS);
}

} // namespace
