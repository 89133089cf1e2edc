// The GUI object base (names, numbers, script flags, tree walks) and its
// GR_PROPERTY lines.
#include "AudioModulesFrame/framework/AM_GuiObject.h"
#include "AudioModulesFrame/framework/AM_ViewManBase.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{

using qxr_test::LogCapture;

// The object is created on the heap and the caller takes it over; in FlagTree it is linked into a
// tree.
AM_GuiObject* named(const char* name, AM_ViewManBase* viewMan = nullptr)
{
    auto* object = new AM_GuiObject(viewMan);
    object->setName(name);
    return object;
}

TEST(GuiObject, StartsEditableScriptedAndNumberedByItsViewManager)
{
    // Declared before the objects that point to it, so it is destroyed after them.
    AM_ViewManBase viewMan;
    AM_GuiObject first(&viewMan);
    AM_GuiObject second(&viewMan);
    AM_GuiObject loose(nullptr);
    EXPECT_EQ(first.getKind(), 0x100400u);
    EXPECT_TRUE(first.isEditable());
    EXPECT_TRUE(first.isSavedToScript());
    EXPECT_TRUE(first.isScripted());
    EXPECT_STREQ(first.getName(), "");
    // Numbers count up from 0 for a view manager. An object without one also has number 0, so the
    // number alone does not identify an object.
    EXPECT_EQ(first.getNumber(), 0u);
    EXPECT_EQ(second.getNumber(), 1u);
    EXPECT_EQ(loose.getNumber(), 0u);
    EXPECT_EQ(second.getViewMan(), &viewMan);
    EXPECT_EQ(loose.getViewMan(), nullptr);
}

TEST(GuiObject, NamesAreCutToThirtyOneCharacters)
{
    AM_GuiObject object(nullptr);
    const std::string forty(40, 'n');
    // The limit of 31 characters applies to the std::string overload here; the null pointer below
    // goes through the const char* overload and clears the name.
    object.setName(forty);
    EXPECT_EQ(std::string(object.getName()), forty.substr(0, 31));
    object.setName("Knob");
    EXPECT_STREQ(object.getName(), "Knob");
    object.setName(static_cast<const char*>(nullptr));
    EXPECT_STREQ(object.getName(), "");
}

// root: node (child a (grandchild), child b), later sibling
struct FlagTree
{
    // The node "later" hangs beside root, not below it. That lets the tests tell walks that stay
    // in the subtree from walks that go on to siblings.
    FlagTree()
    {
        root = named("node");
        childA = named("a");
        childB = named("b");
        grandchild = named("g");
        later = named("later");
        root->addChild(childA);
        root->addChild(childB);
        childA->addChild(grandchild);
        root->appendSibling(later);
    }
    // Only root is deleted here. The tests use the other pointers for looking at nodes and must
    // not delete them.
    ~FlagTree() { delete root; }
    AM_GuiObject *root, *childA, *childB, *grandchild, *later;
};

TEST(GuiObject, ScriptFlagsFollowTheSubtreeAndSiblingsOnlyWhenAsked)
{
    FlagTree tree;
    // The first argument sets editable. The second switches saving off when true, so true here
    // makes isSavedToScript false. The third extends the change to the later siblings, which is
    // why "later" keeps its state until the second call.
    tree.root->setScriptFlags(false, true, false);
    for (AM_GuiObject* object : {tree.root, tree.childA, tree.childB, tree.grandchild})
    {
        EXPECT_FALSE(object->isEditable()) << object->getName();
        EXPECT_FALSE(object->isSavedToScript()) << object->getName();
        EXPECT_FALSE(object->isScripted()) << object->getName();
    }
    EXPECT_TRUE(tree.later->isEditable());
    EXPECT_TRUE(tree.later->isSavedToScript());

    tree.root->setScriptFlags(true, true, true);
    EXPECT_TRUE(tree.later->isEditable());
    EXPECT_FALSE(tree.later->isSavedToScript());
    EXPECT_TRUE(tree.grandchild->isEditable());
    // Compared with the starting kind 0x100400, the one bit added is 0x200000, which marks the
    // object as not saved. The first call's other changes are undone.
    EXPECT_EQ(tree.root->getKind(), 0x100400u | 0x200000u);
}

