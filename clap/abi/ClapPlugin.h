/* The plug-in instance as the host holds it, and the host as the plug-in sees it.
 *
 * The states the thread tags imply: created -> init -> (activate -> (start_processing ->
 * process* -> stop_processing)* -> deactivate)* -> destroy. "main" is the host's one main
 * thread; "audio" is a symbolic thread: one OS thread at a time per instance, never two. */
#ifndef TESSIVANE_CLAP_ABI_CLAPPLUGIN_H
#define TESSIVANE_CLAP_ABI_CLAPPLUGIN_H

#include "clap/abi/ClapEntry.h"
#include "clap/abi/ClapProcess.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct clap_plugin {
    const clap_plugin_descriptor* desc;
    void* plugin_data; /* the plug-in's own */
    bool (*init)(const struct clap_plugin* plugin);                 /* [main] full host access from here */
    void (*destroy)(const struct clap_plugin* plugin);              /* [main & !active] */
    bool (*activate)(const struct clap_plugin* plugin, double sample_rate, uint32_t min_frames_count,
                     uint32_t max_frames_count);                    /* [main & !active] may allocate */
    void (*deactivate)(const struct clap_plugin* plugin);           /* [main & active] */
    bool (*start_processing)(const struct clap_plugin* plugin);     /* [audio & active & !processing] */
    void (*stop_processing)(const struct clap_plugin* plugin);      /* [audio & active & processing] */
    void (*reset)(const struct clap_plugin* plugin);                /* [audio & active] history cleared */
    clap_process_status (*process)(const struct clap_plugin* plugin,
                                   const clap_process* process);    /* [audio & active & processing] */
    const void* (*get_extension)(const struct clap_plugin* plugin, const char* id); /* [thread-safe] */
    void (*on_main_thread)(const struct clap_plugin* plugin);       /* [main] after request_callback */
} clap_plugin;

typedef struct clap_host {
    clap_version clap_version;
    void* host_data; /* the host's own */
    const char* name;    /* mandatory */
    const char* vendor;
    const char* url;
    const char* version; /* mandatory */
    const void* (*get_extension)(const struct clap_host* host, const char* extension_id); /* [thread-safe] */
    void (*request_restart)(const struct clap_host* host);  /* [thread-safe] deactivate and activate again */
    void (*request_process)(const struct clap_host* host);  /* [thread-safe] */
    void (*request_callback)(const struct clap_host* host); /* [thread-safe] on_main_thread, some time later */
} clap_host;

static_assert(sizeof(clap_plugin) == 96, "clap_plugin is 96 bytes");
static_assert(offsetof(clap_plugin, desc) == 0, "clap_plugin::desc");
static_assert(offsetof(clap_plugin, plugin_data) == 8, "clap_plugin::plugin_data");
static_assert(offsetof(clap_plugin, init) == 16, "clap_plugin::init");
static_assert(offsetof(clap_plugin, destroy) == 24, "clap_plugin::destroy");
static_assert(offsetof(clap_plugin, activate) == 32, "clap_plugin::activate");
static_assert(offsetof(clap_plugin, deactivate) == 40, "clap_plugin::deactivate");
static_assert(offsetof(clap_plugin, start_processing) == 48, "clap_plugin::start_processing");
static_assert(offsetof(clap_plugin, stop_processing) == 56, "clap_plugin::stop_processing");
static_assert(offsetof(clap_plugin, reset) == 64, "clap_plugin::reset");
static_assert(offsetof(clap_plugin, process) == 72, "clap_plugin::process");
static_assert(offsetof(clap_plugin, get_extension) == 80, "clap_plugin::get_extension");
static_assert(offsetof(clap_plugin, on_main_thread) == 88, "clap_plugin::on_main_thread");

static_assert(sizeof(clap_host) == 88, "clap_host is 88 bytes");
static_assert(offsetof(clap_host, clap_version) == 0, "clap_host::clap_version");
static_assert(offsetof(clap_host, host_data) == 16, "clap_host::host_data");
static_assert(offsetof(clap_host, name) == 24, "clap_host::name");
static_assert(offsetof(clap_host, vendor) == 32, "clap_host::vendor");
static_assert(offsetof(clap_host, url) == 40, "clap_host::url");
static_assert(offsetof(clap_host, version) == 48, "clap_host::version");
static_assert(offsetof(clap_host, get_extension) == 56, "clap_host::get_extension");
static_assert(offsetof(clap_host, request_restart) == 64, "clap_host::request_restart");
static_assert(offsetof(clap_host, request_process) == 72, "clap_host::request_process");
static_assert(offsetof(clap_host, request_callback) == 80, "clap_host::request_callback");

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* TESSIVANE_CLAP_ABI_CLAPPLUGIN_H */
