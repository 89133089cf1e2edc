// The value formatters: the standard table against its golden file, the
// parameter-reference lookups, the fine-adjust modifier, bounded buffers,
// and the registration and lookup by name.
//
// Regenerate the golden file after an intended change with
//   build/<dir>/tests/formatters_probe > tests/data/value_formatters.txt
// and review the difference.
#include "AudioModulesFrame/framework/AM_ViewManBase.h"
#include "ObjectLibrary/AM_IParameterProvider.h"
#include "ObjectLibrary/AM_ValueToStringObject.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>

namespace
{

using qxr_test::LogCapture;

// Answers descriptor and module lookups from two small maps.
class Provider : public AM_IParameterProvider
{
public:
    // Unknown indexes give null, which is how the tests produce a missing parameter. The pointer
    // refers to the map's own element and stays valid while that entry exists.
    ParamInfo* getParamInfo(int32_t index, bool) override
    {
        const auto found = params.find(index);
        return found == params.end() ? nullptr : &found->second;
    }
    int32_t getNumParameters(bool) override { return 0; }
    int32_t getNumAllParameters() override { return 0; }
    int32_t getNumModules() override { return 0; }
    const AM_ModuleInfo* getModuleInfoByName(const char*) override { return nullptr; }
    const AM_ModuleInfo* getModuleInfo(int32_t index) override
    {
        // Counts failed lookups as well, so a test can tell whether a formatter got as far as
        // asking for the module.
        ++moduleLookups;
        const auto found = modules.find(index);
        return found == modules.end() ? nullptr : &found->second;
    }
    bool hasBypassParameter() override { return false; }
    float getParameterValue(int32_t, bool) override { return 0.0f; }
    void setParameterValue(int32_t, float, bool) override {}

