/* Events: the header every event starts with, the parameter and transport events, and the
 * host's input and output lists. Events of a block are sorted by time (a frame offset in the
 * block); only the core space (0) is ours, events of other spaces are ignored. */
#ifndef TESSIVANE_CLAP_ABI_CLAPEVENTS_H
#define TESSIVANE_CLAP_ABI_CLAPEVENTS_H

#include "clap/abi/ClapBase.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Lays out in memory the events that host and plug-in exchange. Each event struct opens with this
   header, so a reader gets a header pointer, checks space_id and then type, and only then casts to
   the full struct. Incoming events are read through size and get of the input list; outgoing ones
   are built by the sender and handed to try_push. The assertions at the end pin the layouts both
   sides rely on, with 8-byte pointers. */
typedef struct clap_event_header {
    uint32_t size;     /* the whole event, header included */
    uint32_t time;     /* frame offset in the block */
    uint16_t space_id;
    uint16_t type;
    uint32_t flags;
} clap_event_header;

/* Type numbers have meaning only within their space, so space_id has to be compared before type. */
#define CLAP_CORE_EVENT_SPACE_ID 0

/* Bits for header.flags, to be combined with OR: a live action that is not to be recorded carries
   1 | 2 = 3. */
enum {
    CLAP_EVENT_IS_LIVE = 1 << 0,     /* a live user action */
    CLAP_EVENT_DONT_RECORD = 1 << 1
};

/* These numbers go into header.type and are part of the ABI, so they must not be renumbered.
   Structs follow for 5 and 6, for 7 and 8 (which share one) and for 9; the note and MIDI types
   have only their numbers here. */
enum {
    CLAP_EVENT_NOTE_ON = 0,
    CLAP_EVENT_NOTE_OFF = 1,
    CLAP_EVENT_NOTE_CHOKE = 2,
    CLAP_EVENT_NOTE_END = 3,
    CLAP_EVENT_NOTE_EXPRESSION = 4,
    CLAP_EVENT_PARAM_VALUE = 5,
    CLAP_EVENT_PARAM_MOD = 6,
    CLAP_EVENT_PARAM_GESTURE_BEGIN = 7,
    CLAP_EVENT_PARAM_GESTURE_END = 8,
    CLAP_EVENT_TRANSPORT = 9,
    CLAP_EVENT_MIDI = 10,
    CLAP_EVENT_MIDI_SYSEX = 11,
    CLAP_EVENT_MIDI2 = 12
};

/* A plain value in the parameter's [min, max]. -1 in note_id, port_index, channel or key means
 * "any". */
typedef struct clap_event_param_value {
    /* Must stay the first member: the cast between a header pointer and the whole event relies on
       offset 0. */
    clap_event_header header;
    clap_id param_id;
    /* param_id ends at byte 20 and a pointer needs 8-byte alignment, so four bytes of padding put
       this at 24. */
    void* cookie;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    /* key ends at byte 42; six bytes of padding bring the double to 48 and the struct to 56. */
    double value;
} clap_event_param_value;

/* What is heard is value + amount. */
typedef struct clap_event_param_mod {
    clap_event_header header;
    clap_id param_id;
    void* cookie;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    /* Sits at offset 48, just where the value event keeps its value, so only header.type tells the
       two apart. With a value of 0.5 and an amount of 0.2, 0.7 is heard while the value itself
       stays 0.5. */
    double amount;
} clap_event_param_mod;

/* GESTURE_BEGIN and GESTURE_END: a user holds the control between them. */
typedef struct clap_event_param_gesture {
    /* Begin and end share this struct and differ only in header.type, 7 or 8. */
    clap_event_header header;
    clap_id param_id;
} clap_event_param_gesture;

/* Bits for the transport's own flags field, not for header.flags. The HAS bits tell which fields
   may be read: tempo given and playing is 1 | 16 = 17. */
