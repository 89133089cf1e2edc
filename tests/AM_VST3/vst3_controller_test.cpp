// The controller side: parameter list, conversions, values, MIDI mapping,
// units, programs, the editor view seam and the engine's notifications.
#include "Vst3TestFixture.h"

#include "AudioModulesFrame/ProductDataFolder.h"
#include "AudioModulesFrame/engine/AM_AudioManager.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/AM_MidiEventTypes.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "support/LogCapture.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace vst3test;

namespace
{

// A published integer parameter with at least two value strings, or -1.
int32_t publishedListParameter(AM_AudioMan* engine)
{
    for (int32_t i = 0; i < engine->getNumParameters(true); ++i)
    {
        const ParamInfo* info = engine->getParamInfo(i, true);
        const AM_String32* list = nullptr;
        if (info && (info->type & 0xFF) == AM_ParamType::kInteger &&
            info->maxValue - info->minValue >= 1.0f &&
            engine->getParameterValueStrings(i, &list, true) >= 2 && list)
            return i;
    }
    return -1;
}

// The host's parameter of a MIDI controller on a channel (0 .. 15); the
// controller numbers past 127 stand for the channel's pressure (128) and
// its pitch bend (129).
ParamID controllerParam(int32 controller, int32 channel)
{
    return AM_VST3_Processor::kControllerBase + static_cast<ParamID>(controller * 16 + channel);
}

// The editor view that tests install through the seam.
class FakeView final : public AM_VST3_ViewSeam, public IPlugView
{
public:
    tresult queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return ++refs; }
    uint32 release() override
    {
        const uint32 left = --refs;
        if (left == 0)
            delete this;
        return left;
    }
    tresult isPlatformTypeSupported(FIDString) override { return kResultOk; }
    tresult attached(void*, FIDString) override { return kResultOk; }
    tresult removed() override { return kResultOk; }
    tresult onWheel(float) override { return kResultOk; }
    tresult onKeyDown(char16, int16, int16) override { return kResultOk; }
    tresult onKeyUp(char16, int16, int16) override { return kResultOk; }
    tresult getSize(ViewRect*) override { return kResultOk; }
    tresult onSize(ViewRect*) override { return kResultOk; }
    tresult onFocus(TBool) override { return kResultOk; }
    // As the editor view does: the owner hears of the host's frame.
    tresult setFrame(IPlugFrame* newFrame) override
    {
        IPlugFrame* leaving = std::exchange(frame, newFrame);
        if (owner && !closed)
            owner->setViewFrame(leaving, newFrame);
        return kResultOk;
    }
    IPlugFrame* getHostFrame() const override { return frame; }
    tresult canResize() override { return kResultFalse; }
    tresult checkSizeConstraint(ViewRect*) override { return kResultOk; }

    IPlugView* getPlugView() override { return this; }
    void extern_setParameter(int32_t index, const float* value, bool published) override
    {
        updates.push_back({index, published});
        values.push_back(value ? *value : -1.0f);
    }
    void presentPresetChanged() override { ++presetChanges; }
    void ownerClosing() override { closed = true; }

    uint32 refs = 1;
    AM_VST3_Processor* owner = nullptr;
    IPlugFrame* frame = nullptr;
    std::vector<std::pair<int32_t, bool>> updates;
    std::vector<float> values;
    int presetChanges = 0;
    bool closed = false;
    static inline int32_t width = 0;
    static inline FakeView* last = nullptr;
};

AM_VST3_ViewSeam* makeFakeView(AM_VST3_Processor* owner, int32_t width, int32_t)
{
    FakeView::width = width;
    FakeView::last = new FakeView();
    FakeView::last->owner = owner;
    return FakeView::last;
}

} // namespace

TEST(Vst3Controller, ListHasPublishedControllerAndProgramParameters)
{
    Instance instance;
    const int32 published = instance.object->getAudioMan()->getNumParameters(true);
    EXPECT_EQ(instance.controller->getParameterCount(), published + 2081);
    ParameterInfo info;
    std::memset(&info, 0xAB, sizeof info);
    ASSERT_EQ(instance.controller->getParameterInfo(published + 33, info), kResultOk);
    EXPECT_EQ(info.id, 200000u + 33u);
    EXPECT_EQ(narrow(info.title), "CC 2, CH 2");
    EXPECT_EQ(narrow(info.shortTitle), "CC 2, CH 2");
    EXPECT_EQ(info.stepCount, 127);
    EXPECT_EQ(info.flags, 0);
    // Every field is filled: no bytes of the host's record come back.
    EXPECT_EQ(info.unitId, 0);
    EXPECT_EQ(info.units[0], 0);
    EXPECT_EQ(info.units[127], 0);
    EXPECT_EQ(info.defaultNormalizedValue, 0.0);

    std::memset(&info, 0xAB, sizeof info);
    ASSERT_EQ(instance.controller->getParameterInfo(published + 2080, info), kResultOk);
    EXPECT_EQ(info.id, 400001u);
    EXPECT_EQ(narrow(info.title), "Program");
    EXPECT_EQ(narrow(info.shortTitle), "PRG");
    EXPECT_EQ(info.flags, 0x8000);
    EXPECT_EQ(info.stepCount, 127);
    EXPECT_EQ(info.unitId, 0);

    EXPECT_EQ(instance.controller->getParameterInfo(published + 2081, info), kInvalidArgument);
    EXPECT_EQ(instance.controller->getParameterInfo(-1, info), kInvalidArgument);
}

