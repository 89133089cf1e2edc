// The InterCom subjects the view manager answers (audio preference reports,
// the boxes the audio side raises, the clipboard requests), the typed-key
// message and the hint text broadcast.
#include "AM_View/TickRig.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace
{

using qxr_test::LogCapture;
using qxr_test::PaintProbe;
using qxr_test::TickRig;

// Fixture for messages handed straight to the view manager through receiveCom and receiveMessage.
// The tests read the effects from the preference store, the recorder's sent messages, the log, the
// modal boxes and the probes.
class InterComSubjects : public TickRig
{
protected:
    const char* audioPreference(const char* key)
    {
        // Null means that no value is stored under the key, which is how a dropped report is told
        // from a stored one.
        return viewMan().getPreference("AudioPrefs", key, 0);
    }
};

// One report body and the key and value it must be split into.
struct ReportCase
{
    const char* body;
    const char* key;
    const char* value;
};

TEST_F(InterComSubjects, AnAudioPreferenceReportIsStoredQuietly)
{
    // The listeners are in place before the first report, so the zero count below also covers
    // whatever they would send when a value changes.
    viewMan().registerViewsPreferenceListeners();
    // The split is at the first colon, so "A:B:C" gives key A and value "B:C". The third case
    // reports the first key again, and SMOOTH must replace LIGHT.
    const ReportCase cases[] = {
        {"SmoothMidiCtrls:LIGHT", "SmoothMidiCtrls", "LIGHT"},
        {"A:B:C", "A", "B:C"},
        {"SmoothMidiCtrls:SMOOTH", "SmoothMidiCtrls", "SMOOTH"},
    };
    for (const ReportCase& c : cases)
    {
        SCOPED_TRACE(c.body);
        recorder().sent.clear();
        viewMan().receiveCom("COM_AUDIO_PREF_STATE_REPORT", c.body);
        ASSERT_NE(audioPreference(c.key), nullptr);
        EXPECT_STREQ(audioPreference(c.key), c.value);
        EXPECT_EQ(recorder().sentWith("COM_SET_AUDIO_PREF"), 0u) << "not sent back";
    }
}

// The audio side reports the value it engaged with; another host may have
// saved another one since. The editor shows the audio side's value, but its
// next save (any choice, or closing the editor) keeps the file's: only a
// choice made here replaces what another host saved.
TEST_F(InterComSubjects, AReportedValueNeverOverwritesTheFilesValue)
{
    const std::string file = support("com.vexo.QuintarXR.Preferences.txt");
    // The file's OFF is loaded first, so the report then replaces a value in memory that came from
    // the file.
    writePreferences({"AudioPrefs:SmoothMidiCtrls:OFF"});
    viewMan().readPreferences();
    viewMan().registerViewsPreferenceListeners();
    viewMan().receiveCom("COM_AUDIO_PREF_STATE_REPORT", "SmoothMidiCtrls:LIGHT");
    EXPECT_STREQ(audioPreference("SmoothMidiCtrls"), "LIGHT");

    // Saving an unrelated preference rewrites the file while memory holds LIGHT, so writing out
    // the values in memory as they are would lose OFF.
    ASSERT_TRUE(viewMan().setUserPreference("AllViews", "Graphics Gamma", "dark", 0, 1));
    std::string text = qxr_test::readFile(file);
    EXPECT_NE(text.find("AudioPrefs:SmoothMidiCtrls:OFF"), std::string::npos) << text;
    EXPECT_NE(text.find("AllViews:Graphics Gamma:dark"), std::string::npos) << text;

    // Chosen here, the reported value is saved like any other choice.
    ASSERT_TRUE(viewMan().setUserPreference("AudioPrefs", "SmoothMidiCtrls", "LIGHT", 0, 3));
    text = qxr_test::readFile(file);
    // LIGHT was already the value in memory, so a save that skipped choices equal to the current
    // value would leave OFF in the file.
    EXPECT_NE(text.find("AudioPrefs:SmoothMidiCtrls:LIGHT"), std::string::npos) << text;
}

TEST_F(InterComSubjects, AReportWithoutADelimiterIsLoggedAndDropped)
{
    LogCapture log;
    viewMan().receiveCom("COM_AUDIO_PREF_STATE_REPORT", "NoDelimiterHere");
    EXPECT_TRUE(
        log.contains("error: AM_PreferencesAudio::decodeAudioPreferenceStateIntercomMessage "
                     "no delimiter ':' found"));
    EXPECT_TRUE(log.contains(
        "AM_ViewMan::receiveCom failed to parse COM_AUDIO_PREF_STATE_REPORT NoDelimiterHere"));
    EXPECT_EQ(audioPreference("NoDelimiterHere"), nullptr);
}

TEST_F(InterComSubjects, TheAudioSidesBoxesAreQueuedWithTheirTexts)
{
    topControl();
    viewMan().receiveCom("COM_LATENCY_EMERGENCY", "reset");
    viewMan().receiveCom("COM_WAVETABLE_MISSING", "Bells.vxm");
    viewMan().receiveCom("COM_WARNING_DIALOG", "careful");
    // Besides raising its box, the latency message stores this preference and, like a report, does
    // not send it back to the audio side.
    EXPECT_STREQ(audioPreference("BaseLatencyBuffer16"), "YES");
    EXPECT_EQ(recorder().sentWith("COM_SET_AUDIO_PREF"), 0u);
    ASSERT_EQ(viewMan().getQueuedModalBoxCount(), 3u);

    // The boxes come up in the order their messages arrived. The wavetable's name is set into a
    // fixed text, the warning's body is the whole message, and the latency box does not show its
    // body "reset".
    const struct
    {
        const char* headline;
        std::string message;
    } expected[] = {
        {"Base Latency Reset",
         "'Base Latency' was reset to the default setting of '16 samples' due to your host "
         "sending irregular buffer sizes.\n\nFor more information refer to the manual section "
         "Configuration > Audio > Base Latency\n"},
        {"File Missing",
         "Wavetable file 'Bells.vxm' could not be found in preset or wavetable directory. Maybe "
         "it was moved or renamed.\nPlease check wavetable settings."},
        {"Warning", "careful"},
    };
    for (const auto& box : expected)
    {
        // A tick brings up the next queued box. The command at the end of each pass clears the
        // current one, so that the following tick can show its successor.
        tick();
        AM_View_IModalMessageBox* shown = viewMan().getCurrentModalBox();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->getHeadline(), box.headline);
        EXPECT_EQ(shown->getMessage(), box.message);
        EXPECT_EQ(shown->getConfirmText(), "OK");
        viewMan().performCommand(AM_fourCharCode("mmCC"), nullptr);
    }
}

