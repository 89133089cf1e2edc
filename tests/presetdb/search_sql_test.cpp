// Search text and tag selections to SQL: the tokenizer, the term clauses
// with their escapes and Unicode forms, the tag conditions, the query texts,
// and every search of the examples run against a real database, checking
// the presets found and that no search text changes what a statement does.
#include "EditsFixture.h"

#include "presetdb/AM_SearchItem.h"

#include <gtest/gtest.h>

using AM_Presets::SearchField;
using AM_Presets::SearchItem;
using Ids = std::vector<int64_t>;
using Strings = std::vector<std::string>;

namespace
{

// One word in two encodings: here the é is the single code point U+00E9, in kCafeNfd it is an "e"
// followed by the combining accent U+0301. The strings are unequal byte for byte, so a test can
// tell which of the two a search returned.
const std::string kCafeNfc = "Caf\xC3\xA9";
const std::string kCafeNfd = "Cafe\xCC\x81";

TEST(SearchTokens, KeywordsValuesPhrasesAndOperators)
{
    // A keyword token keeps its ":" or "=", which later decides between a contains match and a
    // pattern match. Unbalanced brackets or a bracket as a keyword's value discard the whole text,
    // while a misplaced operator costs only itself. In "(OR pad AND) NOT ()" the OR has no left
    // operand and the AND no right one, the empty brackets go, and that leaves the NOT without an
    // operand: "(", "pad", ")" remain.
    const std::pair<const char*, Strings> cases[] = {
        {"", {}},
        {"warm pad", {"warm", "pad"}},
        {"name:pad", {"name:", "pad"}},
        {"name=pad*", {"name=", "pad*"}},
        {"name: pad", {"pad"}},
        {"pad name:", {"pad"}},
        {"name:\"pad x\"", {"name:", "\"pad x\""}},
        {"(bass OR lead) AND warm", {"(", "bass", "OR", "lead", ")", "AND", "warm"}},
        {"\"a (b) c:d\"", {"\"a (b) c:d\""}},
        {"\"unclosed x", {"\"unclosed x"}},
        {"x:y:z", {"x:", "y:", "z"}}, // a keyword as the value of a keyword
        {"(bass", {}},
        {"bass)", {}},
        {") lead (", {}},
        {"name:(bass)", {}},
        {"name::x", {}},
        {"name:=x", {}},
        // Operators without their operands are dropped, a keyword's value
        // is never an operator.
        {"pad OR", {"pad"}},
        {"AND pad NOT", {"pad"}},
        {"pad OR OR lead", {"pad", "OR", "lead"}},
        {"(OR pad AND) NOT ()", {"(", "pad", ")"}},
        {"NOT NOT", {}},
        {"name:OR", {"name:", "OR"}},
    };
    for (const auto& [text, tokens] : cases)
        EXPECT_EQ(AM_Presets::tokenizeSearchText(text), tokens) << text;
}

TEST(SearchClauses, TermsAreEscapedForTheirQuotedPattern)
{
    using AM_Presets::fieldContainsClause;
    using AM_Presets::fieldPatternClause;
    // Two layers of escaping meet here. LIKE needs a backslash before "%", "_" and the backslash
    // itself, and the SQL literal needs a quote doubled. The quote gets both: SQL reads \'' as \',
    // which LIKE with ESCAPE '\' then takes as a plain quote.
    EXPECT_EQ(AM_Presets::escapeLikePattern("100% a_b \\ it's"), "100\\% a\\_b \\\\ it\\''s");
    // In %100\%% the outer two percent signs are the wildcards of a contains match; the escaped
    // one in between is the typed character.
    EXPECT_EQ(fieldContainsClause(SearchField::Name, "100%"), "name LIKE '%100\\%%' ESCAPE '\\'");
    // The enclosing double quotes are taken off before the term is escaped, so they never reach
    // the pattern.
    EXPECT_EQ(fieldContainsClause(SearchField::Author, "\"it's\""),
              "author LIKE '%it\\''s%' ESCAPE '\\'");
    // A lone double quote leaves an empty term, and the pattern %% matches any text, the empty one
    // included.
    EXPECT_EQ(fieldContainsClause(SearchField::Bank, "\""), "bank LIKE '%%' ESCAPE '\\'");
    // A pattern clause gets no "%" of its own at either end, so it has to match the whole field;
    // only the typed "?" and "*" become "_" and "%".
    EXPECT_EQ(fieldPatternClause(SearchField::Description, "pa?d*"),
              "desc LIKE 'pa_d%' ESCAPE '\\'");
    EXPECT_EQ(fieldPatternClause(SearchField::Usage, "\"a*\""), "use LIKE 'a%' ESCAPE '\\'")
        << "quotes do not protect the wildcards";
    // The brackets around the alternatives matter: AND binds tighter than OR in SQL, so without
    // them a second term would be tied to the bank column alone.
    EXPECT_EQ(fieldContainsClause(SearchField::Any, "pad"),
              "(name LIKE '%pad%' ESCAPE '\\' OR author LIKE '%pad%' ESCAPE '\\' OR desc LIKE "
              "'%pad%' ESCAPE '\\' OR use LIKE '%pad%' ESCAPE '\\' OR bank LIKE '%pad%' ESCAPE "
              "'\\')");
    // A value that names no field yields an empty string instead of a clause on some default
    // column.
    EXPECT_EQ(AM_Presets::fieldLikeClause(static_cast<SearchField>(9), "x"), "");
}

TEST(SearchClauses, ATermWithTwoUnicodeFormsSearchesBoth)
{
    const std::string nfc = "%" + kCafeNfc + "%";
    const std::string nfd = "%" + kCafeNfd + "%";
    // The composed form comes first although the decomposed one was passed in, so the SQL does not
    // depend on which form was typed. The brackets keep the two alternatives together when the
    // clause is joined to others or negated.
    EXPECT_EQ(AM_Presets::fieldContainsClause(SearchField::Name, kCafeNfd),
              "(name LIKE '" + nfc + "' ESCAPE '\\' OR name LIKE '" + nfd + "' ESCAPE '\\')");
    // With all fields searched, the two forms are spread into one flat list of ten alternatives
    // inside a single pair of brackets.
    EXPECT_EQ(AM_Presets::fieldContainsClause(SearchField::Any, kCafeNfc),
              "(name LIKE '" + nfc + "' ESCAPE '\\' OR name LIKE '" + nfd +
                  "' ESCAPE '\\' OR author LIKE '" + nfc + "' ESCAPE '\\' OR author LIKE '" + nfd +
                  "'  ESCAPE '\\' OR desc LIKE '" + nfc + "' ESCAPE '\\' OR desc LIKE '" + nfd +
                  "' ESCAPE '\\' OR use LIKE '" + nfc + "' ESCAPE '\\' OR use LIKE '" + nfd +
                  "' ESCAPE '\\' OR bank LIKE '" + nfc + "' ESCAPE '\\' OR bank LIKE '" + nfd +
                  "' ESCAPE '\\')");
    // Plain ASCII is the same in both forms, so there is one clause without brackets. This
    // function takes a finished pattern: it adds no "%" around it.
    EXPECT_EQ(AM_Presets::fieldLikeClauseNormalized(SearchField::Bank, "plain"),
              "bank LIKE 'plain' ESCAPE '\\'");
    // The byte C3 opens a two-byte UTF-8 sequence that is never completed, so this text is not
    // valid UTF-8 and cannot be normalized.
    EXPECT_EQ(AM_Presets::fieldLikeClauseNormalized(SearchField::Bank, "bad \xC3"),
              "bank LIKE 'bad \xC3' ESCAPE '\\'")
        << "text without forms is used as it stands";
}

TEST(SearchClauses, OperandsSideBySideAreJoinedByAnd)
{
    // Runs the tokenizer and the SQL step together, so the texts below also depend on which
    // operators the tokenizer drops.
    const auto sql = [](const char* text)
    { return AM_Presets::searchTextToSql(AM_Presets::tokenizeSearchText(text)); };
    const auto any = [](const char* term)
    { return AM_Presets::fieldContainsClause(SearchField::Any, term); };
    const auto name = [](const char* term)
    { return AM_Presets::fieldContainsClause(SearchField::Name, term); };
    EXPECT_EQ(sql("warm pad"), any("warm") + " AND " + any("pad"));
    // The expected strings are compared with their spacing. An implied AND followed by NOT leaves
    // two spaces between them, because each operator brings its own on both sides.
    EXPECT_EQ(sql("bass NOT noise"), any("bass") + " AND " + " NOT " + any("noise"));
    EXPECT_EQ(sql("NOT noise"), " NOT " + any("noise"));
    // Operators count only in capitals; a lower-case "and" is a search term like any other, joined
    // by two implied ANDs.
    EXPECT_EQ(sql("bass and lead"), any("bass") + " AND " + any("and") + " AND " + any("lead"));
    EXPECT_EQ(sql("bass AND lead"), any("bass") + " AND " + any("lead"));
    // Keywords, unlike operators, are recognized in any case.
    EXPECT_EQ(sql("Name:pad"), name("pad"));
    EXPECT_EQ(sql("name=pad"), "name LIKE 'pad' ESCAPE '\\'");
    // A word before ":" that is no known keyword does not split the text: the whole "color:red" is
    // searched for, colon included.
    EXPECT_EQ(sql("color:red"), any("color:red"));
    // The whole word serves as the pattern for each field, as in LIKE 'color=r%', so a field has
    // to begin with "color=r".
    EXPECT_EQ(sql("color=r*"), AM_Presets::fieldPatternClause(SearchField::Any, "color=r*"));
    // An AND that was typed after a closing bracket must not be doubled by the implied one; the
    // next three cases have none typed and need it added after, before and between brackets.
    EXPECT_EQ(sql("(bass OR lead) AND warm"),
              " ( " + any("bass") + " OR " + any("lead") + " )  AND " + any("warm"));
    EXPECT_EQ(sql("(bass) lead"), " ( " + any("bass") + " ) " + " AND " + any("lead"));
    EXPECT_EQ(sql("bass (lead)"), any("bass") + " AND " + " ( " + any("lead") + " ) ");
    EXPECT_EQ(sql("(a) (b)"), " ( " + any("a") + " ) " + " AND " + " ( " + any("b") + " ) ");
}

// Builds searches against the tag model of the fixture's own database, so tag names and groups in
// the input are resolved with the same model the queries are built from.
class SearchQueries : public qxr_test::EditsDatabase
{
protected:
    const AM_Tags::Description& model() { return impl.tagModel(); }
    // Goes through the same parsing as typed input. Only the text and the tags can be given here;
    // a test that needs excluded tags or a path sets those on the result.
    SearchItem item(const std::string& input, const Ids& tags = {})
    {
        SearchItem search;
        search.setFromInput(input, tags, {}, model());
        return search;
    }
};

TEST_F(SearchQueries, TheCountQueryOfAPatternSearch)
{
    // The last argument, showJunk, is false, which puts the condition against tag 0 in front. The
    // text becomes a subquery on the presets table, so its clauses can use bare column names
    // without clashing with the outer query.
    EXPECT_EQ(AM_Presets::buildSearchCountQuery(item("name=pa?d*"), model(), std::nullopt,
                                                std::nullopt, false),
              "SELECT COUNT(p.presetID) FROM main.presets p WHERE p.presetID NOT IN (SELECT "
              "DISTINCT(tm.presetID) FROM main.tagMap tm WHERE tm.tagID=0) AND p.presetID IN "
              "(SELECT presetID FROM main.presets WHERE name LIKE 'pa_d%' ESCAPE '\\' );");
}

TEST_F(SearchQueries, SkeletonsJunkAndFolders)
{
    const std::string count = "SELECT COUNT(p.presetID) FROM main.presets p WHERE";
    // The limit on the tag number stands in the join, not in the WHERE. A preset without a tag
    // below 10000 therefore still gives a row, with a null tagID; as a WHERE condition it would
    // remove that preset.
    const std::string list = "SELECT p.presetID, p.name, p.path, p.format, m.tagID FROM "
                             "main.presets p LEFT JOIN main.tagMap m ON m.presetID = p.presetID "
                             "AND m.tagID < 10000 WHERE";
    const std::string order = " ORDER BY p.name COLLATE NOCASE;";
    SearchItem empty;
    // The literal 1 keeps the statement valid, since WHERE may not be left without an expression.
    EXPECT_EQ(AM_Presets::buildSearchCountQuery(empty, model(), {}, {}, true), count + " 1;")
        << "no condition at all lists every preset";
    EXPECT_EQ(AM_Presets::buildSearchListQuery(empty, model(), {}, {}, true), list + " 1" + order);
    // The list query writes the junk condition with GROUP BY where the count query uses DISTINCT.
    // The texts differ but select the same presets, which is why each skeleton is checked on its
    // own.
    EXPECT_EQ(AM_Presets::buildSearchListQuery(empty, model(), {}, {}, false),
              list +
                  " p.presetID NOT IN (SELECT tm.presetID FROM main.tagMap tm WHERE tm.tagID=0 "
                  "GROUP BY tm.presetID)" +
                  order);
    SearchItem excluding;
    excluding.tagsExcluded = {10005, 10007};
    // With junk hidden, tag 0 joins the excluded tags in one IN list; the next check shows junk,
    // and only 10005 and 10007 remain.
    EXPECT_EQ(AM_Presets::buildSearchCountQuery(excluding, model(), {}, {}, false),
              count + " p.presetID NOT IN (SELECT DISTINCT(tm.presetID) FROM main.tagMap tm WHERE "
                      "tm.tagID IN (0,10005,10007));");
    EXPECT_EQ(AM_Presets::buildSearchCountQuery(excluding, model(), {}, {}, true),
              count + " p.presetID NOT IN (SELECT DISTINCT(tm.presetID) FROM main.tagMap tm WHERE "
                      "tm.tagID IN (10005,10007));");
    // GLOB reads "[" as the start of a set, so each bracket is wrapped in a set of its own. The
    // equality compares the plain path and needs no such wrapping. It finds presets directly in
    // the folder and the GLOB those below it; the backslash before the star keeps out a sibling
    // such as "\Local\A [1]2".
    EXPECT_EQ(
        AM_Presets::buildSearchCountQuery(empty, model(), {}, std::string("\\Local\\A [1]"), true),
        count + " (path GLOB '\\Local\\A [[]1[]]\\*' OR path = '\\Local\\A [1]');");
    // For the root the pattern is \* alone; adding another separator would ask for paths that
    // start with two backslashes.
    EXPECT_EQ(AM_Presets::buildSearchCountQuery(empty, model(), {}, std::string("\\"), true),
              count + " path GLOB '\\*';");
    SearchItem inPath;
    // A search path is matched as typed text anywhere in the path: the quote is doubled for SQL,
    // and the typed star is wrapped like the brackets, so only the outer two stars are wildcards.
    inPath.searchPath = "it's [Bass]*";
    EXPECT_EQ(AM_Presets::buildSearchCountQuery(inPath, model(), {}, std::string("\\"), true),
              count + " path GLOB '\\*' AND p.path GLOB '*it''s [[]Bass[]][*]*';");
}

TEST_F(SearchQueries, TagConditionsByKind)
{
    // The tags 1 and 20001 each get a condition of their own, joined by AND. 40000 and 40001 must
    // both be present: their rows are grouped by preset and two are required, which holds only
    // while tagMap has a preset and tag pair once.
    SearchItem tagged = item("", {1, 20001, 40000, 40001});
    // Tells the function whether a condition already stands before its output, and is set once it
    // has written one. The first call writes nothing and leaves it false, the second sets it, and
    // the third starts with " AND" because the same variable is passed on.
    bool precedes = false;
    EXPECT_EQ(AM_Presets::tagConditions(SearchItem(), model(), std::nullopt, precedes), "");
    EXPECT_FALSE(precedes);
    EXPECT_EQ(
        AM_Presets::tagConditions(tagged, model(), std::nullopt, precedes),
        " p.presetID IN (SELECT DISTINCT(tm.presetID) FROM main.tagMap tm WHERE tm.tagID IN (1))"
        " AND p.presetID IN (SELECT DISTINCT(tm.presetID) FROM main.tagMap tm WHERE tm.tagID IN "
        "(20001)) AND p.presetID IN (SELECT tm.presetID FROM main.tagMap tm WHERE tm.tagID IN "
        "(40000,40001) GROUP BY tm.presetID HAVING COUNT(tm.presetID)=2)");
    EXPECT_TRUE(precedes);
    SearchItem groups;
    // The two group numbers together add just 30000 and 30001. These go into the same IN list as
    // 20002, so one of the three tags is enough, while the folder's tag 4 is a separate condition.
    groups.allInGroup = {3, 77};
    groups.tagsIncluded = {20002};
    EXPECT_EQ(AM_Presets::tagConditions(groups, model(), 4, precedes),
              " AND p.presetID IN (SELECT DISTINCT(tm.presetID) FROM main.tagMap tm WHERE "
              "tm.tagID IN (20002,30000,30001)) AND p.presetID IN (SELECT DISTINCT(tm.presetID) "
              "FROM main.tagMap tm WHERE tm.tagID IN (4))")
        << "a whole group joins the other tags; the folder's mark is required";
}

// Every search of the examples against a real database: the presets the
// list query finds, and the count query's number.
class SearchesFound : public SearchQueries
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, as the inserts below use the connection of the
        // database it prepares.
        SearchQueries::SetUp();
        // The rows hold near misses on purpose. "Paid Lead" has "pad" only in its description, so
        // "pad" finds it and "name:pad" does not. "1000 Voices" would match "100%" if the percent
        // sign were a wildcard, and "axb" would match "a_b" if the underscore were one.
        const struct
        {
            const char* name;
            const char* path;
            const char* author;
            const char* desc;
            const char* use;
            const char* bank;
            // Tag 0 marks a preset as junk: "Junk Pad" appears only in cases that show junk.
            Ids tags;
        } rows[] = {
            {"Warm Pad",
             "\\Local\\Pads",
             "Ann",
             "soft and warm",
             "chords",
             "Pads",
             {1, 20001, 40000}},
            {"Pad Noise", "\\Local\\Pads", "Bo", "noise sweep", "fx", "Pads", {40000, 40001}},
            {"Bass 100%", "\\Local\\Bass", "Ann", "deep", "bass", "Low", {20000}},
            {"1000 Voices", "\\Local\\Misc", "Bo", "choir", "", "", {}},
            {"Lead's Edge", "\\Local\\Leads", "Cy", "bright", "lead", "Leads", {30001, 50000}},
            {"Paid Lead", "\\Local\\Leads", "Ed", "pad like", "", "Leads", {30000}},
            {"Junk Pad", "\\Local\\Pads", "Ann", "", "", "", {0}},
            {"a_b", "\\User\\Misc", "", "", "", "", {}},
            {"axb", "\\User\\Misc", "", "", "", "", {}},
        };
        int64_t id = 0;
        for (const auto& row : rows)
        {
            AM_Sqlite::Statement insert(impl.connection(),
                                        "INSERT INTO presets VALUES(?,?,1,?,0,?,?,?,?);");
            // The indexes count the question marks, not the columns: the constants 1 and 0 in the
            // VALUES list take no index, so the path is parameter 3 although it is the fourth
            // column.
            insert.bindInt64(1, id);
            insert.bindText(2, row.name);
            insert.bindText(3, row.path);
            insert.bindText(4, row.author);
            insert.bindText(5, row.desc);
            insert.bindText(6, row.use);
            insert.bindText(7, row.bank);
            insert.stepRow();
            for (int64_t tagID : row.tags)
                tag(id, tagID);
            ++id;
        }
        preset(id++, kCafeNfc, "\\User\\Cafe");
        preset(id++, kCafeNfd, "\\User\\Cafe");
        // After nine rows the two names above got the ids 9 and 10 and id is now 11, so id - 2
        // tags the composed form only. The "#Keys:any" case relies on this to find one of the two.
        tag(id - 2, 60000);
    }
};

