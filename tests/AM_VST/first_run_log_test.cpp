// A first run without the data folder, as a host with several instances of
// the plug-in meets it: the log names the missing folder on the host's
// terminal once, whatever the number of instances, and keeps every repeat
// at the debug level.
#include "ProductPlugin.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "support/LogCapture.h"
#include "support/StandardErrorCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{

using vst_test::ProductPlugin;

const std::string kNoSupport =
    "Error(CustomParamTable::createCrossReference): Could not get App Support Dir.";

size_t occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// A host starts instances one after another, as a validator or a host
// scanning its plug-ins does; each builds the published parameter table
// afresh.
void startInstances(int count)
{
    for (int i = 0; i < count; ++i)
    {
        ProductPlugin plugin;
        ASSERT_NE(plugin.effect, nullptr);
        plugin.start(48000.0f, 512);
    }
}

TEST(FirstRunLog, ManyInstancesNameTheMissingSupportFolderOnceAtTheDefaultLevel)
{
    if (std::getenv(AM_STD::kLogLevelVariable))
        GTEST_SKIP() << AM_STD::kLogLevelVariable << " sets the level";
    {
        qxr_test::StandardErrorCapture terminal;
        startInstances(4);
        const std::string shown = terminal.text();
        // Once here, or not at all when an earlier instance of this
        // process already said it.
        EXPECT_LE(occurrences(shown, kNoSupport), 1u) << shown;
        for (const std::string& line : qxr_test::linesOf(shown))
            EXPECT_LE(AM_STD::levelOfText(line), AM_STD::LogLevel::warning) << line;
    }
    // The debug level still hears every instance.
    qxr_test::LogCapture log;
    startInstances(2);
    EXPECT_EQ(occurrences(log.text(), kNoSupport), 2u) << log.text();
}

} // namespace
