// Child program for the end-to-end host checks: a minimal host that creates
// the product's audio manager, drives it with the options given, in order,
// and prints what the manager asks of the host.
//
//   --host-name <name>   setHostName
//   --api <name>         setPluginAPI
//   --engage             engage
//   --option <i>=<v>     setOptionValue
//   --pref <key>=<value> setPreference (an audio preference and its option)
//   --ticks <n>          runs n timer ticks
//   --reset              reset
//   --process            the adapters' per-call latency request
//   --midi <b1,b2,b3>[@<offset>]  hexadecimal bytes; prints "consumed <n>"
//   --dump-queue         swaps the event queue and prints each event as
//                        "type <t> id <i> field1 <f> field2 <f> ts <t>"
//   --input impulse@<n>  the next rendered block's host input (both
//                        channels) holds 1.0 at sample n, else 0
//   --render-blocks <a,b,...>  renders host blocks of these lengths through
//                        render(); prints "out <o> in <i>" (the latency
//                        counts) after each and "nonzero <block> <sample>
//                        <value>" for every non-zero left output sample
//   --set <id>=<value>   setParameterValue by internal ID
//   --save <file>        writes the state text (prepareStateInfo, then
//                        fetchStateInfo)
//   --load <file>        setStateInfo (mode 0) with the file's text
//
// The patch is empty but for a module that only records messages, so the
// host input passes to the output. A line state codec ("id=value" lines)
// stands in for the preset formats. Every host callback prints "callback
// <code> <value>". The log goes to the standard error stream.
#include "BlockRig.h"
#include "ProductRig.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace
{

intptr_t printCallback(int32_t code, intptr_t value, void*, intptr_t)
{
    std::printf("callback %d %ld\n", code, static_cast<long>(value));
    std::fflush(stdout);
    return 0;
}

// "E0,00,40@5" into its bytes and offset; false when a byte is not
// hexadecimal or there are more than three.
bool parseMidi(const std::string& text, std::vector<uint8_t>& bytes, int32_t& offset)
{
    const size_t at = text.find('@');
    offset = at == std::string::npos ? 0 : std::atoi(text.c_str() + at + 1);
    const std::string list = text.substr(0, at);
    size_t start = 0;
    while (start <= list.size())
    {
        const size_t comma = list.find(',', start);
        const std::string piece =
            list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        char* end = nullptr;
        const unsigned long value = std::strtoul(piece.c_str(), &end, 16);
        if (piece.empty() || *end != 0 || value > 0xFF)
            return false;
        bytes.push_back(static_cast<uint8_t>(value));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    if (bytes.size() > 3)
        return false;
    bytes.resize(3, 0);
    return true;
}

// The product with the messages module alone in its main loop.
class EmptyPatchProduct : public qxr_test::TestProduct
{
public:
    void createModules() override
    {
        messages = new qxr_test::MessageModule(this, "Msg: Messages");
        addToMainLoop(messages);
    }
};

std::vector<uint32_t> parseBlocks(const std::string& text)
{
    std::vector<uint32_t> blocks;
    std::stringstream list(text);
    std::string piece;
    while (std::getline(list, piece, ','))
        blocks.push_back(static_cast<uint32_t>(std::strtoul(piece.c_str(), nullptr, 10)));
    return blocks;
}

constexpr size_t kHostBlock = 8192;

} // namespace

int main(int argc, char** argv)
{
    EmptyPatchProduct product;
    qxr_test::LineStateCodec codec;
    product.onPostSetup = [&codec](qxr_test::TestProduct& p)
    { p.getParaMan()->setStateCodec(&codec); };
    product.setHostCallback(&printCallback, nullptr);
    std::vector<float> outL(kHostBlock), outR(kHostBlock), inL(kHostBlock), inR(kHostBlock);
    int32_t impulseAt = -1;
    int32_t blockNumber = 0;
    for (int i = 1; i < argc; ++i)
    {
        const std::string command = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : "";
        if (command == "--host-name")
        {
            product.setHostName(value);
            ++i;
        }
        else if (command == "--api")
        {
            product.setPluginAPI(value);
            ++i;
        }
        else if (command == "--engage")
        {
            product.engage();
        }
        else if (command == "--option")
        {
            const std::string pair = value;
            const size_t equals = pair.find('=');
            if (equals == std::string::npos)
            {
                std::fprintf(stderr, "bad option %s\n", value);
                return 2;
            }
            product.setOptionValue(std::atoi(pair.substr(0, equals).c_str()),
                                   static_cast<uint32_t>(std::atoi(pair.c_str() + equals + 1)));
            ++i;
        }
        else if (command == "--pref")
        {
            const std::string pair = value;
            const size_t equals = pair.find('=');
            if (equals == std::string::npos)
            {
                std::fprintf(stderr, "bad preference %s\n", value);
                return 2;
            }
            product.setPreference(pair.substr(0, equals).c_str(), pair.c_str() + equals + 1);
            ++i;
        }
        else if (command == "--ticks")
        {
            for (int t = std::atoi(value); t > 0; --t)
                product.timers.tick();
            ++i;
        }
        else if (command == "--reset")
        {
            product.reset();
        }
        else if (command == "--process")
        {
            product.requestLatencyReport();
        }
        else if (command == "--midi")
        {
            std::vector<uint8_t> bytes;
            int32_t offset = 0;
            if (!parseMidi(value, bytes, offset))
            {
                std::fprintf(stderr, "bad MIDI bytes %s\n", value);
                return 2;
            }
            std::printf("consumed %d\n", product.receiveMidiBytes(bytes.data(), offset));
            ++i;
        }
        else if (command == "--dump-queue")
        {
            product.swapEventQueues();
            AM_EventQueue& queue = product.getEventQueue();
            for (const AM_MidiEvent* e = queue.readBegin(); e != queue.readEnd(); ++e)
                std::printf("type %u id %u field1 %g field2 %g ts %u\n", e->type, e->id,
                            static_cast<double>(e->field1), static_cast<double>(e->field2),
                            e->timestamp);
        }
        else if (command == "--input")
        {
            const std::string input = value;
            if (input.rfind("impulse@", 0) != 0)
            {
                std::fprintf(stderr, "bad input %s\n", value);
                return 2;
            }
            impulseAt = std::atoi(input.c_str() + 8);
            ++i;
        }
        else if (command == "--render-blocks")
        {
            AM_ProcessContext* context = product.getProcessContext();
            if (!context)
            {
                std::fprintf(stderr, "not engaged\n");
                return 2;
            }
            context->setSampleRate(48000.0);
            context->hostOutputs[0] = outL.data();
            context->hostOutputs[1] = outR.data();
            context->hostInputs[0] = inL.data();
            context->hostInputs[1] = inR.data();
            for (uint32_t n : parseBlocks(value))
            {
                if (n > kHostBlock)
                {
                    std::fprintf(stderr, "block too long %u\n", n);
                    return 2;
                }
                std::fill(inL.begin(), inL.end(), 0.0f);
                std::fill(inR.begin(), inR.end(), 0.0f);
                if (impulseAt >= 0 && static_cast<uint32_t>(impulseAt) < n)
                    inL[static_cast<size_t>(impulseAt)] = inR[static_cast<size_t>(impulseAt)] =
                        1.0f;
                impulseAt = -1;
                context->numSamples = n;
                product.render();
                ++blockNumber;
                std::printf("out %d in %d\n", product.getOutputLatencyCount(),
                            product.getInputLatencyCount());
                for (uint32_t j = 0; j < n; ++j)
                    if (outL[j] != 0.0f)
                        std::printf("nonzero %d %u %g\n", blockNumber, j,
                                    static_cast<double>(outL[j]));
            }
            ++i;
        }
        else if (command == "--set")
        {
            const std::string pair = value;
            const size_t equals = pair.find('=');
            if (equals == std::string::npos)
            {
                std::fprintf(stderr, "bad set %s\n", value);
                return 2;
            }
            product.setParameterValue(std::atoi(pair.substr(0, equals).c_str()),
                                      std::strtof(pair.c_str() + equals + 1, nullptr), false);
            ++i;
        }
        else if (command == "--save")
        {
            product.prepareStateInfo(nullptr);
            int32_t size = 0;
            const char* text = product.fetchStateInfo(&size);
            std::ofstream file(value, std::ios::binary | std::ios::trunc);
            if (text)
                file.write(text, size);
            if (!file)
            {
                std::fprintf(stderr, "cannot write %s\n", value);
                return 2;
            }
            ++i;
        }
        else if (command == "--load")
        {
            std::ifstream file(value, std::ios::binary);
            if (!file)
            {
                std::fprintf(stderr, "cannot read %s\n", value);
                return 2;
            }
            const std::string text((std::istreambuf_iterator<char>(file)),
                                   std::istreambuf_iterator<char>());
            product.setStateInfo(text.data(), static_cast<int32_t>(text.size()), 0);
            ++i;
        }
        else
        {
            std::fprintf(stderr, "unknown command %s\n", command.c_str());
            return 2;
        }
        std::fflush(stdout);
    }
    return 0;
}