TEST(Vst3Controller, PublishedParametersCarryTheirDescriptorsRecord)
{
    Instance instance;
    AM_AudioMan* engine = instance.object->getAudioMan();
    const int32 published = engine->getNumParameters(true);
    ASSERT_GT(published, 0);
    for (int32 i = 0; i < published; ++i)
    {
        ParameterInfo info;
        std::memset(&info, 0xAB, sizeof info);
        ASSERT_EQ(instance.controller->getParameterInfo(i, info), kResultOk);
        const ParamInfo* descriptor = engine->getParamInfo(i, true);
        EXPECT_EQ(info.id, static_cast<ParamID>(i));
        EXPECT_EQ(info.units[0], 0);
        EXPECT_EQ(info.unitId, descriptor->moduleIndex + 1);
        EXPECT_GE(info.defaultNormalizedValue, 0.0);
        EXPECT_LE(info.defaultNormalizedValue, 1.0);
        const bool bypass = (info.flags & ParameterInfo::kIsBypass) != 0;
        const int32 steps = (descriptor->type & 0xFF) == AM_ParamType::kInteger
                                ? static_cast<int32>(descriptor->maxValue - descriptor->minValue)
                                : 0;
        EXPECT_EQ(info.stepCount, bypass ? 1 : steps);
        EXPECT_NE(info.flags & (ParameterInfo::kCanAutomate | ParameterInfo::kIsReadOnly), 0);
        EXPECT_EQ(narrow(info.shortTitle), std::string(descriptor->shortName));
    }
}

// The names a user gives published parameters in the publicparams file
// are the titles the host shows, up to 22 characters in any script: a name
// of Cyrillic letters kept 11 of them, as many as fit 22 bytes.
class Vst3PublishedNames : public qxr_test::ProductDataFolder
{
};

TEST_F(Vst3PublishedNames, TitlesKeepUpTo22CharactersOfTheGivenNameInAnyScript)
{
    ASSERT_TRUE(qxr_test::writeFile(support("com.vexo.QuintarXR.publicparams.txt"),
                                    "0:Filt1:Cutoff \"Громкость голосов\"\n"
                                    "1:Filt1:Res \"Резонанс фильтров всех.\"\n"
                                    "2:VCA1:Vol \"Loudness of all voices!\"\n"
                                    "3:VCA1:PanDpt \"Pan 🎹 depth\"\n"));
    Instance instance("vst3-testhost", true, false);
    const std::u16string titles[] = {u"Громкость голосов", u"Резонанс фильтров всех",
                                     u"Loudness of all voices", u"Pan 🎹 depth"};
    for (int32 i = 0; i < 4; ++i)
    {
        ParameterInfo info{};
        ASSERT_EQ(instance.controller->getParameterInfo(i, info), kResultOk);
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(info.title)), titles[i]) << i;
    }
}

TEST(Vst3Controller, CubaseGetsNoProgramParameterOrList)
{
    Instance instance("Cubase");
    EXPECT_TRUE(instance.object->isHostCubase());
    const int32 published = instance.object->getAudioMan()->getNumParameters(true);
    EXPECT_EQ(instance.controller->getParameterCount(), published + 2080);
    auto* units = vst3host::query<IUnitInfo>(instance.component, IID::IUnitInfo);
    EXPECT_EQ(units->getProgramListCount(), 0);
    ProgramListInfo list{};
    EXPECT_EQ(units->getProgramListInfo(0, list), kNotImplemented);
    String128 name{};
    EXPECT_EQ(units->getProgramName(0, 0, name), kNotImplemented);
    units->release();
    String128 text{};
    EXPECT_EQ(instance.controller->getParamStringByValue(400001, 0.5, text), kInvalidArgument);
}

TEST(Vst3Controller, ConversionsOfProgramAndControllerValues)
{
    Instance instance;
    IEditController* c = instance.controller;
    String128 text{};
    ASSERT_EQ(c->getParamStringByValue(200000 + 17, 0.5, text), kResultOk);
    EXPECT_EQ(narrow(text), "64");
    ASSERT_EQ(c->getParamStringByValue(400001, 1.0, text), kResultOk);
    EXPECT_EQ(narrow(text), "127");
    EXPECT_EQ(c->normalizedParamToPlain(400001, 1.0), 127.0);
    EXPECT_EQ(c->normalizedParamToPlain(400001, 0.5), 64.0);
    EXPECT_EQ(c->normalizedParamToPlain(200000, 0.5), 64.0);
    EXPECT_DOUBLE_EQ(c->plainParamToNormalized(200000, 64.0), 64.0 / 127.0);
    // Values beyond the range name its nearest end: no program 254, no
    // normalized value outside 0 .. 1.
    struct Beyond
    {
        ParamID id;
        double normalized;
        const char* text;
        double plain;
        double back;
    };
    const Beyond beyond[] = {{400001, 2.0, "127", 200.0, 1.0},
                             {400001, -1.0, "0", -5.0, 0.0},
                             {200000 + 129 * 16, 1.5, "127", 300.0, 1.0},
                             {200000 + 7 * 16, -0.5, "0", -1.0, 0.0}};
    for (const Beyond& row : beyond)
    {
        ASSERT_EQ(c->getParamStringByValue(row.id, row.normalized, text), kResultOk);
        EXPECT_EQ(narrow(text), row.text) << row.id << " " << row.normalized;
        EXPECT_EQ(c->normalizedParamToPlain(row.id, row.normalized),
                  row.normalized > 0 ? 127.0 : 0.0)
            << row.id << " " << row.normalized;
        EXPECT_EQ(c->plainParamToNormalized(row.id, row.plain), row.back)
            << row.id << " " << row.plain;
    }

    struct Row
    {
        const char* text;
        tresult result;
        double value;
    };
    const Row rows[] = {{"64", kResultOk, 64.0 / 127.0}, {" +127", kResultOk, 1.0},
                        {"0", kResultOk, 0.0},           {"abc", kInvalidArgument, -1.0},
                        {"", kInvalidArgument, -1.0},    {"999", kResultOk, 1.0}};
    for (const Row& row : rows)
    {
        std::u16string wideText = wide(row.text);
        ParamValue v = -1.0;
        EXPECT_EQ(c->getParamValueByString(400001, wideText.data(), v), row.result) << row.text;
        EXPECT_DOUBLE_EQ(v, row.value) << row.text;
    }
}

