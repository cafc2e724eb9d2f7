/* The GUI extension: the plug-in's own window, embedded in a window of the host or floating.
 * For "x11" sizes are physical pixels and embedding follows XEmbed. */
#ifndef TESSIVANE_CLAP_ABI_CLAPGUI_H
#define TESSIVANE_CLAP_ABI_CLAPGUI_H

#include "clap/abi/ClapPlugin.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Fixes the binary layout through which a host drives a plug-in's window and the plug-in answers
   back. Each side gets the other's table from get_extension with this identifier and calls through
   plain function pointers, so the order of the members is the contract, and the assertions at the
   end pin it. A host settles on a window API, calls create, sets scale and size, attaches the
   window with set_parent or set_transient, and then uses show and hide until destroy. Wishes of
   the plug-in travel the other way, through clap_host_gui. */
#define CLAP_EXT_GUI "clap.gui"
/* Compare these names by content, with strcmp: host and plug-in are separate binaries, so equal
   literals need not share an address. */
#define CLAP_WINDOW_API_X11 "x11"
#define CLAP_WINDOW_API_WAYLAND "wayland"
#define CLAP_WINDOW_API_WIN32 "win32"
#define CLAP_WINDOW_API_COCOA "cocoa"

/* A tagged union: api names the windowing system and so decides which member holds the handle. The
   members share the same bytes, so reading one that does not match api misreads the handle. */
typedef struct clap_window {
    const char* api;
    union {
        void* cocoa;
        unsigned long x11; /* the parent's XID */
        void* win32;
        void* ptr;
    };
} clap_window;

/* The two ratio fields count only while preserve_aspect_ratio is true. With 16 and 9, a width of
   1600 goes with a height of 900. */
typedef struct clap_gui_resize_hints {
    bool can_resize_horizontally;
    bool can_resize_vertically;
    bool preserve_aspect_ratio;
    uint32_t aspect_ratio_width;
    uint32_t aspect_ratio_height;
} clap_gui_resize_hints;

/* Every member [main]. Sizes and resizing are for embedded windows, set_transient and
 * suggest_title for floating ones. */
typedef struct clap_plugin_gui {
    bool (*is_api_supported)(const clap_plugin* plugin, const char* api, bool is_floating);
    bool (*get_preferred_api)(const clap_plugin* plugin, const char** api, bool* is_floating);
    /* is_floating decides which calls may follow: false leads to set_parent and the sizing calls,
       true to set_transient and suggest_title. */
    bool (*create)(const clap_plugin* plugin, const char* api, bool is_floating);
    void (*destroy)(const clap_plugin* plugin);
    bool (*set_scale)(const clap_plugin* plugin, double scale); /* 2.0 is 200 %; false if ignored */
    bool (*get_size)(const clap_plugin* plugin, uint32_t* width, uint32_t* height);
    bool (*can_resize)(const clap_plugin* plugin);
    bool (*get_resize_hints)(const clap_plugin* plugin, clap_gui_resize_hints* hints);
    /* Both pointers are in-out: the host's proposal goes in and a size the plug-in can take comes
       out, ready for set_size. Under a 2:1 ratio, 900 by 400 could come back as 800 by 400. */
    bool (*adjust_size)(const clap_plugin* plugin, uint32_t* width, uint32_t* height);
    bool (*set_size)(const clap_plugin* plugin, uint32_t width, uint32_t height);
    bool (*set_parent)(const clap_plugin* plugin, const clap_window* window);
    bool (*set_transient)(const clap_plugin* plugin, const clap_window* window);
    void (*suggest_title)(const clap_plugin* plugin, const char* title);
    bool (*show)(const clap_plugin* plugin);
    bool (*hide)(const clap_plugin* plugin);
} clap_plugin_gui;

/* resize_hints_changed and request_resize [thread-safe]; the others [main]. */
typedef struct clap_host_gui {
    void (*resize_hints_changed)(const clap_host* host);
    bool (*request_resize)(const clap_host* host, uint32_t width, uint32_t height); /* true: accepted */
    bool (*request_show)(const clap_host* host);
    bool (*request_hide)(const clap_host* host);
    /* Even with was_destroyed true the host still owes a call to destroy, which ends what create
       began. */
    void (*closed)(const clap_host* host, bool was_destroyed); /* a floating window was closed */
} clap_host_gui;