enum {
    CLAP_TRANSPORT_HAS_TEMPO = 1 << 0,
    CLAP_TRANSPORT_HAS_BEATS_TIMELINE = 1 << 1,
    CLAP_TRANSPORT_HAS_SECONDS_TIMELINE = 1 << 2,
    CLAP_TRANSPORT_HAS_TIME_SIGNATURE = 1 << 3,
    CLAP_TRANSPORT_IS_PLAYING = 1 << 4,
    CLAP_TRANSPORT_IS_RECORDING = 1 << 5,
    CLAP_TRANSPORT_IS_LOOP_ACTIVE = 1 << 6,
    CLAP_TRANSPORT_IS_WITHIN_PRE_ROLL = 1 << 7
};

/* Beat and second times are fixed-point: int64 scaled by 2^31. */
typedef int64_t clap_beattime;
/* The same underlying type as clap_beattime, so the compiler does not notice when beats and
   seconds are mixed up. */
typedef int64_t clap_sectime;
/* The LL matters, as 2^31 does not fit a 32-bit int. 1.5 beats are stored as 3221225472; convert
   to double before dividing by the factor, since an integer division would drop the half. */
#define CLAP_BEATTIME_FACTOR (1LL << 31)
#define CLAP_SECTIME_FACTOR (1LL << 31)

typedef struct clap_event_transport {
    clap_event_header header;
    uint32_t flags;
    clap_beattime song_pos_beats;
    clap_sectime song_pos_seconds;
    double tempo;     /* beats per minute */
    /* Added to tempo for each frame: from 120 with 0.001, the tempo 100 frames later is 120.1. */
    double tempo_inc; /* per frame */
    clap_beattime loop_start_beats;
    clap_beattime loop_end_beats;
    clap_sectime loop_start_seconds;
    clap_sectime loop_end_seconds;
    clap_beattime bar_start;
    int32_t bar_number;
    uint16_t tsig_num;
    uint16_t tsig_denom;
} clap_event_transport;

/* The events belong to the list; pointers stay valid during the call only. */
typedef struct clap_input_events {
    void* ctx;
    /* The number of events, not bytes, unlike the size in the event header; valid indexes for get
       run from 0 to one less. */
    uint32_t (*size)(const struct clap_input_events* list);
    const clap_event_header* (*get)(const struct clap_input_events* list, uint32_t index);
} clap_input_events;

/* The host copies `size` bytes of the event; push in time order. */
typedef struct clap_output_events {
    void* ctx;
    /* Returns false when the event was not taken. header.size must be the size of the full struct,
       such as 20 for a gesture, or the copy is cut short or reads past the event. */
    bool (*try_push)(const struct clap_output_events* list, const clap_event_header* event);
} clap_output_events;

static_assert(sizeof(clap_event_header) == 16, "clap_event_header is 16 bytes");
/* An alignment of 4 lets param_id follow directly at 16 and keeps the gesture event at 20 bytes. */
static_assert(CLAP_ABI_ALIGNOF(clap_event_header) == 4, "clap_event_header is 4-aligned");
static_assert(offsetof(clap_event_header, size) == 0, "clap_event_header::size");
static_assert(offsetof(clap_event_header, time) == 4, "clap_event_header::time");
static_assert(offsetof(clap_event_header, space_id) == 8, "clap_event_header::space_id");
static_assert(offsetof(clap_event_header, type) == 10, "clap_event_header::type");
static_assert(offsetof(clap_event_header, flags) == 12, "clap_event_header::flags");

static_assert(sizeof(clap_event_param_value) == 56, "clap_event_param_value is 56 bytes");
static_assert(offsetof(clap_event_param_value, header) == 0, "clap_event_param_value::header");
static_assert(offsetof(clap_event_param_value, param_id) == 16, "clap_event_param_value::param_id");
static_assert(offsetof(clap_event_param_value, cookie) == 24, "clap_event_param_value::cookie");
static_assert(offsetof(clap_event_param_value, note_id) == 32, "clap_event_param_value::note_id");
static_assert(offsetof(clap_event_param_value, port_index) == 36, "clap_event_param_value::port_index");
static_assert(offsetof(clap_event_param_value, channel) == 38, "clap_event_param_value::channel");
static_assert(offsetof(clap_event_param_value, key) == 40, "clap_event_param_value::key");
static_assert(offsetof(clap_event_param_value, value) == 48, "clap_event_param_value::value");