TEST(Vst3Controller, PublishedTextsFollowTheRequestedValue)
{
    Instance instance;
    AM_AudioMan* engine = instance.object->getAudioMan();
    const int32_t id = publishedListParameter(engine);
    ASSERT_GE(id, 0);
    const ParamInfo* info = engine->getParamInfo(id, true);
    const AM_String32* list = nullptr;
    engine->getParameterValueStrings(id, &list, true);
    engine->setParameterValue(id, info->minValue, true);
    const double second = 1.0 / (info->maxValue - info->minValue);
    String128 text{};
    ASSERT_EQ(instance.controller->getParamStringByValue(static_cast<ParamID>(id), second, text),
              kResultOk);
    EXPECT_EQ(narrow(text), list[1].c_str());

    std::u16string garbage = u"no number";
    ParamValue v = 0.42;
    EXPECT_EQ(
        instance.controller->getParamValueByString(static_cast<ParamID>(id), garbage.data(), v),
        kResultOk);
    EXPECT_EQ(v, 0.42);
}

// A text the host shows, typed back, gives the value it shows: for every
// named value of every published list (their names may be numbers: "8" is
// the last of the voices, "1/16" a note length) and for the minimum, the
// default and the maximum of every other published parameter.
TEST(Vst3Controller, EveryShownTextReadsBackAsItsValue)
{
    Instance instance;
    IEditController* c = instance.controller;
    AM_AudioMan* engine = instance.object->getAudioMan();
    int32_t lists = 0;
    for (int32_t i = 0; i < engine->getNumParameters(true); ++i)
    {
        ParameterInfo info{};
        ASSERT_EQ(c->getParameterInfo(i, info), kResultOk);
        const AM_String32* names = nullptr;
        const bool named = engine->getParameterValueStrings(i, &names, true) > 0;
        lists += named ? 1 : 0;
        std::vector<double> values = {0.0, info.defaultNormalizedValue, 1.0};
        for (int32 k = 0; named && k <= info.stepCount; ++k)
            values.push_back(static_cast<double>(k) / info.stepCount);
        for (const double value : values)
        {
            String128 shown{};
            ASSERT_EQ(c->getParamStringByValue(info.id, value, shown), kResultOk);
            ParamValue back = -1.0;
            ASSERT_EQ(c->getParamValueByString(info.id, shown, back), kResultOk);
            String128 again{};
            ASSERT_EQ(c->getParamStringByValue(info.id, back, again), kResultOk);
            EXPECT_EQ(narrow(again), narrow(shown)) << narrow(info.title) << " at " << value;
            if (named)
            {
                EXPECT_NEAR(back, value, 1e-6) << narrow(info.title) << " " << narrow(shown);
            }
        }
    }
    EXPECT_GT(lists, 0);
}

// A host that reads every value and writes it back, through the controller
// or as a point of a block, leaves the sound and its saved state as they
// were: 15 of 0..100 stays 15, not 15.000001.
TEST(Vst3Controller, ValuesReadAndWrittenBackStayAsTheyWere)
{
    Instance instance;
    instance.setup();
    IEditController* c = instance.controller;
    AM_AudioMan* engine = instance.object->getAudioMan();
    const int32_t published = engine->getNumParameters(true);
    for (const bool inBlock : {false, true})
    {
        for (const float fraction : {0.15f, 0.3f, 0.7f, 0.33f})
        {
            for (int32_t i = 0; i < published; ++i)
            {
                const ParamInfo* info = engine->getParamInfo(i, true);
                ASSERT_NE(info, nullptr);
                const float range = info->maxValue - info->minValue;
                engine->setParameterValue(i, info->minValue + std::round(range * fraction), true);
            }
            const std::vector<char> saved = savedState(instance);
            std::vector<float> before;
            instance.inChanges.clear();
            for (int32_t i = 0; i < published; ++i)
            {
                before.push_back(engine->getParameterValue(i, true));
                const ParamValue read = c->getParamNormalized(static_cast<ParamID>(i));
                if (inBlock)
                    instance.inChanges.set(static_cast<ParamID>(i), read);
                else
                    c->setParamNormalized(static_cast<ParamID>(i), read);
            }
            if (inBlock)
            {
                ASSERT_EQ(instance.process(64), kResultOk);
            }
            instance.inChanges.clear();
            for (int32_t i = 0; i < published; ++i)
            {
                EXPECT_EQ(engine->getParameterValue(i, true), before[static_cast<size_t>(i)])
                    << engine->getParamInfo(i, true)->longName << " at " << fraction
                    << (inBlock ? " in a block" : "");
            }
            EXPECT_EQ(savedState(instance), saved) << fraction << (inBlock ? " in a block" : "");
        }
    }
}