    std::map<int32_t, ParamInfo> params;
    std::map<int32_t, AM_ModuleInfo> modules;
    int moduleLookups = 0;
};

class Editor : public AM_ViewManBase
{
public:
    std::optional<uint32_t> getMouseOverDragModifiers() const override { return modifiers; }
    // Empty stands for no control under the pointer, which differs from a control with modifiers
    // 0.
    std::optional<uint32_t> modifiers;
};

// Sets the type alone; the remaining fields keep the defaults of the constructor.
ParamInfo infoOfType(uint32_t type)
{
    ParamInfo info;
    info.type = type;
    return info;
}

std::string format(AM_ValueToStringObject& formatter, AM_ViewManBase* context, uint32_t type,
                   float value)
{
    const ParamInfo info = infoOfType(type);
    // The marker text shows when a formatter writes nothing. With an empty buffer, that could not
    // be told from writing an empty text.
    char text[kValueTextBytes] = "(untouched)";
    formatter.valueToString(context, &info, &value, text, sizeof text);
    return text;
}

TEST(ValueFormatters, StandardTableMatchesTheGoldenFile)
{
    // The table is produced by a separate program, so its exit status is checked first and its
    // error output is shown on failure.
    const qxr_test::ProcessResult result =
        qxr_test::runProcess(QXR_TEST_BIN_DIR "/formatters_probe", {}, {});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string golden = qxr_test::readFile(QXR_TEST_DATA_DIR "/value_formatters.txt");
    // Guards against an empty comparison: a golden file without content would equal a probe that
    // printed nothing.
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(result.out, golden);
}

TEST(ValueFormatters, ParameterReferencesNameModuleAndParameter)
{
    Provider provider;
    ParamInfo target("Cut", "Cutoff", AM_ParamType::kFloat, 0, 1, 0, "");
    target.moduleIndex = 3;
    provider.params[12] = target;
    ParamInfo orphan("Orph", "Orphan", AM_ParamType::kFloat, 0, 1, 0, "");
    // No module 99 is registered, so this parameter is found while its module is not.
    orphan.moduleIndex = 99;
    provider.params[13] = orphan;
    AM_ModuleInfo module{};
    std::strcpy(module.shortName, "Filt1");
    provider.modules[3] = module;
    Editor editor;
    editor.setParameterProvider(&provider);
    AM_ValueToStringObject generic("generic");

    // The value is truncated to an index, so 12.7 means parameter 12. Rounding would give 13,
    // whose module is unknown, and nothing would be written.
    EXPECT_EQ(format(generic, &editor, AM_ParamType::kReference, 12.7f), "Filt1: Cutoff");
    EXPECT_EQ(format(generic, &editor, AM_ParamType::kReference, -1.0f), "none");
    // An unknown parameter, an unknown module or no provider write nothing.
    EXPECT_EQ(format(generic, &editor, AM_ParamType::kReference, 40.0f), "(untouched)");
    EXPECT_EQ(format(generic, &editor, AM_ParamType::kReference, 13.0f), "(untouched)");
    EXPECT_EQ(format(generic, nullptr, AM_ParamType::kReference, 12.0f), "(untouched)");
    // Only 12.7 and 13.0 get as far as the module. The negative value, the unknown parameter 40
    // and the missing context end before that.
    EXPECT_EQ(provider.moduleLookups, 2);
}

TEST(ValueFormatters, LongReferenceTextsAreCutToTheFieldAtACharacterBoundary)
{
    Provider provider;
    // 36 ASCII characters, then two-byte characters: 38 bytes fit the field.
    const std::string longName = std::string(36, 'p') + "\xC3\xA4\xC3\xA4\xC3\xA4";
    ParamInfo target("P", longName.c_str(), AM_ParamType::kFloat, 0, 1, 0, "");
    // Index 0 is an ordinary module, and the value 0 below an ordinary parameter; only the
    // negative reference above gave "none".
    target.moduleIndex = 0;
    provider.params[0] = target;
    AM_ModuleInfo module{};
    std::strcpy(module.shortName, "Mod");
    provider.modules[0] = module;
    Editor editor;
    editor.setParameterProvider(&provider);
    AM_ValueToStringObject generic("generic");

    const std::string text = format(generic, &editor, AM_ParamType::kReference, 0.0f);
    // The prefix "Mod: " takes 5 bytes and counts towards the limit, so 33 of the 36 letters
    // remain, 38 bytes in all.
    EXPECT_EQ(text, "Mod: " + std::string(33, 'p'));
    char small[8] = {};
    const ParamInfo info = infoOfType(AM_ParamType::kReference);
    const float value = 0.0f;
    generic.valueToString(&editor, &info, &value, small, sizeof small);
    // The size passed in is the limit, terminator included: 8 bytes hold 7 characters, five of
    // prefix and two of the name.
    EXPECT_STREQ(small, "Mod: pp");
}

TEST(ValueFormatters, OnlyBitZeroOfTheControlUnderThePointerIsFine)
{
    AM_PercentValueToStringObject percent("percent");
    Editor editor;
    EXPECT_EQ(format(percent, &editor, AM_ParamType::kFloat, 55.4f), "55%");
    // 2 is binary 10, so bit 0 is clear and the text stays coarse. 3 is binary 11 and gives two
    // decimals. Without a control or without an editor the result is coarse too.
    editor.modifiers = 2;
    EXPECT_EQ(format(percent, &editor, AM_ParamType::kFloat, 55.4f), "55%");
    editor.modifiers = 3;
    EXPECT_EQ(format(percent, &editor, AM_ParamType::kFloat, 55.4f), "55.40%");
    EXPECT_EQ(format(percent, nullptr, AM_ParamType::kFloat, 55.4f), "55%");
}

TEST(ValueFormatters, ANullDescriptorWritesNothing)
{
    AM_ValueToStringList list(nullptr);
    list.registerStandardFormatters();
    // Walks the list itself, so a formatter added to the standard set is tested here without a
    // change. The cast holds because the list contains only formatters.
    for (AM_Tree* node = list.getHead(); node; node = node->getNext())
    {
        char text[kValueTextBytes] = "(untouched)";
        const float value = 1.0f;
        static_cast<AM_ValueToStringObject*>(node)->valueToString(nullptr, nullptr, &value, text,
                                                                  sizeof text);
        EXPECT_STREQ(text, "(untouched)") << node->getName();
    }
}

TEST(ValueFormatters, ExtremeValuesStayWithinTheField)
{
    AM_ValueToStringList list(nullptr);
    list.registerStandardFormatters();
    // Written out in full, 3.0e38 has 39 digits before the decimal point, and it is far outside
    // the range of a 32-bit integer. NaN has no integer value at all.
    const float extremes[] = {3.0e38f, -3.0e38f, std::nanf(""), 1.0e30f};
    for (AM_Tree* node = list.getHead(); node; node = node->getNext())
        for (uint32_t type : {AM_ParamType::kInteger, AM_ParamType::kFloat})
            for (float value : extremes)
            {
                // The 8 extra bytes are a guard zone. The formatter is told only about
                // kValueTextBytes, so a write past its limit lands in memory the test can inspect.
                char text[kValueTextBytes + 8];
                std::memset(text, 'x', sizeof text);
                const ParamInfo info = infoOfType(type);
                static_cast<AM_ValueToStringObject*>(node)->valueToString(nullptr, &info, &value,
                                                                          text, kValueTextBytes);
                // The buffer was filled with 'x', so a terminator is found only if the formatter
                // wrote one. Without it strnlen returns kValueTextBytes and the check fails.
                EXPECT_LT(strnlen(text, kValueTextBytes), kValueTextBytes) << node->getName();
                EXPECT_EQ(text[kValueTextBytes], 'x') << node->getName();
            }
}

TEST(ValueFormatterList, RegistersThirteenInOrderAndRefusesTakenNames)
{
    AM_ObjectHost host(100);
    AM_ValueToStringList list(&host);
    list.registerStandardFormatters();
    std::string names;
    for (AM_Tree* node = list.getHead(); node; node = node->getNext())
        names += std::string(node->getName()) + " ";
    // Formatters are kept in the order of registration, with "generic" at the head.
    EXPECT_EQ(names, "generic ratio hertz msec percent mix balance dbval ips onoff empty onetwo "
                     "bipolarUnipolar ");
    EXPECT_EQ(host.getCount(), 13);

    LogCapture log;
    // Each name is already taken, so the whole second set is refused and the host's count stays at
    // 13.
    list.registerStandardFormatters(); // a second editor's set
    EXPECT_TRUE(log.contains("warning: ValueToStringObject already registered (call will be "
                             "ignored. This might be ok, if multiple ui instances are "
                             "initialized)"));
    EXPECT_EQ(host.getCount(), 13);
    // The list takes over ownership of the object. A free name is accepted and also counted by the
    // host.
    EXPECT_TRUE(list.registerValueToString(std::make_unique<AM_ValueToStringObject>("extra")));
    EXPECT_EQ(host.getCount(), 14);
}

TEST(ValueFormatterList, LookupIsExactAndMissingGenericIsReported)
{
    AM_ValueToStringList list(nullptr);
    {
        LogCapture log;
        // On an empty list the default lookup returns null, and the log names "generic" as the
        // formatter it looked for.
        EXPECT_EQ(list.findDefault(), nullptr);
        EXPECT_TRUE(log.contains("WARNING: NO SUCH VALUE TO STRING OBJECT KNOWN: generic"));
    }
    list.registerStandardFormatters();
    ASSERT_NE(list.find("mix"), nullptr);
    EXPECT_STREQ(list.find("mix")->getName(), "mix");
    EXPECT_EQ(list.find("Mix"), nullptr);
    // A name of 40 characters simply finds nothing, even though stored names are shorter.
    EXPECT_EQ(list.find(std::string(40, 'm').c_str()), nullptr);
    EXPECT_STREQ(list.findDefault()->getName(), "generic");
    // A search that starts at the head node ends at the same object as the list's own lookup.
    EXPECT_EQ(list.getHead()->findValueToString("hertz"), list.find("hertz"));
}

TEST(ValueFormatterList, NamesDefaultAndAreCut)
{
    AM_ValueToStringObject unnamed;
    // Without an argument the object gets this fixed name, not an empty one.
    EXPECT_STREQ(unnamed.getName(), "noSetATValueToStringObject");
    AM_ValueToStringObject longName(std::string(40, 'n').c_str());
    // 31 of the 40 characters are kept.
    EXPECT_EQ(std::string(longName.getName()), std::string(31, 'n'));
    EXPECT_TRUE(longName.isValueToString());
}

} // namespace
