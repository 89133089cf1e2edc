// The scroll bar command of the editor harness.
#include "tools/editor-harness/HarnessScrollBar.h"

#include "AM_View/Controls/AM_ScrollBar.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

namespace EditorHarness
{

namespace
{

int usage()
{
    std::fprintf(stderr, "usage: editor_harness scrollbar --view LENGTH --content LENGTH "
                         "--press Y [--step STEP] [--offset OFFSET]\n");
    return 2;
}

// A finite number: "nan" and "inf" place no bar and no press.
bool readNumber(const std::string& text, float& out)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

} // namespace

int runScrollBar(int argc, char** argv)
{
    std::map<std::string, float> options = {{"--step", 1.0f}, {"--offset", 0.0f}};
    for (int i = 0; i + 1 < argc; i += 2)
    {
        const std::string key = argv[i];
        float value = 0.0f;
        if ((key != "--view" && key != "--content" && key != "--press" && key != "--step" &&
             key != "--offset") ||
            !readNumber(argv[i + 1], value))
            return usage();
        options[key] = value;
    }
    if (argc % 2 != 0 || !options.count("--view") || !options.count("--content") ||
        !options.count("--press"))
        return usage();

    // A bar has a length, its content none below zero, and its offset lies
    // within the content: an offset outside would be printed back as the
    // bar's own.
    if (options["--view"] <= 0.0f || options["--content"] < 0.0f)
        return usage();
    AM_ScrollBar bar;
    bar.frame = {0.0f, 0.0f, 12.0f, options["--view"]};
    bar.track = bar.frame;
    bar.contentLength = options["--content"];
    if (!bar.setStep(options["--step"]) || options["--offset"] < 0.0f ||
        options["--offset"] > bar.maxOffset())
        return usage();
    bar.offset = options["--offset"];
    bool thumbHit = false;
    bar.mouseDown({bar.frame.w * 0.5f, options["--press"]}, thumbHit);
    std::printf("offset %g\n", static_cast<double>(bar.offset));
    return 0;
}

} // namespace EditorHarness
