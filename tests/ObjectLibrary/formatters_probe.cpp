// Prints the text of every standard value formatter for a fixed table of
// parameter types and values, one line per case:
//   <formatter> <type> <value> [fine] <text>
// "fine" marks cases run with the fine-adjust modifier held on the control
// under the pointer.
#include "AudioModulesFrame/framework/AM_ViewManBase.h"
#include "ObjectLibrary/AM_ValueToStringObject.h"

#include <cstdio>
#include <cstdlib>

namespace
{

// Stands in for the editor that the formatters are handed, answering whether a drag modifier is
// held over the control. One instance serves all cases, with main() setting fine before each call.
class Editor : public AM_ViewManBase
{
public:
    std::optional<uint32_t> getMouseOverDragModifiers() const override
    {
        // Without the modifier the answer is an empty optional, not a modifier value of 0.
        return fine ? std::optional<uint32_t>(1) : std::nullopt;
    }
    bool fine = false;
};

struct Case
{
    const char* formatter;
    uint32_t type;
    // Kept as text so that the output repeats it exactly as written in the table; 5.26 has no
    // exact float and could print differently after conversion.
    const char* value;
    bool fine;
};

// clang-format off
const Case kCases[] = {
    {"generic", 0, "3.99", false},   {"generic", 0, "-3.99", false},
    {"generic", 0, "2.9", false},    {"generic", 1, "0.125", false},
    {"generic", 2, "12.5", false},   {"generic", 5, "-1", false},
    {"generic", 3, "0.5", false},    {"generic", 4, "1", false},
    {"generic", 0x604, "1", false},
    {"ratio", 1, "1.5", false},      {"ratio", 1, "2", false},
    {"ratio", 1, "16", false},       {"ratio", 0, "4.6", false},
    {"ratio", 3, "2", false},
    {"hertz", 1, "999.4", false},    {"hertz", 1, "1000", false},
    {"hertz", 1, "12.345", false},   {"hertz", 1, "9.5", false},
    {"hertz", 1, "150.7", false},    {"hertz", 0, "999.6", false},
    {"hertz", 0, "440", false},      {"hertz", 2, "2500", false},
    {"msec", 1, "0.5", false},       {"msec", 1, "1", false},
    {"msec", 1, "150", false},       {"msec", 1, "2500", false},
    {"msec", 0, "0.4", false},       {"msec", 0, "1499.6", false},
    {"percent", 1, "55.4", false},   {"percent", 1, "5.26", false},
    {"percent", 1, "55.4", true},    {"percent", 1, "5.26", true},
    {"percent", 0, "55.5", false},
    {"mix", 1, "30", false},         {"mix", 1, "30.004", false},
    {"mix", 1, "30.01", false},      {"mix", 1, "30", true},
    {"mix", 0, "30", false},         {"mix", 3, "30", false},
    {"balance", 1, "0", false},      {"balance", 1, "100", false},
    {"balance", 1, "50", false},     {"balance", 1, "25", false},
    {"balance", 1, "75", false},     {"balance", 1, "60", true},
    {"dbval", 1, "-100", false},     {"dbval", 1, "-12", false},
    {"dbval", 1, "3.25", false},     {"dbval", 0, "-6.5", false},
    {"ips", 1, "7.5", false},        {"ips", 1, "15", false},
    {"ips", 1, "60", false},         {"ips", 0, "15", false},
    {"onoff", 0, "0.99", false},     {"onoff", 0, "1", false},
    {"onoff", 0, "-1", false},       {"onoff", 1, "0.5", false},
    {"onetwo", 0, "0", false},       {"onetwo", 0, "2", false},
    {"bipolarUnipolar", 0, "0", false}, {"bipolarUnipolar", 0, "1", false},
    {"empty", 0, "5", false},        {"empty", 1, "5", false},
    {"empty", 3, "5", false},
};
// clang-format on

} // namespace

int main()
{
    // The list is filled by registerStandardFormatters(), which therefore has to run before the
    // first find().
    AM_ValueToStringList list(nullptr);
    list.registerStandardFormatters();
    Editor editor;
    for (const Case& c : kCases)
    {
        AM_ValueToStringObject* formatter = list.find(c.formatter);
        // An unknown name ends the run with exit code 1, after the lines of the earlier cases have
        // been printed.
        if (!formatter)
        {
            std::printf("%s missing\n", c.formatter);
            return 1;
        }
        // A new record for each case, in which the probe sets the type alone.
        ParamInfo info;
        info.type = c.type;
        const float value = std::strtof(c.value, nullptr);
        // Refilled for every case, so a formatter that writes nothing prints "(untouched)" and not
        // the text of the case before.
        char text[kValueTextBytes] = "(untouched)";
        editor.fine = c.fine;
        formatter->valueToString(&editor, &info, &value, text, sizeof text);
        // The type prints in decimal, so 0x604 appears as 1540. "fine " brings its own space,
        // which keeps the other lines free of a double one, and the text comes last because it may
        // contain spaces itself.
        std::printf("%s %u %s %s%s\n", c.formatter, c.type, c.value, c.fine ? "fine " : "", text);
    }
    // Zero means that every formatter was found; the texts are not judged here, only printed.
    return 0;
}
