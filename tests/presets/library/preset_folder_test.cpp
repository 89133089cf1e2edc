// The folder tree: attaching with paths and depths, row order with
// collapsed folders, searches, visiting, with-count names and the shared
// file-type tests.
#include "presets/library/PresetFolder.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using qxr_test::LogCapture;

namespace
{

// The caller gets ownership and hands it on to addChild, which returns the plain pointer the tests
// keep.
std::unique_ptr<PresetFolder> folder(const std::string& name)
{
    return std::make_unique<PresetFolder>(name);
}

// A count folder whose count is set by the test.
class CountedFolder : public PresetFolderWithCountInName
{
public:
    using PresetFolderWithCountInName::PresetFolderWithCountInName;
    // Read on recount, so a test can change "presets" and still see the old name until it
    // recounts.
    uint32_t countPresets() override { return presets; }
    uint32_t presets = 0;
};

// root
//   Local (collapsed)
//     Bass
//       Deep
//     Pads
//   User (expanded)
//     Keys
struct Tree
{
    // Members are initialized in the order they are declared, so each parent has to stand above
    // its children; moved lines would call addChild through a pointer not yet set. The root owns
    // the folders, and the other members only point into the tree.
    PresetRootFolder root{nullptr};
    PresetFolder* local = root.addChild(folder("Local"));
    PresetFolder* bass = local->addChild(folder("Bass"));
    PresetFolder* deep = bass->addChild(folder("Deep"));
    PresetFolder* pads = local->addChild(folder("Pads"));
    PresetFolder* user = root.addChild(folder("User"));
    PresetFolder* keys = user->addChild(folder("Keys"));

