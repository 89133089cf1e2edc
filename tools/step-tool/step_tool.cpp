// The step tool: runs one command of the step editor's menu over the steps
// given on the command line and prints the shown steps to standard output.
//
//   step_tool --steps 0.5,0.9,-0.9,-0.5 [--count N] [--select 1,3] --cmd Straighten
//
// The step count defaults to the number of steps given; --select makes the
// listed steps the active selection. Copy and Paste are refused: the
// clipboard they share lives in the editor. Exit status 0 on success, 2 for
// bad arguments (with a line on standard error).
#include "AM_View/Controls/AM_View_StepRow.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

int usage(const char* problem)
{
    std::fprintf(stderr, "step_tool: %s\n", problem);
    std::fprintf(stderr, "usage: step_tool --steps V,V,... [--count N] [--select I,I,...] "
                         "--cmd COMMAND\n");
    return 2;
}

// Reads a comma-separated list of finite numbers; false on anything else
// ("nan" and "inf" included: no step or step number has such a value).
bool readList(const std::string& text, std::vector<double>& out)
{
    size_t at = 0;
    while (at <= text.size())
    {
        const size_t comma = text.find(',', at);
        const std::string piece =
            text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        char* end = nullptr;
        errno = 0;
        const double v = std::strtod(piece.c_str(), &end);
        if (piece.empty() || errno != 0 || !end || *end != '\0' || !std::isfinite(v))
            return false;
        out.push_back(v);
        if (comma == std::string::npos)
            break;
        at = comma + 1;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<double> steps;
    std::vector<double> selected;
    std::string command;
    long count = 0;
    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];
        if (i + 1 >= argc)
            return usage("an option without its value");
        const std::string value = argv[++i];
        if (option == "--steps" && !readList(value, steps))
            return usage("--steps wants numbers separated by commas");
        // A step holds -1 to 1: a value beyond would be cut to the end of
        // the range without a word.
        if (option == "--steps" &&
            std::any_of(steps.begin(), steps.end(), [](double v) { return v < -1.0 || v > 1.0; }))
            return usage("--steps wants values from -1 to 1");
        else if (option == "--select" && !readList(value, selected))
            return usage("--select wants step numbers separated by commas");
        else if (option == "--cmd")
            command = value;
        else if (option == "--count")
        {
            char* end = nullptr;
            count = std::strtol(value.c_str(), &end, 10);
            if (!end || *end != '\0' || count < 1 || count > AM_StepRow::kMaxSteps)
                return usage("--count wants a number from 1 to 128");
        }
        else if (option != "--steps" && option != "--select")
            return usage(("unknown option " + option).c_str());
    }
    if (steps.empty() || steps.size() > static_cast<size_t>(AM_StepRow::kMaxSteps))
        return usage("--steps wants 1 to 128 values");
    const int32_t number = AM_StepCommands::commandForText(command.c_str());
    if (number == 0)
        return usage(("unknown command '" + command + "'").c_str());
    // The clipboard lives in the editor's process; here Paste would find it
    // empty and change nothing, and Copy would keep nothing.
    if (number == AM_StepCommands::kCopy || number == AM_StepCommands::kPaste)
        return usage("Copy and Paste need the editor's clipboard");

    AM_PlainStepRow owner;
    AM_StepRow& row = owner.row;
    for (size_t i = 0; i < steps.size(); ++i)
        row.values[i] = static_cast<float>(steps[i]);
    row.clampValues();
    row.stepCount = count > 0 ? static_cast<int32_t>(count) : static_cast<int32_t>(steps.size());
    for (double s : selected)
    {
        // A step past the count is not shown: selecting it alone would make
        // the command change nothing.
        if (s < 0 || s >= row.stepCount || s != std::floor(s))
            return usage("--select wants whole step numbers below the step count");
        row.selected[static_cast<int32_t>(s)] = 1;
    }
    row.selectionActive = !selected.empty();
    row.copyToPressCopy();
    if (number == AM_StepCommands::kSpectralize)
        AM_StepCommands::spectralize(owner);
    else
        AM_StepCommands::runValueCommand(owner, number);
    for (int32_t i = 0; i < row.stepCount; ++i)
        std::printf(i == 0 ? "%g" : " %g", static_cast<double>(row.values[i]));
    std::printf("\n");
    return 0;
}
