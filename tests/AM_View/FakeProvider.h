// A fake engine behind the editor-side provider: modules and parameters
// built by the test (matrix modules among them), values kept here, and the
// edits recorded. The tables are complete before a view manager attaches.
#pragma once

#include "AM_View/AM_View_Interface.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace qxr_test
{

// Serves the editor side from parameter tables a test fills in, and logs what the editor sends
// back. A parameter's ID is its position in three parallel stores, for descriptors, float values
// and byte blocks, which addParameter grows together. Reads go through getValuePointer into those
// stores. Edits arrive through view_setParameter, which updates the store, notes the edit as text
// and then passes it to the base class. Gestures and host clicks are logged as they arrive,
// without a call to the base.
class FakeProvider : public AM_View_Interface
{
public:
    // Returns the new module's index.
    int32_t addModule(const char* name)
    {
        ModuleRecord record;
        AM_STD::sprintv(record.info.shortName, "%s", name);
        AM_STD::sprintv(record.info.displayName, "%s", name);
        // Taken before the push, so the index is the position the record is about to get: 0 for
        // the first module.
        record.info.moduleIndex = static_cast<int32_t>(records.size());
        record.flags = kModuleActive;
        records.push_back(record);
        // The base class is given the table again after each change to it; a change to records
        // alone does not go through this call.
        setModuleRecords(records);
        return record.info.moduleIndex;
    }
    void setModuleGroup(int32_t module, int32_t group)
    {
        // at() throws for an index that addModule did not return, negative ones included.
        records.at(static_cast<size_t>(module)).info.groupNumber = group;
        setModuleRecords(records);
    }
    ParamInfo& addParameter(int32_t module, const char* shortName, uint32_t type, float minimum,
                            float maximum, float defaultValue, const char* longName = nullptr)
    {
        // Without a long name the short one serves for both.
        parameters.emplace_back(shortName, longName ? longName : shortName, type, minimum, maximum,
                                defaultValue, "");
        ParamInfo& info = parameters.back();
        // Keeps ID and position equal; the lookups below index the stores with the ID directly.
        info.ParamID = static_cast<uint32_t>(parameters.size() - 1);
        info.moduleIndex = module;
        values.push_back(defaultValue);
        // For a data block the maximum is its size in bytes: 16 gives 16 zero bytes. Other types
        // get an empty block, which is how getValuePointer and view_setParameter tell the two
        // kinds apart.
        blocks.emplace_back(info.isDataBlock() ? static_cast<size_t>(maximum) : 0, '\0');
        return info;
    }
    // A matrix module: "Source", "Via" and rows of the seven fields.
    int32_t addMatrix(const char* name, uint32_t rows)
    {
        // IDs run on from Source: with Source at 0 and Via at 1, row 1 takes 2 to 8 and row 2
        // starts at 9, so Depth2 is 10.
        const int32_t module = addModule(name);
        addParameter(module, "Source", AM_ParamType::kInteger, 0, 40, 0);
        addParameter(module, "Via", AM_ParamType::kInteger, 0, 40, 0);
        static const char* const kFields[] = {"Dest", "Depth", "Curve", "Qntze",
                                              "Rect", "Slew",  "SH"};
        // Rows count from 1 because the number becomes part of the parameter's name, as in Dest1.
        for (uint32_t row = 1; row <= rows; ++row)
        {
            for (const char* field : kFields)
            {
                char shortName[16];
                AM_STD::sprintv(shortName, "%s%d", field, static_cast<int32_t>(row));
                const bool depth = std::string(field) == "Depth";
                // Depth is the one float field and the one with a negative minimum; the other six
                // are integers from 0.
                addParameter(module, shortName,
                             depth ? AM_ParamType::kFloat : AM_ParamType::kInteger,
                             depth ? -100.0f : 0.0f, 1000, 0);
            }
        }
        return module;
    }
    float value(int32_t index) const { return values.at(static_cast<size_t>(index)); }
    // Writes the store directly, so a test can prepare or change a value without adding to edits.
    void setValue(int32_t index, float v) { values.at(static_cast<size_t>(index)) = v; }
    // An unknown name gives ID -1, which at() rejects with an exception, so a misspelt name does
    // not pass as a value of 0.
    float value(const char* module, const char* name) { return value(id(module, name)); }
    void setValue(const char* module, const char* name, float v) { setValue(id(module, name), v); }
    int32_t id(const char* module, const char* name)
    {
        const ParamInfo* info = findParameter(module, name);
        return info ? static_cast<int32_t>(info->ParamID) : -1;
    }

    ParamInfo* getParamInfo(int32_t index, bool) override
    {
        return index >= 0 && static_cast<size_t>(index) < parameters.size()
                   ? &parameters[static_cast<size_t>(index)]
                   : nullptr;
    }
    int32_t getNumParameters(bool) override { return static_cast<int32_t>(parameters.size()); }
    const void* getValuePointer(int32_t index) override
    {
        // An index in missing still has its descriptor and its stored value; just the pointer is
        // withheld.
        if (index < 0 || static_cast<size_t>(index) >= values.size() || missing.count(index) != 0)
            return nullptr;
        std::vector<char>& block = blocks[static_cast<size_t>(index)];
        // Points into the store itself, so a later edit shows through a pointer fetched earlier.
        return block.empty() ? static_cast<const void*>(&values[static_cast<size_t>(index)])
                             : block.data();
    }
    // The bytes of a data-block parameter, to fill.
    std::vector<char>& block(int32_t index) { return blocks.at(static_cast<size_t>(index)); }
    // The bytes of a data-block parameter.
    std::string text(int32_t index) const { return blocks.at(static_cast<size_t>(index)).data(); }
    void view_setParameter(int32_t index, const void* value) override
    {
        std::vector<char>* block =
            index >= 0 && static_cast<size_t>(index) < blocks.size() ? &blocks[index] : nullptr;
        if (value && block && !block->empty())
        {
            // Copies the whole block whatever the text's length, so the caller's buffer must hold
            // at least block->size() bytes.
            std::memcpy(block->data(), value, block->size());
            // strnlen stops at the block's end, so a text that fills the block without a
            // terminator is still noted correctly.
            edits.push_back(std::string(parameters[static_cast<size_t>(index)].shortName) + "='" +
                            std::string(block->data(), strnlen(block->data(), block->size())) +
                            "'");
        }
        else if (value && index >= 0 && static_cast<size_t>(index) < values.size())
        {
            values[static_cast<size_t>(index)] = *static_cast<const float*>(value);
            // std::to_string writes six decimals: 0.5 set on Depth1 is noted as "Depth1=0.500000".
            edits.push_back(std::string(parameters[static_cast<size_t>(index)].shortName) + "=" +
                            std::to_string(values[static_cast<size_t>(index)]));
        }
        // Called last, when the store already holds the new value; a null value reaches the base
        // too, but changes and notes nothing here.
        AM_View_Interface::view_setParameter(index, value);
    }
    // Integer parameters with names show them; others as the base does.
    void getValueString(int32_t index, const float* value, char* text, size_t bytes) override
    {
        const auto found = valueNames.find(index);
        // A null value asks for the text of the stored one.
        const float* shown = value ? value : static_cast<const float*>(getValuePointer(index));
        const ParamInfo* info = getParamInfo(index, false);
        if (found == valueNames.end() || !shown || !info)
        {
            AM_View_Interface::getValueString(index, value, text, bytes);
            return;
        }
        // Names count from the parameter's minimum: with minimum 1, value 3 picks entry 2, the
        // third name. Past the last name the text is "?".
        const auto entry = static_cast<size_t>(*shown - info->minValue);
        AM_STD::sprintvN(text, bytes, "%s",
                         entry < found->second.size() ? found->second[entry].c_str() : "?");
    }
    void setValueNames(int32_t index, std::vector<std::string> names)
    {
        valueNames[index] = std::move(names);
    }
    void hostGesture(int32_t index, bool begin) override
    {
        gestures.push_back((begin ? "begin " : "end ") + std::to_string(index));
    }
    // Every press on a published parameter offered to the host's automation
    // click, by parameter; the host takes the press while hostTakesClicks.
    bool handleParameterMouseDown(int32_t index, uint32_t) override
    {
        // Noted before the answer, so presses the host declines are logged too.
        hostClicks.push_back(index);
        return hostTakesClicks;
    }
    void setSourceNames(const std::vector<std::string>& names)
    {
        // The table travels without its length; one entry beyond the names keeps its initial
        // state. Ownership passes to the base class.
        auto table = std::make_unique<AM_String32[]>(names.size() + 1);
        for (size_t i = 0; i < names.size(); ++i)
            table[i] = names[i].c_str();
        setModSourceNames(std::move(table));
    }

    std::vector<std::string> edits;
    std::vector<std::string> gestures;
    std::vector<int32_t> hostClicks;
    bool hostTakesClicks = false;
    // Parameters whose value pointer is null (the engine has no block).
    std::set<int32_t> missing;

private:
    std::vector<ModuleRecord> records;
    // Deques, because growing one at the end leaves references to its elements valid: the
    // ParamInfo& from addParameter and the value pointers survive later additions.
    std::deque<ParamInfo> parameters;
    std::deque<float> values;
    std::deque<std::vector<char>> blocks;
    std::map<int32_t, std::vector<std::string>> valueNames;
};

} // namespace qxr_test