// A host asking for the plain value or the text of a normalized one hears
// the value the engine plays for it: a step of a stepped parameter (the
// voice mode's 0.4 is step 1, "mono", not 1.2), the end of the range beyond
// it (1.3 of a level of 0 .. 200 is "200.00", not "260.00"), and of the
// program parameter the program the value selects (0.5 is program 64, not
// 63.5).
TEST(Vst3Controller, PlainValuesAreTheValuesTheEnginePlays)
{
    Instance instance;
    IEditController* c = instance.controller;
    AM_AudioMan* engine = instance.object->getAudioMan();
    int32_t stepped = 0;
    for (int32_t i = 0; i < engine->getNumParameters(true); ++i)
    {
        ParameterInfo info{};
        ASSERT_EQ(c->getParameterInfo(i, info), kResultOk);
        std::vector<double> values = {1.3, -0.2};
        if (info.stepCount > 0)
        {
            ++stepped;
            const double step = 1.0 / info.stepCount;
            values.insert(values.end(), {0.3 * step, 0.7 * step, 1.0 - 0.45 * step});
        }
        for (const double value : values)
        {
            ASSERT_EQ(c->setParamNormalized(info.id, value), kResultOk);
            const double plain = c->normalizedParamToPlain(info.id, value);
            EXPECT_EQ(plain, engine->getParameterValue(i, true))
                << narrow(info.title) << " at " << value;
            EXPECT_EQ(c->plainParamToNormalized(info.id, plain), c->getParamNormalized(info.id))
                << narrow(info.title) << " at " << value;
            // The text of the value is that of what plays.
            String128 shown{};
            String128 playing{};
            ASSERT_EQ(c->getParamStringByValue(info.id, value, shown), kResultOk);
            ASSERT_EQ(c->getParamStringByValue(info.id, c->getParamNormalized(info.id), playing),
                      kResultOk);
            EXPECT_EQ(narrow(shown), narrow(playing)) << narrow(info.title) << " at " << value;
        }
    }
    EXPECT_GT(stepped, 0);
    for (const double value : {0.5, 10.4 / 127.0, 10.6 / 127.0, 1.3})
    {
        ASSERT_EQ(c->setParamNormalized(400001, value), kResultOk);
        EXPECT_EQ(c->normalizedParamToPlain(400001, value), instance.object->getCurrentProgram())
            << value;
    }
}

// A value that is no number, asked about by a host, is shown as the plain
// value the controller gives for it, the minimum, not as "NaN" or "inf".
TEST(Vst3Controller, AValueThatIsNoNumberIsShownAsItsPlainValue)
{
    Instance instance;
    IEditController* c = instance.controller;
    AM_AudioMan* engine = instance.object->getAudioMan();
    for (int32_t i = 0; i < engine->getNumParameters(true); ++i)
    {
        const auto id = static_cast<ParamID>(i);
        String128 minimum{};
        ASSERT_EQ(c->getParamStringByValue(id, 0.0, minimum), kResultOk);
        for (const double value :
             {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
              -std::numeric_limits<double>::infinity()})
        {
            String128 shown{};
            ASSERT_EQ(c->getParamStringByValue(id, value, shown), kResultOk);
            EXPECT_EQ(narrow(shown), narrow(minimum)) << i << " at " << value;
            EXPECT_EQ(c->plainParamToNormalized(id, c->normalizedParamToPlain(id, value)), 0.0)
                << i << " at " << value;
        }
    }
}

// Typed text as musicians type it: the name in another case with blanks,
// a comma for the decimal point, units after the number, a name with a
// blank it has not, a number between the numbers a list is named by; junk
// leaves the value as it was.
TEST(Vst3Controller, TypedTextsGiveTheValueMeant)
{
    Instance instance;
    IEditController* c = instance.controller;
    AM_AudioMan* engine = instance.object->getAudioMan();
    const int32_t list = publishedListParameter(engine);
    ASSERT_GE(list, 0);
    const ParamInfo* listInfo = engine->getParamInfo(list, true);
    const AM_String32* names = nullptr;
    engine->getParameterValueStrings(list, &names, true);
    std::string upper = names[1].c_str();
    for (char& ch : upper)
        ch = AM_STD::toUpper(ch);
    const double second = 1.0 / (listInfo->maxValue - listInfo->minValue);
    // A float parameter from 0 to 100 or more.
    int32_t level = -1;
    for (int32_t i = 0; i < engine->getNumParameters(true) && level < 0; ++i)
    {
        const ParamInfo* info = engine->getParamInfo(i, true);
        if ((info->type & 0xFF) != AM_ParamType::kInteger && info->minValue == 0.0f &&
            info->maxValue >= 100.0f)
            level = i;
    }
    ASSERT_GE(level, 0);
    const double range = engine->getParamInfo(level, true)->maxValue;
    // A list named by numbers: "2" .. "8" voices.
    const ParamInfo* voicesInfo = engine->findParameter("VCC", "Voices");
    ASSERT_NE(voicesInfo, nullptr);
    const int32_t voices = engine->getPublishedIndex(static_cast<int32_t>(voicesInfo->ParamID));
    ASSERT_GE(voices, 0);
    const double voiceStep = 1.0 / (voicesInfo->maxValue - voicesInfo->minValue);
    // Named "0.1s", "1s", "10s", "1/64" and on.
    const ParamInfo* syncInfo = engine->findParameter("LFO1", "Sync");
    ASSERT_NE(syncInfo, nullptr);
    const int32_t sync = engine->getPublishedIndex(static_cast<int32_t>(syncInfo->ParamID));
    ASSERT_GE(sync, 0);
    struct Row
    {
        int32_t id;
        std::string text;
        double value;
    };
    const Row rows[] = {
        {list, "  " + upper + " ", second},
        {level, "1,5", 1.5 / range},
        {level, "12,25 %", 12.25 / range},
        {level, " 50.5 %", 50.5 / range},
        {level, "junk", 0.42},
        {list, "no such name", 0.42},
        {voices, "8", 1.0},
        {voices, "1", 0.0},
        {voices, "99999999999999999999", 1.0},
        {voices, "7 voices", 4 * voiceStep},
        {sync, "1 s", 1.0 / (syncInfo->maxValue - syncInfo->minValue)},
        {sync, "10,0 s", 2.0 / (syncInfo->maxValue - syncInfo->minValue)},
        {sync, "0,1s", 0.0},
    };
    for (const Row& row : rows)
    {
        std::u16string text = wide(row.text);
        ParamValue v = 0.42;
        EXPECT_EQ(c->getParamValueByString(static_cast<ParamID>(row.id), text.data(), v), kResultOk)
            << row.text;
        EXPECT_NEAR(v, row.value, 1e-6) << row.text;
    }
}

