/*
 * Describes the module's single plug-in class to the host and creates instances of it, through a
 * table of plain functions instead of virtual methods. The host reaches them through the table
 * pointer in one static object. That one pointer serves all three factory interfaces, because each
 * version's table begins with the previous version's. Descriptions are filled from the constants
 * below, and creation is passed on to ReverbVst3Plugin::create.
 */
#include "vst3/PluginFactory.h"

#include "vst3/PluginIds.h"
#include "vst3/ReverbVst3Plugin.h"
#include "vst3/Utf16Text.h"

#include <cstring>

#ifndef TESSIVANE_VERSION
#error "TESSIVANE_VERSION must name the product's version"
#endif

namespace tessivane::vst3face {

using namespace vst3;

namespace {

constexpr const char* kVendor = "Brassmarrow";
constexpr const char* kClassName = "Tessivane";
constexpr const char* kSubCategories = "Fx|Reverb";
constexpr const char* kVersion = TESSIVANE_VERSION;
// The interfaces we answer are those of 3.7 (process-context requirements among them, which
// the validator then asks for).
constexpr const char* kSdkVersion = "VST 3.7.0";

// The host reads the table pointer from the object's first bytes, so vtbl must stay the first
// member.
struct Factory {
    const IPluginFactory3Vtbl* vtbl;
};

tresult queryInterface(FUnknown* self, const TUID iid, void** object)
{
    if (!object)
        return kInvalidArgument;
    // All four ids get the same pointer. No reference is added, since the count is fixed at 1.
    if (kFUnknownIid.matches(iid) || kIPluginFactoryIid.matches(iid) || kIPluginFactory2Iid.matches(iid) ||
        kIPluginFactory3Iid.matches(iid)) {
        *object = self;
        return kResultOk;
    }
    *object = nullptr;
    return kNoInterface;
}

// Static: counting references would change nothing.
uint32 addRef(FUnknown*) { return 1; }
uint32 release(FUnknown*) { return 1; }

tresult getFactoryInfo(IPluginFactory*, PFactoryInfo* info)
{
    if (!info)
        return kInvalidArgument;
    // Clearing first means that fields not set below reach the host as zeros, not as leftover
    // memory.
    std::memset(info, 0, sizeof *info);
    copyToChars(kVendor, info->vendor, sizeof info->vendor);
    info->flags = PFactoryInfo::kUnicode;
    return kResultOk;
}

// Must agree with the class info functions, which accept index 0 only.
int32 countClasses(IPluginFactory*) { return 1; }

tresult getClassInfo(IPluginFactory*, int32 index, PClassInfo* info)
{
    if (!info || index != 0)
        return kInvalidArgument;
    std::memset(info, 0, sizeof *info);
    std::memcpy(info->cid, vst3ids::kClassId.bytes, sizeof info->cid);
    info->cardinality = kManyInstances;
    copyToChars(kVstAudioEffectClass, info->category, sizeof info->category);
    copyToChars(kClassName, info->name, sizeof info->name);
    return kResultOk;
}

tresult createInstance(IPluginFactory*, FIDString cid, FIDString iid, void** object)
{
    if (!object)
        return kInvalidArgument;
    *object = nullptr;
    if (!cid || !iid || !vst3ids::kClassId.matches(cid))
        return kNoInterface;
    // iid is typed as text but holds the raw bytes of an interface id, hence the cast. On success
    // the caller owns the one reference left; if the interface is unknown, create's own release
    // destroys the new object and the host gets kNoInterface.
    return ReverbVst3Plugin::create(reinterpret_cast<const std::uint8_t*>(iid), object);
}

tresult getClassInfo2(IPluginFactory2*, int32 index, PClassInfo2* info)
{
    if (!info || index != 0)
        return kInvalidArgument;
    std::memset(info, 0, sizeof *info);
    std::memcpy(info->cid, vst3ids::kClassId.bytes, sizeof info->cid);
    info->cardinality = kManyInstances;
    copyToChars(kVstAudioEffectClass, info->category, sizeof info->category);
    copyToChars(kClassName, info->name, sizeof info->name);
    info->classFlags = 0;
    copyToChars(kSubCategories, info->subCategories, sizeof info->subCategories);
    copyToChars(kVendor, info->vendor, sizeof info->vendor);
    copyToChars(kVersion, info->version, sizeof info->version);
    copyToChars(kSdkVersion, info->sdkVersion, sizeof info->sdkVersion);
    return kResultOk;
}

tresult getClassInfoUnicode(IPluginFactory3*, int32 index, PClassInfoW* info)
{
    if (!info || index != 0)
        return kInvalidArgument;
    std::memset(info, 0, sizeof *info);
    std::memcpy(info->cid, vst3ids::kClassId.bytes, sizeof info->cid);
    info->cardinality = kManyInstances;
    copyToChars(kVstAudioEffectClass, info->category, sizeof info->category);
    // The wide copies take a length in char16 units, where sizeof would give bytes, twice as many.
    // The category and subcategories stay narrow text even in this record.
    copyToUtf16(kClassName, info->name, 64);
    info->classFlags = 0;
    copyToChars(kSubCategories, info->subCategories, sizeof info->subCategories);
    copyToUtf16(kVendor, info->vendor, 64);
    copyToUtf16(kVersion, info->version, 64);
    copyToUtf16(kSdkVersion, info->sdkVersion, 64);
    return kResultOk;
}

// Qtractor hands its host context here; instances get it again in initialize.
tresult setHostContext(IPluginFactory3*, FUnknown*) { return kResultOk; }

// The braces mirror the nested interface tables. The order of the entries is the binary interface,
// so they cannot be rearranged.
constexpr IPluginFactory3Vtbl kTable{
    {{{queryInterface, addRef, release}, getFactoryInfo, countClasses, getClassInfo, createInstance}, getClassInfo2},
    getClassInfoUnicode,
    setHostContext};

Factory factory{&kTable};

} // namespace

IPluginFactory* pluginFactory() noexcept
{
    // Its table begins with IPluginFactory's, so it is one too.
    return reinterpret_cast<IPluginFactory*>(&factory);
}

} // namespace tessivane::vst3face
