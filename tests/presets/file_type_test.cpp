// File kinds and the fit of preset files with preset lists.
#include "presets/AM_FavouritesFile.h"
#include "presets/AM_PresetFileType.h"

#include "support/LogCapture.h"
#include "support/NamedPipe.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

using AM_Parser::TypeScanResult;

// Short names group the numbered copies of a module: trailing digits, spaces and a part from "/"
// on go, so "Osc12" and "Osc 1 " both become "Osc". Envelopes also lose their prefix, so "AmpEnv"
// and "ModEnv2" share "Env".
TEST(FileType, ModuleShortNamesAndLineValues)
{
    EXPECT_EQ(getModuleShortName("Osc12"), "Osc");
    EXPECT_EQ(getModuleShortName("Osc 1 "), "Osc");
    EXPECT_EQ(getModuleShortName("AmpEnv"), "Env");
    EXPECT_EQ(getModuleShortName("ModEnv2"), "Env");
    EXPECT_EQ(getModuleShortName("Filt/x1"), "Filt");
    // The value stops before "\r\n", so files with either line ending compare equal.
    EXPECT_EQ(lineValueOfKey("#cm=Osc1\r\n", "#cm="), "Osc1");
    // A key that no line end follows has no value (the bytes may be mapped).
    EXPECT_FALSE(lineValueOfKey("#AM=Quintar", "#AM=").has_value());

    std::string module;
    std::string product;
    // The leading "x" line holds no key and is passed over. The product comes from the "M=" line
    // and is returned as "Brightmill", without the space and with a small m. The module loses its
    // number but keeps its case: "ENV2" gives "ENV", not "Env".
    readPresetProductAndModule("x\nM=Bright Mill\n#cm=ENV2\n", &module, &product);
    EXPECT_EQ(product, "Brightmill");
    EXPECT_EQ(module, "ENV");
}

TEST(FileType, FitCodesForPresetLists)
{
    struct Case
    {
        const char* path;
        const char* text;
        // The number in the list's module does not count: an "Osc" preset fits a list for "Osc3".
        const char* listModule;
        // 0 means the file fits, 1 that it belongs to another product, 2 that the product fits but
        // the module does not, and 4 that this list does not take such a file.
        uint32_t code;
        // For code 1 this is the product found. For code 2 it depends on the list: an "Osc" preset
        // gives "Osc" against "main" but "Quintar:Osc" against "Filt1".
        const char* detail;
    } cases[] = {
        {"a.qxp", "#AM=Quintar\n#cm=main\n", "main", 0, ""},
        {"a.qxp", "#AM=QuintarXR\n#cm=main\n", "main", 0, ""},
        {"a.qxp", "#AM=Koravin\n#cm=main\n", "main", 1, "Koravin"},
        {"a.qxp", "#AM=Quintar \t\r\n#cm=main \r\n", "main", 0, ""},
        {"a.qxp", "#AM=Quintar\n#cm=Osc\n", "Osc3", 0, ""},
        {"a.qxp", "#AM=Quintar\n#cm=Osc\n", "main", 2, "Osc"},
        {"a.qxp", "#AM=Quintar\n#cm=Osc\n", "Filt1", 2, "Quintar:Osc"},
        {"a.qxp", "#AM=Quintar\n#cm=main\n", "Osc1", 2, "main"},
        {"a.qxp.bak", "#AM=Quintar\n#cm=main\n", "main", 0, ""},
        {"a.QXP", "#AM=Quintar\n#cm=main\n", "main", 0, ""},
        {"a.fxp", "...#AM=QuintarXR\n#cm=main\n", "main", 0, ""},
        {"a.fxp", "...#AM=Other\n", "main", 1, "Other"},
        {"a.nksf", "#AM=Quintar\n", "main", 4, ""},
        {"a.tun", "", "Tuning", 0, ""},
        {"a.tun", "", "Osc1", 2, "Tuning"},
        {"a.wav", "", "main", 4, ""},
    };
    for (const Case& c : cases)
    {
        // A fresh result for each row, so that a detail left by one row cannot pass or spoil the
        // next row's check.
        TypeScanResult result;
        EXPECT_EQ(
            AM_Parser::scanFileType(result, c.path, c.text, "Quintar", c.listModule, false, true),
            c.code)
            << c.path << " " << c.text << " " << c.listModule;
        EXPECT_EQ(result.first, c.detail) << c.path << " " << c.text;
    }
    TypeScanResult result;
    // The same .nksf text and list gave 4 in the table; exchanging the two flags turns the answer
    // into 0.
    EXPECT_EQ(
        AM_Parser::scanFileType(result, "a.nksf", "#AM=Quintar\n", "Quintar", "main", true, false),
        0u);
    EXPECT_EQ(AM_Parser::scanFileType(result, "s.wav", "", "Arbo", "main", false, false), 3u);
}