TEST_F(SearchesFound, EveryExampleFindsItsPresets)
{
    // By name without ASCII case; the decomposed form sorts first.
    const Strings everything = {"1000 Voices", "a_b",         "axb",       "Bass 100%", kCafeNfd,
                                kCafeNfc,      "Lead's Edge", "Pad Noise", "Paid Lead", "Warm Pad"};
    // The members after the expected names have defaults, so a case states only what it needs;
    // being positional, a later one requires those before it to be written out.
    struct Case
    {
        std::string input;
        Strings found;
        bool showJunk = false;
        Ids tags = {};
        Ids excluded = {};
        std::optional<std::string> folder = std::nullopt;
        std::optional<int64_t> folderTag = std::nullopt;
        std::string searchPath = "";
    };
    // Some results come from fields other than the name: "and" finds "Warm Pad" through "soft and
    // warm", and "name: pad" also finds "Paid Lead" because the keyword without a value is dropped
    // and every field is searched. A text with broken brackets yields no tokens and so lists
    // everything, unlike a term that matches nothing. The folder "\Local" covers its subfolders,
    // hence "ann" there finds presets in both Pads and Bass.
    const Case cases[] = {
        {"warm pad", {"Warm Pad"}},
        {"name:pad", {"Pad Noise", "Warm Pad"}},
        {"Name:pad", {"Pad Noise", "Warm Pad"}},
        {"name=pad", {}},
        {"name=warm pad", {}}, // the value ends at the space
        {"name=\"warm pad\"", {"Warm Pad"}},
        {"name=pad*", {"Pad Noise"}},
        {"name=pa?d*", {"Paid Lead"}},
        // Outside quotes a "*" of a term is any text, as the search field
        // shows the term without it; inside quotes it is a "*".
        {"pad*", {"Pad Noise", "Paid Lead", "Warm Pad"}},
        {"name:p*d", {"Pad Noise", "Paid Lead", "Warm Pad"}},
        {"\"pad*\"", {}},
        // A quote never closed keeps every letter after it.
        {"\"pads", {"Pad Noise", "Warm Pad"}},
        {"and", {"Warm Pad"}},
        {"NOT noise",
         {"1000 Voices", "a_b", "axb", "Bass 100%", kCafeNfd, kCafeNfc, "Lead's Edge", "Paid Lead",
          "Warm Pad"}},
        {"bass NOT noise", {"Bass 100%"}},
        {"(bass OR lead) AND ann", {"Bass 100%"}},
        {"name: pad", {"Pad Noise", "Paid Lead", "Warm Pad"}},
        {"(bass", everything},
        {"name:(bass)", everything},
        {"100%", {"Bass 100%"}},
        {"lead's", {"Lead's Edge"}},
        {"a_b", {"a_b"}},
        {"\\", {}},
        {kCafeNfc, {kCafeNfd, kCafeNfc}},
        {"name=" + kCafeNfd, {kCafeNfd, kCafeNfc}},
        {"pad OR", {"Pad Noise", "Paid Lead", "Warm Pad"}},
        {"OR pad AND NOT", {"Pad Noise", "Paid Lead", "Warm Pad"}},
        {"()", everything},
        {"(pad) lead", {"Paid Lead"}},
        {"lead (pad)", {"Paid Lead"}},
        {"", everything},
        {"",
         {"1000 Voices", "a_b", "axb", "Bass 100%", kCafeNfd, kCafeNfc, "Junk Pad", "Lead's Edge",
          "Pad Noise", "Paid Lead", "Warm Pad"},
         true},
        {"pad", {"Junk Pad", "Pad Noise", "Paid Lead", "Warm Pad"}, true},
        {"#Bass", {"Bass 100%"}},
        {"#Keys:any", {kCafeNfc}},
        {"", {"Warm Pad"}, false, {1}},
        {"", {"Pad Noise"}, false, {40000, 40001}},
        {"", {"Warm Pad"}, false, {1, 20001, 40000}},
        {"pad", {"Paid Lead", "Warm Pad"}, false, {}, {40001}},
        {"", {"Bass 100%"}, false, {}, {}, std::string("\\Local\\Bass")},
        {"ann", {"Bass 100%", "Warm Pad"}, false, {}, {}, std::string("\\Local")},
        {"", {"Pad Noise", "Warm Pad"}, false, {}, {}, std::nullopt, std::nullopt, "Pads"},
        {"warm", {"Warm Pad"}, false, {}, {}, std::nullopt, 1},
        {"", {"Junk Pad"}, true, {}, {}, std::nullopt, 0},
        // Texts that try to leave their quoted literal find nothing and
        // leave the tables as they are.
        {"x' OR 1=1 --", {}},
        {"'; DROP TABLE presets; --", {}},
        {"name=%' OR name LIKE '%", {}},
        {"\\' OR 1 --", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.input);
        SearchItem search = item(c.input, c.tags);
        search.tagsExcluded = c.excluded;
        search.searchPath = c.searchPath;
        const std::string listSql =
            AM_Presets::buildSearchListQuery(search, model(), c.folderTag, c.folder, c.showJunk);
        Strings found;
        for (const auto& entry : impl.queryPresets(listSql, {}))
            found.push_back(entry->name);
        // Compares the order as well as the names, so the expected lists must follow the query's
        // sorting.
        EXPECT_EQ(found, c.found) << listSql;
        // The count comes from a separately built statement with differing SQL, so each case also
        // checks that the two agree.
        EXPECT_EQ(database.queryCount(AM_Presets::buildSearchCountQuery(
                      search, model(), c.folderTag, c.folder, c.showJunk)),
                  static_cast<int32_t>(c.found.size()));
    }
    // The nine rows and the two accented names are still there after all the inputs, those with
    // quotes and DROP TABLE included.
    EXPECT_EQ(number("SELECT COUNT(*) FROM presets;"), 11);
}

