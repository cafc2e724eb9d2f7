/* The host's log. */
#ifndef TESSIVANE_CLAP_ABI_CLAPLOG_H
#define TESSIVANE_CLAP_ABI_CLAPLOG_H

#include "clap/abi/ClapPlugin.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Gives the plug-in one function for sending a message with a severity to the host. */
#define CLAP_EXT_LOG "clap.log"

/* A fixed-width integer and not the enum itself, so the argument's size does not depend on the
   compiler's choice for enums. */
typedef int32_t clap_log_severity;
enum {
    CLAP_LOG_DEBUG = 0,
    CLAP_LOG_INFO = 1,
    CLAP_LOG_WARNING = 2,
    CLAP_LOG_ERROR = 3,
    CLAP_LOG_FATAL = 4,
    /* The last two values say who broke the rules and are not steps above fatal, though a test
       such as severity >= CLAP_LOG_ERROR lets them through as well. */
    CLAP_LOG_HOST_MISBEHAVING = 5,
    CLAP_LOG_PLUGIN_MISBEHAVING = 6
};

/* [thread-safe] */
typedef struct clap_host_log {
    void (*log)(const clap_host* host, clap_log_severity severity, const char* message);
} clap_host_log;

static_assert(sizeof(clap_host_log) == 8, "clap_host_log is 8 bytes");
static_assert(offsetof(clap_host_log, log) == 0, "clap_host_log::log");

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* TESSIVANE_CLAP_ABI_CLAPLOG_H */