TEST(FileType, CompatibilityTables)
{
    // The fit is one-way, so the order of the arguments matters: exchanging these two names turns
    // true into false.
    EXPECT_TRUE(productFits("Quintar", "PulsaTron"));
    EXPECT_FALSE(productFits("PulsaTron", "Quintar"));
    EXPECT_TRUE(productFits("QuintarXR", "Quintar")) << "what the product writes";
    EXPECT_TRUE(moduleFits("Strix2", "Morphalo", "Osc", "Osc2"));
    // Equal names are not enough: "main" is refused here even between a product and itself, while
    // "Osc" and "Osc2" fit across two products above.
    EXPECT_FALSE(moduleFits("Strix2", "Strix2", "main", "main"));
    EXPECT_FALSE(moduleFits("Quintar", "QuintarXR", "Osc", "Osc"));
}

TEST(FileType, KindsOfFilesOnDisk)
{
    qxr_test::TempDir dir;
    ASSERT_TRUE(qxr_test::writeFile(dir.file("p.qxp"), "#AM=Quintar\n#cm=main\nA=1\n"));
    ASSERT_TRUE(qxr_test::writeFile(dir.file("m.qxp"), "#AM=Quintar\n#cm=Osc\n"));
    ASSERT_TRUE(qxr_test::writeFile(dir.file("t.qxp"), "#AM=Quintar\n#cm=Tuning\n"));
    ASSERT_TRUE(qxr_test::writeFile(dir.file("none.qxp"), "#AM=Quintar\nA=1\n"));
    ASSERT_TRUE(qxr_test::writeFile(dir.file("empty.qxp"), ""));
    ASSERT_TRUE(qxr_test::writeFile(dir.file("p.qxp.bak"), "#AM=Quintar\n#cm=main\n"));
    ASSERT_TRUE(qxr_test::writeFile(dir.file("s.tun"), "[Tuning]\n"));
    ASSERT_TRUE(qxr_test::writeFile(dir.file("h.vstpreset"), "xx#AM=Quintar\n#cm=main\n"));
    ASSERT_TRUE(qxr_test::writeFile(dir.file("o.fxp"), "xx#AM=Koravin\n#cm=main\n"));
    // Only sub_product varies, so f.vexo-fav (9) and g.vexo-fav (0) show that it decides the kind
    // although main_product is "Quintar" in both.
    const auto favourites = [](const char* subProduct)
    {
        return std::string(
                   R"({"manufacturer": "vexo", "main_product": "Quintar", "sub_product": ")") +
               subProduct + R"(", "tag-category-fav": {"Favourite 1": []}})";
    };
    ASSERT_TRUE(qxr_test::writeFile(dir.file("f.vexo-fav"), favourites("Quintar")));
    ASSERT_TRUE(qxr_test::writeFile(dir.file("g.vexo-fav"), favourites("Strix2")));
    ASSERT_TRUE(qxr_test::writeFile(dir.file("old.vexo-fav"), R"({"product":"Quintar"})"));
    ASSERT_TRUE(qxr_test::writeFile(dir.file("bad.vexo-fav"), "not json"));
    // Writing a file beneath it makes sub.zip a folder, so its code 1 does not rest on any archive
    // content.
    ASSERT_TRUE(qxr_test::writeFile(dir.file("sub.zip/inner"), "x"));
    struct Case
    {
        const char* name;
        uint32_t code;
    } cases[] = {{"p.qxp", 3},        {"m.qxp", 5},      {"t.qxp", 6},      {"none.qxp", 0},
                 {"empty.qxp", 0},    {"p.qxp.bak", 0},  {"s.tun", 6},      {"h.vstpreset", 4},
                 {"o.fxp", 0},        {"f.vexo-fav", 9}, {"g.vexo-fav", 0}, {"bad.vexo-fav", 0},
                 {"old.vexo-fav", 0}, {"sub.zip", 1},    {"x.mid", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(determinteTypeFromFile(dir.file(c.name), "Quintar").code, c.code) << c.name;
    const TypeScanResult patch = determinteTypeFromFile(dir.file("p.qxp"), "Quintar");
    // For a recognised patch the two strings are product and module, whereas the fit check uses
    // the first for its detail.
    EXPECT_EQ(patch.first, "Quintar");
    EXPECT_EQ(patch.second, "main");

    qxr_test::LogCapture log;
    // Code 0 is also the answer for an unknown kind, so only the logged line tells a missing file
    // apart.
    EXPECT_EQ(determinteTypeFromFile(dir.file("missing.qxp"), "Quintar").code, 0u);
    EXPECT_TRUE(log.contains("Error(determinteTypeFromFile): can't find file path:" +
                             dir.file("missing.qxp")));

    TypeScanResult fit;
    // The backup fits the list although the kind check above answers 0 for it; there 0 means no
    // kind, here it means a fit.
    EXPECT_EQ(AM_Parser::scanFileTypeOfFile(fit, dir.file("p.qxp.bak"), "Quintar", "main"), 0u);
    EXPECT_EQ(AM_Parser::scanFileTypeOfFile(fit, dir.file("missing.qxp"), "Quintar", "main"), 5u);
    // An empty preset is read as the empty text it is, not as a failed read.
    qxr_test::LogCapture quiet;
    // Code 2 for an empty file against 5 for a missing one keeps the two cases distinct for the
    // caller.
    EXPECT_EQ(AM_Parser::scanFileTypeOfFile(fit, dir.file("empty.qxp"), "Quintar", "main"), 2u);
    EXPECT_EQ(determinteTypeFromFile(dir.file("empty.qxp"), "Quintar").code, 0u);
    // This capture began after the calls on the missing file, so their messages cannot show up in
    // it.
    EXPECT_FALSE(quiet.contains("ERROR")) << quiet.text();
}

// A named pipe dropped from outside (or named so in a folder) is of no kind,
// whatever its extension, and is never waited on for a writer: neither the
// kind check of a drop nor the favourites reader opens it to wait.
TEST(FileType, NamedPipesAreOfNoKindAndNotWaitedOn)
{
    qxr_test::TempDir dir;
    for (const char* name : {"p.qxp", "f.vexo-fav", "s.tun", "a.zip", "h.vstpreset"})
    {
        const std::string pipe = dir.file(name);
        ASSERT_TRUE(qxr_test::makeNamedPipe(pipe)) << name;
        // 99 is none of the expected codes, so a check that did not run cannot pass for the answer
        // 0.
        uint32_t code = 99;
        EXPECT_TRUE(qxr_test::endsWithoutAWriter(
            pipe, [&] { code = determinteTypeFromFile(pipe, "Quintar").code; }))
            << name;
        EXPECT_EQ(code, 0u) << name;
    }
    // Starts false, so that true proves the reader came back and reported an error. The pipe is
    // the one the loop made under this name.
    bool failed = false;
    EXPECT_TRUE(qxr_test::endsWithoutAWriter(
        dir.file("f.vexo-fav"),
        [&] {
            failed =
                AM_Presets::readFavouritesFileContents(dir.file("f.vexo-fav")).error.has_value();
        }));
    EXPECT_TRUE(failed);
}