    // User is the only folder opened below the root. The row and visibility tests rely on Local,
    // Bass and Pads staying collapsed.
    Tree() { user->setExpanded(true); }
};

TEST(PresetFolderTree, AttachingGivesPathsAndDepths)
{
    Tree t;
    EXPECT_EQ(t.root.getTreePath(), "\\");
    EXPECT_EQ(t.local->getTreePath(), "\\Local");
    EXPECT_EQ(t.deep->getTreePath(), "\\Local\\Bass\\Deep");
    EXPECT_EQ(t.root.getDepth(), 0);
    EXPECT_EQ(t.local->getDepth(), 1);
    EXPECT_EQ(t.bass->getDepth(), 2);
    EXPECT_EQ(t.deep->getDepth(), 3);
    EXPECT_TRUE(t.root.isExpanded());
}

TEST(PresetFolderTree, ASubtreeBuiltDetachedGetsItsPathsWhenItsTopIsAttached)
{
    Tree t;
    auto top = folder("Leads");
    // The plain pointer stays good when "top" is moved into the tree, because only the ownership
    // changes hands and not the object.
    PresetFolder* soft = top->addChild(folder("Soft"));
    EXPECT_EQ(soft->getTreePath(), "") << "no root above yet";
    EXPECT_EQ(soft->getDepth(), 0);
    // Attaching the top has to walk down its whole subtree: Soft gets depth 3 from User at 1 and
    // Leads at 2.
    t.user->addChild(std::move(top));
    EXPECT_EQ(soft->getTreePath(), "\\User\\Leads\\Soft");
    EXPECT_EQ(soft->getDepth(), 3);
}

// onAttached runs while the new child is not yet in its parent's list.
class ProbingFolder : public PresetFolder
{
public:
    using PresetFolder::PresetFolder;
    void onAttached() override
    {
        PresetFolder::onAttached();
        // The parent is already set at this point, but its list does not hold this folder yet, so
        // the first child counts 0.
        siblingsSeen = getParent()->numChildren();
    }
    // Starts at a number the attach cannot give here, so a hook that never ran would show.
    size_t siblingsSeen = 99;
};

TEST(PresetFolderTree, AttachRunsBeforeTheChildIsAppended)
{
    PresetRootFolder root(nullptr);
    auto* probe = static_cast<ProbingFolder*>(root.addChild(std::make_unique<ProbingFolder>("A")));
    EXPECT_EQ(probe->siblingsSeen, 0u);
    EXPECT_EQ(root.numChildren(), 1u);
}

TEST(PresetFolderTree, PathsJoinWithOneBackslashAfterAnySeparator)
{
    PresetFolder drive("C:");
    PresetFolder child("x");
    // The colon counts as a separator, so "C:" and "x" join to "C:x" with no backslash between
    // them.
    child.setParent(&drive, true);
    EXPECT_EQ(child.buildTreePath(), "C:x");
    PresetFolder named("");
    named.setParent(&child, true);
    EXPECT_EQ(named.buildTreePath(), "C:x") << "an empty name appends nothing";
}

// Without children to enter, the walk takes the next sibling, or climbs until an ancestor has one.
// Deep has none, so it climbs to Bass and goes on to Pads; Pads is the last in Local, so it climbs
// once more and reaches User. From Keys no ancestor has a next sibling and the walk ends with
// null.
TEST(PresetFolderTree, NextFolderFollowsTheRowsAndCanDescendIntoCollapsedFolders)
{
    Tree t;
    EXPECT_EQ(t.local->nextFolder(false), t.user) << "Local is collapsed";
    EXPECT_EQ(t.local->nextFolder(true), t.bass);
    EXPECT_EQ(t.deep->nextFolder(false), t.pads);
    EXPECT_EQ(t.pads->nextFolder(false), t.user);
    EXPECT_EQ(t.user->nextFolder(false), t.keys) << "User is expanded";
    EXPECT_EQ(t.keys->nextFolder(true), nullptr);
}

// The way back goes to the previous sibling and then down to its last descendant, or to the parent
// if there is no such sibling. The flag says whether collapsed folders are entered on the way
// down: from User it gives Local without it and Pads with it.
TEST(PresetFolderTree, PreviousFolderEndsAtTheFirstTopLevelFolder)
{
    Tree t;
    EXPECT_EQ(t.local->previousFolder(true), nullptr) << "the root is never a row";
    EXPECT_EQ(t.user->previousFolder(false), t.local) << "Local is collapsed";
    EXPECT_EQ(t.user->previousFolder(true), t.pads);
    EXPECT_EQ(t.pads->previousFolder(false), t.bass) << "Bass is collapsed";
    EXPECT_EQ(t.pads->previousFolder(true), t.deep) << "else Bass's last descendant";
    EXPECT_EQ(t.bass->previousFolder(false), t.local);

    // Local and Pads both have to be open for the walk from User to get down to Warm; with Pads
    // collapsed it would stop there.
    t.local->setExpanded(true);
    t.bass->setExpanded(true);
    auto* tail = t.pads->addChild(folder("Warm"));
    t.pads->setExpanded(true);
    EXPECT_EQ(t.user->previousFolder(false), tail) << "the last visible descendant";
}

TEST(PresetFolderTree, CountingRowsIncludesCollapsedChildrenOnlyWhenAsked)
{
    PresetRootFolder root(nullptr);
    PresetFolder* a = root.addChild(folder("A"));
    for (const char* name : {"x", "y", "z"})
        a->addChild(folder(name));
    // The root itself is not counted. A is collapsed, so it counts alone as 1, or as 4 with its
    // three children.
    EXPECT_EQ(root.countDescendants(false), 1u);
    EXPECT_EQ(root.countDescendants(true), 4u);
}

TEST(PresetFolderTree, SearchesTestChildrenBeforeSubtreesAndNeverTheFolderItself)
{
    Tree t;
    // A second Bass, directly under User, shows which of two equal names wins.
    PresetFolder* shallow = t.user->addChild(folder("Bass"));
    EXPECT_EQ(t.local->findChildByName("Bass", false), t.bass);
    // No direct child of the root is called Bass, so the subtrees are searched in order and
    // Local's comes before User's.
    EXPECT_EQ(t.root.findChildByName("Bass", false), t.bass) << "first subtree in order";
    EXPECT_EQ(t.user->findChildByName("Bass", false), shallow);
    EXPECT_EQ(t.bass->findChildByName("Bass", false), nullptr);
    // With true as the second argument only file folders match, and the plain folders of this tree
    // are none.
    EXPECT_EQ(t.root.findChildByName("Local", true), nullptr) << "not a file folder";
    EXPECT_EQ(t.root.findChildByPath("\\Local\\Bass\\Deep", false), t.deep);
    // Either kind of slash finds the same folder.
    EXPECT_EQ(t.root.findChildByPath("/Local/Bass/Deep", false), t.deep);
    EXPECT_EQ(t.root.findChildByPath("\\local\\bass", false), nullptr) << "case matters";
}

TEST(PresetFolderTree, VisitSeesAFolderBeforeItsChildrenAndChildrenLastToFirst)
{
    Tree t;
    std::vector<std::string> seen;
    // User comes ahead of Local since siblings are visited from the last to the first. Code that
    // needs the order of the rows has to use nextFolder instead.
    PresetFolder::visit(&t.root, [&](PresetFolder& f) { seen.push_back(f.getNameRef()); });
    EXPECT_EQ(seen,
              (std::vector<std::string>{"\\", "User", "Keys", "Local", "Pads", "Bass", "Deep"}));
}

TEST(PresetFolderTree, AncestorAtDepthAndVisibility)
{
    Tree t;
    EXPECT_EQ(t.deep->ancestorAtDepth(1), t.local);
    EXPECT_EQ(t.deep->ancestorAtDepth(0), &t.root);
    // A depth below the folder's own gives the folder itself, not null.
    EXPECT_EQ(t.bass->ancestorAtDepth(5), t.bass);
    EXPECT_FALSE(t.bass->isVisible()) << "Local is collapsed";
    // Only the folders above count: Local is collapsed itself but still visible, because the root
    // is expanded.
    EXPECT_TRUE(t.local->isVisible());
    EXPECT_TRUE(t.keys->isVisible());
    // A folder without a parent has nothing above it that could hide it.
    PresetFolder loose("loose");
    EXPECT_TRUE(loose.isVisible());
}

TEST(PresetFolderTree, RemovingAChildKeepsTheOrderOfTheOthers)
{
    Tree t;
    PresetFolder* extra = t.local->addChild(folder("Extra"));
    t.local->removeChild(t.pads);
    ASSERT_EQ(t.local->numChildren(), 2u);
    EXPECT_EQ(t.local->firstChild(), t.bass);
    EXPECT_EQ(t.local->lastChild(), extra);
}

TEST(PresetFolderTree, TheLogDumpIsPreOrderWithDepths)
{
    Tree t;
    LogCapture log;
    // The dump ignores the collapsed state, so Bass and Deep are listed under Local, and siblings
    // run first to last, unlike in visit.
    t.root.logTree();
    EXPECT_EQ(log.text(), "0 - \\\n1 - Local\n2 - Bass\n3 - Deep\n2 - Pads\n1 - User\n2 - Keys\n");
}

TEST(PresetFolderWithCount, ShowsAStarUntilRecountedThenTheCount)
{
    CountedFolder bass("Bass");
    EXPECT_EQ(bass.getDisplayName(), "Bass (*)");
    bass.recount();
    EXPECT_EQ(bass.getDisplayName(), "Bass (0)");
    // The name is not touched by the new number alone; it changes with the recount that follows.
    bass.presets = 12;
    bass.recount();
    EXPECT_EQ(bass.getDisplayName(), "Bass (12)");
    EXPECT_TRUE(bass.hasContent());
    // A stale count is not shown any more, even though 12 was known a moment ago.
    bass.markCountStale();
    EXPECT_EQ(bass.getDisplayName(), "Bass (*)");
}

TEST(PresetFolderFiles, ExtensionsCompareExactly)
{
    struct Case
    {
        const char* file;
        bool native, preset, tuning;
    };
    // A native file is also a preset file, while a tuning file is not. The last two rows need a
    // dot in the last path element: "qxp" has none, and the one in "dir.qxp/file" belongs to the
    // directory.
    const Case cases[] = {
        {"Bass.qxp", true, true, false},       {"Bass.QXP", false, false, false},
        {"Pad.vstpreset", false, true, false}, {"Pad.aupreset", false, true, false},
        {"Pad.nksfx", false, true, false},     {"Pad.tfx", false, true, false},
        {"Scale.tun", false, false, true},     {"notes.txt", false, false, false},
        {"qxp", false, false, false},          {"dir.qxp/file", false, false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(isNativePresetFile(c.file), c.native) << c.file;
        EXPECT_EQ(isPresetFile(c.file), c.preset) << c.file;
        EXPECT_EQ(isTuningFile(c.file), c.tuning) << c.file;
    }
}

TEST(PresetFolderFiles, MetaFieldNames)
{
    EXPECT_EQ(metaFieldName(1), "Author");
    EXPECT_EQ(metaFieldName(7), "Bank");
    // 0 and 8 lie just outside the named fields at either end and give an empty name.
    EXPECT_EQ(metaFieldName(0), "");
    EXPECT_EQ(metaFieldName(8), "");
}

TEST(PresetFolderFiles, TreePathsCompareByElements)
{
    EXPECT_TRUE(sameTreePath("\\Local\\Bass", "/Local/Bass"));
    EXPECT_TRUE(sameTreePath("\\", "/"));
    // The leading separator counts as an element of its own, so a path from the root differs from
    // a relative one.
    EXPECT_FALSE(sameTreePath("\\Local", "Local"));
    EXPECT_FALSE(sameTreePath("\\Local", "\\local"));
    EXPECT_EQ(lastTreePathElement("\\Local\\Bass"), "Bass");
}

} // namespace
