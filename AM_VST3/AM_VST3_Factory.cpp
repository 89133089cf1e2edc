// The VST3 factory, the class record and the library's VST3 entry points.
#include "AM_VST3/AM_VST3_Factory.h"

#include "AM_VST3/AM_VST3_Processor.h"
#include "AM_VST3/AM_VST3_Text.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Guard.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Mutex.h"

#include <atomic>
#include <cstring>
#include <mutex>

using namespace Steinberg;

namespace
{

// Builds the library's one VST3 factory on demand and answers the host's questions about its
// class. GetPluginFactory creates the factory, registers the class record together with the
// processor's create function and hands out a reference. The host then reads the class records by
// index and passes a class identifier to createInstance, which runs the stored create function.
// ModuleEntry and ModuleExit count the loads, and the exit that leaves the count at zero drops the
// library's own reference to the factory.
constexpr uint8 kClassIDBytes[16] = {0x69, 0x5B, 0x9D, 0xD3, 0xAF, 0xD6, 0xFA, 0x42,
                                     0x12, 0x34, 0x56, 0x78, 'v',  'Q',  'X',  'R'};

// While not null, this pointer stands for the library's own reference. It is read and changed
// under factoryLock, so that finding no factory and creating one form a single step.
std::atomic<CPluginFactory*> theFactory{nullptr};
AM_STD::Mutex factoryLock;
int32_t moduleEntries = 0;
AM_STD::Mutex moduleLock;

const PFactoryInfo& factoryRecord()
{
    static const PFactoryInfo record = []
    {
        PFactoryInfo info{};
        AM_VST3_Text::copy8(info.vendor, sizeof info.vendor, "vexo");
        AM_VST3_Text::copy8(info.url, sizeof info.url, "https://www.vexo.audio");
        AM_VST3_Text::copy8(info.email, sizeof info.email, "mailto:support@vexo.audio");
        info.flags = PFactoryInfo::kUnicode;
        return info;
    }();
    return record;
}

} // namespace

// Filled by a constructor when the library loads. AM_VST3_ClassInfo must not run from another
// file's static initializer, since it could copy bytes that are still zero and keep them in its
// static record.
const FUID AM_VST3_ClassID(kClassIDBytes);

const PClassInfo2& AM_VST3_ClassInfo()
{
    static const PClassInfo2 record = []
    {
        PClassInfo2 info{};
        std::memcpy(info.cid, AM_VST3_ClassID.toTUID(), sizeof info.cid);
        info.cardinality = PClassInfo::kManyInstances;
        // Hosts compare this category text to find the audio processors among a factory's classes,
        // so it must stay exactly as it is.
        AM_VST3_Text::copy8(info.category, sizeof info.category, "Audio Module Class");
        AM_VST3_Text::copy8(info.name, sizeof info.name, "QuintarXR");
        info.classFlags = 2;
        AM_VST3_Text::copy8(info.subCategories, sizeof info.subCategories, "Instrument|vexo");
        AM_VST3_Text::copy8(info.vendor, sizeof info.vendor, "");
        char version[64];
        // The three numbers give "1.0.1".
        AM_STD::sprintv(version, "%d.%d.%d", 1, 0, 1);
        AM_VST3_Text::copy8(info.version, sizeof info.version, version);
        AM_VST3_Text::copy8(info.sdkVersion, sizeof info.sdkVersion, "VST 3.7.0");
        return info;
    }();
    return record;
}