// The message is cut to its 1,023 bytes between letters: a name of
// two-byte letters whose cut falls inside one ends before that letter.
TEST_F(InterComSubjects, AnOverlongWavetableNameIsCutWithTheMessage)
{
    topControl();
    std::string letters;
    for (int i = 0; i < 2500; ++i)
        letters += "\xC3\xA4";
    // The text before the name takes 16 bytes, which leaves 1007. Single-byte letters fill them
    // all, giving 1023; two-byte letters fit 503 times, which is 1006 bytes and a message of 1022.
    for (const auto& [name, bytes] :
         {std::pair{std::string(5000, 'w'), size_t{1023}}, std::pair{letters, size_t{1022}}})
    {
        viewMan().receiveCom("COM_WAVETABLE_MISSING", name.c_str());
        tick();
        ASSERT_NE(viewMan().getCurrentModalBox(), nullptr);
        const std::string message = viewMan().getCurrentModalBox()->getMessage();
        EXPECT_EQ(message.size(), bytes);
        // The message must end in a whole letter of the name, so the closing quote and the
        // sentence after it are cut off too.
        EXPECT_EQ(message.substr(message.size() - 2), name.substr(0, 2));
        viewMan().performCommand(AM_fourCharCode("mmCC"), nullptr);
    }
}

