// Clipboard items (copies, promises, volumes), the private promises folder
// and drop descriptions.
#include "AM_Files/AM_Clipboard.h"
#include "AM_Files/DragDriver.h"
#include "platform/AM_KnownFolders.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = boost::filesystem;

namespace
{

using qxr_test::FilePromiser;
using qxr_test::LogCapture;
using qxr_test::TempDir;

// The copy gets its own values, so naming it "Bass.qxp" leaves "Lead.qxp" in the original. The
// content of a promised item is a plain pointer, so both items lead to the one promiser, which
// must live as long as either item may still be fulfilled.
TEST(ClipboardItem, ACopyIsIndependentButSharesThePromiser)
{
    FilePromiser promiser;
    AM_Clipboard::Item original = qxr_test::promisedItem(promiser, "Lead.qxp");
    original.type = AM_Clipboard::Type::Folders;
    AM_Clipboard::Item copy = original;
    copy.setValue(AM_Clipboard::kDropName, "Bass.qxp");
    EXPECT_EQ(original.getValue(AM_Clipboard::kDropName), "Lead.qxp");
    EXPECT_EQ(copy.getValue(AM_Clipboard::kDropName), "Bass.qxp");
    EXPECT_EQ(copy.getPromiser(), &promiser);
    EXPECT_EQ(copy.type, AM_Clipboard::Type::Folders);
    EXPECT_TRUE(copy.promised);
}

TEST(ClipboardItem, AKeptPromiseIsNotMadeAgain)
{
    TempDir dir;
    FilePromiser promiser;
    AM_Clipboard::Item item = qxr_test::promisedItem(promiser, "Lead.qxp");
    // The path is recorded by hand, so a call count of 0 shows that the answer came from the
    // item's value and not from the promiser.
    item.setValue(AM_Clipboard::kPromisedPath, dir.path());
    EXPECT_EQ(AM_Clipboard::Item::fulfilPromise(item, dir.path()),
              AM_Clipboard::Paths{fs::path(dir.path())});
    EXPECT_EQ(promiser.calls, 0);

    // Asked for a different folder, the same item turns to its promiser: the count goes from 0 to
    // 1 and the path is the new folder plus the drop name. FilePromiser returns that path even
    // when it cannot open the file, so this checks the path and not the file.
    const AM_Clipboard::Paths made = AM_Clipboard::Item::fulfilPromise(item, dir.file("other"));
    EXPECT_EQ(promiser.calls, 1);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0], fs::path(dir.file("other")) / "Lead.qxp");
}

TEST(ClipboardItem, AnItemWithoutPromiserRaisesBadCast)
{
    // The content must match the use made of it: paths are no promiser for fulfilPromise, and text
    // is no list of paths for getPaths.
    AM_Clipboard::Item item = qxr_test::fileItem({"/tmp/a"});
    EXPECT_THROW(AM_Clipboard::Item::fulfilPromise(item, "/tmp"), AM_BadCast);
    item.content = std::string("text");
    EXPECT_THROW((void)item.getPaths(), AM_BadCast);
}

TEST(ClipboardItem, VolumeTestAnswersOnlyForRealFiles)
{
    TempDir dir;
    qxr_test::writeFile(dir.file("a.qxp"), "a");
    qxr_test::writeFile(dir.file("b.qxp"), "b");
    AM_Clipboard::Item files = qxr_test::fileItem({dir.file("a.qxp"), dir.file("b.qxp")});
    // Comparing an optional with true holds only when it has a value and the value is true, so an
    // answer of "unknown" would fail here.
    EXPECT_EQ(AM_Clipboard::Item::isOnSameVolume(files, dir.path()), true);

    FilePromiser promiser;
    const AM_Clipboard::Item promised = qxr_test::promisedItem(promiser, "x");
    EXPECT_EQ(AM_Clipboard::Item::isOnSameVolume(promised, dir.path()), std::nullopt);
    // The copy keeps the two valid paths and changes the category alone, which is enough to get no
    // answer.
    AM_Clipboard::Item other = files;
    other.category = 2;
    EXPECT_EQ(AM_Clipboard::Item::isOnSameVolume(other, dir.path()), std::nullopt);

    // A path whose test fails (it is logged) counts as on the same volume.
    LogCapture log;
    AM_Clipboard::Item missing = qxr_test::fileItem({dir.file("gone.qxp")});
    EXPECT_EQ(AM_Clipboard::Item::isOnSameVolume(missing, dir.path()), true);
    EXPECT_TRUE(log.contains("pathsOnSameVolume"));

    // The category says files but the content is bytes. Such a mismatch is raised, unlike the
    // promised item and the other category, which just give no answer.
    AM_Clipboard::Item bytes;
    bytes.category = AM_Clipboard::kCategoryFiles;
    bytes.content = AM_Clipboard::Bytes{1, 2};
    EXPECT_THROW(AM_Clipboard::Item::isOnSameVolume(bytes, dir.path()), AM_BadCast);
}

TEST(PromisesFolder, GetPromisesFolderAppendsTheName)
{
    // The argument is input and result at once: the name is appended to the path passed in.
    fs::path folder = "/run/user/1000";
    AM_Clipboard::getPromisesFolder(folder);
    EXPECT_EQ(folder, fs::path("/run/user/1000/com.vexo.clipboard-promises"));
}