namespace Steinberg
{

FUID::FUID(const uint8 (&bytes)[16])
{
    std::memcpy(data, bytes, sizeof data);
}

FUID::~FUID()
{
    std::memset(data, 0, sizeof data);
}

// The pointer carries no length: the caller must supply 16 readable bytes. Null compares unequal
// and is not read.
bool FUID::operator==(const void* tuid) const
{
    return tuid && std::memcmp(data, tuid, sizeof data) == 0;
}

CPluginFactory::CPluginFactory(const PFactoryInfo& info) : factoryInfo(info) {}

CPluginFactory::~CPluginFactory()
{
    // Gives back the reference taken in setHostContext.
    if (hostContext)
        hostContext->release();
}

// Copies the record, so the caller's may go afterwards, but keeps the context pointer as it is. A
// repeated identifier is not refused; createInstance takes the first entry that matches.
bool CPluginFactory::registerClass(const PClassInfo2* info, CreateFunction create, void* context)
{
    if (!info || !create)
        return false;
    ClassEntry entry{};
    entry.info2 = *info;
    std::memcpy(entry.infoW.cid, info->cid, sizeof info->cid);
    entry.infoW.cardinality = info->cardinality;
    std::memcpy(entry.infoW.category, info->category, sizeof info->category);
    entry.infoW.classFlags = info->classFlags;
    std::memcpy(entry.infoW.subCategories, info->subCategories, sizeof info->subCategories);
    // An 8-bit field filled to its last byte has no terminator. The length is therefore bounded by
    // the field's size, and the string adds the terminator that copy16 gets to see.
    const auto widen = [](char16* field, size_t width, const char8* text, size_t textWidth)
    {
        std::string bounded(text, strnlen(text, textWidth));
        AM_VST3_Text::copy16(field, width, bounded.c_str());
    };
    // The target width counts char16 units, while the source width counts bytes. Category and
    // subcategories stay 8-bit in the wide record too, which is why they are copied above without
    // widening.
    widen(entry.infoW.name, 64, info->name, sizeof info->name);
    widen(entry.infoW.vendor, 64, info->vendor, sizeof info->vendor);
    widen(entry.infoW.version, 64, info->version, sizeof info->version);
    widen(entry.infoW.sdkVersion, 64, info->sdkVersion, sizeof info->sdkVersion);
    entry.create = create;
    entry.context = context;
    classes.push_back(entry);
    return true;
}

tresult CPluginFactory::queryInterface(const TUID iid, void** obj)
{
    return AM_STD::callGuarded(
        "CPluginFactory::queryInterface", tresult(kNoInterface),
        [&]() -> tresult
        {
            if (!obj)
                return kInvalidArgument;
            // The plug-in factory interfaces extend one another, so one pointer serves all four
            // identifiers. The cast matters because the object also has FObject as a base, and a
            // void pointer must hold the interface's own address.
            if (IID::FUnknown.matches(iid) || IID::IPluginFactory.matches(iid) ||
                IID::IPluginFactory2.matches(iid) || IID::IPluginFactory3.matches(iid))
            {
                *obj = static_cast<IPluginFactory3*>(this);
                addRef();
                return kResultOk;
            }
            *obj = nullptr;
            return kNoInterface;
        });
}

tresult CPluginFactory::getFactoryInfo(PFactoryInfo* info)
{
    return AM_STD::callGuarded("CPluginFactory::getFactoryInfo", tresult(kInternalError),
                               [&]() -> tresult
                               {
                                   if (!info)
                                       return kInvalidArgument;
                                   *info = factoryInfo;
                                   return kResultOk;
                               });
}

tresult CPluginFactory::getClassInfo(int32 index, PClassInfo* info)
{
    return AM_STD::callGuarded(
        "CPluginFactory::getClassInfo", tresult(kInternalError),
        [&]() -> tresult
        {
            // With one registered class only index 0 passes. Negative values must be refused
            // before the cast to size_t, which would turn -1 into a huge index.
            if (!info || index < 0 || index >= countClasses())
                return kInvalidArgument;
            const PClassInfo2& full = classes[static_cast<size_t>(index)].info2;
            // The basic record lacks the extended fields, so the shared ones are copied singly.
            std::memcpy(info->cid, full.cid, sizeof info->cid);
            info->cardinality = full.cardinality;
            std::memcpy(info->category, full.category, sizeof info->category);
            std::memcpy(info->name, full.name, sizeof info->name);
            return kResultOk;
        });
}

tresult CPluginFactory::getClassInfo2(int32 index, PClassInfo2* info)
{
    return AM_STD::callGuarded("CPluginFactory::getClassInfo2", tresult(kInternalError),
                               [&]() -> tresult
                               {
                                   if (!info || index < 0 || index >= countClasses())
                                       return kInvalidArgument;
                                   *info = classes[static_cast<size_t>(index)].info2;
                                   return kResultOk;
                               });
}

tresult CPluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info)
{
    return AM_STD::callGuarded("CPluginFactory::getClassInfoUnicode", tresult(kInternalError),
                               [&]() -> tresult
                               {
                                   if (!info || index < 0 || index >= countClasses())
                                       return kInvalidArgument;
                                   *info = classes[static_cast<size_t>(index)].infoW;
                                   return kResultOk;
                               });
}

