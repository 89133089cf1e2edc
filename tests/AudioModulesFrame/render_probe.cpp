// Child program for the end-to-end render checks: an engaged audio manager
// with a sample source renders host blocks on a marked audio thread in a
// fresh process (so the renderer's first, traced renders are its own).
//
// Commands:
//   render --blocks 512,100,100,8 [--repeat n] [--out file]
//       renders the blocks (n times over) from a running sample index and
//       prints one line per block: "<n>: <chunks> in=<i> out=<o>", where
//       <chunks> is "64x8" for equal chunks, "64,32" otherwise and "none"
//       for a block without chunks; writes host output 0 as raw 32-bit
//       floats to file.
//   gain --from <percent> --to <percent> --block <n>
//       renders a constant 1.0 with the output level at "from" for one
//       block, then at "to" for two more, and prints per block
//       "block <k>: first <f> last <l> min <m> max <x>".
#include "RenderRig.h"

#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

std::string option(int argc, char** argv, const std::string& name, const std::string& fallback)
{
    for (int i = 2; i + 1 < argc; ++i)
        if (name == argv[i])
            return argv[i + 1];
    return fallback;
}

std::vector<uint32_t> parseBlocks(const std::string& text)
{
    std::vector<uint32_t> blocks;
    size_t at = 0;
    while (at < text.size())
    {
        const size_t comma = text.find(',', at);
        const std::string piece = text.substr(at, comma == std::string::npos ? comma : comma - at);
        blocks.push_back(static_cast<uint32_t>(std::strtoul(piece.c_str(), nullptr, 10)));
        if (comma == std::string::npos)
            break;
        at = comma + 1;
    }
    return blocks;
}

std::string describeChunks(const std::vector<int32_t>& chunks)
{
    if (chunks.empty())
        return "none";
    if (chunks.size() > 1 &&
        std::all_of(chunks.begin(), chunks.end(), [&](int32_t c) { return c == chunks.front(); }))
        return std::to_string(chunks.front()) + "x" + std::to_string(chunks.size());
    std::string text;
    for (int32_t c : chunks)
        text += (text.empty() ? "" : ",") + std::to_string(c);
    return text;
}

int32_t renderOnAudioThread(qxr_test::RenderRig& rig, uint32_t n)
{
    int32_t rendered;
    {
        AM_STD::AudioThreadScope audio;
        rendered = rig.render(n);
    }
    AM_STD::drainLogQueue();
    return rendered;
}

int renderCommand(int argc, char** argv)
{
    const std::vector<uint32_t> blocks = parseBlocks(option(argc, argv, "--blocks", "512"));
    const int repeat = std::atoi(option(argc, argv, "--repeat", "1").c_str());
    const std::string out = option(argc, argv, "--out", "");
    for (uint32_t n : blocks)
        if (n > qxr_test::RenderRig::kMaxBlock)
            return 2;
    qxr_test::RenderRig rig;
    std::vector<float> stream;
    for (int r = 0; r < repeat; ++r)
    {
        for (uint32_t n : blocks)
        {
            renderOnAudioThread(rig, n);
            std::printf("%u: %s in=%d out=%d\n", n, describeChunks(rig.lastChunks()).c_str(),
                        rig.renderer().inLatencyCounter, rig.renderer().outLatencyCounter);
            stream.insert(stream.end(), rig.left.begin(), rig.left.begin() + n);
        }
    }
    if (!out.empty())
    {
        FILE* file = std::fopen(out.c_str(), "wb");
        if (!file)
            return 3;
        const size_t written = std::fwrite(stream.data(), sizeof(float), stream.size(), file);
        std::fclose(file);
        if (written != stream.size())
            return 3;
    }
    return 0;
}

int gainCommand(int argc, char** argv)
{
    const float from = std::strtof(option(argc, argv, "--from", "100").c_str(), nullptr);
    const float to = std::strtof(option(argc, argv, "--to", "50").c_str(), nullptr);
    const auto n = static_cast<uint32_t>(std::atoi(option(argc, argv, "--block", "64").c_str()));
    if (n == 0 || n > qxr_test::RenderRig::kMaxBlock)
        return 2;
    qxr_test::RenderRig rig(qxr_test::SampleSource::Signal::Constant);
    for (int block = 1; block <= 3; ++block)
    {
        rig.setOutputLevel(block == 1 ? from : to);
        renderOnAudioThread(rig, n);
        const auto begin = rig.left.begin();
        const auto end = rig.left.begin() + n;
        std::printf("block %d: first %.9g last %.9g min %.9g max %.9g\n", block, rig.left[0],
                    rig.left[n - 1], *std::min_element(begin, end), *std::max_element(begin, end));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string command = argv[1];
    if (command == "render")
        return renderCommand(argc, argv);
    if (command == "gain")
        return gainCommand(argc, argv);
    return 2;
}