TEST(Vst3Controller, UnknownIdentifiersGiveZeroAndInvalidArgument)
{
    Instance instance;
    IEditController* c = instance.controller;
    for (ParamID id :
         {ParamID{99999}, ParamID{150000}, ParamID{202080}, ParamID{400000}, ParamID{0xFFFFFFFFu}})
    {
        EXPECT_EQ(c->normalizedParamToPlain(id, 0.5), 0.0) << id;
        EXPECT_EQ(c->plainParamToNormalized(id, 0.5), 0.0) << id;
        EXPECT_EQ(c->getParamNormalized(id), 0.0) << id;
        EXPECT_EQ(c->setParamNormalized(id, 0.5), kInvalidArgument) << id;
        String128 text{};
        EXPECT_EQ(c->getParamStringByValue(id, 0.5, text), kInvalidArgument) << id;
    }
}

TEST(Vst3Controller, SettingValuesReachesTheEngineAndTheView)
{
    AM_VST3_Processor::setViewFactory(&makeFakeView);
    Instance instance;
    IEditController* c = instance.controller;
    IPlugView* plugView = c->createView("editor");
    ASSERT_NE(plugView, nullptr);
    FakeView* view = FakeView::last;
    EXPECT_EQ(c->setParamNormalized(0, 0.75), kResultOk);
    EXPECT_NEAR(c->getParamNormalized(0), 0.75, 0.01);
    ASSERT_EQ(view->updates.size(), 1u);
    EXPECT_EQ(view->updates[0], (std::pair<int32_t, bool>{0, true}));
    EXPECT_EQ(c->setParamNormalized(400001, 3.0 / 127.0), kResultOk);
    EXPECT_EQ(instance.object->getCurrentProgram(), 3);
    EXPECT_EQ(view->presetChanges, 1);
    EXPECT_TRUE(instance.handler.restarts.empty());
    // A controller parameter's set reaches the engine with the next block.
    instance.setup();
    EXPECT_EQ(c->setParamNormalized(200000 + 129 * 16, 0.25), kResultOk);
    EXPECT_TRUE(instance.recorder()->events.empty());
    ASSERT_EQ(instance.process(16), kResultOk);
    ASSERT_EQ(instance.recorder()->events.size(), 1u);
    EXPECT_FLOAT_EQ(instance.recorder()->events.back().value, -0.5f);
    EXPECT_EQ(instance.recorder()->events.back().offset, 0);

    // Changes from the audio thread reach the view on the timer.
    instance.inChanges.set(0, 0.25);
    instance.inChanges.set(400001, 9.0 / 127.0);
    ASSERT_EQ(instance.process(16), kResultOk);
    EXPECT_EQ(view->updates.size(), 1u);
    EXPECT_EQ(view->presetChanges, 1);
    instance.host.loop.fire();
    EXPECT_EQ(view->updates.size(), 2u);
    EXPECT_EQ(view->presetChanges, 2);
    plugView->release();
    AM_VST3_Processor::setViewFactory(nullptr);
}

// A host value between the steps of a named parameter, or beyond its range,
// shows in the editor as the value the engine plays: the entry the engine
// rounds to, not the one below it, and the end of the range.
TEST(Vst3Controller, TheViewShowsTheValueTheEngineTookFromTheHost)
{
    AM_VST3_Processor::setViewFactory(&makeFakeView);
    Instance instance;
    IEditController* c = instance.controller;
    AM_AudioMan* engine = instance.object->getAudioMan();
    const int32_t list = publishedListParameter(engine);
    ASSERT_GE(list, 0);
    const ParamInfo* info = engine->getParamInfo(list, true);
    const double step = 1.0 / (info->maxValue - info->minValue);
    IPlugView* plugView = c->createView("editor");
    ASSERT_NE(plugView, nullptr);
    FakeView* view = FakeView::last;
    for (const double value : {0.6 * step, 1.5 * step, 1.2})
    {
        view->values.clear();
        ASSERT_EQ(c->setParamNormalized(static_cast<ParamID>(list), value), kResultOk);
        ASSERT_EQ(view->values.size(), 1u) << value;
        EXPECT_EQ(view->values[0], engine->getParameterValue(list, true)) << value;
    }
    EXPECT_EQ(view->values[0], info->maxValue);
    // The same for points of a block, beyond the range at either end: the
    // view hears the value the engine keeps, on the timer.
    instance.setup();
    for (const double value : {1.5, -0.5})
    {
        view->values.clear();
        instance.inChanges.clear();
        instance.inChanges.set(static_cast<ParamID>(list), value);
        ASSERT_EQ(instance.process(16), kResultOk);
        instance.host.loop.fire();
        ASSERT_EQ(view->values.size(), 1u) << value;
        EXPECT_EQ(view->values[0], engine->getParameterValue(list, true)) << value;
        EXPECT_EQ(view->values[0], value > 1.0 ? info->maxValue : info->minValue) << value;
    }
    plugView->release();
    AM_VST3_Processor::setViewFactory(nullptr);
}

