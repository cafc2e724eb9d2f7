/* File descriptors watched by the host's main loop (level-triggered), e.g. an X connection. */
#ifndef TESSIVANE_CLAP_ABI_CLAPPOSIXFDSUPPORT_H
#define TESSIVANE_CLAP_ABI_CLAPPOSIXFDSUPPORT_H

#include "clap/abi/ClapPlugin.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Lets a plug-in hand its file descriptors to the host's main loop instead of running a loop or
   thread of its own. The plug-in registers a descriptor with the events it waits for, the host
   calls on_fd when one occurs, and unregister_fd ends the watch. */
#define CLAP_EXT_POSIX_FD_SUPPORT "clap.posix-fd-support"

typedef uint32_t clap_posix_fd_flags;
enum {
    CLAP_POSIX_FD_READ = 1 << 0,
    CLAP_POSIX_FD_WRITE = 1 << 1,
    CLAP_POSIX_FD_ERROR = 1 << 2
};

/* [main] */
typedef struct clap_plugin_posix_fd_support {
    /* flags holds the events that occurred and may have several bits set, so test them with &.
       Read until nothing is left: as the watch is level-triggered, unread data makes the host call
       again at once. */
    void (*on_fd)(const clap_plugin* plugin, int fd, clap_posix_fd_flags flags);
} clap_plugin_posix_fd_support;

/* All [main]. */
typedef struct clap_host_posix_fd_support {
    bool (*register_fd)(const clap_host* host, int fd, clap_posix_fd_flags flags);
    bool (*modify_fd)(const clap_host* host, int fd, clap_posix_fd_flags flags);
    /* Call this before closing the descriptor, since the system may give the same number to
       another file. */
    bool (*unregister_fd)(const clap_host* host, int fd);
} clap_host_posix_fd_support;

static_assert(sizeof(clap_plugin_posix_fd_support) == 8, "clap_plugin_posix_fd_support is 8 bytes");
static_assert(offsetof(clap_plugin_posix_fd_support, on_fd) == 0, "clap_plugin_posix_fd_support::on_fd");
static_assert(sizeof(clap_host_posix_fd_support) == 24, "clap_host_posix_fd_support is 24 bytes");
static_assert(offsetof(clap_host_posix_fd_support, register_fd) == 0, "clap_host_posix_fd_support::register_fd");
static_assert(offsetof(clap_host_posix_fd_support, modify_fd) == 8, "clap_host_posix_fd_support::modify_fd");
static_assert(offsetof(clap_host_posix_fd_support, unregister_fd) == 16, "clap_host_posix_fd_support::unregister_fd");

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* TESSIVANE_CLAP_ABI_CLAPPOSIXFDSUPPORT_H */
