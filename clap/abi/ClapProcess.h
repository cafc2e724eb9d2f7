/* One block of audio: the buffers, the events and the status the plug-in answers. */
#ifndef TESSIVANE_CLAP_ABI_CLAPPROCESS_H
#define TESSIVANE_CLAP_ABI_CLAPPROCESS_H

#include "clap/abi/ClapEvents.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Exactly one of data32 and data64 is set. Bit n of constant_mask: every sample of channel n
 * equals its sample 0 (the buffer is filled all the same). Inputs are read-only. */
typedef struct clap_audio_buffer {
    float** data32;
    double** data64;
    uint32_t channel_count;
    uint32_t latency;
    uint64_t constant_mask;
} clap_audio_buffer;

/* Buffer i is audio-ports entry i. Every pointer is valid only during process. */
typedef struct clap_process {
    int64_t steady_time; /* -1 if unknown */
    uint32_t frames_count;
    const clap_event_transport* transport; /* NULL in a free-running host */
    const clap_audio_buffer* audio_inputs;
    clap_audio_buffer* audio_outputs;
    uint32_t audio_inputs_count;
    uint32_t audio_outputs_count;
    const clap_input_events* in_events;
    const clap_output_events* out_events;
} clap_process;

typedef int32_t clap_process_status;
enum {
    CLAP_PROCESS_ERROR = 0,                 /* the output is discarded */
    CLAP_PROCESS_CONTINUE = 1,
    CLAP_PROCESS_CONTINUE_IF_NOT_QUIET = 2,
    CLAP_PROCESS_TAIL = 3,                  /* the host consults the tail extension */
    CLAP_PROCESS_SLEEP = 4                  /* until the next event or a change of the input */
};

static_assert(sizeof(clap_audio_buffer) == 32, "clap_audio_buffer is 32 bytes");
static_assert(offsetof(clap_audio_buffer, data32) == 0, "clap_audio_buffer::data32");
static_assert(offsetof(clap_audio_buffer, data64) == 8, "clap_audio_buffer::data64");
static_assert(offsetof(clap_audio_buffer, channel_count) == 16, "clap_audio_buffer::channel_count");
static_assert(offsetof(clap_audio_buffer, latency) == 20, "clap_audio_buffer::latency");
static_assert(offsetof(clap_audio_buffer, constant_mask) == 24, "clap_audio_buffer::constant_mask");

static_assert(sizeof(clap_process) == 64, "clap_process is 64 bytes");
static_assert(offsetof(clap_process, steady_time) == 0, "clap_process::steady_time");
static_assert(offsetof(clap_process, frames_count) == 8, "clap_process::frames_count");
static_assert(offsetof(clap_process, transport) == 16, "clap_process::transport");
static_assert(offsetof(clap_process, audio_inputs) == 24, "clap_process::audio_inputs");
static_assert(offsetof(clap_process, audio_outputs) == 32, "clap_process::audio_outputs");
static_assert(offsetof(clap_process, audio_inputs_count) == 40, "clap_process::audio_inputs_count");
static_assert(offsetof(clap_process, audio_outputs_count) == 44, "clap_process::audio_outputs_count");
static_assert(offsetof(clap_process, in_events) == 48, "clap_process::in_events");
static_assert(offsetof(clap_process, out_events) == 56, "clap_process::out_events");

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* TESSIVANE_CLAP_ABI_CLAPPROCESS_H */