// A host's preset menu chooses programs through the program parameter: its
// first choice applies whichever program it is (the first one too), the same
// choice again changes nothing, and each applied program has the host read
// the values again, as does the host's own state sync, before which it holds
// the parameter list's defaults.
TEST(Vst3Controller, ChosenProgramsApplyFromTheFirstAndTheHostRereadsTheValues)
{
    for (const bool throughBlocks : {false, true})
    {
        SCOPED_TRACE(throughBlocks ? "in a block" : "through the controller");
        Instance instance;
        instance.setup();
        IEditController* c = instance.controller;
        EXPECT_EQ(c->getParamNormalized(400001), 0.0) << "none chosen reads as program 0";
        const auto choose = [&](double value)
        {
            if (!throughBlocks)
                return c->setParamNormalized(400001, value);
            instance.inChanges.clear();
            instance.inChanges.set(400001, value);
            return instance.process(16);
        };
        EXPECT_EQ(choose(0.0), kResultOk);
        EXPECT_EQ(instance.recorder()->programs, std::vector<int32_t>{0});
        instance.host.loop.fire();
        ASSERT_EQ(instance.handler.restarts.size(), 1u);
        EXPECT_NE(instance.handler.restarts[0] & kParamValuesChanged, 0);
        EXPECT_EQ(choose(0.0), kResultOk);
        instance.host.loop.fire();
        EXPECT_EQ(instance.recorder()->programs, std::vector<int32_t>{0});
        EXPECT_EQ(instance.handler.restarts.size(), 1u);
        EXPECT_EQ(choose(2.0 / 127.0), kResultOk);
        EXPECT_EQ(instance.recorder()->programs, (std::vector<int32_t>{0, 2}));
        EXPECT_DOUBLE_EQ(c->getParamNormalized(400001), 2.0 / 127.0);
    }

    Instance synced;
    EXPECT_EQ(synced.controller->setComponentState(nullptr), kResultOk);
    synced.host.loop.fire();
    EXPECT_EQ(synced.handler.restarts, std::vector<int32>{kParamValuesChanged});
}

TEST(Vst3Controller, TheRunLoopOfTheViewsFrameCarriesTheRestarts)
{
    // A host that offers its run loop only through the editor's frame.
    AM_VST3_Processor::setViewFactory(&makeFakeView);
    Instance instance("vst3-testhost", false);
    instance.setup();
    IPlugView* plugView = instance.controller->createView("editor");
    ASSERT_NE(plugView, nullptr);
    vst3host::PlugFrame frame;
    EXPECT_EQ(plugView->setFrame(plug(&frame)), kResultOk);
    EXPECT_TRUE(instance.object->hasRunLoop());
    EXPECT_EQ(frame.loop.timerCount(), 1u);
    instance.processProgramChangeOnAudioThread();
    EXPECT_TRUE(instance.handler.restarts.empty());
    frame.loop.fire();
    EXPECT_EQ(instance.handler.restarts, std::vector<int32>{20});
    EXPECT_EQ(instance.handler.restartThreads,
              std::vector<std::thread::id>{std::this_thread::get_id()});
    // The frame goes with the editor, and its run loop with it.
    EXPECT_EQ(plugView->setFrame(nullptr), kResultOk);
    EXPECT_FALSE(instance.object->hasRunLoop());
    EXPECT_EQ(frame.loop.timerCount(), 0u);
    plugView->release();
    AM_VST3_Processor::setViewFactory(nullptr);
}

TEST(Vst3Controller, WithoutARunLoopAParameterCallShowsTheEditorWhatABlockChanged)
{
    // The editor hears of the block's change at the host's next call, a
    // parameter call too; the restarts wait for another call.
    AM_VST3_Processor::setViewFactory(&makeFakeView);
    Instance instance("vst3-testhost", false);
    instance.setup();
    IPlugView* plugView = instance.controller->createView("editor");
    ASSERT_NE(plugView, nullptr);
    FakeView* view = FakeView::last;
    instance.inChanges.set(0, 0.25);
    instance.inChanges.set(400001, 9.0 / 127.0);
    ASSERT_EQ(instance.process(16), kResultOk);
    EXPECT_TRUE(view->updates.empty());
    instance.controller->getParamNormalized(0);
    EXPECT_EQ(view->updates.size(), 1u);
    EXPECT_EQ(view->presetChanges, 1);
    EXPECT_TRUE(instance.handler.restarts.empty());
    plugView->release();
    AM_VST3_Processor::setViewFactory(nullptr);
}

// A host value for an identifier the engine takes no number for (a data
// block, a meter) changes nothing: the editor is not handed it as that
// parameter's value.
TEST(Vst3Controller, HostValuesForDataBlocksAndMetersDoNotReachTheEditor)
{
    AM_VST3_Processor::setViewFactory(&makeFakeView);
    Instance instance;
    instance.setup();
    IPlugView* plugView = instance.controller->createView("editor");
    ASSERT_NE(plugView, nullptr);
    FakeView* view = FakeView::last;
    AM_AudioMan* engine = instance.object->getAudioMan();
    int32_t block = -1;
    int32_t meter = -1;
    for (int32_t i = 0; i < engine->getNumParameters(false); ++i)
    {
        const ParamInfo* info = engine->getParamInfo(i, false);
        if (info && block < 0 && info->isDataBlock())
            block = i;
        if (info && meter < 0 && (info->type & 0xFF) == AM_ParamType::kMeter)
            meter = i;
    }
    ASSERT_GE(block, 0);
    ASSERT_GE(meter, 0);
    instance.inChanges.set(AM_VST3_Processor::kUnpublishedBase + block, 0.5);
    instance.inChanges.set(AM_VST3_Processor::kUnpublishedBase + meter, 0.5);
    instance.inChanges.set(0, 0.25);
    ASSERT_EQ(instance.process(16), kResultOk);
    instance.host.loop.fire();
    ASSERT_EQ(view->updates.size(), 1u);
    EXPECT_EQ(view->updates[0], (std::pair<int32_t, bool>{0, true}));
    plugView->release();
    AM_VST3_Processor::setViewFactory(nullptr);
}

