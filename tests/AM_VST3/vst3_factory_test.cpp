// The factory and the class identity that hosts read.
#include "Vst3TestFixture.h"

#include <cstring>

using namespace vst3test;

// Takes the plug-in's factory as a host does and checks its reference counting, the records it
// fills in and the processors it creates. GetPluginFactory hands out one shared object and adds a
// reference per call, so each test ends by giving back what it took; a reference left over would
// carry into the tests after it. Records are asked for by class index, processors by a class
// identifier together with an interface identifier.
TEST(Vst3Factory, ReturnsTheSameFactoryWithOneMoreReferencePerCall)
{
    IPluginFactory* first = GetPluginFactory();
    // addRef is used to read the count and release undoes it at once. If the count is 1 after the
    // first call, before is 2; the second call leaves 2, so after is 3.
    const uint32 before = first->addRef();
    first->release();
    IPluginFactory* second = GetPluginFactory();
    EXPECT_EQ(first, second);
    const uint32 after = second->addRef();
    second->release();
    EXPECT_EQ(after, before + 1);
    second->release();
    first->release();
}

TEST(Vst3Factory, FactoryRecordNamesTheMakerWithTheUnicodeFlag)
{
    IPluginFactory* factory = GetPluginFactory();
    PFactoryInfo info;
    // Filled with a non-zero pattern first, so the zeros checked behind the vendor text must have
    // been written by the factory.
    std::memset(&info, 0xAB, sizeof info);
    ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
    EXPECT_STREQ(info.vendor, "vexo");
    EXPECT_EQ(info.flags, 16);
    EXPECT_EQ(std::strncmp(info.email, "mailto:", 7), 0);
    // Zero-filled behind the text.
    for (size_t i = std::strlen(info.vendor); i < sizeof info.vendor; ++i)
        ASSERT_EQ(info.vendor[i], 0);
    EXPECT_EQ(factory->countClasses(), 1);
    // With one class only index 0 exists; index 1 must be refused without writing through the null
    // record.
    EXPECT_EQ(factory->getClassInfo(1, nullptr), kInvalidArgument);
    factory->release();
}

TEST(Vst3Factory, ClassRecordsCarryTheProcessorIdentityInAllThreeForms)
{
    IPluginFactory* factory = GetPluginFactory();
    const uint8 expected[16] = {0x69, 0x5B, 0x9D, 0xD3, 0xAF, 0xD6, 0xFA, 0x42,
                                0x12, 0x34, 0x56, 0x78, 'v',  'Q',  'X',  'R'};
    PClassInfo info{};
    ASSERT_EQ(factory->getClassInfo(0, &info), kResultOk);
    EXPECT_EQ(std::memcmp(info.cid, expected, 16), 0);
    EXPECT_EQ(info.cardinality, 0x7FFFFFFF);
    EXPECT_STREQ(info.category, "Audio Module Class");
    EXPECT_STREQ(info.name, "QuintarXR");

    auto* factory3 = vst3host::query<IPluginFactory3>(factory, IID::IPluginFactory3);
    ASSERT_NE(factory3, nullptr);
    // The query added a reference to the same object, which is why factory3 and factory are both
    // released at the end.
    EXPECT_EQ(static_cast<void*>(factory3), static_cast<void*>(factory));
    PClassInfo2 info2{};
    ASSERT_EQ(factory3->getClassInfo2(0, &info2), kResultOk);
    EXPECT_EQ(std::memcmp(info2.cid, expected, 16), 0);
    EXPECT_EQ(info2.classFlags, 2u);
    EXPECT_STREQ(info2.subCategories, "Instrument|vexo");
    EXPECT_STREQ(info2.vendor, "");
    EXPECT_STREQ(info2.version, "1.0.1");
    EXPECT_STREQ(info2.sdkVersion, "VST 3.7.0");

    PClassInfoW infoW{};
    ASSERT_EQ(factory3->getClassInfoUnicode(0, &infoW), kResultOk);
    EXPECT_EQ(std::memcmp(infoW.cid, expected, 16), 0);
    // The text fields of this record that are 16-bit go through narrow; category stays 8-bit and
    // is compared directly.
    EXPECT_EQ(narrow(infoW.name), "QuintarXR");
    EXPECT_EQ(narrow(infoW.version), "1.0.1");
    EXPECT_EQ(narrow(infoW.sdkVersion), "VST 3.7.0");
    EXPECT_STREQ(infoW.category, "Audio Module Class");
    EXPECT_EQ(factory3->setHostContext(nullptr), kResultOk);
    factory3->release();
    factory->release();
}

TEST(Vst3Factory, CreatesIndependentProcessorsAndRefusesUnknownClasses)
{
    IPluginFactory* factory = GetPluginFactory();
    void* a = nullptr;
    void* b = nullptr;
    // Identifiers travel as FIDString but are 16 raw bytes, not zero-ended text.
    const auto* cid = reinterpret_cast<FIDString>(AM_VST3_ClassID.toTUID());
    ASSERT_EQ(
        factory->createInstance(cid, reinterpret_cast<FIDString>(IID::IAudioProcessor.bytes), &a),
        kResultOk);
    ASSERT_EQ(
        factory->createInstance(cid, reinterpret_cast<FIDString>(IID::IAudioProcessor.bytes), &b),
        kResultOk);
    EXPECT_NE(a, b);
    auto* first = static_cast<IAudioProcessor*>(a);
    auto* second = static_cast<IAudioProcessor*>(b);
    // Each holds exactly the caller's reference.
    EXPECT_EQ(first->addRef(), 2u);
    EXPECT_EQ(first->release(), 1u);
    EXPECT_EQ(first->release(), 0u);
    // The first processor is already gone here, so the second must hold a count of its own.
    EXPECT_EQ(second->release(), 0u);

    const uint8 other[16] = {1, 2, 3};
    // Starts non-null to show that a refusal clears the caller's pointer.
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(factory->createInstance(reinterpret_cast<FIDString>(other),
                                      reinterpret_cast<FIDString>(IID::IComponent.bytes), &none),
              kNoInterface);
    EXPECT_EQ(none, nullptr);
    const uint8 noInterface[16] = {9, 9, 9};
    EXPECT_EQ(factory->createInstance(cid, reinterpret_cast<FIDString>(noInterface), &none),
              kNoInterface);
    factory->release();
}
