// The editor's access to the modulation matrix over a fake engine with
// matrix modules: which modules are blocks, their rows, the rows of a source
// or a destination, and clearing rows with one undo record per field.
#include "AM_View/AM_ModMatrix.h"
#include "AM_View/AM_UndoObject.h"
#include "AM_View/AM_ViewMan.h"
#include "AM_View/FakeProvider.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using qxr_test::FakeProvider;

// The provider is declared before the view manager that points to it, so it is destroyed after it.
// The four matrix modules differ in what makes a block: MM1 and MM12 qualify, MM2 has no Via, and
// MMx has the parameters but not the name.
class Matrix : public ::testing::Test
{
protected:
    void SetUp() override
    {
        target = provider.addModule("Osc1");
        // Parameter 0 stands for "no destination" in a Dest field.
        provider.addParameter(target, "Bypass", AM_ParamType::kInteger, 0, 1, 0);
        provider.addParameter(target, "Pitch", AM_ParamType::kFloat, 0, 100, 50);
        provider.addParameter(target, "Level", AM_ParamType::kFloat, 0, 100, 50);
        provider.addMatrix("MM1", 4);
        const int32_t noVia = provider.addModule("MM2");
        provider.addParameter(noVia, "Source", AM_ParamType::kInteger, 0, 40, 0);
        provider.addParameter(noVia, "Dest1", AM_ParamType::kInteger, 0, 1000, 0);
        provider.addMatrix("MMx", 1);
        provider.addMatrix("MM12", 2);
        // The view manager is made last, when the provider already has its modules and parameters.
        viewMan = std::make_unique<AM_ViewMan>(&provider);
    }
    void TearDown() override
    {
        // beforeDelete has to run while the view manager is still whole and the provider still
        // there.
        viewMan->beforeDelete();
        viewMan.reset();
    }
    // Level was added right after Pitch, so the tests use pitch() + 1 for its index.
    int32_t pitch() { return provider.id("Osc1", "Pitch"); }

    FakeProvider provider;
    std::unique_ptr<AM_ViewMan> viewMan;
    int32_t target = 0;
};

TEST_F(Matrix, OnlyMatrixNamedModulesWithSourceViaAndDest1AreBlocks)
{
    // A name has to be "MM" in capitals followed by digits and nothing else. At least one digit is
    // needed, and 0 is allowed.
    for (const char* name : {"MM1", "MM12", "MM0"})
        EXPECT_TRUE(AM_ModMatrix::isMatrixModuleName(name)) << name;
    for (const char* name : {"MM", "MMx", "MM1a", "XMM1", "mm1", ""})
        EXPECT_FALSE(AM_ModMatrix::isMatrixModuleName(name)) << name;
    EXPECT_FALSE(AM_ModMatrix::collectMatrices(&provider, nullptr).valid);
    EXPECT_FALSE(AM_ModMatrix::collectMatrices(&provider, "MM2").valid) << "no Via";
    EXPECT_FALSE(AM_ModMatrix::collectMatrices(&provider, "MMx").valid);

    const AM_ModMatrix::Block block = AM_ModMatrix::collectMatrices(&provider, "MM1");
    EXPECT_TRUE(block.valid);
    EXPECT_EQ(block.rowCount, 4u) << "rows are counted while Dest<n> exists";
    // Rows count from 0 while the parameter names count from 1, so row 3 leads to "Slew4".
    EXPECT_STREQ(AM_ModMatrix::getRowFieldParameter(block, AM_ModMatrix::kSlew, 3)->shortName,
                 "Slew4");
    // A field or row outside the block gives null and not a neighbouring parameter: there are
    // fields 0 to 6 and, in MM1, rows 0 to 3.
    EXPECT_EQ(AM_ModMatrix::getRowFieldParameter(block, 7, 0), nullptr);
    EXPECT_EQ(AM_ModMatrix::getRowFieldParameter(block, -1, 0), nullptr);
    EXPECT_EQ(AM_ModMatrix::getRowFieldParameter(block, AM_ModMatrix::kDest, 4), nullptr);

    const std::vector<AM_ModMatrix::Block>& cached = provider.getModulationSources();
    ASSERT_EQ(cached.size(), 2u);
    EXPECT_STREQ(cached[0].moduleName, "MM1");
    EXPECT_STREQ(cached[1].moduleName, "MM12");
    // The address is compared, not the content. Other tests keep references into this list and
    // rely on it staying in place.
    EXPECT_EQ(&provider.getModulationSources(), &cached) << "built once";
}

