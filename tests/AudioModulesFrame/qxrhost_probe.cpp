// Child program for the end-to-end host checks: a minimal host that creates
// the product's audio manager, drives it with the options given, in order,
// and prints what the manager asks of the host.
//
//   --host-name <name>   setHostName
//   --api <name>         setPluginAPI
//   --engage             engage
//   --option <i>=<v>     setOptionValue
//   --ticks <n>          runs n timer ticks
//   --reset              reset
//   --process            the adapters' per-call latency request
//   --midi <b1,b2,b3>[@<offset>]  hexadecimal bytes; prints "consumed <n>"
//   --dump-queue         swaps the event queue and prints each event as
//                        "type <t> id <i> field1 <f> field2 <f> ts <t>"
//
// Every host callback prints "callback <code> <value>". The log goes to the
// standard error stream.
#include "ProductRig.h"

#include <cstdio>
#include <cstdlib>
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

} // namespace

int main(int argc, char** argv)
{
    qxr_test::TestProduct product;
    product.setHostCallback(&printCallback, nullptr);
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
        else
        {
            std::fprintf(stderr, "unknown command %s\n", command.c_str());
            return 2;
        }
        std::fflush(stdout);
    }
    return 0;
}