TEST(GuiObject, FindDescendantComparesTheNameFieldCaseSensitivelyInPreOrder)
{
    FlagTree tree;
    tree.grandchild->setName("Knob");
    tree.later->setName("Knob");
    // Both "g" and "later" now bear the name. Pre-order reaches the grandchild below "a" before
    // root's sibling, so it wins.
    EXPECT_EQ(tree.root->findDescendant("Knob"), tree.grandchild);
    EXPECT_EQ(tree.root->findDescendant("knob"), nullptr);
    // From a last child the walk ends with its subtree: its parent's later
    // sibling and earlier nodes are not searched.
    EXPECT_EQ(tree.childB->findDescendant("Knob"), nullptr);
    EXPECT_EQ(tree.childB->findDescendant("a"), nullptr);
    tree.grandchild->setName("Other");
    // With the grandchild renamed, the walk from root runs through its subtree and on to its
    // sibling.
    EXPECT_EQ(tree.root->findDescendant("Knob"), tree.later);
    EXPECT_EQ(tree.root->findDescendant(nullptr), nullptr);
}

TEST(GuiObject, DumpTreeLogsNameAndAddressInPreOrder)
{
    FlagTree tree;
    tree.childB->setName("b");
    LogCapture log;
    tree.childA->dumpTree();
    // childA's list: childA with its grandchild, then its later sibling b.
    // The log ends each message with a line feed.
    std::string expected;
    for (AM_GuiObject* object : {tree.childA, tree.grandchild, tree.childB})
    {
        char line[64];
        // The address is reduced to its low 32 bits and written in upper-case hex without padding,
        // so the expected text needs the same cast.
        std::snprintf(line, sizeof line, "%s @ %X\n", object->getName(),
                      static_cast<unsigned>(reinterpret_cast<uintptr_t>(object)));
        expected += line;
    }
    EXPECT_EQ(log.text(), expected);
}

TEST(GuiObject, MessageTwelveIsOnlyLoggedAndTheBaseProtocolStays)
{
    AM_ObjectHost host(10);
    AM_GuiObject object(nullptr);
    object.setHost(&host);
    {
        // The inner scope ends the capture before the next message is sent.
        LogCapture log;
        object.receiveMessage(nullptr, 12, 0, nullptr);
        EXPECT_FALSE(log.text().empty());
    }
    // The object drops its host pointer on this message, so the test itself takes it off the
    // host's list before both are destroyed.
    object.receiveMessage(nullptr, AM_Msg::kHostGone, 0, nullptr);
    EXPECT_EQ(object.getHost(), nullptr);
    host.remove(&object);
}

// An object with one descriptor of each kind, built over its own fields.
class PropertyObject : public AM_GuiObject
{
public:
    PropertyObject() : AM_GuiObject(nullptr) { setName("Panel"); }

    // Fills the caller's list, which needs room for six entries, and returns their number. The
    // value pointers refer to this object's own fields, so reading a property changes the object
    // directly, and a descriptor is valid only as long as the object lives. The order of entries
    // decides the order of script lines and the index in the log.
    int32_t getPropertyDescriptors(AM_View_Property* list) override
    {
        int32_t n = 0;
        AM_View_Property& f = list[n++];
        // Each slot is reset first, so members not set below have their defaults instead of
        // whatever the caller's memory held.
        f = AM_View_Property();
        f.type = AM_PropertyType::kFloat;
        std::strcpy(f.name, "Alpha");
        f.value = &alpha;
        f.defaultValue = 1.0f;
        // Decides how many decimals are written: 0.1 gives two, 0.001 gives five.
        f.resolution = resolution;

        AM_View_Property& c = list[n++];
        c = AM_View_Property();
        c.type = AM_PropertyType::kInteger;
        std::strcpy(c.name, "Style");
        // With names present, the integer is an index into them and is written as the name. The
        // range 0 to 2 matches the three names and has to change along with them.
        c.names = kStyles;
        c.value = &style;
        c.minimum = 0.0f;
        c.maximum = 2.0f;
        c.defaultValue = 1.0f;

        AM_View_Property& i = list[n++];
        i = AM_View_Property();
        i.type = AM_PropertyType::kInteger;
        std::strcpy(i.name, "Count");
        i.value = &count;
        i.defaultValue = 4.7f; // truncated: 4

        AM_View_Property& t = list[n++];
        t = AM_View_Property();
        t.type = AM_PropertyType::kText;
        std::strcpy(t.name, "Label");
        t.value = label;
        // The size includes the terminating zero, so the label holds at most 7 bytes of text.
        t.textBytes = sizeof label;

        AM_View_Property& y = list[n++];
        y = AM_View_Property();
        y.type = AM_PropertyType::kYesNo;
        std::strcpy(y.name, "Visible");
        y.value = &visible;
        y.defaultValue = 1.0f;

        AM_View_Property& other = list[n++];
        other = AM_View_Property();
        // A type that matches none of the kinds above. The writer logs it but produces no line,
        // even when alpha has changed.
        other.type = 9;
        std::strcpy(other.name, "Odd");
        other.value = &alpha;
        return n;
    }