TEST_F(Matrix, RowsAreFoundBySourceAndByDestination)
{
    provider.setValue("MM1", "Source", 3);
    provider.setValue("MM1", "Dest1", static_cast<float>(pitch()));
    provider.setValue("MM1", "Dest3", static_cast<float>(pitch()));
    provider.setValue("MM12", "Source", 3);
    provider.setValue("MM12", "Dest2", static_cast<float>(pitch() + 1));
    const auto& blocks = provider.getModulationSources();

    // The source is set once per module and counts for its rows, so a row is listed only if it
    // also has a destination: rows 0 and 2 of MM1 and row 1 of MM12. Results follow the order of
    // the blocks.
    const std::vector<AM_ModMatrix::Row> bySource = AM_ModMatrix::findRowsWithSource(blocks, 3);
    ASSERT_EQ(bySource.size(), 3u) << "rows whose Dest is 0 are skipped";
    EXPECT_EQ(bySource[0].row, 0u);
    EXPECT_EQ(bySource[1].row, 2u);
    EXPECT_STREQ(bySource[2].moduleName, "MM12");
    EXPECT_STREQ(bySource[2].destination->shortName, "Level");
    EXPECT_STREQ(bySource[2].destinationModule->shortName, "Osc1");
    EXPECT_TRUE(AM_ModMatrix::findRowsWithSource(blocks, 4).empty());

    const std::vector<AM_ModMatrix::Row> byDestination =
        AM_ModMatrix::findRowsWithDestination(blocks, pitch());
    ASSERT_EQ(byDestination.size(), 2u);
    EXPECT_EQ(byDestination[0].source, 3);
    EXPECT_EQ(byDestination[1].row, 2u);
    // A found row also carries the row count of its whole block.
    EXPECT_EQ(byDestination[1].rowCount, 4u);
    // Searching for 0 gives the rows without a destination: Dest2 and Dest4 of MM1 and Dest1 of
    // MM12.
    EXPECT_EQ(AM_ModMatrix::findRowsWithDestination(blocks, 0).size(), 3u)
        << "index 0 lists the empty rows of MM1";
}

TEST_F(Matrix, ClearRowResetsTheFieldsInOrderWithOneRecordEach)
{
    const AM_ModMatrix::Block& block = provider.getModulationSources()[0];
    // Each field gets a value of its own, its index plus 5, so that the undo steps below can be
    // told apart by the number that comes back.
    for (int32_t field = 0; field < AM_ModMatrix::kFieldCount; ++field)
        provider.setValue(
            static_cast<int32_t>(AM_ModMatrix::getRowFieldParameter(block, field, 1)->ParamID),
            static_cast<float>(field + 5));
    // Drops the edits made while preparing the row, so that only those of clearRow are compared.
    provider.edits.clear();
    AM_ModMatrix::clearRow(block, 1);
    EXPECT_EQ(provider.edits,
              (std::vector<std::string>{"Dest2=0.000000", "Depth2=0.000000", "Qntze2=0.000000",
                                        "Curve2=0.000000", "Rect2=0.000000", "SH2=0.000000",
                                        "Slew2=0.000000"}));
    int32_t records = 0;
    for (AM_UndoObject* r = viewMan->getUndoHistory(); r; r = r->getNextRecord())
    {
        EXPECT_STREQ(r->getName(), "Change Parameter");
        ++records;
    }
    EXPECT_EQ(records, 7);

    viewMan->undo();
    // Slew is field 5, so its value was 5 + 5 = 10. It is reset last although its index is not the
    // highest; the order of the resets is not that of the field numbers.
    EXPECT_FLOAT_EQ(provider.value("MM1", "Slew2"), 10.0f) << "the last reset comes back";
    EXPECT_FLOAT_EQ(provider.value("MM1", "SH2"), 0.0f);
    // With one record per field, the remaining six resets need six more steps, and Dest, the first
    // to be reset, comes back last.
    for (int i = 0; i < 6; ++i)
        viewMan->undo();
    EXPECT_FLOAT_EQ(provider.value("MM1", "Dest2"), 5.0f);
    EXPECT_FLOAT_EQ(provider.value("MM1", "Depth2"), 6.0f);
}

TEST_F(Matrix, AFieldResetInsideAnOpenGestureJoinsItsRecord)
{
    const AM_ModMatrix::Block& block = provider.getModulationSources()[0];
    provider.setValue("MM1", "Depth1", 30);
    provider.setValue("MM1", "Curve1", 2);
    // While a gesture is open, the resets add to its record and make none of their own. The
    // history stays empty until endUndo puts the record there, and then a single undo restores
    // both fields.
    viewMan->beginUndo(new AM_UndoObject("gesture", viewMan.get()));
    AM_ModMatrix::setRowField(block, AM_ModMatrix::kDepth, 0);
    AM_ModMatrix::setRowField(block, AM_ModMatrix::kCurve, 0);
    EXPECT_EQ(viewMan->getUndoHistory(), nullptr);
    viewMan->endUndo();
    viewMan->undo();
    EXPECT_FLOAT_EQ(provider.value("MM1", "Depth1"), 30.0f);
    EXPECT_FLOAT_EQ(provider.value("MM1", "Curve1"), 2.0f);
}

} // namespace
