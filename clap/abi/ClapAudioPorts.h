/* The audio ports extension: the plug-in lists its ports; the host may be asked to rescan. */
#ifndef TESSIVANE_CLAP_ABI_CLAPAUDIOPORTS_H
#define TESSIVANE_CLAP_ABI_CLAPAUDIOPORTS_H

#include "clap/abi/ClapPlugin.h"

#ifdef __cplusplus
extern "C" {
#endif

#define CLAP_EXT_AUDIO_PORTS "clap.audio-ports"
#define CLAP_PORT_MONO "mono"
#define CLAP_PORT_STEREO "stereo"

enum {
    CLAP_AUDIO_PORT_IS_MAIN = 1 << 0, /* at most one per direction, at index 0 */
    CLAP_AUDIO_PORT_SUPPORTS_64BITS = 1 << 1,
    CLAP_AUDIO_PORT_PREFERS_64BITS = 1 << 2,
    CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE = 1 << 3
};

typedef struct clap_audio_port_info {
    clap_id id;                 /* stable; inputs and outputs may share ids */
    char name[CLAP_NAME_SIZE];
    uint32_t flags;
    uint32_t channel_count;
    const char* port_type;      /* CLAP_PORT_MONO, CLAP_PORT_STEREO, or NULL / "" */
    clap_id in_place_pair;      /* CLAP_INVALID_ID when there is none */
} clap_audio_port_info;

/* Both [main]; the host scans while the plug-in is deactivated. */
typedef struct clap_plugin_audio_ports {
    uint32_t (*count)(const clap_plugin* plugin, bool is_input);
    bool (*get)(const clap_plugin* plugin, uint32_t index, bool is_input, clap_audio_port_info* info);
} clap_plugin_audio_ports;

enum {
    CLAP_AUDIO_PORTS_RESCAN_NAMES = 1 << 0,
    CLAP_AUDIO_PORTS_RESCAN_FLAGS = 1 << 1,
    CLAP_AUDIO_PORTS_RESCAN_CHANNEL_COUNT = 1 << 2,
    CLAP_AUDIO_PORTS_RESCAN_PORT_TYPE = 1 << 3,
    CLAP_AUDIO_PORTS_RESCAN_IN_PLACE_PAIR = 1 << 4,
    CLAP_AUDIO_PORTS_RESCAN_LIST = 1 << 5
};

/* Both [main]; every flag but NAMES needs the plug-in deactivated. */
typedef struct clap_host_audio_ports {
    bool (*is_rescan_flag_supported)(const clap_host* host, uint32_t flag);
    void (*rescan)(const clap_host* host, uint32_t flags);
} clap_host_audio_ports;

static_assert(sizeof(clap_audio_port_info) == 288, "clap_audio_port_info is 288 bytes");
static_assert(offsetof(clap_audio_port_info, id) == 0, "clap_audio_port_info::id");
static_assert(offsetof(clap_audio_port_info, name) == 4, "clap_audio_port_info::name");
static_assert(offsetof(clap_audio_port_info, flags) == 260, "clap_audio_port_info::flags");
static_assert(offsetof(clap_audio_port_info, channel_count) == 264, "clap_audio_port_info::channel_count");
static_assert(offsetof(clap_audio_port_info, port_type) == 272, "clap_audio_port_info::port_type");
static_assert(offsetof(clap_audio_port_info, in_place_pair) == 280, "clap_audio_port_info::in_place_pair");
static_assert(sizeof(clap_plugin_audio_ports) == 16, "clap_plugin_audio_ports is 16 bytes");
static_assert(offsetof(clap_plugin_audio_ports, count) == 0, "clap_plugin_audio_ports::count");
static_assert(offsetof(clap_plugin_audio_ports, get) == 8, "clap_plugin_audio_ports::get");
static_assert(sizeof(clap_host_audio_ports) == 16, "clap_host_audio_ports is 16 bytes");
static_assert(offsetof(clap_host_audio_ports, is_rescan_flag_supported) == 0, "clap_host_audio_ports::is_rescan_flag_supported");
static_assert(offsetof(clap_host_audio_ports, rescan) == 8, "clap_host_audio_ports::rescan");

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* TESSIVANE_CLAP_ABI_CLAPAUDIOPORTS_H */