    // The empty name ends the list.
    static constexpr AM_PropertyName kStyles[] = {"flat", "raised", "sunken", ""};
    // The starting values equal the descriptors' defaults, so a fresh object has nothing to write
    // but its text.
    float alpha = 1.0f;
    float resolution = 0.1f;
    int32_t style = 1;
    int32_t count = 4;
    char label[8] = {};
    uint8_t visible = 1;
};

std::string linesOf(PropertyObject& object)
{
    std::string script;
    AM_View_Property::writeProperties(script, object, object.getName(), 7);
    return script;
}

TEST(PropertyLines, DefaultsAreSkippedButTextsAreAlwaysWritten)
{
    PropertyObject object;
    LogCapture log;
    // Label has no default to compare with and is written even when empty. The log numbers are
    // positions in the descriptor list, so Visible is 4 although few lines are written.
    EXPECT_EQ(linesOf(object), "\nGR_PROPERTY graphic='Panel' name='Label' id='7' value=''");
    EXPECT_TRUE(log.contains("0 Panel Property Alpha"));
    EXPECT_TRUE(log.contains("4 Panel Property Visible"));
    EXPECT_TRUE(log.contains("5 Panel Property Odd"));
}

TEST(PropertyLines, ChangedValuesAreWrittenInDescriptorOrder)
{
    PropertyObject object;
    object.alpha = 0.5f;
    object.style = 2;
    object.count = 12;
    std::strcpy(object.label, "Mix");
    object.visible = 0;
    EXPECT_EQ(linesOf(object), "\nGR_PROPERTY graphic='Panel' name='Alpha' id='7' value='0.50'"
                               "\nGR_PROPERTY graphic='Panel' name='Style' id='7' value='sunken'"
                               "\nGR_PROPERTY graphic='Panel' name='Count' id='7' value='12'"
                               "\nGR_PROPERTY graphic='Panel' name='Label' id='7' value='Mix'"
                               "\nGR_PROPERTY graphic='Panel' name='Visible' id='7' value='NO'");
}

TEST(PropertyLines, FineResolutionWritesFiveDecimalsAndNaNAlwaysDiffers)
{
    PropertyObject object;
    object.alpha = 0.5f;
    object.resolution = 0.001f;
    // The same 0.5 that gives 0.50 at a resolution of 0.1 gets five decimals here.
    EXPECT_NE(linesOf(object).find("name='Alpha' id='7' value='0.50000'"), std::string::npos);
    // NaN compares unequal to everything, the default included, so it can never be skipped as
    // unchanged.
    object.alpha = std::nanf("");
    object.resolution = 0.01f;
    EXPECT_NE(linesOf(object).find("name='Alpha' id='7' value='NaN'"), std::string::npos);
}

TEST(PropertyLines, AChoiceOutsideItsNamesIsWrittenAsItsNumber)
{
    PropertyObject object;
    // There are names for 0 to 2 only. Writing the number avoids reading past the list for 7 or
    // before it for -3.
    object.style = 7;
    EXPECT_NE(linesOf(object).find("name='Style' id='7' value='7'"), std::string::npos);
    object.style = -3;
    EXPECT_NE(linesOf(object).find("name='Style' id='7' value='-3'"), std::string::npos);
}

