#pragma once

// The host's extensions the plug-in uses, looked up once in init (never before: a host
// answers only from then on). Any of them may be missing: a scanning host or a validator
// offers none, and nothing the plug-in needs to run depends on them.

#include "clap/abi/ClapAudioPorts.h"
#include "clap/abi/ClapGui.h"
#include "clap/abi/ClapLatency.h"
#include "clap/abi/ClapLog.h"
#include "clap/abi/ClapParams.h"
#include "clap/abi/ClapPosixFdSupport.h"
#include "clap/abi/ClapState.h"
#include "clap/abi/ClapTail.h"
#include "clap/abi/ClapThreadCheck.h"
#include "clap/abi/ClapTimerSupport.h"

namespace tessivane::clap {

struct HostExtensions {
    const clap_host_params* params = nullptr;
    const clap_host_state* state = nullptr;
    const clap_host_tail* tail = nullptr;
    const clap_host_latency* latency = nullptr;
    const clap_host_gui* gui = nullptr;
    const clap_host_timer_support* timerSupport = nullptr;
    const clap_host_posix_fd_support* posixFdSupport = nullptr;
    const clap_host_thread_check* threadCheck = nullptr;
    const clap_host_log* log = nullptr;

    /// [main-thread] from the plug-in's init on.
    static HostExtensions query(const clap_host* host) noexcept
    {
        HostExtensions e;
        if (!host || !host->get_extension)
            return e;
        auto get = [host](const char* id) { return host->get_extension(host, id); };
        e.params = static_cast<const clap_host_params*>(get(CLAP_EXT_PARAMS));
        e.state = static_cast<const clap_host_state*>(get(CLAP_EXT_STATE));
        e.tail = static_cast<const clap_host_tail*>(get(CLAP_EXT_TAIL));
        e.latency = static_cast<const clap_host_latency*>(get(CLAP_EXT_LATENCY));
        e.gui = static_cast<const clap_host_gui*>(get(CLAP_EXT_GUI));
        e.timerSupport = static_cast<const clap_host_timer_support*>(get(CLAP_EXT_TIMER_SUPPORT));
        e.posixFdSupport = static_cast<const clap_host_posix_fd_support*>(get(CLAP_EXT_POSIX_FD_SUPPORT));
        e.threadCheck = static_cast<const clap_host_thread_check*>(get(CLAP_EXT_THREAD_CHECK));
        e.log = static_cast<const clap_host_log*>(get(CLAP_EXT_LOG));
        return e;
    }
};

} // namespace tessivane::clap
