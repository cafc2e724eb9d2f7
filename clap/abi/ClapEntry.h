/* The library's entry and its plug-in factory: the one exported data symbol `clap_entry`, and
 * the factory it hands out, which describes and creates the plug-ins of the library. */
#ifndef TESSIVANE_CLAP_ABI_CLAPENTRY_H
#define TESSIVANE_CLAP_ABI_CLAPENTRY_H

#include "clap/abi/ClapBase.h"

#ifdef __cplusplus
extern "C" {
#endif

struct clap_host;
struct clap_plugin;

/* What the host reads before it creates anything. Every string is mandatory except where
 * noted; the optional ones are empty rather than NULL. */
typedef struct clap_plugin_descriptor {
    clap_version clap_version;
    const char* id;          /* reverse-DNS, unique, matched exactly; sessions store it */
    const char* name;
    const char* vendor;
    const char* url;
    const char* manual_url;
    const char* support_url;
    const char* version;     /* "MAJOR.MINOR.REV" */
    const char* description;
    const char* const* features; /* NULL-terminated */
} clap_plugin_descriptor;

/* The exported `clap_entry`.
 * - init: [any thread, never concurrent with another call into the library] repeated and
 *   nested pairs with deinit must work; keep it fast, with no GUI.
 * - get_factory: [thread-safe] NULL for an id that is not known. */
typedef struct clap_plugin_entry {
    clap_version clap_version;
    bool (*init)(const char* plugin_path);
    void (*deinit)(void);
    const void* (*get_factory)(const char* factory_id);
} clap_plugin_entry;

#define CLAP_PLUGIN_FACTORY_ID "clap.plugin-factory"

/* Every member [thread-safe]. create_plugin must not call back into the host; the host
 * pointer stays valid until the plug-in is destroyed. */
typedef struct clap_plugin_factory {
    uint32_t (*get_plugin_count)(const struct clap_plugin_factory* factory);
    const clap_plugin_descriptor* (*get_plugin_descriptor)(const struct clap_plugin_factory* factory, uint32_t index);
    const struct clap_plugin* (*create_plugin)(const struct clap_plugin_factory* factory, const struct clap_host* host,
                                               const char* plugin_id);
} clap_plugin_factory;

static_assert(sizeof(clap_plugin_descriptor) == 88, "clap_plugin_descriptor is 88 bytes");
static_assert(CLAP_ABI_ALIGNOF(clap_plugin_descriptor) == 8, "clap_plugin_descriptor is 8-aligned");
static_assert(offsetof(clap_plugin_descriptor, clap_version) == 0, "clap_plugin_descriptor::clap_version");
static_assert(offsetof(clap_plugin_descriptor, id) == 16, "clap_plugin_descriptor::id");
static_assert(offsetof(clap_plugin_descriptor, name) == 24, "clap_plugin_descriptor::name");
static_assert(offsetof(clap_plugin_descriptor, vendor) == 32, "clap_plugin_descriptor::vendor");
static_assert(offsetof(clap_plugin_descriptor, url) == 40, "clap_plugin_descriptor::url");
static_assert(offsetof(clap_plugin_descriptor, manual_url) == 48, "clap_plugin_descriptor::manual_url");
static_assert(offsetof(clap_plugin_descriptor, support_url) == 56, "clap_plugin_descriptor::support_url");
static_assert(offsetof(clap_plugin_descriptor, version) == 64, "clap_plugin_descriptor::version");
static_assert(offsetof(clap_plugin_descriptor, description) == 72, "clap_plugin_descriptor::description");
static_assert(offsetof(clap_plugin_descriptor, features) == 80, "clap_plugin_descriptor::features");

static_assert(sizeof(clap_plugin_entry) == 40, "clap_plugin_entry is 40 bytes");
static_assert(offsetof(clap_plugin_entry, clap_version) == 0, "clap_plugin_entry::clap_version");
static_assert(offsetof(clap_plugin_entry, init) == 16, "clap_plugin_entry::init");
static_assert(offsetof(clap_plugin_entry, deinit) == 24, "clap_plugin_entry::deinit");
static_assert(offsetof(clap_plugin_entry, get_factory) == 32, "clap_plugin_entry::get_factory");

static_assert(sizeof(clap_plugin_factory) == 24, "clap_plugin_factory is 24 bytes");
static_assert(offsetof(clap_plugin_factory, get_plugin_count) == 0, "clap_plugin_factory::get_plugin_count");
static_assert(offsetof(clap_plugin_factory, get_plugin_descriptor) == 8, "clap_plugin_factory::get_plugin_descriptor");
static_assert(offsetof(clap_plugin_factory, create_plugin) == 16, "clap_plugin_factory::create_plugin");

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* TESSIVANE_CLAP_ABI_CLAPENTRY_H */