TEST(PropertyLines, ReadingChoicesFallsBackToTheDefaultOutsideTheRange)
{
    struct Case
    {
        const char* text;
        int32_t expected;
    };
    // A choice may be given by name or by index. Unknown names, the empty text, 7 (above the
    // maximum of 2) and a number too large for 32 bits all give the default 1.
    const Case cases[] = {{"raised", 1}, {"sunken", 2}, {"2", 2}, {"7", 1},
                          {"bumpy", 1},  {"0", 0},      {"", 1},  {"99999999999", 1}};
    for (const Case& c : cases)
    {
        PropertyObject object;
        // Starts away from the default, so a fallback to 1 can be told from a value that was left
        // alone.
        object.style = 0;
        AM_View_Property::readProperty(object, "Style", c.text);
        EXPECT_EQ(object.style, c.expected) << c.text;
    }
}

TEST(PropertyLines, ReadingYesNoNumbersAndTexts)
{
    PropertyObject object;
    // Matching is case-sensitive: "yes" is not "YES" and so turns the flag, which starts at 1,
    // off.
    AM_View_Property::readProperty(object, "Visible", "yes");
    EXPECT_EQ(object.visible, 0);
    AM_View_Property::readProperty(object, "Visible", "YES");
    EXPECT_EQ(object.visible, 1);

    AM_View_Property::readProperty(object, "Count", "-25");
    EXPECT_EQ(object.count, -25); // no range check without names
    AM_View_Property::readProperty(object, "Alpha", "0.25");
    EXPECT_FLOAT_EQ(object.alpha, 0.25f);

    LogCapture log;
    AM_View_Property::readProperty(object, "Label", "Hi");
    EXPECT_STREQ(object.label, "Hi");
    EXPECT_TRUE(log.contains("AM_View_Property::Property_string Label - Hi"));

    AM_View_Property::readProperty(object, "Unknown", "1");
    // Had the case been ignored, alpha would now be 9; the check below expects the earlier 0.25.
    AM_View_Property::readProperty(object, "alpha", "9"); // names are exact
    EXPECT_FLOAT_EQ(object.alpha, 0.25f);
}

TEST(PropertyLines, ATextLongerThanItsBufferIsCutAtACharacterBoundary)
{
    PropertyObject object;
    AM_View_Property::readProperty(object, "Label", "Oscillator");
    EXPECT_STREQ(object.label, "Oscilla"); // 7 characters and the zero
    // "ab" then three two-byte characters: the third does not fit whole.
    AM_View_Property::readProperty(object, "Label", "ab\xC3\xA4\xC3\xB6\xC3\xBC");
    EXPECT_STREQ(object.label, "ab\xC3\xA4\xC3\xB6");
}

TEST(PropertyLines, WrittenLinesReadBackToTheSameValues)
{
    PropertyObject source;
    // Alpha, style, count and visible all differ from their defaults; a value left at its default
    // would have no line to read back. 0.75 also survives being written with two decimals.
    source.alpha = 0.75f;
    source.style = 0;
    source.count = 9;
    std::strcpy(source.label, "Lead");
    source.visible = 0;
    const std::string script = linesOf(source);

    PropertyObject target;
    size_t at = 0;
    // The offsets 6 and 7 below are the lengths of "name='" and "value='". A value ends at the
    // next apostrophe, so the texts used here must not contain one.
    while ((at = script.find("name='", at)) != std::string::npos)
    {
        const size_t nameEnd = script.find('\'', at + 6);
        const size_t valueStart = script.find("value='", nameEnd) + 7;
        const size_t valueEnd = script.find('\'', valueStart);
        AM_View_Property::readProperty(target, script.substr(at + 6, nameEnd - at - 6).c_str(),
                                       script.substr(valueStart, valueEnd - valueStart).c_str());
        // Moving past the value lets the next search find the following line; otherwise it would
        // find the same name forever.
        at = valueEnd;
    }
    EXPECT_FLOAT_EQ(target.alpha, 0.75f);
    EXPECT_EQ(target.style, 0);
    EXPECT_EQ(target.count, 9);
    EXPECT_STREQ(target.label, "Lead");
    EXPECT_EQ(target.visible, 0);
}

TEST(PropertyLines, AnObjectWithoutPropertiesWritesNothing)
{
    AM_GuiObject object(nullptr);
    std::string script;
    // The base object offers no descriptors, so the script stays as it was.
    AM_View_Property::writeProperties(script, object, "x", 0);
    EXPECT_TRUE(script.empty());
}

} // namespace
