/* The host's answer to "which thread is this?", for the plug-in's own checks. */
#ifndef TESSIVANE_CLAP_ABI_CLAPTHREADCHECK_H
#define TESSIVANE_CLAP_ABI_CLAPTHREADCHECK_H

#include "clap/abi/ClapPlugin.h"

#ifdef __cplusplus
extern "C" {
#endif

#define CLAP_EXT_THREAD_CHECK "clap.thread-check"

/* Both [thread-safe]. */
typedef struct clap_host_thread_check {
    bool (*is_main_thread)(const clap_host* host);
    bool (*is_audio_thread)(const clap_host* host);
} clap_host_thread_check;

static_assert(sizeof(clap_host_thread_check) == 16, "clap_host_thread_check is 16 bytes");
static_assert(offsetof(clap_host_thread_check, is_main_thread) == 0, "clap_host_thread_check::is_main_thread");
static_assert(offsetof(clap_host_thread_check, is_audio_thread) == 8, "clap_host_thread_check::is_audio_thread");

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* TESSIVANE_CLAP_ABI_CLAPTHREADCHECK_H */
