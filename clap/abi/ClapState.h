/* The state extension: the plug-in saves and loads its whole state; the host hears that it
 * changed. */
#ifndef TESSIVANE_CLAP_ABI_CLAPSTATE_H
#define TESSIVANE_CLAP_ABI_CLAPSTATE_H

#include "clap/abi/ClapPlugin.h"
#include "clap/abi/ClapStream.h"

#ifdef __cplusplus
extern "C" {
#endif

#define CLAP_EXT_STATE "clap.state"

/* Both [main]. */
typedef struct clap_plugin_state {
    bool (*save)(const clap_plugin* plugin, const clap_ostream* stream);
    bool (*load)(const clap_plugin* plugin, const clap_istream* stream);
} clap_plugin_state;

/* [main]; a parameter change already implies it. */
typedef struct clap_host_state {
    void (*mark_dirty)(const clap_host* host);
} clap_host_state;

static_assert(sizeof(clap_plugin_state) == 16, "clap_plugin_state is 16 bytes");
static_assert(offsetof(clap_plugin_state, save) == 0, "clap_plugin_state::save");
static_assert(offsetof(clap_plugin_state, load) == 8, "clap_plugin_state::load");
static_assert(sizeof(clap_host_state) == 8, "clap_host_state is 8 bytes");
static_assert(offsetof(clap_host_state, mark_dirty) == 0, "clap_host_state::mark_dirty");

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* TESSIVANE_CLAP_ABI_CLAPSTATE_H */
