/* The tail extension: how long the output rings on after the input falls silent. */
#ifndef TESSIVANE_CLAP_ABI_CLAPTAIL_H
#define TESSIVANE_CLAP_ABI_CLAPTAIL_H

#include "clap/abi/ClapPlugin.h"

#ifdef __cplusplus
extern "C" {
#endif

#define CLAP_EXT_TAIL "clap.tail"

/* [main, audio] in frames; INT32_MAX or more means infinite. */
typedef struct clap_plugin_tail {
    uint32_t (*get)(const clap_plugin* plugin);
} clap_plugin_tail;

/* [audio] */
typedef struct clap_host_tail {
    void (*changed)(const clap_host* host);
} clap_host_tail;

static_assert(sizeof(clap_plugin_tail) == 8, "clap_plugin_tail is 8 bytes");
static_assert(offsetof(clap_plugin_tail, get) == 0, "clap_plugin_tail::get");
static_assert(sizeof(clap_host_tail) == 8, "clap_host_tail is 8 bytes");
static_assert(offsetof(clap_host_tail, changed) == 0, "clap_host_tail::changed");

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* TESSIVANE_CLAP_ABI_CLAPTAIL_H */
