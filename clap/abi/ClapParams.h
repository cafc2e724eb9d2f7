/* The parameters extension: the plug-in's list of parameters, their values and texts, and the
 * flush that applies events outside process; the host side rescans and clears. */
#ifndef TESSIVANE_CLAP_ABI_CLAPPARAMS_H
#define TESSIVANE_CLAP_ABI_CLAPPARAMS_H

#include "clap/abi/ClapPlugin.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Describes a plug-in's parameters to the host and carries their values both ways. The host walks
   the indices below count, reads each description with get_info, and from then on addresses a
   parameter by its id. Values change through events, in process or in flush, and not through a
   setter in this table. When the list, the values or the texts change on the plug-in's side, it
   tells the host with rescan. */
#define CLAP_EXT_PARAMS "clap.params"

/* Bits to be combined with OR into clap_param_info::flags. An automatable bypass switch, for
   example, is 1 | 16 | 32 = 49, with the stepped bit set explicitly. */
enum {
    CLAP_PARAM_IS_STEPPED = 1 << 0,        /* integer bounds */
    CLAP_PARAM_IS_PERIODIC = 1 << 1,
    CLAP_PARAM_IS_HIDDEN = 1 << 2,
    CLAP_PARAM_IS_READONLY = 1 << 3,
    CLAP_PARAM_IS_BYPASS = 1 << 4,         /* implies stepped; at most one */
    CLAP_PARAM_IS_AUTOMATABLE = 1 << 5,
    CLAP_PARAM_IS_AUTOMATABLE_PER_NOTE_ID = 1 << 6,
    CLAP_PARAM_IS_AUTOMATABLE_PER_KEY = 1 << 7,
    CLAP_PARAM_IS_AUTOMATABLE_PER_CHANNEL = 1 << 8,
    CLAP_PARAM_IS_AUTOMATABLE_PER_PORT = 1 << 9,
    CLAP_PARAM_IS_MODULATABLE = 1 << 10,
    CLAP_PARAM_IS_MODULATABLE_PER_NOTE_ID = 1 << 11,
    CLAP_PARAM_IS_MODULATABLE_PER_KEY = 1 << 12,
    CLAP_PARAM_IS_MODULATABLE_PER_CHANNEL = 1 << 13,
    CLAP_PARAM_IS_MODULATABLE_PER_PORT = 1 << 14,
    CLAP_PARAM_REQUIRES_PROCESS = 1 << 15,
    CLAP_PARAM_IS_ENUM = 1 << 16           /* stepped, with a text for every value */
};

typedef struct clap_param_info {
    clap_id id;                    /* stable forever: sessions and automation store it */
    uint32_t flags;
    /* The plug-in's own pointer, handed back by the host in parameter events so that the plug-in
       can skip the lookup by id. The host does not look inside it. */
    void* cookie;
    /* Both texts are stored inline, so the struct owns them and no pointer has to outlive the
       call; a writer must cut longer texts to fit, terminator included. */
    char name[CLAP_NAME_SIZE];
    char module[CLAP_PATH_SIZE];   /* "a/b": no leading, trailing or double '/' */
    double min_value;
    double max_value;
    double default_value;
} clap_param_info;

/* Everything [main] except flush: [audio] while active, [main] otherwise; never concurrent
 * with process. */
typedef struct clap_plugin_params {
    uint32_t (*count)(const clap_plugin* plugin);
    /* Takes an index, valid from 0 to count() - 1, whereas the calls below take an id. The
       parameter at index 3 may well have the id 700, so the two must not be mixed. */
    bool (*get_info)(const clap_plugin* plugin, uint32_t param_index, clap_param_info* info);
    bool (*get_value)(const clap_plugin* plugin, clap_id param_id, double* value);
    /* size is the capacity of display, and the terminating zero has to fit within it. */
    bool (*value_to_text)(const clap_plugin* plugin, clap_id param_id, double value, char* display, uint32_t size);
    bool (*text_to_value)(const clap_plugin* plugin, clap_id param_id, const char* display, double* value);
    void (*flush)(const clap_plugin* plugin, const clap_input_events* in, const clap_output_events* out);
} clap_plugin_params;

/* Separate bits that may be combined: new values and new texts give 1 | 2 = 3. ALL is a bit of its
   own, 8, and not the sum of the others, so test for it separately. */
enum {
    CLAP_PARAM_RESCAN_VALUES = 1 << 0,
    CLAP_PARAM_RESCAN_TEXT = 1 << 1,
    CLAP_PARAM_RESCAN_INFO = 1 << 2,
    CLAP_PARAM_RESCAN_ALL = 1 << 3 /* only while deactivated */
};

enum {
    /* Likewise its own bit: clearing automations and modulations together gives 6, not this value. */
    CLAP_PARAM_CLEAR_ALL = 1 << 0,
    CLAP_PARAM_CLEAR_AUTOMATIONS = 1 << 1,
    CLAP_PARAM_CLEAR_MODULATIONS = 1 << 2
};

/* rescan and clear [main]; request_flush [thread-safe, not from the audio thread]. */
typedef struct clap_host_params {
    void (*rescan)(const clap_host* host, uint32_t flags);
    void (*clear)(const clap_host* host, clap_id param_id, uint32_t flags);
    /* Only asks: the parameter events move later, when the host calls flush or process. */
    void (*request_flush)(const clap_host* host);
} clap_host_params;

/* 4 + 4 + 8 bytes of header, 256 of name, 1024 of module and three doubles make 1320, so changing
   either size constant breaks the layout. */
static_assert(sizeof(clap_param_info) == 1320, "clap_param_info is 1320 bytes");
static_assert(offsetof(clap_param_info, id) == 0, "clap_param_info::id");
static_assert(offsetof(clap_param_info, flags) == 4, "clap_param_info::flags");
static_assert(offsetof(clap_param_info, cookie) == 8, "clap_param_info::cookie");
static_assert(offsetof(clap_param_info, name) == 16, "clap_param_info::name");
static_assert(offsetof(clap_param_info, module) == 272, "clap_param_info::module");
static_assert(offsetof(clap_param_info, min_value) == 1296, "clap_param_info::min_value");
static_assert(offsetof(clap_param_info, max_value) == 1304, "clap_param_info::max_value");
static_assert(offsetof(clap_param_info, default_value) == 1312, "clap_param_info::default_value");
static_assert(sizeof(clap_plugin_params) == 48, "clap_plugin_params is 48 bytes");
static_assert(offsetof(clap_plugin_params, count) == 0, "clap_plugin_params::count");
static_assert(offsetof(clap_plugin_params, get_info) == 8, "clap_plugin_params::get_info");
static_assert(offsetof(clap_plugin_params, get_value) == 16, "clap_plugin_params::get_value");
static_assert(offsetof(clap_plugin_params, value_to_text) == 24, "clap_plugin_params::value_to_text");
static_assert(offsetof(clap_plugin_params, text_to_value) == 32, "clap_plugin_params::text_to_value");
static_assert(offsetof(clap_plugin_params, flush) == 40, "clap_plugin_params::flush");
static_assert(sizeof(clap_host_params) == 24, "clap_host_params is 24 bytes");
static_assert(offsetof(clap_host_params, rescan) == 0, "clap_host_params::rescan");
static_assert(offsetof(clap_host_params, clear) == 8, "clap_host_params::clear");
static_assert(offsetof(clap_host_params, request_flush) == 16, "clap_host_params::request_flush");

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* TESSIVANE_CLAP_ABI_CLAPPARAMS_H */
