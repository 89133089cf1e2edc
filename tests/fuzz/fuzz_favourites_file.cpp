// Feeds arbitrary bytes, as a favourites file (".vexo-fav"), to the reader
// the preset library and the file type scan use for dropped files and to
// the import of a database in memory with five marks and five presets, two
// of them marked. A file the import refuses must leave every mark as it
// was; a file it takes must give marks that the product's own export writes
// and that its import of that export gives back, and the export of those
// marks must be written the same again.
#include "fuzz/FuzzFiles.h"
#include "presetdb/AM_PresetDatabaseImpl.h"
#include "presetdb/AM_Sqlite.h"
#include "presets/AM_PresetFileType.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace
{

bool skipScan(AM_Presets::Database::Impl&, int32_t, bool, bool, bool)
{
    return false;
}

struct Rig
{
    Rig()
    {
        // Five marks: junk and four favourite lists.
        const std::string tags = folder + "/QuintarXR_Presets.tags";
        std::ofstream(tags) << "Favourites: 5\n";
        impl.setScanProcedure(skipScan);
        impl.open(tags, "", false, false, false);
        while (impl.isScanning())
        {
        }
        impl.timerCallback();
        const char* const rows[] = {
            "INSERT INTO presets VALUES(0,'Fat',1,'\\Local\\Bass',0,'','','','');",
            "INSERT INTO presets VALUES(1,'Thin',4,'\\Local\\Bass\\Deep',0,'','','','');",
            "INSERT INTO presets VALUES(2,'Junky',1,'\\User',0,'','','','');",
            "INSERT INTO presets VALUES(3,'It''s \"q\"',1,'\\User\\Mine',0,'','','','');",
            "INSERT INTO presets VALUES(4,'Plain',1,'\\User',0,'','','','');"};
        for (const char* row : rows)
            AM_Sqlite::execute(impl.connection(), row);
    }
    // Every mark as "presetID:tagID;" in presetID order.
    std::string marks()
    {
        AM_Sqlite::Statement rows(impl.connection(), "SELECT presetID, tagID FROM tagMap WHERE "
                                                     "tagID < 10000 ORDER BY presetID, tagID;");
        std::string out;
        while (rows.stepRow())
            out += std::to_string(rows.columnInt64(0)) + ":" + std::to_string(rows.columnInt64(1)) +
                   ";";
        return out;
    }
    void setMarks(const char* rows)
    {
        AM_Sqlite::execute(impl.connection(), "DELETE FROM tagMap;");
        if (*rows)
            AM_Sqlite::execute(impl.connection(), rows);
    }
    AM_Presets::FavouritesImportResult importFrom(const std::string& path)
    {
        return database.importFavourites(path, "vexo", "QuintarXR", "QuintarXR", std::nullopt,
                                         std::nullopt);
    }
    void exportTo(const std::string& path, std::optional<int32_t> mark)
    {
        database.exportFavourites(path, "vexo", "QuintarXR", "QuintarXR", mark);
    }

    std::string folder = qxr_fuzz::makeTempFolder("fuzz_favourites_");
    AM_Presets::Database database{":memory:"};
    AM_Presets::Database::Impl& impl = database.impl();
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Rig& r = qxr_fuzz::shared<Rig>();
    const std::string input = r.folder + "/input.vexo-fav";
    qxr_fuzz::writeWhole(input, data, size);
    // The reader of dropped files: whatever it says, it says it without a
    // crash, and the marks it lists are marks or -1.
    const AM_Presets::FavouritesFileContents contents =
        AM_Presets::Database::readFavouritesFile(input);
    for (const int32_t mark : contents.marks)
        if (mark < -1 || mark > 99)
            qxr_fuzz::fail("the reader gave a mark out of range", std::to_string(mark));
    // The file type scan of a drop reads it through the same reader: a
    // favourites list of the product exactly when it reads and names it.
    const bool ours = !contents.error && contents.subProduct == "QuintarXR";
    if ((determinteTypeFromFile(input, "QuintarXR").code == AM_Parser::kKindFavourites) != ours)
        qxr_fuzz::fail("the file type scan and the reader disagree",
                       contents.error.value_or(contents.subProduct));

    r.setMarks("INSERT INTO tagMap VALUES(0,1),(2,0),(0,20001);");
    const std::string before = r.marks();
    const AM_Presets::FavouritesImportResult result = r.importFrom(input);
    if (result.error)
    {
        if (r.marks() != before)
            qxr_fuzz::fail("a refused file changed the marks",
                           *result.error + "\n" + before + " -> " + r.marks());
        return 0;
    }
    // Taken: the marks it gave are what the export writes and the import of
    // the export gives back.
    const std::string taken = r.marks();
    const std::string favourites = r.folder + "/all.vexo-fav";
    const std::string junk = r.folder + "/junk.vexo-fav";
    r.exportTo(favourites, std::nullopt);
    r.exportTo(junk, 0);
    const std::string written = qxr_fuzz::readWhole(favourites);
    r.setMarks("INSERT INTO tagMap VALUES(0,20001);");
    for (const std::string& path : {favourites, junk})
    {
        const AM_Presets::FavouritesImportResult again = r.importFrom(path);
        if (again.error)
            qxr_fuzz::fail("the product's own export is refused",
                           *again.error + "\n" + qxr_fuzz::readWhole(path));
    }
    if (r.marks() != taken)
        qxr_fuzz::fail("the export of the marks does not give them back",
                       taken + " -> " + r.marks());
    r.exportTo(favourites, std::nullopt);
    if (qxr_fuzz::readWhole(favourites) != written)
        qxr_fuzz::fail("the export after the import is not written the same",
                       written + "\n" + qxr_fuzz::readWhole(favourites));
    return 0;
}
