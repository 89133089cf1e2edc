// Drag-and-drop sessions: the effect choice, incoming drags through the
// editor window's drop target, and outgoing drags of files and promises
// through a scripted drag loop.
#include "AM_Files/AM_DropTarget.h"
#include "AM_Files/DragDriver.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace fs = boost::filesystem;
namespace ole = AM_Platform::DropEffect;

namespace
{

using AM_DragDrop::CDropTarget;
using AM_DragDrop::ReceiverResponse;
using AM_DragDrop::Session;
using AM_DragDrop::SessionCore;
using qxr_test::LogCapture;

// The choice starts from the allowed effects, narrows them by the wanted mask and takes the first
// hit in an order that moveFirst and the control key turn round.
TEST(DropEffect, ChooseDropEffectFollowsTheOrderAndTheControlKey)
{
    struct Case
    {
        uint32_t allowed;
        bool moveFirst;
        bool control;
        uint32_t expected;
    };
    // 55 is 32 + 16 + 4 + 2 + 1. Without moveFirst it gives 4, and control turns that into 2; with
    // moveFirst it gives 2, and control turns that into 4. For 48, which has neither 4 nor 2, the
    // answers are 16 and 32. Bit 1 comes last: 33 gives 32 and 17 gives 16. Bit 8 is not chosen: 8
    // alone gives 0, and 9 gives 1.
    const Case cases[] = {
        {55, false, false, 4},  {55, false, true, 2},   {55, true, false, 2},  {55, true, true, 4},
        {48, false, false, 16}, {48, true, false, 32},  {8, false, false, 0},  {9, false, false, 1},
        {0, false, false, 0},   {33, false, false, 32}, {17, true, false, 16},
    };
    for (const Case& c : cases)
    {
        SessionCore core;
        core.contents.allowedEffects = c.allowed;
        core.modifiers = c.control ? AM_DragDrop::Modifier::kControl : 0;
        Session session(core);
        ReceiverResponse response;
        // A mask with all bits set takes nothing away, so the result depends on the allowed
        // effects, moveFirst and control alone.
        EXPECT_EQ(Session::chooseDropEffect(response, session, 0xFFFFFFFF, c.moveFirst), c.expected)
            << c.allowed << " " << c.moveFirst << " " << c.control;
        // The effect arrives in three places that must agree: the return value, the caller's
        // response and the response kept in the session core.
        EXPECT_EQ(response.effect, c.expected);
        EXPECT_EQ(core.response.effect, c.expected);
    }
}

TEST(DropEffect, TheWantedMaskNarrowsTheAllowedEffects)
{
    SessionCore core;
    core.contents.allowedEffects = 55;
    Session session(core);
    ReceiverResponse response;
    // 55 and 18 have 16 and 2 in common, and 2 comes before 16. With mask 1 only bit 1 is left, so
    // even the last in the order is taken.
    EXPECT_EQ(Session::chooseDropEffect(response, session, 2 | 16, false), 2u);
    EXPECT_EQ(Session::chooseDropEffect(response, session, 1, false), 1u);
}

TEST(DropEffect, EffectBitsMapToAndFromTheWindowingSystem)
{
    // toOleEffect expects a single bit. 6 holds two, 4 and 2, and so maps to kNone instead of to a
    // mixture.
    const std::pair<uint32_t, uint32_t> single[] = {
        {0, ole::kNone}, {1, ole::kMove},  {2, ole::kMove},  {4, ole::kCopy},
        {8, ole::kLink}, {16, ole::kMove}, {32, ole::kCopy}, {6, ole::kNone}};
    for (const auto& [bits, expected] : single)
        EXPECT_EQ(AM_DragDrop::toOleEffect(bits), expected) << bits;
    // Any offer brings bit 1 along: copy and move give 4 + 2 + 1 = 7, a link gives 8 + 1 = 9. No
    // offer stays 0.
    EXPECT_EQ(AM_DragDrop::fromOleEffects(ole::kCopy | ole::kMove), 7u);
    EXPECT_EQ(AM_DragDrop::fromOleEffects(ole::kLink), 9u);
    EXPECT_EQ(AM_DragDrop::fromOleEffects(ole::kNone), 0u);
    // toOleEffects handles sets and adds kLink even where bit 8 is missing, as in 55 and in 0.
    // This differs from toOleEffect, which maps 0 to kNone.
    EXPECT_EQ(AM_DragDrop::toOleEffects(55), ole::kMove | ole::kCopy | ole::kLink);
    EXPECT_EQ(AM_DragDrop::toOleEffects(0), ole::kLink);
    EXPECT_EQ(AM_DragDrop::dropImageOf(0), AM_Platform::DropImage::kNone);
    // The image separates effects that toOleEffect merges: 32 is a copy there but has the label
    // image here. 3 is no single effect and gets kNoImage.
    EXPECT_EQ(AM_DragDrop::dropImageOf(32), AM_Platform::DropImage::kLabel);
    EXPECT_EQ(AM_DragDrop::dropImageOf(3), AM_Platform::DropImage::kNoImage);
}

TEST(DragSession, ANewResponseIsNotAllowedAndResetClearsTheContents)
{
    const ReceiverResponse fresh;
    EXPECT_EQ(fresh.number, 0u);
    EXPECT_EQ(fresh.message, "Not Allowed");
    EXPECT_EQ(fresh.insert, "");
    EXPECT_EQ(fresh.effect, 0u);

    SessionCore core;
    qxr_test::ListInitiator initiator;
    core.contents.items.push_back(qxr_test::fileItem({"/a"}));
    core.contents.initiator = &initiator;
    core.contents.allowedEffects = 55;
    core.state = SessionCore::kSystemDrag;
    core.response.message = "Copy";
    core.response.effect = 4;
    // The state, the contents and the response are all given non-default values above, so each
    // check below shows something that reset really changed.
    core.reset();
    EXPECT_TRUE(core.contents.items.empty());
    EXPECT_EQ(core.contents.initiator, nullptr);
    EXPECT_EQ(core.contents.allowedEffects, 0u);
    EXPECT_EQ(core.state, SessionCore::kNoDrag);
    EXPECT_EQ(core.response.message, "Not Allowed");
    EXPECT_TRUE(core.feedbackChanged);
}

TEST(DragSession, FeedbackChangesWithTheMessageOrTheInsert)
{
    SessionCore core;
    ReceiverResponse same;
    // The core starts with a default response, equal to the one passed in, so nothing counts as
    // changed.
    core.updateTarget(same);
    EXPECT_FALSE(core.feedbackChanged);
    ReceiverResponse other;
    // Only the insert differs here; the message is still the default one. Either difference alone
    // has to raise the flag.
    other.insert = "Bank";
    core.updateTarget(other);
    EXPECT_TRUE(core.feedbackChanged);
    // The flag is lowered by hand so that the next check cannot pass on the value left by the
    // previous call.
    core.feedbackChanged = false;
    core.response.message.clear();
    core.updateTarget(ReceiverResponse());
    EXPECT_TRUE(core.feedbackChanged);
    core.feedbackChanged = false;
    core.setNotAllowed(); // the message was empty
    EXPECT_FALSE(core.feedbackChanged);
}

// An editor window with two receivers side by side.
struct IncomingRig
{
    // The view manager keeps pointers to the two receiver members, so a rig must not be copied or
    // moved. The areas meet at x = 100, and a point such as (500, 500) hits neither. The right
    // receiver gets a message, an insert and an order unlike the left one's defaults, which makes
    // a change of receiver visible in the feedback.
    IncomingRig()
    {
        viewMan.areas.push_back({0, 0, 100, 100, &left});
        viewMan.areas.push_back({100, 0, 200, 100, &right});
        right.message = "Move here";
        right.insert = "";
        right.moveFirst = true;
    }
    qxr_test::ViewManDouble viewMan;
    qxr_test::ScriptedWindow window;
    // The target is built from viewMan and window, so it has to be declared after both.
    CDropTarget target{viewMan, &window};
    qxr_test::RecordingReceiver left;
    qxr_test::RecordingReceiver right;
    AM_Platform::DragData data;
};

TEST(IncomingDrag, FilesFromAFileManagerBecomeOneItemWithAllowedSeven)
{
    IncomingRig rig;
    rig.data.files = {"/home/u/a.qxp", "/home/u/b.qxp"};
    // The effect goes in as what the drag source offers and comes back as the answer. Copy and
    // move together become the allowed value 7.
    uint32_t effect = ole::kCopy | ole::kMove;
    rig.target.DragEnter(&rig.data, 0, 10, 10, effect);
    SessionCore& core = rig.viewMan.core;
    EXPECT_EQ(core.contents.allowedEffects, 7u);
    EXPECT_EQ(core.state, SessionCore::kSystemDrag);
    ASSERT_EQ(core.contents.items.size(), 1u);
    // Both files are paths of one item, not two items.
    EXPECT_EQ(core.contents.items[0].getPaths().size(), 2u);
    EXPECT_EQ(rig.viewMan.externalDrags, 1);
    EXPECT_EQ(rig.data.getValue(AM_Platform::kDisableDragText), 0u);
    EXPECT_EQ(effect, ole::kLink); // nothing chosen yet

    // The effect still holds kLink from DragEnter, yet a copy is chosen. The choice rests on the
    // allowed effects stored at DragEnter, not on the value passed to each DragOver.
    rig.target.DragOver(0, 10, 10, effect);
    EXPECT_EQ(effect, ole::kCopy); // the left receiver copies by default
    // Allowed 7 contains both 4 and 2, so control turns the answer from copy into move.
    rig.target.DragOver(AM_Platform::DragKey::kControl, 10, 10, effect);
    EXPECT_EQ(effect, ole::kMove);
    EXPECT_EQ(core.modifiers, AM_DragDrop::Modifier::kControl);
}

TEST(IncomingDrag, TheDescriptionIsSetOnceWhileTheAnswerStaysTheSame)
{
    IncomingRig rig;
    rig.data.files = {"/home/u/a.qxp"};
    uint32_t effect = ole::kCopy | ole::kMove;
    rig.target.DragEnter(&rig.data, 0, 5, 5, effect);
    rig.target.DragOver(0, 5, 5, effect);
    ASSERT_TRUE(rig.data.description);
    EXPECT_EQ(rig.data.description->message, "Copy to %1");
    EXPECT_EQ(rig.data.description->insert, "Bank");
    EXPECT_EQ(rig.data.description->image, AM_Platform::DropImage::kCopy);

    // With the old description removed, a new one could only come from another write during the
    // moves that follow.
    rig.data.description.reset();
    // x runs over 6, 13 and so on up to 55, eight positions that all lie in the left area.
    for (int x = 6; x < 60; x += 7)
        rig.target.DragOver(0, x, 5, effect);
    EXPECT_FALSE(rig.data.description);

    rig.target.DragOver(0, 150, 5, effect); // onto the right receiver
    ASSERT_TRUE(rig.data.description);
    EXPECT_EQ(rig.data.description->message, "Move here");
    EXPECT_EQ(rig.data.description->image, AM_Platform::DropImage::kMove);
    // The nine actions are the first DragOver and the eight of the loop. The receiver is asked on
    // every move even though the description is not written again, and it is told when the drag
    // goes on to its neighbour.
    const std::vector<std::string> leftCalls = {"entered", "action", "action", "action",
                                                "action",  "action", "action", "action",
                                                "action",  "action", "left"};
    EXPECT_EQ(rig.left.calls, leftCalls);
}

TEST(IncomingDrag, PositionsAreTurnedIntoEditorCoordinates)
{
    IncomingRig rig;
    rig.viewMan.originX = 20.0f;
    rig.viewMan.originY = 10.0f;
    rig.viewMan.scale = 2.0f;
    uint32_t effect = ole::kCopy;
    rig.target.DragEnter(&rig.data, 0, 0, 0, effect);
    // The origin is subtracted before the scale divides. For y that is (31 - 10) / 2 = 10.5, which
    // becomes 11. Dividing first would give 100.5 for x instead of 110.5.
    rig.target.DragOver(AM_Platform::DragKey::kShift | AM_Platform::DragKey::kAlt, 241, 31, effect);
    EXPECT_EQ(rig.viewMan.core.x, 111); // (241 - 20) / 2 = 110.5, rounded
    EXPECT_EQ(rig.viewMan.core.y, 11);
    EXPECT_EQ(rig.viewMan.core.modifiers,
              AM_DragDrop::Modifier::kShift | AM_DragDrop::Modifier::kAlt);
}

TEST(IncomingDrag, ADropIsPerformedAndTheSessionEnds)
{
    IncomingRig rig;
    rig.data.files = {"/home/u/a.qxp"};
    uint32_t effect = ole::kCopy | ole::kMove;
    rig.target.DragEnter(&rig.data, 0, 5, 5, effect);
    rig.target.DragOver(0, 5, 5, effect);
    // A drop follows an enter and at least one move, since the effect is chosen during DragOver.
    // The receiver gets the item before it is told that the drag has left.
    rig.target.Drop(&rig.data, 0, 5, 5, effect);
    EXPECT_EQ(effect, ole::kCopy);
    EXPECT_EQ(rig.left.droppedItems, 1u);
    EXPECT_EQ(rig.left.calls.back(), "left");
    EXPECT_EQ(rig.viewMan.endedDrags, 1);
    EXPECT_EQ(rig.viewMan.core.state, SessionCore::kNoDrag);
    EXPECT_TRUE(rig.viewMan.core.contents.items.empty());
    // The description is not left at kCopy after the drop: its image becomes kInvalid.
    EXPECT_EQ(rig.data.description->image, AM_Platform::DropImage::kInvalid);

    // The second drag uses the same target, which shows that the first one left nothing behind.
    // The move still chooses an effect, but a receiver that refuses the drop turns the final
    // answer into kNone.
    rig.left.accept = false;
    rig.target.DragEnter(&rig.data, 0, 5, 5, effect);
    rig.target.DragOver(0, 5, 5, effect);
    rig.target.Drop(&rig.data, 0, 5, 5, effect);
    EXPECT_EQ(effect, ole::kNone);
}

TEST(IncomingDrag, LeavingOrMissingEveryReceiverIsNotAllowed)
{
    IncomingRig rig;
    uint32_t effect = ole::kCopy;
    rig.target.DragEnter(&rig.data, 0, 5, 5, effect);
    // The point lies outside both areas, so the response goes back to the default one and the
    // effect to kNone.
    rig.target.DragOver(0, 500, 500, effect);
    EXPECT_EQ(effect, ole::kNone);
    EXPECT_EQ(rig.viewMan.core.response.message, "Not Allowed");
    // A miss does not end the session: back over the left area, the same drag reaches its receiver
    // again. Only DragLeave ends it.
    rig.target.DragOver(0, 5, 5, effect);
    rig.target.DragLeave();
    EXPECT_EQ(rig.left.calls.back(), "left");
    EXPECT_EQ(rig.viewMan.core.state, SessionCore::kNoDrag);
    EXPECT_EQ(rig.window.loops, 0); // not a drag of the editor's own items
}

// A drag of the editor's own items that leaves its window.
struct OutgoingRig
{
    // Leaving the window with an internal drag runs the whole system drag inside DragLeave,
    // including the window's script. Items and script must therefore be set before this call, and
    // the results can be read as soon as it returns.
    void leaveWindow()
    {
        viewMan.beginInternalDrag(initiator);
        target.DragLeave();
    }
    qxr_test::ViewManDouble viewMan;
    qxr_test::ScriptedWindow window;
    CDropTarget target{viewMan, &window};
    qxr_test::ListInitiator initiator;
    qxr_test::FilePromiser promiser;
};

TEST(OutgoingDrag, PromisedItemsAreMadeForTheDropAndLeaveNoFilesBehind)
{
    OutgoingRig rig;
    rig.initiator.items = {qxr_test::promisedItem(rig.promiser, "Lead.qxp"),
                           qxr_test::promisedItem(rig.promiser, "Bass.qxp")};
    // Whether the files exist is noted inside the script, because they are already removed when
    // leaveWindow returns.
    std::vector<bool> existedDuringDrop;
    rig.window.script = [&](AM_Platform::DragData& data)
    {
        for (const std::string& file : data.files)
            existedDuringDrop.push_back(fs::exists(file));
        data.setValue(AM_Platform::kPerformedDropEffect, ole::kMove);
    };
    rig.leaveWindow();
    ASSERT_EQ(rig.window.loops, 1);
    ASSERT_EQ(rig.window.offeredFiles.size(), 2u);
    EXPECT_EQ(existedDuringDrop, (std::vector<bool>{true, true}));
    EXPECT_EQ(rig.window.offeredEffects, ole::kMove | ole::kCopy | ole::kLink);
    // The parent folder is checked, not just the file, so an empty folder left behind would fail
    // the test too.
    for (const std::string& file : rig.window.offeredFiles)
        EXPECT_FALSE(fs::exists(fs::path(file).parent_path())) << file;
    // The script reports a move, but the files were made only for this drop, so the initiator is
    // not told that its items have moved.
    EXPECT_TRUE(rig.initiator.moved.empty());
    // Each true is followed by a false, so the cursor ends up as it was before the drag.
    EXPECT_EQ(rig.window.cursor, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(rig.viewMan.core.state, SessionCore::kNoDrag);
    EXPECT_FALSE(rig.viewMan.core.inWindowsDrag);
}

TEST(OutgoingDrag, AMoveOfRealFilesToAFileManagerCallsItemsMoved)
{
    qxr_test::TempDir dir;
    OutgoingRig rig;
    const AM_Clipboard::Paths paths = {dir.file("a.qxp"), dir.file("b.qxp")};
    rig.initiator.items = {qxr_test::fileItem(paths)};
    rig.window.script = [](AM_Platform::DragData& data)
    { data.setValue(AM_Platform::kPerformedDropEffect, ole::kMove); };
    rig.leaveWindow();
    // One item carries both paths, so there is one entry in the list, with both paths in it.
    ASSERT_EQ(rig.initiator.moved.size(), 1u);
    EXPECT_EQ(rig.initiator.moved[0].first, paths);
    // The second value tells whether the drop landed in the editor itself. Here it went elsewhere.
    EXPECT_FALSE(rig.initiator.moved[0].second);
    EXPECT_EQ(rig.window.offeredFiles,
              (std::vector<std::string>{dir.file("a.qxp"), dir.file("b.qxp")}));

    // A second drag through the same rig needs a session that was fully reset by the first.
    rig.window.script = [](AM_Platform::DragData& data)
    { data.setValue(AM_Platform::kPerformedDropEffect, ole::kCopy); };
    rig.leaveWindow();
    EXPECT_EQ(rig.initiator.moved.size(), 1u); // a copy moves nothing
}

TEST(OutgoingDrag, ADropBackIntoTheEditorKeepsTheContentsAndReportsDroppedHere)
{
    OutgoingRig rig;
    qxr_test::RecordingReceiver receiver;
    rig.viewMan.areas.push_back({0, 0, 50, 50, &receiver});
    // With moveFirst the receiver answers the drop with a move, and only a move is passed on to
    // the initiator. A copy would leave the moved list empty.
    receiver.moveFirst = true;
    const AM_Clipboard::Paths paths = {"/presets/a.qxp"};
    rig.initiator.items = {qxr_test::fileItem(paths)};
    // These calls reach the target while its own DragLeave is still running. DragEnter must then
    // recognise the running drag and keep the contents, and Drop must not break the state that the
    // outer call still needs.
    rig.window.script = [&](AM_Platform::DragData& data)
    {
        // The windowing system offers the drag to the editor's own window.
        uint32_t effect = ole::kMove | ole::kCopy | ole::kLink;
        rig.target.DragEnter(&data, 0, 10, 10, effect);
        rig.target.DragOver(0, 10, 10, effect);
        rig.target.Drop(&data, 0, 10, 10, effect);
        // The effect set by Drop is handed back as the performed one, as the source of a drag
        // would learn it.
        data.setValue(AM_Platform::kPerformedDropEffect, effect);
    };
    rig.leaveWindow();
    EXPECT_EQ(receiver.droppedItems, 1u); // the editor's own item, not rebuilt
    EXPECT_EQ(rig.viewMan.externalDrags, 0);
    ASSERT_EQ(rig.initiator.moved.size(), 1u);
    EXPECT_TRUE(rig.initiator.moved[0].second);
    EXPECT_EQ(rig.viewMan.core.state, SessionCore::kNoDrag);
}

TEST(OutgoingDrag, AFailingPromiseAbortsTheDragWithTheCursorRestored)
{
    OutgoingRig rig;
    // The failure happens while the promised file is being made, which is before the drag loop, so
    // the loop count stays 0.
    rig.promiser.fail = true;
    rig.initiator.items = {qxr_test::promisedItem(rig.promiser, "Lead.qxp")};
    LogCapture log;
    rig.leaveWindow();
    EXPECT_TRUE(log.contains("ERROR: doDragDrop - drag aborted: the preset cannot be written"));
    EXPECT_EQ(rig.window.loops, 0);
    // The cursor is given back on the failing path as well.
    EXPECT_EQ(rig.window.cursor, (std::vector<bool>{true, false}));
    EXPECT_EQ(rig.viewMan.core.state, SessionCore::kNoDrag);
    EXPECT_TRUE(rig.viewMan.core.contents.items.empty());
    // The promises folder is gone: the next one is made fresh.
    EXPECT_TRUE(fs::is_empty(AM_Clipboard::makePromisesFolder()));
    AM_Clipboard::removePromisesFolder();
    EXPECT_TRUE(rig.viewMan.failures.empty()) << "the promise tells its own user";
}

// A promises folder that cannot be made (a link stands at its place) ends
// the drag before its loop, and the view manager is handed what to tell the
// user who dragged.
TEST(OutgoingDrag, APromisesFolderThatCannotBeMadeIsHandedToTheViewManager)
{
    OutgoingRig rig;
    rig.initiator.items = {qxr_test::promisedItem(rig.promiser, "Lead.qxp")};
    // The folder is made and removed once just to learn its path, so that the link can be put in
    // exactly that place.
    const fs::path folder = AM_Clipboard::makePromisesFolder();
    AM_Clipboard::removePromisesFolder();
    qxr_test::TempDir elsewhere;
    fs::create_symlink(elsewhere.path(), folder);
    LogCapture log;
    rig.leaveWindow();
    EXPECT_EQ(rig.window.loops, 0);
    // The folder is needed before any promise is called in, so no preset is written for a drag
    // that cannot start.
    EXPECT_EQ(rig.promiser.calls, 0);
    EXPECT_EQ(rig.viewMan.failures,
              std::vector<std::string>{"The folder for the dragged files could not be made at '" +
                                       folder.string() + "': File exists. Nothing was dragged."});
    EXPECT_TRUE(fs::is_symlink(folder)) << "what is not the editor's own stays";
    // Removing a symbolic link takes away the link and not the folder it points to. It has to go
    // so that later tests can make the promises folder again.
    fs::remove(folder);
}

TEST(OutgoingDrag, AnItemWithoutPathsAbortsTheDrag)
{
    OutgoingRig rig;
    // The category announces files, but the content is a string. The cast to paths throws, and the
    // drag ends with a log line and a reset session, before any loop.
    AM_Clipboard::Item broken;
    broken.category = AM_Clipboard::kCategoryFiles;
    broken.content = std::string("not paths");
    rig.initiator.items = {broken};
    LogCapture log;
    rig.leaveWindow();
    EXPECT_TRUE(log.contains("ERROR: doDragDrop - drag aborted: bad cast"));
    EXPECT_EQ(rig.window.loops, 0);
    EXPECT_EQ(rig.viewMan.core.state, SessionCore::kNoDrag);
}

} // namespace
