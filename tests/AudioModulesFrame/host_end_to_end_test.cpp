// End-to-end checks in a fresh process: a minimal host drives the product's
// audio manager by host name, options, timer ticks and MIDI bytes and prints
// the host callback's calls and the event queue; the process's exit releases
// the instance records.
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Each call starts a new process, so options, queue and instance records do not carry over between
// runs. The arguments act in the order given.
qxr_test::ProcessResult host(const std::vector<std::string>& args)
{
    return qxr_test::runProcess(QXR_TEST_BIN_DIR "/qxrhost_probe", args, {});
}

TEST(HostEndToEnd, ALatencyChangeIsReportedAtTheNextTick)
{
    const auto result =
        host({"--host-name", "TestHost", "--engage", "--option", "1=0", "--ticks", "1"});
    ASSERT_EQ(result.status, 0) << result.err;
    // Callback calls and queue lines arrive on standard output and log messages on standard error,
    // so the output can be compared whole.
    EXPECT_EQ(result.out, "callback 3 0\n");
    EXPECT_NE(result.err.find("Linux64"), std::string::npos);
    EXPECT_NE(result.err.find("Hostname: 'TestHost'"), std::string::npos);
}

TEST(HostEndToEnd, CubaseHearsOfLatencyOnlyAfterAReset)
{
    const auto quiet =
        host({"--host-name", "Cubase", "--engage", "--option", "1=0", "--ticks", "1"});
    // The arguments match the previous test apart from the host name, yet the tick reports
    // nothing.
    ASSERT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.out, "");
    const auto reported = host({"--host-name", "Cubase", "--engage", "--option", "1=0", "--ticks",
                                "1", "--reset", "--ticks", "1"});
    ASSERT_EQ(reported.status, 0) << reported.err;
    EXPECT_EQ(reported.out, "callback 3 0\n");
    // Processing releases the held report just as a reset does. Four ticks produce a single
    // callback in total.
    const auto processed = host({"--host-name", "Nuendo", "--engage", "--option", "1=0", "--ticks",
                                 "3", "--process", "--ticks", "1"});
    EXPECT_EQ(processed.out, "callback 3 0\n");
}

TEST(HostEndToEnd, MidiBytesAreQueuedWithTheirOffsets)
{
    const auto result = host({"--engage", "--midi", "E0,00,40@5", "--midi", "F8", "--dump-queue"});
    ASSERT_EQ(result.status, 0) << result.err;
    // The data bytes 00 and 40 form the 14-bit value 0x2000, the pitch bend centre, which is
    // queued as 0. The single byte F8 is not consumed and adds no event.
    EXPECT_EQ(result.out, "consumed 3\n"
                          "consumed 0\n"
                          "type 2 id 0 field1 0 field2 0 ts 5\n");
}

TEST(HostEndToEnd, BadDataBytesAndUnengagedInputQueueNothing)
{
    const auto result = host({"--midi", "90,3C,64", "--engage", "--midi", "90,BC,64", "--midi",
                              "92,3C,64@17", "--dump-queue"});
    ASSERT_EQ(result.status, 0) << result.err;
    // Before --engage the note is consumed but not queued. BC has its top bit set and cannot be a
    // data byte, so nothing is consumed. The last message gives channel index 2, note 0x3C = 60
    // and velocity 0x64 = 100.
    EXPECT_EQ(result.out, "consumed 3\n"
                          "consumed 0\n"
                          "consumed 3\n"
                          "type 0 id 2 field1 60 field2 100 ts 17\n");
}

TEST(HostEndToEnd, ProcessExitReleasesTheRecordsAndThePreferences)
{
    const auto result = host({"--engage"});
    ASSERT_EQ(result.status, 0) << result.err;
    const size_t destroyed = result.err.find("AM_InstanceRecs[ i ].preferences == NULL: 0");
    const size_t released = result.err.find("AM_PreferencesAudio::destroy instance destroyed");
    // Both positions must exist before they are compared: npos is the largest value, so a missing
    // second message would otherwise pass as the later one.
    ASSERT_NE(destroyed, std::string::npos) << result.err;
    ASSERT_NE(released, std::string::npos) << result.err;
    EXPECT_LT(destroyed, released);
}

} // namespace
