// Modulation sources dropped onto a control: the provider's lookup by index
// or name, and what a control with a source selector or a modulation
// destination on its ports accepts and assigns, masks of allowed sources
// included.
#include "AM_View/EditorRig.h"
#include "AM_View/FakeProvider.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using qxr_test::FakeProvider;
using qxr_test::LogCapture;
using qxr_test::TestKnob;

constexpr uint32_t kDestination = 0x8;

class ModSourceDrops : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const int32_t module = provider.addModule("Env1");
        ParamInfo& select =
            provider.addParameter(module, "Src", AM_ParamType::kInteger, 0, 3, 0, "Source");
        select.flags |= AM_ParamFlag::kModSource;
        selector = &select;
        ParamInfo& amount =
            provider.addParameter(module, "Amt", AM_ParamType::kFloat, 0, 100, 0, "Amount");
        amount.flags |= kDestination;
        destination = &amount;
        provider.setSourceNames({"none", "LFO 1", "Env 2"});
        viewMan = std::make_unique<AM_ViewMan>(&provider);
        pane = new qxr_test::TestPane(viewMan.get(), {0, 0, 200, 100});
        viewMan->addControl(pane, nullptr);
        knob = new TestKnob(viewMan.get(), {10, 10, 48, 48});
        pane->addChild(knob, kAllLayers, false);
    }
    void TearDown() override
    {
        viewMan->beforeDelete();
        viewMan.reset();
    }
    // Allows only the sources of the mask.
    static void restrict(ParamInfo& info, uint32_t mask)
    {
        info.maskInUse = 1;
        info.sourceMask[0] = mask;
    }

    FakeProvider provider;
    std::unique_ptr<AM_ViewMan> viewMan;
    qxr_test::TestPane* pane = nullptr;
    TestKnob* knob = nullptr;
    ParamInfo* selector = nullptr;
    ParamInfo* destination = nullptr;
};

TEST_F(ModSourceDrops, TheProviderFindsASourceByItsIndexOrItsExactName)
{
    const int32_t valid = 2;
    const int32_t past = 3;
    EXPECT_EQ(provider.findModSource("LFO 1", &valid), 2) << "a valid candidate wins";
    EXPECT_EQ(provider.findModSource("LFO 1", &past), 1) << "else the name";
    EXPECT_EQ(provider.findModSource("LFO 1", nullptr), 1);
    EXPECT_EQ(provider.findModSource("lfo 1", nullptr), -1) << "exactly";
    EXPECT_EQ(provider.findModSource(nullptr, nullptr), -1);
}

TEST_F(ModSourceDrops, ASourceSelectorTakesTheSourceAsItsValue)
{
    knob->connectParameterPort(0, selector);
    int32_t unknown = -1;
    EXPECT_TRUE(knob->canAcceptModSource(0, "Env 2", &unknown));
    EXPECT_FALSE(knob->canAcceptModSource(0, "Nowhere", &unknown));
    EXPECT_FALSE(knob->canAcceptModSource(1, "Env 2", &unknown)) << "kind 0 only";
    EXPECT_FALSE(knob->canAcceptModSource1(1, "Env 2", &unknown)) << "no destination";
    restrict(*selector, 1u << 1);
    EXPECT_FALSE(knob->canAcceptModSource(0, "Env 2", &unknown)) << "masked out";
    EXPECT_TRUE(knob->canAcceptModSource(0, "LFO 1", &unknown));
    knob->assignModSource(0, "LFO 1", &unknown);
    EXPECT_EQ(provider.value(static_cast<int32_t>(selector->ParamID)), 1.0f);
    EXPECT_EQ(knob->assignModSourceKind1(1, "LFO 1", &unknown), nullptr);
}

// A selector of fewer sources than the table (the oscillator's end at
// "Mapping Gen", not the CVs) takes no source beyond its range: set, the
// engine clamped it into the range, to another source than the one dropped.
TEST_F(ModSourceDrops, ASourceBeyondTheSelectorsRangeIsNotTaken)
{
    knob->connectParameterPort(0, selector);
    const auto id = static_cast<int32_t>(selector->ParamID);
    int32_t unknown = -1;
    selector->maxValue = 1.0f;
    EXPECT_FALSE(knob->canAcceptModSource(0, "Env 2", &unknown));
    knob->assignModSource(0, "Env 2", &unknown);
    EXPECT_EQ(provider.value(id), 0.0f);
    EXPECT_TRUE(knob->canAcceptModSource(0, "LFO 1", &unknown));
    // One held to a single source takes only that one.
    selector->minValue = 2.0f;
    selector->maxValue = 2.0f;
    EXPECT_FALSE(knob->canAcceptModSource(0, "LFO 1", &unknown));
    EXPECT_TRUE(knob->canAcceptModSource(0, "Env 2", &unknown));
}

TEST_F(ModSourceDrops, ADestinationIsHandedToTheCallerToRoute)
{
    knob->connectParameterPort(0, destination);
    int32_t unknown = -1;
    EXPECT_TRUE(knob->canAcceptModSource1(1, "Env 2", &unknown));
    EXPECT_FALSE(knob->canAcceptModSource(0, "Env 2", &unknown));
    EXPECT_EQ(knob->assignModSourceKind1(1, "Env 2", &unknown), destination);
    EXPECT_EQ(knob->assignModSourceKind1(0, "Env 2", &unknown), nullptr) << "kind 1 only";
    EXPECT_EQ(knob->assignModSourceKind1(1, "Nowhere", &unknown), destination)
        << "an unknown source is allowed by any";
    restrict(*destination, 1u << 1);
    EXPECT_FALSE(knob->canAcceptModSource1(1, "Env 2", &unknown));
    EXPECT_EQ(knob->assignModSourceKind1(1, "Env 2", &unknown), nullptr);
    // A kind-0 drop that meets the destination first assigns nothing.
    knob->connectParameterPort(1, selector);
    LogCapture log;
    knob->assignModSource(0, "LFO 1", &unknown);
    EXPECT_TRUE(
        log.contains(std::string(knob->getName()) + " doesn't know how to actually handle LFO 1"));
    EXPECT_EQ(provider.value(static_cast<int32_t>(selector->ParamID)), 0.0f);
}

} // namespace
