// The connections of a parameter over the skin editor: a control deleted
// or a copy taken away by undo gives its connections back to the controls
// shown, and undo connects the control again with the engine's value.
#include "AM_View/SkinEditorRig.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using qxr_test::InspectedKnob;
using qxr_test::SkinEditorRig;

constexpr int32_t kBackspace = 8;
constexpr uint32_t kControl = 4;
constexpr uint32_t kAlt = 8;

class ConnectionPool : public SkinEditorRig
{
protected:
    void SetUp() override
    {
        SkinEditorRig::SetUp();
        ProcessDescription product;
        provider().getProductInfo(product);
        product.skinEditorAvailable = 1;
        viewMan().setProductDescriptor(product);
        loadSkin(false);
        porta = descriptor("VCC", "Porta");
        control("k1")->connectParameterPort(0, porta);
    }
    // A knob on Glide in a row of Main's lower part.
    AM_ViewControl* addKnob(int32_t column)
    {
        auto* knob = new InspectedKnob(&viewMan(), {10.0f + 44.0f * column, 220, 40, 40});
        control("Main")->addChild(knob, kAllLayers, true);
        knob->connectParameterPort(0, porta);
        return knob;
    }
    // The taken connections of Glide.
    int taken()
    {
        AM_ViewPort* const* entries =
            provider().getConnections(static_cast<int32_t>(porta->ParamID));
        int count = 0;
        for (int32_t slot = 0; slot < AM_View_Interface::kConnectionsPerParameter; ++slot)
            count += entries[slot] ? 1 : 0;
        return count;
    }
    void play(float value)
    {
        provider().view_setParameter(static_cast<int32_t>(porta->ParamID), &value);
    }
    bool key(int32_t code) { return viewMan().AM_ViewMan::handleKeyEvent(code, 0); }
    void remove(AM_ViewControl* control)
    {
        viewMan().selectControl(control, true);
        ASSERT_TRUE(key(kBackspace));
    }
    ParamInfo* porta = nullptr;
};

TEST_F(ConnectionPool, ADeletedControlGivesBackItsConnectionAndUndoTakesItAgain)
{
    for (int32_t column = 0; column < 7; ++column)
        addKnob(column);
    ASSERT_EQ(taken(), 8);
    AM_ViewControl* k1 = control("k1");
    remove(k1);
    ASSERT_EQ(control("k1"), nullptr);
    EXPECT_EQ(taken(), 7);
    EXPECT_FALSE(k1->isPortConnected(0));
    EXPECT_EQ(k1->getParamInfo(0), porta) << "kept for undo";

    AM_ViewControl* added = addKnob(7);
    EXPECT_TRUE(added->isPortConnected(0)) << "the freed connection";
    play(0.5f);
    EXPECT_FLOAT_EQ(added->getValue(0), 0.5f);

    // Back in a full pool the knob waits, and takes the connection of the
    // knob deleted next, with the value the engine plays.
    viewMan().undo();
    ASSERT_EQ(control("k1"), k1);
    EXPECT_FALSE(k1->isPortConnected(0));
    remove(added);
    EXPECT_TRUE(k1->isPortConnected(0));
    EXPECT_FLOAT_EQ(k1->getValue(0), 0.5f);
    EXPECT_EQ(taken(), 8);
}

TEST_F(ConnectionPool, UndoneCopiesAndDeletionsLeakNoConnection)
{
    for (int32_t column = 0; column < 6; ++column)
        addKnob(column);
    ASSERT_EQ(taken(), 7);
    viewMan().setFirstClickEnabled(false);
    for (int round = 0; round < 20; ++round)
    {
        press({50, 50}, kControl | kAlt);
        release({50, 50});
        AM_ViewControl* copy = viewMan().getCurrentControl();
        ASSERT_NE(copy, control("k1"));
        ASSERT_TRUE(copy->isPortConnected(0)) << round;
        viewMan().undo();
        EXPECT_EQ(taken(), 7) << round;

        remove(control("k1"));
        EXPECT_EQ(taken(), 6) << round;
        play(0.25f + 0.01f * static_cast<float>(round));
        viewMan().undo();
        EXPECT_EQ(taken(), 7) << round;
        EXPECT_FLOAT_EQ(control("k1")->getValue(0), 0.25f + 0.01f * static_cast<float>(round))
            << round;
    }
}

} // namespace