TEST(Vst3Controller, CreateViewAcceptsOnlyTheEditorNamesAndReturnsOneView)
{
    {
        // Without a factory of its own the processor makes the product's view.
        Instance instance;
        IPlugView* product = instance.controller->createView("editor");
        ASSERT_NE(product, nullptr);
        EXPECT_EQ(product->isPlatformTypeSupported("X11EmbedWindowID"), kResultOk);
        product->release();
    }
    AM_VST3_Processor::setViewFactory(&makeFakeView);
    FakeView* view = nullptr;
    {
        Instance instance;
        for (const char* name : {"editor2", "", "EDITOR"})
            EXPECT_EQ(instance.controller->createView(name), nullptr) << name;
        EXPECT_EQ(instance.controller->createView(nullptr), nullptr);
        IPlugView* first = instance.controller->createView("Editor");
        IPlugView* second = instance.controller->createView("editor");
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first, second);
        EXPECT_EQ(FakeView::width, 1200);
        view = FakeView::last;
        EXPECT_EQ(view->refs, 3u);
        first->release();
        // The host keeps its reference beyond the processor.
    }
    EXPECT_TRUE(view->closed);
    EXPECT_EQ(view->release(), 0u);
    AM_VST3_Processor::setViewFactory(nullptr);
}

TEST(Vst3Controller, MidiMappingCoversEveryControllerAndChannel)
{
    Instance instance;
    auto* mapping = vst3host::query<IMidiMapping>(instance.component, IID::IMidiMapping);
    ParamID id = 0;
    EXPECT_EQ(mapping->getMidiControllerAssignment(0, 3, 129, id), kResultOk);
    EXPECT_EQ(id, 200000u + 129u * 16u + 3u);
    EXPECT_EQ(mapping->getMidiControllerAssignment(1, 0, 0, id), kResultOk);
    EXPECT_EQ(id, 200000u);
    for (const auto& [channel, controller] :
         {std::pair<int16, int16>{16, 1}, {-1, 1}, {0, 130}, {0, -2}})
        EXPECT_EQ(mapping->getMidiControllerAssignment(0, channel, controller, id), kResultFalse);
    mapping->release();
}

// The pitch bend rests at its centre and the host reads it there, and it
// reads the bend and the pressure it set as it set them: a host that writes
// back what it read (at a start of playback, after a restart) bends no note
// (the bend read 0, the wheel fully down, and 0.3 read 38 / 127, 0.6 % off,
// 29 cents at a bend range of 48 semitones).
TEST(Vst3Controller, TheHostReadsTheBendAndPressureAsTheyPlay)
{
    Instance instance;
    instance.setup();
    IEditController* c = instance.controller;
    const int32 published = instance.object->getAudioMan()->getNumParameters(true);
    // The last event the engine was handed for a channel's bend or pressure.
    const auto lastEvent = [&](int32_t type, int32_t channel)
    {
        float value = std::numeric_limits<float>::quiet_NaN();
        for (const RecordedEvent& event : instance.recorder()->events)
            if (event.type == type && event.channel == channel)
                value = event.value;
        return value;
    };
    struct Row
    {
        int32 controller;
        int32_t type;
        double rest;
    };
    const Row rows[] = {{129, AM_MidiEventType::kPitchBend, 0.5},
                        {128, AM_MidiEventType::kAftertouch, 0.0}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.controller);
        for (const int32 channel : {0, 5})
        {
            ParameterInfo info{};
            ASSERT_EQ(c->getParameterInfo(published + row.controller * 16 + channel, info),
                      kResultOk);
            EXPECT_EQ(info.defaultNormalizedValue, row.rest);
            EXPECT_EQ(c->getParamNormalized(controllerParam(row.controller, channel)), row.rest);
        }
        // Read and written back through a block: the engine stays at rest.
        instance.inChanges.clear();
        instance.inChanges.set(controllerParam(row.controller, 5),
                               c->getParamNormalized(controllerParam(row.controller, 5)));
        ASSERT_EQ(instance.process(64), kResultOk);
        EXPECT_EQ(lastEvent(row.type, 5), 0.0f);
        // Set through a block or by the controller, read and written back.
        for (const bool inBlock : {true, false})
        {
            const double set = inBlock ? 0.3 : 0.65;
            instance.inChanges.clear();
            if (inBlock)
                instance.inChanges.set(controllerParam(row.controller, 5), set);
            else
                ASSERT_EQ(c->setParamNormalized(controllerParam(row.controller, 5), set),
                          kResultOk);
            ASSERT_EQ(instance.process(64), kResultOk);
            const double read = c->getParamNormalized(controllerParam(row.controller, 5));
            EXPECT_EQ(read, set) << (inBlock ? "in a block" : "set");
            instance.inChanges.clear();
            instance.inChanges.set(controllerParam(row.controller, 5), read);
            ASSERT_EQ(instance.process(64), kResultOk);
            const double played = row.controller == 129 ? 2.0 * set - 1.0 : set;
            EXPECT_EQ(lastEvent(row.type, 5), static_cast<float>(played));
        }
        EXPECT_EQ(c->getParamNormalized(controllerParam(row.controller, 0)), row.rest)
            << "other channel";
    }
    // A continuous controller reads its seven bits, as before.
    ASSERT_EQ(c->setParamNormalized(controllerParam(74, 2), 0.3), kResultOk);
    EXPECT_EQ(c->getParamNormalized(controllerParam(74, 2)), 38.0 / 127.0);
}

