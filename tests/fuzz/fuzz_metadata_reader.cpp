// Feeds arbitrary bytes to the metadata block readers, the file-type key
// reader and the tuning file reader.
#include "modules/AM_TuningFile.h"
#include "presets/AM_MetadataReader.h"
#include "presets/AM_PresetFileType.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace
{

// Adds the sizes of the reported views to a running count, which also steers the parse through
// oneValuePerGroup.
class CountingDelegate : public AM_Parser::Delegate
{
public:
    void number(int32_t) override { ++events; }
    void key(std::string_view key) override { events += key.size(); }
    void group(std::string_view, std::string_view group, std::optional<std::string_view>) override
    {
        events += group.size();
    }
    void value(std::string_view, std::string_view, std::string_view value,
               std::optional<std::string_view> qualifier, int32_t) override
    {
        events += value.size() + (qualifier ? qualifier->size() : 0);
    }
    void end() override { ++events; }
    // The answer follows the parity of the count so far, so it can change during one parse: after
    // a single five-byte key it is true, after one more number it is false.
    bool oneValuePerGroup() override { return (events & 1) != 0; }
    bool requiresOpener() override { return false; }
    void hidden(int32_t) override { ++events; }
    size_t events = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The view has no terminator: every reader must stay inside it.
    const std::vector<char> bytes(data, data + size);
    const std::string_view view(bytes.data(), bytes.size());
    CountingDelegate delegate;
    AM_Parser::parse(view, delegate);
    AM_Parser::parseMeta(bytes.data(), bytes.size());
    for (const char* key : {"Bank:", "Author:", "Description:"})
    {
        int32_t offset = 0;
        const int32_t length = findMetaValue(key, view, &offset);
        // The sign is tested before the cast, which would turn -1 into a huge size. A value may
        // end exactly at the end of the input: offset 6 with length 4 passes for 10 bytes.
        if (length < 0 || static_cast<size_t>(offset) + static_cast<size_t>(length) > size)
            std::abort();
    }
    std::string module;
    std::string product;
    readPresetProductAndModule(view, &module, &product);
    AM_Parser::TypeScanResult result;
    AM_Parser::scanFileType(result, "x.qxp", view, "Quintar", "Osc1", true, true);

    std::string text(view);
    // The 600 spare zeros keep the buffer longer than the 512 limit even for empty input, and
    // terminate the text.
    std::vector<char> buffer(text.size() + 600, 0);
    std::memcpy(buffer.data(), text.c_str(), text.size());
    // Empty input has no first byte to read, so it uses 0.
    convertToUtf8Limited(buffer.data(), 512, size > 0 ? data[0] % 4 : 0);
    if (std::strlen(buffer.data()) >= 512)
        std::abort();
    float table[kTuningNotes];
    // This reader gets no length, so it needs the terminated copy instead of the view.
    AM_parseTuningFile(table, text.c_str());
    return 0;
}
