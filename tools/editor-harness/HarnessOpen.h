// The editor harness's open command and what it shares with the others.
#pragma once

#include <filesystem>
#include <string>

class AM_AGG_Context;
class AM_ViewControl;

struct OpenOptions
{
    std::filesystem::path data;
    std::filesystem::path out;
    bool x11 = false;
    bool hold = false;
    int ticks = 30;
};

// Opens the editor over the product's engine with the data folder, runs the
// ticks and writes frame.png, intercom.txt and tree.txt; 0 on success.
int runOpen(const OpenOptions& options);

// One line per control: its name, type and, with ports, value and
// parameter; children indented.
void dumpTree(AM_ViewControl* control, int depth, std::string& text);

// Writes the premultiplied BGRA pixels as a straight RGBA PNG.
bool writeFrame(const std::filesystem::path& file, const AM_AGG_Context& context);

// The Fonts folder a skin reads: DATA's own when it holds "Vera.ttf", else
// a folder in OUT with Debian's DejaVu Sans as "Vera.ttf"; empty when there
// is neither.
std::filesystem::path fontsFolder(const std::filesystem::path& data,
                                  const std::filesystem::path& out);
