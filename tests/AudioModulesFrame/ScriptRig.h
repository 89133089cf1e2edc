// Test stand-ins for PScript: a machine over a keyword manager without a
// patch, with a builder for hand-assembled code; and a patch of module and
// parameter families for the object paths and parameter keywords.
//
// Header-only and free of GoogleTest, so that the probes can use it too.
#pragma once

#include "AudioModulesFrame/framework/AM_PScript.h"
#include "ParamTestPatch.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace qxr_test
{

// A machine over a keyword manager: its own, without a parameter manager
// behind it, or the one given.
struct MachineRig
{
    explicit MachineRig(KeyWordMan* manager = nullptr)
        : machine(AM_ScriptMachine::create(manager ? manager : &keyWords))
    {
    }
    ~MachineRig() { AM_ScriptMachine::destroy(machine); }
    MachineRig(const MachineRig&) = delete;
    MachineRig& operator=(const MachineRig&) = delete;

    // Appends an instruction; returns its index.
    int32_t add(uint8_t opcode, uint8_t a = 0, uint8_t b = 0,
                AM_ScriptOperand operand = AM_ScriptOperand::ofInt(0))
    {
        return machine->emit(opcode, a, b, operand);
    }
    int32_t addInt(uint8_t opcode, uint8_t a, int32_t value)
    {
        return add(opcode, a, 0, AM_ScriptOperand::ofInt(value));
    }
    int32_t addFloat(uint8_t opcode, uint8_t a, float value)
    {
        return add(opcode, a, 0, AM_ScriptOperand::ofFloat(value));
    }
    // A call of a built-in or user function row into float A, int B.
    int32_t addCall(const AM_ScriptFunctionRow& row, uint8_t a, uint8_t b)
    {
        const int32_t at = add(row.signature[0] == 'I' ? AM_ScriptOp::kCallI : AM_ScriptOp::kCallF,
                               a, b, AM_ScriptOperand::ofPointer(row.data));
        machine->code[at].handler = row.handler;
        return at;
    }
    // Starts a user function behind a branch that skips its body: the
    // body is what is appended until endFunction, which adds the RTS.
    AM_Symbol* beginFunction(const char* name, const char* signature)
    {
        auto* symbol = new AM_Symbol(name, 0);
        symbol->count = static_cast<uint32_t>(std::strlen(signature));
        std::strncpy(symbol->signature, signature, sizeof symbol->signature - 1);
        keyWords.addFunction(symbol);
        skip = add(AM_ScriptOp::kBranch);
        symbol->codePosition = static_cast<uint32_t>(machine->InstructionPointer);
        return symbol;
    }
    void endFunction()
    {
        add(AM_ScriptOp::kRTS);
        machine->code[skip].operand = AM_ScriptOperand::ofInt(machine->InstructionPointer - skip);
    }
    const AM_ScriptFunctionRow& builtin(const char* name) { return *keyWords.findFunction(name); }
    // Runs everything appended since the last run.
    void run()
    {
        const int32_t end = machine->InstructionPointer;
        machine->run(ranTo, end);
        ranTo = end;
    }
    AM_ScriptVariable* declare(const char* name, uint32_t baseType, uint32_t length = 0)
    {
        return AM_ScriptVariables::create(machine, name, baseType, length);
    }
    // Compiles and runs a script (the text after its "<?"); the
    // characters consumed.
    int32_t compile(const std::string& script, int32_t line = 1)
    {
        const int32_t used = AM_ScriptMachine::compileAndRun(machine, script.c_str(), line);
        ranTo = machine->InstructionPointer;
        return used;
    }
    // A variable by name, visible or retired.
    AM_ScriptVariable* find(const char* name)
    {
        AM_ScriptVariables& v = machine->variables;
        if (AM_ScriptVariable* visible =
                AM_ScriptVariables::findInList(v.lists[AM_ScriptVariables::listOf(name)], name))
            return visible;
        return AM_ScriptVariables::findInList(v.retired, name);
    }
    float floatValue(const char* name)
    {
        const AM_ScriptVariable* v = find(name);
        return v ? machine->variables.floatValues[v->slot] : -999.0f;
    }
    int32_t intValue(const char* name)
    {
        const AM_ScriptVariable* v = find(name);
        return v ? machine->variables.intValues[v->slot] : -999;
    }
    // The opcodes emitted from index from on.
    std::vector<int> opcodes(int32_t from = 0) const
    {
        std::vector<int> list;
        for (int32_t i = from; i < machine->InstructionPointer; ++i)
            list.push_back(machine->code[i].opcode);
        return list;
    }
    float& floatOf(const AM_ScriptVariable* v) { return machine->variables.floatValues[v->slot]; }
    int32_t& intOf(const AM_ScriptVariable* v) { return machine->variables.intValues[v->slot]; }

    ParamKeyWords keyWords{nullptr};
    AM_ScriptMachine* machine;
    int32_t ranTo = 0;
    int32_t skip = 0;
};

// A module whose data block "Block" has one member, "count", and one
// method, "reset".
class PathBlockModule : public RecordingModule
{
public:
    using RecordingModule::RecordingModule;

    bool readParameterPath(int32_t, const char (*parts)[32], int32_t count, float* out) override
    {
        if (count < 3 || std::strcmp(parts[2], "count") != 0)
            return false;
        *out = memberCount;
        return true;
    }
    bool writeParameterPath(int32_t, const char (*parts)[32], int32_t count, float value) override
    {
        if (count < 3 || std::strcmp(parts[2], "count") != 0)
            return false;
        memberCount = value;
        return true;
    }
    bool callParameterMethod(int32_t, const char (*parts)[32], int32_t count, intptr_t c, void* a,
                             int32_t b) override
    {
        if (count < 3 || std::strcmp(parts[2], "reset") != 0)
            return false;
        calls.push_back(std::to_string(c) + "," + (a ? "a" : "null") + "," + std::to_string(b));
        return true;
    }

    float memberCount = 0.0f;
    std::vector<std::string> calls;
    char block[8] = {};
};

// The parameters of each channel module, by local index.
enum ChannelLocal : int32_t
{
    kChLevel1,
    kChLevel2,
    kChLevel3,
    kChMode,
    kChGain,
    kChMeter,
    kChSend1Amt,
    kChSend2Amt,
    kChTapTime1,
    kChTapTime2,
    kChSel,
    kChRef,
    kChTarget,
    kChShown,
    kChOnly12,
};

// A main loop with three channel modules "Ch1: Chan1" ... "Ch3: Chan3" (a
// module family; only Chan1 and Chan2 have "Only12"), "Bus2: Bus2" (a
// family without member 1), and "Blk: Blocks" with a data block of named
// members. Modules are found by display name: "Chan1", "Blocks".
struct ScriptPatch
{
    ScriptPatch()
    {
        for (int k = 1; k <= 3; ++k)
        {
            ModuleShape shape;
            shape.modOutputs = k == 1 ? 1 : 0;
            shape.params = {
                floatParam("Lv1", "Level1", 0, 100, 10),
                floatParam("Lv2", "Level2", 0, 100, 20),
                floatParam("Lv3", "Level3", 0, 100, 30),
                intParam("Mode", "Mode", 0, 3, 1),
                floatParam("Gain", "Gain", 0, 10, 1).withFlags(0x8000),
                ParamInfo("Met", "Meter", AM_ParamType::kMeter, 0, 1, 0, ""),
                floatParam("S1", "Send1 Amt", 0, 1, 0.25f),
                floatParam("S2", "Send2 Amt", 0, 1, 0.5f),
                floatParam("T1", "Tap Time1", 0, 1000, 100),
                floatParam("T2", "Tap Time2", 0, 1000, 200),
                intParam("Sel", "Sel", 0, 0, 0).withFlags(0x14),
                ParamInfo("Ref", "Ref", AM_ParamType::kReference, -1, 10000, -1, ""),
                floatParam("Tgt", "Target", 0, 1, 0).withFlags(0x8),
                floatParam("Shw", "Shown", 0, 1, 0).withDisplayFlags(0x10),
            };
            if (k < 3)
                shape.params.push_back(floatParam("O12", "Only12", 0, 1, 0));
            shape.paramBytes = 4 * static_cast<int32_t>(shape.params.size());
            const std::string name = "Ch" + std::to_string(k) + ": Chan" + std::to_string(k);
            auto* module = new RecordingModule(&owner, name.c_str(), shape);
            module->storageFor[kChRef] = nullptr;
            channels.push_back(module);
            owner.addToMainLoop(module);
        }
        ModuleShape bus;
        bus.params = {floatParam("X", "X", 0, 1, 0)};
        bus.paramBytes = 4;
        owner.addToMainLoop(new RecordingModule(&owner, "Bus2: Bus2", bus));
        ModuleShape blocks;
        blocks.params = {ParamInfo("Blk", "Block", AM_ParamType::kDataBlock, 0, 8, 0, ""),
                         floatParam("Pl", "Plain", 0, 1, 0)};
        blocks.paramBytes = 8;
        blockModule = new PathBlockModule(&owner, "Blk: Blocks", blocks);
        blockModule->storageFor[0] = blockModule->block;
        owner.addToMainLoop(blockModule);
        owner.engage();
    }

    AM_ParaMan& manager() const { return *owner.paraMan; }
    ParamKeyWords& keyWords() const { return *owner.paraMan->getKeyWords(); }
    // The ID of a module's parameter by the module's index in channels
    // (or the block module for -1) and its local index.
    int32_t id(int channel, int32_t local) const
    {
        const AM_AudioObject* module =
            channel < 0 ? static_cast<AM_AudioObject*>(blockModule) : channels[channel];
        return const_cast<AM_AudioObject*>(module)->getParameterBase() + local;
    }
    float value(int channel, int32_t local) const
    {
        return owner.paraMan->getParameterValue(id(channel, local), false);
    }

    ParamTestOwner owner;
    std::vector<RecordingModule*> channels;
    PathBlockModule* blockModule = nullptr;
};

} // namespace qxr_test
