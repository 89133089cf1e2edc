// The stand-alone host's parameters: their table, storage and list text, and
// that only an instance told it runs stand-alone has them.
#include "RenderRig.h"

#include "AudioModulesFrame/framework/AM_MainLoopCircuit.h"
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "AudioModulesFrame/framework/AM_StandAloneParams.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

AM_StandAloneParams* findStandAlone(AM_AudioMan& manager)
{
    return dynamic_cast<AM_StandAloneParams*>(
        AM_AudioObject::findByName(manager.getMainLoop(), AM_StandAloneParams::kName));
}

TEST(StandAloneParams, TableHoldsTheInterfaceAndItsList)
{
    AM_StandAloneParams params(nullptr);
    EXPECT_STREQ(params.getName(), "StdAlne: StandAloneParams");
    EXPECT_STREQ(params.getShortName(), "StdAlne");
    EXPECT_EQ(params.getParameterCount(), 2);
    EXPECT_EQ(params.getChannels(), 2);
    EXPECT_EQ(params.getModulationOutputs(), 0);
    EXPECT_EQ(params.getSecondIndexCount(), 0);
    EXPECT_EQ(params.getKind() & 0x10u, 0x10u);

    const ParamInfo* selected = params.getParameterInfo(0);
    ASSERT_NE(selected, nullptr);
    EXPECT_STREQ(selected->shortName, "IF");
    EXPECT_STREQ(selected->longName, "Audio Interface");
    EXPECT_STREQ(selected->unitText, "");
    EXPECT_EQ(selected->type, AM_ParamType::kInteger);
    EXPECT_EQ(selected->minValue, 0.0f);
    EXPECT_EQ(selected->maxValue, 100.0f);
    EXPECT_EQ(selected->defaultValue, 0.0f);
    EXPECT_EQ(selected->flags, 0x180u);

    const ParamInfo* list = params.getParameterInfo(1);
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list->shortName, "IFList");
    EXPECT_STREQ(list->longName, "Interface List");
    EXPECT_TRUE(list->isDataBlock());
    EXPECT_EQ(list->dataBlockContent(), 6u);
    EXPECT_EQ(list->maxValue, 2048.0f);
    EXPECT_EQ(list->defaultValue, 1.0f);
    EXPECT_EQ(list->flags, 0x180u);

    EXPECT_EQ(params.getParameterInfo(2), nullptr);
    EXPECT_EQ(params.getParameterInfo(0), selected);
}

TEST(StandAloneParams, ListRequestAlwaysAnswersTheSameText)
{
    AM_StandAloneParams params(nullptr);
    EXPECT_EQ(params.getParameterData(0), nullptr);
    const char* text = static_cast<const char*>(params.getParameterData(1));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "comma separated,list");
    EXPECT_STREQ(static_cast<const char*>(params.getParameterData(1)), "comma separated,list");
}

TEST(StandAloneParams, OnlyAStandAloneInstanceHasThem)
{
    qxr_test::RenderRig plugin;
    EXPECT_EQ(findStandAlone(*plugin.manager), nullptr);

    qxr_test::RenderRig standAlone(qxr_test::SampleSource::Signal::RunningIndex, 0, 7);
    AM_StandAloneParams* params = findStandAlone(*standAlone.manager);
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->getParentObject(), standAlone.mainLoop());
    // Before the patch, after the parameter manager and its InterCom object.
    EXPECT_EQ(standAlone.manager->findModule("StdAlne"),
              standAlone.manager->findModule("iCom") + 1);
    EXPECT_EQ(params->getStandAloneHost(), 7u);
    EXPECT_EQ(static_cast<const void*>(params->getParameterPointer(0)),
              static_cast<const void*>(params->getParameterBlock()));
    auto* list = static_cast<char*>(params->getParameterPointer(1));
    EXPECT_EQ(list, reinterpret_cast<char*>(params->getParameterBlock()) + 4);
    // The whole text block lies inside the module's parameter block.
    EXPECT_GE(params->getParamStride() * 4, 4 + AM_StandAloneParams::kInterfaceListBytes);
    EXPECT_EQ(*reinterpret_cast<uint32_t*>(params->getState()), 0u);
    // It renders nothing of its own and the instance still renders.
    EXPECT_EQ(standAlone.render(64), 64);
}

// The module keeps its values in a block of its own: engaging a stand-alone
// instance reports nothing amiss with where they lie.
TEST(StandAloneParams, AStandAloneInstanceStartsWithoutAnAlert)
{
    qxr_test::LogCapture log;
    qxr_test::RenderRig standAlone(qxr_test::SampleSource::Signal::RunningIndex, 0, 1);
    ASSERT_NE(findStandAlone(*standAlone.manager), nullptr);
    EXPECT_FALSE(log.contains("StdAlne")) << log.text();
}

} // namespace
