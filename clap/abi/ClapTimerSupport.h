/* Timers run by the host on the main thread, for a plug-in whose GUI needs a regular tick. */
#ifndef TESSIVANE_CLAP_ABI_CLAPTIMERSUPPORT_H
#define TESSIVANE_CLAP_ABI_CLAPTIMERSUPPORT_H

#include "clap/abi/ClapPlugin.h"

#ifdef __cplusplus
extern "C" {
#endif

#define CLAP_EXT_TIMER_SUPPORT "clap.timer-support"

/* [main] */
typedef struct clap_plugin_timer_support {
    void (*on_timer)(const clap_plugin* plugin, clap_id timer_id);
} clap_plugin_timer_support;

/* Both [main]. The host may round a short period up; 30 Hz works everywhere. */
typedef struct clap_host_timer_support {
    bool (*register_timer)(const clap_host* host, uint32_t period_ms, clap_id* timer_id);
    bool (*unregister_timer)(const clap_host* host, clap_id timer_id);
} clap_host_timer_support;

static_assert(sizeof(clap_plugin_timer_support) == 8, "clap_plugin_timer_support is 8 bytes");
static_assert(offsetof(clap_plugin_timer_support, on_timer) == 0, "clap_plugin_timer_support::on_timer");
static_assert(sizeof(clap_host_timer_support) == 16, "clap_host_timer_support is 16 bytes");
static_assert(offsetof(clap_host_timer_support, register_timer) == 0, "clap_host_timer_support::register_timer");
static_assert(offsetof(clap_host_timer_support, unregister_timer) == 8, "clap_host_timer_support::unregister_timer");

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* TESSIVANE_CLAP_ABI_CLAPTIMERSUPPORT_H */
