// Undo of the pads through the editor's own event handling: the reset that a
// double click on each kind of pad makes is one step of the history, and a
// drag of the meta range's scale takes its target back.
#include "AM_View/AM_ViewMan.h"
#include "AM_View/Controls/AM_View_MetaRange.h"
#include "AM_View/Controls/AM_View_MetaXY.h"
#include "AM_View/Controls/AM_View_MultiXY.h"
#include "AM_View/Controls/AM_View_XY.h"
#include "AM_View/Controls/PadRig.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{

class PadUndo : public qxr_test::PadRig
{
protected:
    void SetUp() override
    {
        PadRig::SetUp();
        addCore();
        addFilterCut(cut);
        // A multi pad's focus, in the core module (the first one).
        engine.addParameter(0, "Focus", AM_ParamType::kInteger, 0, 3, 0);
        AM_View_MetaRange::resetCycle();
        openPads("QuintarXR");
    }
    template <typename T>
    T& shown(const char* module, const char* name, const AM_Rect& rect)
    {
        T& control = boundTo<T>(module, name, rect);
        control.showForLayer(true, kAllLayers, false);
        return control;
    }
    void connect(AM_ViewControl& control, int32_t port, const char* name)
    {
        control.connectParameterPort(port, engine.findParameter("PCore", name));
    }
    int32_t cut = 0;
};

TEST_F(PadUndo, ADoubleClickResetOnEachPadIsOneUndoStep)
{
    struct Row
    {
        const char* kind;
        std::function<void()> make;
        AM_Point point;
        // The parameters, their values before the reset and the defaults.
        std::vector<const char*> names;
        std::vector<float> before;
        std::vector<float> reset;
    };
    const std::vector<Row> rows = {
        {"XY",
         [&] {
             connect(shown<AM_View_XY>("PCore", "X_2", {0, 0, 100, 100}), AM_View_XY::kYPort,
                     "Y_2");
         },
         {50, 50},
         {"X_2", "Y_2"},
         {25, -60},
         {0, 0}},
        {"MetaXY",
         [&] {
             connect(shown<AM_View_MetaXY>("PCore", "X_1", {100, 0, 40, 40}), 4, "Y_1");
         },
         {120, 20},
         {"X_1", "Y_1"},
         {40, -30},
         {0, 0}},
        // Handle 1 stands in the middle of the pad at the values before.
        {"MultiXY",
         [&]
         {
             auto& p = add<AM_View_MultiXY>({150, 0, 100, 100});
             p.setEditMode(false);
             p.showForLayer(true, kAllLayers, false);
             connect(p, AM_View_MultiXY::xPort(0), "ML12");
             connect(p, AM_View_MultiXY::yPort(0), "MR12");
         },
         {200, 50},
         {"ML12", "MR12"},
         {0, 0},
         {50, -50}},
        // The first step of the cycle: the offsets' defaults.
        {"MetaRange",
         [&] {
             connect(shown<AM_View_MetaRange>("PCore", "ML13", {0, 150, 107, 16}), 1, "MR13");
         },
         {53, 158},
         {"ML13", "MR13"},
         {10, -10},
         {50, -50}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.kind);
        row.make();
        for (size_t i = 0; i < row.names.size(); ++i)
            engine.setValue("PCore", row.names[i], row.before[i]);
        viewMan->handleDoubleClick(row.point, 0);
        for (size_t i = 0; i < row.names.size(); ++i)
            EXPECT_FLOAT_EQ(value("PCore", row.names[i]), row.reset[i]) << row.names[i];
        EXPECT_EQ(viewMan->getPendingUndo(), nullptr);
        viewMan->undo();
        for (size_t i = 0; i < row.names.size(); ++i)
            EXPECT_FLOAT_EQ(value("PCore", row.names[i]), row.before[i]) << row.names[i];
        viewMan->redo();
        for (size_t i = 0; i < row.names.size(); ++i)
            EXPECT_FLOAT_EQ(value("PCore", row.names[i]), row.reset[i]) << row.names[i];
    }
}

// In the skin editor a press selects and moves controls: a double click on
// a pad resets none of its parameters (nor moves a multi pad's focus), tells
// the engine nothing and leaves no step in the history.
TEST_F(PadUndo, ADoubleClickInTheSkinEditorResetsNoPad)
{
    auto& xy = shown<AM_View_XY>("PCore", "X_2", {0, 0, 100, 100});
    connect(xy, AM_View_XY::kYPort, "Y_2");
    auto& meta = shown<AM_View_MetaXY>("PCore", "X_1", {100, 0, 40, 40});
    connect(meta, 4, "Y_1");
    // Handle 1 of the multi pad stands in its middle (ML12 and MR12 at 0),
    // the focus on handle 3.
    auto& multi = shown<AM_View_MultiXY>("PCore", "Focus", {150, 0, 100, 100});
    connect(multi, AM_View_MultiXY::xPort(0), "ML12");
    connect(multi, AM_View_MultiXY::yPort(0), "MR12");
    const std::vector<std::pair<const char*, float>> values = {
        {"X_2", 25}, {"Y_2", -60}, {"X_1", 40}, {"Y_1", -30},
        {"ML12", 0}, {"MR12", 0},  {"Focus", 2}};
    for (const auto& [name, v] : values)
        engine.setValue("PCore", name, v);
    for (AM_ViewControl* control :
         {static_cast<AM_ViewControl*>(&xy), static_cast<AM_ViewControl*>(&meta),
          static_cast<AM_ViewControl*>(&multi)})
        control->setEditMode(true);
    engine.edits.clear();
    for (const AM_Point point : {AM_Point{50, 50}, AM_Point{120, 20}, AM_Point{200, 50}})
        viewMan->handleDoubleClick(point, 0);
    for (const auto& [name, v] : values)
        EXPECT_FLOAT_EQ(value("PCore", name), v) << name;
    EXPECT_TRUE(engine.edits.empty());
    EXPECT_FALSE(viewMan->canUndo());
}

TEST_F(PadUndo, DraggingTheMetaRangeScaleIsUndone)
{
    auto& r = shown<AM_View_MetaRange>("PCore", "ML23", {10, 10, 107, 16});
    connect(r, 1, "MR23");
    connect(r, 2, "MT23");
    r.setGraphic(graphic(40, 10), 3); // "MetaUniPolar"
    const auto t = static_cast<float>(cut);
    engine.setValue(engine.id("PCore", "MT23"), t);
    r.setParameterValue(2, &t);
    // The scale spans x 53.5 to 93.5 around the target's value, 0.25.
    AM_Point press{70, 18};
    ASSERT_TRUE(viewMan->handleMouseDown(press, 0));
    viewMan->handleMouseDrag({60, 18});
    viewMan->handleMouseUp({60, 18});
    ASSERT_NEAR(engine.value(cut), 0.35f, 1e-6f);
    ASSERT_TRUE(viewMan->canUndo());
    viewMan->undo();
    EXPECT_FLOAT_EQ(engine.value(cut), 0.25f);
}

} // namespace