// A reset of all controllers (hosts send one at a stop) brings the channel's
// bend to its centre and its modulation wheel, pressure and pedal to 0 in
// the engine; the host hears of it and reads them so, not the values it set
// before, which it would write back.
TEST(Vst3Controller, AResetOfAllControllersIsWhatTheHostReadsBack)
{
    Instance instance;
    instance.setup();
    IEditController* c = instance.controller;
    const struct
    {
        int32 controller;
        double rest;
    } reset[] = {{1, 0.0}, {64, 0.0}, {128, 0.0}, {129, 0.5}};
    instance.inChanges.clear();
    for (const auto& row : reset)
    {
        instance.inChanges.set(controllerParam(row.controller, 3), 0.8);
        instance.inChanges.set(controllerParam(row.controller, 4), 0.8);
    }
    ASSERT_EQ(instance.process(64), kResultOk);
    instance.host.loop.fire();
    instance.handler.restarts.clear();
    instance.inChanges.clear();
    instance.inChanges.set(controllerParam(121, 3), 0.0);
    ASSERT_EQ(instance.process(64), kResultOk);
    instance.inChanges.clear();
    for (const auto& row : reset)
    {
        EXPECT_EQ(c->getParamNormalized(controllerParam(row.controller, 3)), row.rest)
            << row.controller;
        EXPECT_NEAR(c->getParamNormalized(controllerParam(row.controller, 4)), 0.8, 0.005)
            << row.controller << " of another channel";
    }
    instance.host.loop.fire();
    ASSERT_EQ(instance.handler.restarts.size(), 1u);
    EXPECT_NE(instance.handler.restarts[0] & kParamValuesChanged, 0);
}

TEST(Vst3Controller, UnitsAreTheRootAndOnePerModule)
{
    Instance instance;
    AM_AudioMan* engine = instance.object->getAudioMan();
    auto* units = vst3host::query<IUnitInfo>(instance.component, IID::IUnitInfo);
    ASSERT_EQ(units->getUnitCount(), engine->getNumModules() + 1);
    UnitInfo info{};
    ASSERT_EQ(units->getUnitInfo(0, info), kResultOk);
    EXPECT_EQ(narrow(info.name), "Root");
    EXPECT_EQ(info.parentUnitId, -1);
    EXPECT_EQ(info.programListId, 0);
    ASSERT_EQ(units->getUnitInfo(1, info), kResultOk);
    EXPECT_EQ(info.id, 1);
    EXPECT_EQ(info.parentUnitId, 0);
    EXPECT_EQ(info.programListId, -1);
    EXPECT_EQ(narrow(info.name), std::string(engine->getModuleInfo(0)->shortName));
    EXPECT_EQ(units->getUnitInfo(units->getUnitCount(), info), kInvalidArgument);
    EXPECT_EQ(units->getUnitInfo(-1, info), kInvalidArgument);

    EXPECT_EQ(units->getProgramListCount(), 1);
    ProgramListInfo list{};
    ASSERT_EQ(units->getProgramListInfo(0, list), kResultOk);
    EXPECT_EQ(narrow(list.name), "program");
    EXPECT_EQ(list.programCount, 128);
    EXPECT_EQ(units->getProgramListInfo(1, list), kInvalidArgument);
    String128 name{};
    ASSERT_EQ(units->getProgramName(0, 7, name), kResultOk);
    EXPECT_EQ(narrow(name), "Program 7");
    EXPECT_EQ(units->getProgramName(0, 128, name), kInvalidArgument);
    EXPECT_EQ(units->getSelectedUnit(), 0);
    EXPECT_EQ(units->selectUnit(0), kResultOk);
    EXPECT_EQ(units->selectUnit(1), kInvalidArgument);
    UnitID unit = 5;
    EXPECT_EQ(units->getUnitByBus(kAudio, kOutput, 0, 0, unit), kResultOk);
    EXPECT_EQ(unit, 0);
    EXPECT_EQ(units->hasProgramPitchNames(0, 0), kNotImplemented);
    units->release();
}

TEST(Vst3Controller, EngineNotificationsBecomeRestartFlags)
{
    Instance instance;
    qxr_test::LogCapture log;
    AM_VST3_Processor::hostCallback(2, 0, instance.object, 0);
    AM_VST3_Processor::hostCallback(3, 128, instance.object, 0);
    AM_VST3_Processor::hostCallback(8, 0, instance.object, 0);
    AM_VST3_Processor::hostCallback(99, 0, instance.object, 0);
    // They wait for the host's timer, which sends them in one restart.
    EXPECT_TRUE(instance.handler.restarts.empty());
    instance.host.loop.fire();
    EXPECT_EQ(instance.handler.restarts, (std::vector<int32>{4 | 8 | 32}));
    EXPECT_TRUE(log.contains("host about latency change, host should request number of latency"));
    instance.processor->getLatencySamples();
    EXPECT_TRUE(log.contains("AM_VST3_Processor::getLatencySamples ("));
    {
        AM_STD::AudioThreadScope audio;
        AM_VST3_Processor::hostCallback(2, 0, instance.object, 0);
    }
    EXPECT_EQ(instance.handler.restarts.size(), 1u);
    instance.host.loop.fire();
    EXPECT_EQ(instance.handler.restarts.back(), 4);

    vst3host::ComponentHandler other;
    EXPECT_EQ(instance.controller->setComponentHandler(plug(&other)), kResultOk);
    EXPECT_EQ(other.refs.references(), 2u);
    EXPECT_EQ(instance.controller->setComponentHandler(plug(&other)), kResultOk);
    EXPECT_EQ(other.refs.references(), 2u);
    EXPECT_EQ(instance.controller->setComponentHandler(nullptr), kResultOk);
    EXPECT_EQ(other.refs.references(), 1u);
}