static_assert(sizeof(clap_window) == 16, "clap_window is 16 bytes");
static_assert(offsetof(clap_window, api) == 0, "clap_window::api");
static_assert(offsetof(clap_window, x11) == 8, "clap_window::x11");
/* Three one-byte bools and one byte of padding put the first uint32_t at offset 4, hence 12 bytes
   and not 11. */
static_assert(sizeof(clap_gui_resize_hints) == 12, "clap_gui_resize_hints is 12 bytes");
static_assert(offsetof(clap_gui_resize_hints, can_resize_horizontally) == 0, "clap_gui_resize_hints::can_resize_horizontally");
static_assert(offsetof(clap_gui_resize_hints, can_resize_vertically) == 1, "clap_gui_resize_hints::can_resize_vertically");
static_assert(offsetof(clap_gui_resize_hints, preserve_aspect_ratio) == 2, "clap_gui_resize_hints::preserve_aspect_ratio");
static_assert(offsetof(clap_gui_resize_hints, aspect_ratio_width) == 4, "clap_gui_resize_hints::aspect_ratio_width");
static_assert(offsetof(clap_gui_resize_hints, aspect_ratio_height) == 8, "clap_gui_resize_hints::aspect_ratio_height");
/* Fifteen function pointers of 8 bytes each, so this header compiles only for 64-bit targets. A
   member added, removed or moved shifts the slots after it and breaks binaries already built. */
static_assert(sizeof(clap_plugin_gui) == 120, "clap_plugin_gui is 120 bytes");
static_assert(offsetof(clap_plugin_gui, is_api_supported) == 0, "clap_plugin_gui::is_api_supported");
static_assert(offsetof(clap_plugin_gui, get_preferred_api) == 8, "clap_plugin_gui::get_preferred_api");
static_assert(offsetof(clap_plugin_gui, create) == 16, "clap_plugin_gui::create");
static_assert(offsetof(clap_plugin_gui, destroy) == 24, "clap_plugin_gui::destroy");
static_assert(offsetof(clap_plugin_gui, set_scale) == 32, "clap_plugin_gui::set_scale");
static_assert(offsetof(clap_plugin_gui, get_size) == 40, "clap_plugin_gui::get_size");
static_assert(offsetof(clap_plugin_gui, can_resize) == 48, "clap_plugin_gui::can_resize");
static_assert(offsetof(clap_plugin_gui, get_resize_hints) == 56, "clap_plugin_gui::get_resize_hints");
static_assert(offsetof(clap_plugin_gui, adjust_size) == 64, "clap_plugin_gui::adjust_size");
static_assert(offsetof(clap_plugin_gui, set_size) == 72, "clap_plugin_gui::set_size");
static_assert(offsetof(clap_plugin_gui, set_parent) == 80, "clap_plugin_gui::set_parent");
static_assert(offsetof(clap_plugin_gui, set_transient) == 88, "clap_plugin_gui::set_transient");
static_assert(offsetof(clap_plugin_gui, suggest_title) == 96, "clap_plugin_gui::suggest_title");
static_assert(offsetof(clap_plugin_gui, show) == 104, "clap_plugin_gui::show");
static_assert(offsetof(clap_plugin_gui, hide) == 112, "clap_plugin_gui::hide");
static_assert(sizeof(clap_host_gui) == 40, "clap_host_gui is 40 bytes");
static_assert(offsetof(clap_host_gui, resize_hints_changed) == 0, "clap_host_gui::resize_hints_changed");
static_assert(offsetof(clap_host_gui, request_resize) == 8, "clap_host_gui::request_resize");
static_assert(offsetof(clap_host_gui, request_show) == 16, "clap_host_gui::request_show");
static_assert(offsetof(clap_host_gui, request_hide) == 24, "clap_host_gui::request_hide");
static_assert(offsetof(clap_host_gui, closed) == 32, "clap_host_gui::closed");

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* TESSIVANE_CLAP_ABI_CLAPGUI_H */
