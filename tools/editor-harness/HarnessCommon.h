// What the editor harness's commands share: the host that writes down the
// edits it hears of, sizes of the command line and the modifier letters of
// scripts.
#pragma once

#include "AM_View/AM_Base_View_Interface.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace EditorHarness
{

// The host's side of the edits, one line each; a VST2 host hears
// setParameterAutomated with the value printed as a float. Other lines of
// the host's (size requests) go to the same file through note.
class RecordingHost : public AM_View_HostEdits
{
public:
    explicit RecordingHost(const std::filesystem::path& file) : out(file) {}
    void beginEdit(int32_t published) override;
    void performEdit(int32_t published, double normalised) override;
    void endEdit(int32_t published) override;
    void note(const std::string& line) { out << line << "\n"; }
    bool vst2 = false;

private:
    std::ofstream out;
};

// A size written "WxH", both whole numbers from 1 to most; false for
// anything else ("320x160.5", "320x160px", "0x10"), which would otherwise
// be cut to the numbers it starts with.
bool readSize(const std::string& text, int most, int& width, int& height);

// The modifier word of letters: s Shift, r the secondary button, c Control,
// a Alt; false for another letter.
bool modifierWord(const std::string& letters, uint32_t& modifiers);

} // namespace EditorHarness