TEST_F(InterComSubjects, ClipboardTextIsCutTo959Characters)
{
    viewManager().clipboard = std::string(1000, 'c');
    LogCapture log;
    viewMan().receiveCom("REQUEST_STRING_FROM_CLIPBOARD", "TextField");
    EXPECT_TRUE(log.contains("Error: got more text from clipboard than i can handle (1000 chars). "
                             "Will cut after 959 chars."));
    ASSERT_EQ(recorder().sentWith("STRING_FROM_CLIPBOARD_PASTED"), 1u);
    // The body of the request names the receiver: "TextField" comes back as the addressee of the
    // pasted text.
    EXPECT_EQ(recorder().sent.back().addressees, "TextField");
    EXPECT_EQ(recorder().sent.back().body, std::string(959, 'c'));

    // A cut never splits a character.
    viewManager().clipboard = std::string(958, 'c') + "\xC3\xA9" + "tail";
    viewMan().receiveCom("REQUEST_STRING_FROM_CLIPBOARD", "TextField");
    // The limit counts bytes: byte 959 is the first half of the two-byte letter, so the whole
    // letter is dropped and 958 remain.
    EXPECT_EQ(recorder().sent.back().body, std::string(958, 'c'));

    viewMan().receiveCom("COPY_STRING_TO_CLIPBOARD", "copied");
    EXPECT_EQ(viewManager().clipboard, "copied");
    viewManager().clipboardWritable = false;
    viewMan().receiveCom("COPY_STRING_TO_CLIPBOARD", "lost");
    EXPECT_TRUE(log.contains("copyTextToClipboard didn't work"));
    // An unknown subject and null pointers only have to return; nothing is checked after them.
    viewMan().receiveCom("NO_SUCH_SUBJECT", "ignored");
    viewMan().receiveCom(nullptr, nullptr);
}

TEST_F(InterComSubjects, MessageSeventySixTypesAKeyWithItsModifiers)
{
    // Leading signs are modifiers and the character after them is the key: '@' adds 8 and '^' adds
    // 1, so "@^u" gives 9. A repeated sign counts once, as "^^A" gives 1 and not 2.
    const struct
    {
        const char* text;
        int32_t key;
        uint32_t modifiers;
    } cases[] = {{"@^u", 'u', 9}, {"x", 'x', 0}, {"^^A", 'A', 1}, {"@@7", '7', 8}};
    for (const auto& c : cases)
        viewMan().receiveMessage(nullptr, AM_ViewMsg::kTypeKey, 0, const_cast<char*>(c.text));
    ASSERT_EQ(viewManager().keys.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(viewManager().keys[i].first, cases[i].key);
        EXPECT_EQ(viewManager().keys[i].second, cases[i].modifiers);
    }
    // Signs with no character after them name no key, and a null text is ignored as well.
    viewMan().receiveMessage(nullptr, AM_ViewMsg::kTypeKey, 0, const_cast<char*>("@^"));
    viewMan().receiveMessage(nullptr, AM_ViewMsg::kTypeKey, 0, nullptr);
    EXPECT_EQ(viewManager().keys.size(), 4u) << "no key, nothing typed";
}

TEST_F(InterComSubjects, AnsweringMessageThirtyThreeCallsTheSenderBack)
{
    PaintProbe& pane = root();
    PaintProbe& asker = probe(pane, {0, 0, 10, 10});
    viewMan().receiveMessage(&asker, AM_Msg::kAnswerBack, 51, nullptr);
    ASSERT_FALSE(asker.messages.empty());
    // The number sent with the request, 51, comes back first in the pair, and the answer reaches
    // the sender within the call, without a tick.
    EXPECT_EQ(asker.messages.back(), (std::pair<uint32_t, uint32_t>{51, 33}));
}

TEST_F(InterComSubjects, TheSameHintTwiceOnlyAnnouncesItAgain)
{
    PaintProbe& pane = root();
    PaintProbe& display = probe(pane, {0, 0, 10, 10});
    viewMan().setHintText("Cutoff");
    viewMan().setHintText("Cutoff");
    viewMan().setHintText("Resonance");
    using Hint = std::pair<uint32_t, std::string>;
    // The first number is 1 when a hint is shown and 0 when it is withdrawn. Repeating "Cutoff"
    // sends another 1 with no 0 before it; "Resonance" first withdraws the old text, then
    // announces itself.
    EXPECT_EQ(display.hints,
              (std::vector<Hint>{{1, "Cutoff"}, {1, "Cutoff"}, {0, "Cutoff"}, {1, "Resonance"}}));
    // The string passed in is gone after this statement, so the 31 characters read back must come
    // from the view manager's own copy.
    viewMan().setHintText(std::string(40, 'h').c_str());
    EXPECT_EQ(std::string(viewMan().getHintText()), std::string(31, 'h'));
}

} // namespace