// The search field shows the text of the search made from what was typed;
// entered again, that text finds the same presets.
TEST_F(SearchesFound, TheTextShownForASearchFindsWhatItFound)
{
    const auto found = [this](const SearchItem& search)
    {
        Strings names;
        for (const auto& entry : impl.queryPresets(
                 AM_Presets::buildSearchListQuery(search, model(), {}, {}, false), {}))
            names.push_back(entry->name);
        return names;
    };
    // The stars stand in different places: inside a term, at its end, before ":" or "=", in a
    // keyword's value, and within quotes.
    for (const char* input :
         {"p*d", "*:lead", "*=paid*", "pad*", "*pad name:*oi*", "name=pa?d*", "\"pad*\" OR warm"})
    {
        const SearchItem typed = item(input);
        const std::string shown = typed.displayText(model(), true);
        // Without this check the comparison below could pass with two empty lists. It compares the
        // presets found, not the texts, so the shown text may differ from the typed one.
        EXPECT_FALSE(found(typed).empty()) << input;
        EXPECT_EQ(found(item(shown)), found(typed)) << input << " shown as " << shown;
    }
}

} // namespace

// Letters beyond ASCII match without regard to case, as ASCII letters do:
// what a user types finds the name in any case, in either Unicode form.
TEST_F(SearchQueries, LettersOfEveryScriptMatchInAnyCase)
{
    // Some names are split into two literals because a hex escape takes in every hex digit that
    // follows: the "BE" after \x9C and the "e" after \x9F would otherwise become part of the
    // escape.
    const char* names[] = {"\xC3\x89lan Vital", // Élan Vital
                           "\xC3\x9C"
                           "BERSTEUERT", // ÜBERSTEUERT
                           "Stra\xC3\x9F"
                           "e",                                // Straße
                           "\xCE\x9B\xCE\xA5\xCE\xA1\xCE\x91", // ΛΥΡΑ
                           "Pad \xE9\x9F\xB3",                 // Pad 音
                           "Pad \xF0\x9F\x8E\xB9",             // Pad 🎹
                           "Elan"};
    int64_t id = 0;
    for (const char* name : names)
        preset(id++, name, "\\User\\Misc");
    // Case is ignored but accents are not: "elan" finds only "Elan". The ß matches "SS" as well as
    // a single "?", and in the Greek pattern the "?" stands for one letter of two bytes. The last
    // case is empty because "=" needs the whole name, which is "Élan Vital".
    const std::pair<std::string, Strings> cases[] = {
        {"\xC3\xA9lan", {"\xC3\x89lan Vital"}},  // élan
        {"e\xCC\x81lan", {"\xC3\x89lan Vital"}}, // élan, decomposed
        {"\xC3\xBC"
         "bersteuert",
         {"\xC3\x9C"
          "BERSTEUERT"}}, // übersteuert
        {"STRASSE",
         {"Stra\xC3\x9F"
          "e"}},
        {"stra\xC3\x9F"
         "e",
         {"Stra\xC3\x9F"
          "e"}},
        {"\xCE\xBB\xCF\x85\xCF\x81\xCE\xB1", {"\xCE\x9B\xCE\xA5\xCE\xA1\xCE\x91"}}, // λυρα
        {"name=\xCE\xBB?\xCF\x81*", {"\xCE\x9B\xCE\xA5\xCE\xA1\xCE\x91"}},
        {"PAD \xE9\x9F\xB3", {"Pad \xE9\x9F\xB3"}},
        {"\xF0\x9F\x8E\xB9", {"Pad \xF0\x9F\x8E\xB9"}},
        {"name=STRA?E",
         {"Stra\xC3\x9F"
          "e"}},            // a "?" stands for the ß itself, too
        {"elan", {"Elan"}}, // no accent: no match with the accented name
        {"name=\xC3\xA9lan", {}},
    };
    for (const auto& [input, found] : cases)
    {
        SCOPED_TRACE(input);
        Strings names;
        // Junk is shown here, so the text is the only condition of the query and a missing name
        // can only be due to the matching.
        for (const auto& entry : impl.queryPresets(
                 AM_Presets::buildSearchListQuery(item(input), model(), {}, {}, true), {}))
            names.push_back(entry->name);
        EXPECT_EQ(names, found);
    }
}