TEST(PromisesFolder, IsPrivateAndEmptiedByEachCall)
{
    const fs::path first = AM_Clipboard::makePromisesFolder();
    ASSERT_TRUE(fs::is_directory(first));
    // Searching backwards from position 0 can match only at the start, so a result of 0 means
    // "begins with this prefix".
    EXPECT_EQ(first.filename().string().rfind("com.vexo.clipboard-promises-", 0), 0u);
    EXPECT_EQ(first.parent_path().string(), AM_Platform::temporaryFolder().value());
    struct stat status
    {
    };
    // lstat describes the entry itself, so a link at this path would not pass with the mode and
    // owner of its target.
    ASSERT_EQ(::lstat(first.c_str(), &status), 0);
    // The mask drops the file type bits. What is left, 0700, gives access to the owner alone.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_EQ(status.st_uid, ::geteuid());

    qxr_test::writeFile((first / "Lead.qxp").string(), "x");
    // A nested folder beside the file makes sure that emptying works below the top level too.
    fs::create_directories(first / "Bank" / "Sub");
    // The path stays the same within the process while its contents go, so files delivered earlier
    // do not survive a later call.
    const fs::path second = AM_Clipboard::makePromisesFolder();
    EXPECT_EQ(second, first);
    EXPECT_TRUE(fs::is_empty(second));

    AM_Clipboard::removePromisesFolder();
    EXPECT_FALSE(fs::exists(second));
    EXPECT_TRUE(fs::is_empty(AM_Clipboard::makePromisesFolder()));
}

TEST(PromisesFolder, ALinkPlantedAtItsPathIsNeitherFollowedNorRemoved)
{
    TempDir elsewhere;
    qxr_test::writeFile(elsewhere.file("precious.txt"), "keep");
    // Making and removing the folder reveals its path and leaves that path free for the link.
    const fs::path folder = AM_Clipboard::makePromisesFolder();
    AM_Clipboard::removePromisesFolder();
    fs::create_symlink(elsewhere.path(), folder);

    LogCapture log;
    EXPECT_THROW(AM_Clipboard::makePromisesFolder(), fs::filesystem_error);
    EXPECT_TRUE(log.contains("ERROR: makePromisesFolder"));
    AM_Clipboard::removePromisesFolder();
    EXPECT_TRUE(fs::is_symlink(folder));
    EXPECT_EQ(qxr_test::readFile(elsewhere.file("precious.txt")), "keep");

    // This removes the link and not its target. The path is then free again, so the folder can be
    // made as usual.
    fs::remove(folder);
    EXPECT_TRUE(fs::is_directory(AM_Clipboard::makePromisesFolder()));
    AM_Clipboard::removePromisesFolder();
}

// A file delivered for the drop check of a drag that then left without a
// drop stays until the process ends; the folder goes with the process all
// the same, not only when it is empty.
TEST(PromisesFolder, GoesWithTheProcessThatMadeItWhateverItHolds)
{
    // The cleanup happens when a process ends, so it can be seen only from outside, with a second
    // process that prints its folder.
    const auto made = qxr_test::runProcess(QXR_TEST_BIN_DIR "/files_probe", {"leave-promise"}, {});
    ASSERT_EQ(made.status, 0) << made.err;
    // An empty output must stop the test here, since size() - 1 would wrap around in the next
    // line.
    ASSERT_FALSE(made.out.empty());
    const fs::path folder = made.out.substr(0, made.out.size() - 1);
    // Without this check, any other printed text would pass the test below simply by naming no
    // existing file.
    EXPECT_EQ(folder.filename().string().rfind("com.vexo.clipboard-promises-", 0), 0u);
    EXPECT_FALSE(fs::exists(folder)) << folder;
}

TEST(DropDescription, AnEmptyMessageSetsOnlyTheImage)
{
    AM_Platform::DragData data;
    EXPECT_TRUE(AM_Clipboard::setClipboardSymbolAndText(&data, AM_Platform::DropImage::kCopy, "",
                                                        "ignored"));
    ASSERT_TRUE(data.description);
    EXPECT_EQ(data.description->image, AM_Platform::DropImage::kCopy);
    EXPECT_EQ(data.description->insert, "");

    EXPECT_TRUE(AM_Clipboard::setClipboardSymbolAndText(&data, AM_Platform::DropImage::kMove,
                                                        "Move to %1", "Bank"));
    EXPECT_EQ(data.description->message, "Move to %1");
    EXPECT_EQ(data.description->insert, "Bank");
    // Clearing keeps a description in place, with the invalid image and an empty message.
    EXPECT_TRUE(AM_Clipboard::clearClipboardSymbolAndText(&data));
    EXPECT_EQ(data.description->image, AM_Platform::DropImage::kInvalid);
    EXPECT_EQ(data.description->message, "");
}

TEST(DropDescription, TextsAreCutTo259CharactersAndANullObjectFails)
{
    AM_Platform::DragData data;
    std::string longText;
    for (int i = 0; i < 300; ++i)
        longText += "\xC3\xA4"; // two bytes, one character
    AM_Clipboard::setClipboardSymbolAndText(&data, 1, longText, longText);
    // The limit counts characters and not bytes: 300 characters are 600 bytes, and the cut leaves
    // 259 characters in 518 bytes, with none split in half.
    EXPECT_EQ(data.description->message.size(), 2u * 259u);
    EXPECT_EQ(data.description->insert, data.description->message);

    LogCapture log;
    EXPECT_FALSE(AM_Clipboard::setClipboardSymbolAndText(nullptr, 1, "x", ""));
    EXPECT_TRUE(log.contains("ERROR: setClipboardSymbolAndText - DataObject->SetData"));
}

} // namespace