static_assert(sizeof(clap_event_param_mod) == 56, "clap_event_param_mod is 56 bytes");
static_assert(offsetof(clap_event_param_mod, param_id) == 16, "clap_event_param_mod::param_id");
static_assert(offsetof(clap_event_param_mod, cookie) == 24, "clap_event_param_mod::cookie");
static_assert(offsetof(clap_event_param_mod, note_id) == 32, "clap_event_param_mod::note_id");
static_assert(offsetof(clap_event_param_mod, port_index) == 36, "clap_event_param_mod::port_index");
static_assert(offsetof(clap_event_param_mod, channel) == 38, "clap_event_param_mod::channel");
static_assert(offsetof(clap_event_param_mod, key) == 40, "clap_event_param_mod::key");
static_assert(offsetof(clap_event_param_mod, amount) == 48, "clap_event_param_mod::amount");

static_assert(sizeof(clap_event_param_gesture) == 20, "clap_event_param_gesture is 20 bytes");
static_assert(CLAP_ABI_ALIGNOF(clap_event_param_gesture) == 4, "clap_event_param_gesture is 4-aligned");
static_assert(offsetof(clap_event_param_gesture, param_id) == 16, "clap_event_param_gesture::param_id");

/* 16 of header, 4 of flags, 4 of padding, nine 8-byte fields up to 96, then 4 + 2 + 2 for the bar
   number and time signature make 104. */
static_assert(sizeof(clap_event_transport) == 104, "clap_event_transport is 104 bytes");
static_assert(offsetof(clap_event_transport, flags) == 16, "clap_event_transport::flags");
static_assert(offsetof(clap_event_transport, song_pos_beats) == 24, "clap_event_transport::song_pos_beats");
static_assert(offsetof(clap_event_transport, song_pos_seconds) == 32, "clap_event_transport::song_pos_seconds");
static_assert(offsetof(clap_event_transport, tempo) == 40, "clap_event_transport::tempo");
static_assert(offsetof(clap_event_transport, tempo_inc) == 48, "clap_event_transport::tempo_inc");
static_assert(offsetof(clap_event_transport, loop_start_beats) == 56, "clap_event_transport::loop_start_beats");
static_assert(offsetof(clap_event_transport, loop_end_beats) == 64, "clap_event_transport::loop_end_beats");
static_assert(offsetof(clap_event_transport, loop_start_seconds) == 72, "clap_event_transport::loop_start_seconds");
static_assert(offsetof(clap_event_transport, loop_end_seconds) == 80, "clap_event_transport::loop_end_seconds");
static_assert(offsetof(clap_event_transport, bar_start) == 88, "clap_event_transport::bar_start");
static_assert(offsetof(clap_event_transport, bar_number) == 96, "clap_event_transport::bar_number");
static_assert(offsetof(clap_event_transport, tsig_num) == 100, "clap_event_transport::tsig_num");
static_assert(offsetof(clap_event_transport, tsig_denom) == 102, "clap_event_transport::tsig_denom");

/* Three 8-byte pointers; with 4-byte pointers this would not compile. */
static_assert(sizeof(clap_input_events) == 24, "clap_input_events is 24 bytes");
static_assert(offsetof(clap_input_events, ctx) == 0, "clap_input_events::ctx");
static_assert(offsetof(clap_input_events, size) == 8, "clap_input_events::size");
static_assert(offsetof(clap_input_events, get) == 16, "clap_input_events::get");
static_assert(sizeof(clap_output_events) == 16, "clap_output_events is 16 bytes");
static_assert(offsetof(clap_output_events, ctx) == 0, "clap_output_events::ctx");
static_assert(offsetof(clap_output_events, try_push) == 8, "clap_output_events::try_push");

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* TESSIVANE_CLAP_ABI_CLAPEVENTS_H */
