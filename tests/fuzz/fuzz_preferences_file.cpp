// Feeds arbitrary bytes, as the preferences file of the product in the
// Support folder of a private data folder, to the reader, into a store that
// keeps records as the editor's does (one record per section, key and id,
// texts cut to 31 bytes). Reading never touches the file, and a store
// record that no statement of the file names keeps its value; what the
// reader took is saved by the product's writer and must read back to the
// same records and author, and the save of those must be written the same.
#include "ObjectLibrary/AM_Preferences.h"
#include "fuzz/FuzzFiles.h"
#include "platform/AM_ConfigValues.h"
#include "platform/AM_Environment.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{

// One record per section, key and id in the order first set, as the
// editor's store keeps them.
class Store : public AM_IPreferencesStorage
{
public:
    bool setPreference(const char* section, const char* key, const char* value, int32_t id,
                       int32_t kind, bool) override
    {
        if (AM_PrefRec* record = find(section, key, id))
        {
            AM_Preferences::copyField(record->value, value);
            return true;
        }
        records.push_back(std::make_unique<AM_PrefRec>(section, key, value, id, kind));
        if (records.size() > 1)
            records[records.size() - 2]->next = records.back().get();
        return true;
    }
    const char* getPreference(const char* section, const char* key, int32_t id) override
    {
        const AM_PrefRec* record = find(section, key, id);
        return record ? record->value.c_str() : nullptr;
    }
    void setAuthor(const char* text) override { AM_Preferences::setAuthor(text); }

    AM_PrefRec* find(const char* section, const char* key, int32_t id)
    {
        AM_String32 s, k;
        AM_Preferences::copyField(s, section);
        AM_Preferences::copyField(k, key);
        for (const auto& record : records)
            if (record->id == id && std::strcmp(record->section.c_str(), s.c_str()) == 0 &&
                std::strcmp(record->key.c_str(), k.c_str()) == 0)
                return record.get();
        return nullptr;
    }
    const AM_PrefRec* first() const { return records.empty() ? nullptr : records[0].get(); }
    // "id|section|key|value" of every record, one a line.
    std::string text() const
    {
        std::string out;
        for (const auto& r : records)
            out += std::to_string(r->id) + "|" + r->section.c_str() + "|" + r->key.c_str() + "|" +
                   r->value.c_str() + "\n";
        return out;
    }

    std::vector<std::unique_ptr<AM_PrefRec>> records;
};

struct Rig
{
    Rig()
    {
        const std::string root = qxr_fuzz::makeTempFolder("fuzz_preferences_");
        AM_setEnvironment("XDG_CONFIG_HOME", (root + "/config").c_str());
        AM_Platform::setMachineConfigRoot(root + "/machine");
        const std::string data = root + "/QuintarXR.data";
        std::filesystem::create_directories(data + "/Support");
        std::filesystem::create_directories(data + "/Data");
        if (!AM_Platform::writeConfigValue(AM_Platform::ConfigScope::User, "VEXO/QuintarXR",
                                           "DataPath", data))
            qxr_fuzz::fail("cannot point the data path at the folder");
        file = data + "/Support/" + AM_Preferences::preferencesFileName(product);
    }

    AM_ProductNames product{"vexo", "QuintarXR", "QuintarXR", ""};
    std::string file;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Rig& r = qxr_fuzz::shared<Rig>();
    const std::string input(reinterpret_cast<const char*>(data), size);
    qxr_fuzz::writeWhole(r.file, data, size);
    AM_Preferences::clearAuthor();
    Store store;
    store.setPreference("Fuzz", "Sentinel", "kept", 7, 0, false);
    AM_Preferences::readPreferencesFile(r.product, store);
    if (qxr_fuzz::readWhole(r.file) != input)
        qxr_fuzz::fail("reading changed the file", input);
    if (input.find("Sentinel") == std::string::npos &&
        std::strcmp(store.getPreference("Fuzz", "Sentinel", 7), "kept") != 0)
        qxr_fuzz::fail("a record no statement names changed", input);

    // What was taken is saved and read back as it was.
    const std::string author = AM_Preferences::getAuthor();
    if (!AM_Preferences::writePreferencesFile(
            AM_Preferences::preferencesFileName(r.product).c_str(), store.first(), r.product,
            author.c_str()))
        qxr_fuzz::fail("the records read cannot be saved", input);
    const std::string written = qxr_fuzz::readWhole(r.file);
    AM_Preferences::clearAuthor();
    Store again;
    AM_Preferences::readPreferencesFile(r.product, again);
    if (again.text() != store.text())
        qxr_fuzz::fail("the saved records do not read back the same",
                       input + "\n--- read\n" + store.text() + "--- saved\n" + written +
                           "--- read back\n" + again.text());
    if (author != AM_Preferences::getAuthor())
        qxr_fuzz::fail("the saved author does not read back the same",
                       author + " -> " + AM_Preferences::getAuthor());
    if (!AM_Preferences::writePreferencesFile(
            AM_Preferences::preferencesFileName(r.product).c_str(), again.first(), r.product,
            author.c_str()) ||
        qxr_fuzz::readWhole(r.file) != written)
        qxr_fuzz::fail("the save of what was read back is not written the same",
                       written + "\n---\n" + qxr_fuzz::readWhole(r.file));
    return 0;
}
