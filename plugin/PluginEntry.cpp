// The library's entry: the two exported symbols hosts look up. Everything else in the module
// is hidden (-fvisibility=hidden and the version script tessivane.map).

#if TESSIVANE_WITH_EDITOR
#include "plugin/EditedReverbEffect.h"
using EntryEffect = tessivane::EditedReverbEffect;
#else
// Built without the editor toolkit: the effect alone (flags without effFlagsHasEditor).
#include "plugin/ReverbEffect.h"
using EntryEffect = tessivane::ReverbEffect;
#endif
#include "vst2/PluginModule.h"

#include <new>

#define TESSIVANE_EXPORT __attribute__((visibility("default")))

extern "C" {

TESSIVANE_EXPORT AEffect* VSTPluginMain(audioMasterCallback host);

// `main` is what older hosts look up; C++ does not allow a function of that name with this
// type, so the symbol is set by an assembler label. It only forwards: with a host linked
// -rdynamic, a call from inside the module to "main" could bind to the host's own main.
TESSIVANE_EXPORT AEffect* tessivaneLegacyMain(audioMasterCallback host) __asm__("main");

} // extern "C"

AEffect* VSTPluginMain(audioMasterCallback host)
{
    // A host that does not answer the version query is not one we can work with.
    if (host == nullptr || host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    tessivane::PluginModule::handle();

    // Nothing may unwind into the host: an allocation failing inside the constructor (bank,
    // engine buffers) refuses the effect like a failing allocation of the object itself.
    EntryEffect* effect = nullptr;
    try {
        effect = new (std::nothrow) EntryEffect(host);
    } catch (...) {
        return nullptr;
    }
    if (effect == nullptr)
        return nullptr;
    if (tessivane::PluginModule::outOfMemory()) {
        delete effect;
        return nullptr;
    }
    return effect->getAeffect();
}

AEffect* tessivaneLegacyMain(audioMasterCallback host)
{
    return VSTPluginMain(host);
}