tresult CPluginFactory::createInstance(FIDString cid, FIDString iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    *obj = nullptr;
    // The output is already null here, so a refusal from this point on leaves the caller no stale
    // pointer.
    if (!cid || !iid)
        return kInvalidArgument;
    for (const ClassEntry& entry : classes)
    {
        // The identifier arrives as a character pointer but is 16 raw bytes, which may include
        // zeros; a string comparison could stop early.
        if (std::memcmp(entry.info2.cid, cid, sizeof entry.info2.cid) != 0)
            continue;
        FUnknown* instance = nullptr;
        // An exception from the create function must not cross into the host, so it becomes an
        // error code.
        try
        {
            instance = entry.create(entry.context);
        }
        catch (...)
        {
            AM_STD::log("VST3 createInstance failed");
            return kInternalError;
        }
        if (!instance)
            return kOutOfMemory;
        // The query adds the caller's reference before the creation reference goes: the count runs
        // 1, 2, 1. If the interface is refused it runs 1, 0 and the new object is gone.
        const tresult result = instance->queryInterface(reinterpret_cast<const int8*>(iid), obj);
        instance->release();
        return result;
    }
    return kNoInterface;
}

tresult CPluginFactory::setHostContext(FUnknown* context)
{
    return AM_STD::callGuarded("CPluginFactory::setHostContext", tresult(kInternalError),
                               [&]() -> tresult
                               {
                                   // The new context is retained before the old one is released:
                                   // if the host sets the same object again, releasing first could
                                   // destroy it. Null simply clears the context.
                                   if (context)
                                       context->addRef();
                                   if (hostContext)
                                       hostContext->release();
                                   hostContext = context;
                                   return kResultOk;
                               });
}

} // namespace Steinberg

// The library holds one reference of its own from the first call until the
// last ModuleExit, so a host that releases the factory and asks again never
// gets a pointer to a destroyed object.
extern "C" IPluginFactory* GetPluginFactory()
{
    return AM_STD::callGuarded("GetPluginFactory", static_cast<IPluginFactory*>(nullptr),
                               [&]() -> IPluginFactory*
                               {
                                   std::lock_guard<AM_STD::Mutex> guard(factoryLock);
                                   CPluginFactory* factory = theFactory.load();
                                   if (!factory)
                                   {
                                       factory = new CPluginFactory(factoryRecord());
                                       factory->registerClass(&AM_VST3_ClassInfo(),
                                                              &AM_VST3_Processor::createInstance);
                                       // Stored only after registration, so no caller gets a
                                       // factory without its class.
                                       theFactory.store(factory);
                                   }
                                   // After the first call the count is 2: one reference for the
                                   // library, one for the host.
                                   factory->addRef();
                                   return factory;
                               });
}

extern "C" bool ModuleEntry(void* handle)
{
    return AM_STD::callGuarded("ModuleEntry", bool(false),
                               [&]() -> bool
                               {
                                   (void)handle;
                                   std::lock_guard<AM_STD::Mutex> guard(moduleLock);
                                   // Only counts the load; the factory waits for the first
                                   // GetPluginFactory.
                                   ++moduleEntries;
                                   return true;
                               });
}

extern "C" bool ModuleExit()
{
    return AM_STD::callGuarded("ModuleExit", bool(false),
                               [&]() -> bool
                               {
                                   std::lock_guard<AM_STD::Mutex> guard(moduleLock);
                                   // Two entries and one exit leave 1, and the factory stays; the
                                   // second exit leaves 0 and releases it. An exit without an
                                   // entry keeps the count at 0 instead of going negative.
                                   if (moduleEntries > 0)
                                       --moduleEntries;
                                   if (moduleEntries == 0)
                                   {
                                       // Taken while moduleLock is held. Code that needs both
                                       // locks must keep this order, or two threads could block
                                       // each other.
                                       std::lock_guard<AM_STD::Mutex> factoryGuard(factoryLock);
                                       // The exchange empties the pointer, so a repeated exit
                                       // releases nothing twice and a later GetPluginFactory
                                       // builds a new factory. References the host still holds
                                       // keep the old one alive.
                                       if (CPluginFactory* factory = theFactory.exchange(nullptr))
                                           factory->release();
                                   }
                                   return true;
                               });
}
