/* The latency extension. */
#ifndef TESSIVANE_CLAP_ABI_CLAPLATENCY_H
#define TESSIVANE_CLAP_ABI_CLAPLATENCY_H

#include "clap/abi/ClapPlugin.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Lets the host read the plug-in's delay through get, and lets the plug-in announce a new one
   through changed. */
#define CLAP_EXT_LATENCY "clap.latency"

/* [main & (being activated | active)] in frames. */
typedef struct clap_plugin_latency {
    uint32_t (*get)(const clap_plugin* plugin);
} clap_plugin_latency;

/* [main] only inside activate. */
typedef struct clap_host_latency {
    /* Since this call belongs inside activate, a plug-in whose latency changes while it is active
       first asks for request_restart and reports the new value during the activation that follows. */
    void (*changed)(const clap_host* host);
} clap_host_latency;

static_assert(sizeof(clap_plugin_latency) == 8, "clap_plugin_latency is 8 bytes");
static_assert(offsetof(clap_plugin_latency, get) == 0, "clap_plugin_latency::get");
static_assert(sizeof(clap_host_latency) == 8, "clap_host_latency is 8 bytes");
static_assert(offsetof(clap_host_latency, changed) == 0, "clap_host_latency::changed");

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* TESSIVANE_CLAP_ABI_CLAPLATENCY_H */
