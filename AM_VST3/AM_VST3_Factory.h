// The VST3 plug-in factory of the library: the maker's record and exactly
// one class, the single-component processor, whose 16-byte identifier ends
// in the plug-in code "vQXR".
//
// Thread: any host thread; the records are built once.
#pragma once

#include "AM_VST3/AM_VST3_AudioEffect.h"

#include <vector>

namespace Steinberg
{

// A 16-byte class identifier, stored as the bytes hosts see.
class FUID
{
public:
    constexpr FUID() = default;
    explicit FUID(const uint8 (&bytes)[16]);
    // Resets the identifier to zeros (its destructor does the same).
    ~FUID();
    const TUID& toTUID() const { return data; }
    bool operator==(const void* tuid) const;

private:
    TUID data = {};
};

// The create function of a class: context is the class's context pointer.
using CreateFunction = FUnknown* (*)(void* context);

// The factory: the factory record and the registered classes, offered as
// the 8-bit, extended and UTF-16 class records.
class CPluginFactory final : public FObject, public IPluginFactory3
{
public:
    explicit CPluginFactory(const PFactoryInfo& info);

    // Stores the class in its three forms; false for a null record.
    bool registerClass(const PClassInfo2* info, CreateFunction create, void* context = nullptr);

    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override { return addRefCount(); }
    uint32 release() override { return releaseCount(); }
    tresult getFactoryInfo(PFactoryInfo* info) override;
    int32 countClasses() override { return static_cast<int32>(classes.size()); }
    tresult getClassInfo(int32 index, PClassInfo* info) override;
    // Creates the class with that identifier and asks it for the interface;
    // the creation reference is dropped afterwards.
    tresult createInstance(FIDString cid, FIDString iid, void** obj) override;
    tresult getClassInfo2(int32 index, PClassInfo2* info) override;
    tresult getClassInfoUnicode(int32 index, PClassInfoW* info) override;
    tresult setHostContext(FUnknown* context) override;

    const char* isA() const override { return "CPluginFactory"; }

private:
    ~CPluginFactory() override;

    struct ClassEntry
    {
        PClassInfo2 info2;
        PClassInfoW infoW;
        CreateFunction create;
        void* context;
    };
    PFactoryInfo factoryInfo;
    std::vector<ClassEntry> classes;
    FUnknown* hostContext = nullptr;
};

} // namespace Steinberg

// The class identifier of the processor.
extern const Steinberg::FUID AM_VST3_ClassID;
// The processor's extended class record, built on first use.
const Steinberg::PClassInfo2& AM_VST3_ClassInfo();

extern "C"
{
    // The VST3 entry: the factory, with one more reference for the caller.
    __attribute__((visibility("default"))) Steinberg::IPluginFactory* GetPluginFactory();
    // Called by hosts after loading and before unloading the library; the
    // first entry and the last exit of nested loads do the work.
    __attribute__((visibility("default"))) bool ModuleEntry(void* handle);
    __attribute__((visibility("default"))) bool ModuleExit();
}
