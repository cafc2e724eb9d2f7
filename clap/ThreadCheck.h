#pragma once

// Debug builds check that the host calls each entry point on its thread, through the host's
// thread-check where it is offered, and log a host misbehaviour (through the host's log, else
// on stderr) when it does not. Release builds check nothing: these calls compile to nothing.

#include "clap/abi/ClapLog.h"
#include "clap/abi/ClapThreadCheck.h"

#ifndef NDEBUG
#include <cstdio>
#endif

namespace tessivane::clap {

class ThreadCheck {
public:
    /// [main-thread] from init on; either extension may be null.
    void attach(const clap_host* h, const clap_host_thread_check* check, const clap_host_log* l) noexcept
    {
        host = h;
        threads = check;
        log = l;
    }

#ifdef NDEBUG
    void main(const char*) const noexcept {}
    void audio(const char*) const noexcept {}
#else
    /// [thread-safe] `entry` must be called on the main thread.
    void main(const char* entry) const noexcept
    {
        if (threads && threads->is_main_thread && !threads->is_main_thread(host))
            misbehaving(entry, "the main thread");
    }
    /// [thread-safe] `entry` must be called on the audio thread.
    void audio(const char* entry) const noexcept
    {
        if (threads && threads->is_audio_thread && !threads->is_audio_thread(host))
            misbehaving(entry, "the audio thread");
    }

private:
    void misbehaving(const char* entry, const char* thread) const noexcept
    {
        char message[160];
        std::snprintf(message, sizeof message, "tessivane: %s called outside %s", entry, thread);
        if (log && log->log)
            log->log(host, CLAP_LOG_HOST_MISBEHAVING, message);
        else
            std::fprintf(stderr, "%s\n", message);
    }
#endif

private:
    const clap_host* host = nullptr;
    const clap_host_thread_check* threads = nullptr;
    const clap_host_log* log = nullptr;
};

} // namespace tessivane::clap
