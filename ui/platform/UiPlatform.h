#pragma once

// The one seam between the toolkit and the machine: windows with their pixel image, the events
// they receive, pointer and modifier state, cursors, the clock and text. Two implementations:
// x11/ (a child window of the host's X11 window on a connection of its own) and headless/
// (windows are plain images; events, pointer, buttons and clock follow what a test posts).
// A window and everything reached through it belong to the thread that made it; windows of
// different threads never share state. [main-thread] of each window
#include "ui/UiFont.h"
#include "ui/UiRect.h"

#include <cstdint>

namespace tessivane {

// The pixels of a window: 0x00RRGGBB per pixel, rows top to bottom, `stride` pixels apart.
struct UiPixelImage {
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;

    bool isValid() const noexcept { return pixels && width > 0 && height > 0; }
    std::uint32_t* row(int y) const noexcept { return pixels + static_cast<long>(y) * stride; }
    UiRect bounds() const noexcept { return {0, 0, width, height}; }
};

// The platform cursors; Default gives the window back the cursor it had.
enum class UiPlatformCursor : int {
    Default = 0,
    Wait = 1,
    SizeWestEast = 2,
    SizeNorthSouth = 3,
    SizeAll = 4,
    SizeNorthEastSouthWest = 5,
    SizeNorthWestSouthEast = 6,
};

// What a drop carries (the numbers of the drop kinds the frame's views receive).
enum class UiPlatformDropKind : int {
    Files = 0,  // `count` zero-terminated file names
    Text = 1,   // one zero-terminated text; `count` is its size in bytes
};

// Mouse buttons and modifier keys (UiModifier bits) and the cursor position on the screen.
struct UiPointerState {
    UiPoint screen;
    int modifiers = 0;
};

// Receives what happens to a window, one call per event, from UiPlatformWindow::pumpEvents
// (never from anywhere else). Points are in window coordinates; `modifiers` are UiModifier bits.
class UiWindowListener {
public:
    virtual ~UiWindowListener() = default;
    // Part of the window needs its contents again.
    virtual void onPaint(const UiRect& area) = 0;
    // Button 1 left, 2 middle, 3 right, with the buttons and keys held once it is down. While
    // this call runs, the first pointer query answers these modifiers, so a click that is
    // already over when the event is read still counts as held.
    virtual void onButtonDown(int button, UiPoint point, int modifiers) = 0;
    // A button went up; `modifiers` are those still held after it.
    virtual void onButtonUp(int button, UiPoint point, int modifiers)
    {
        (void)button, (void)point, (void)modifiers;
    }
    // The pointer moved while a button was held (motion already queued is merged into the
    // newest). After a press the window keeps these and the release even outside itself.
    virtual void onPointerMotion(UiPoint point, int modifiers) { (void)point, (void)modifiers; }
    // Wheel turns over the window: +1 per step away from the user, -1 towards.
    virtual void onWheel(UiPoint point, float distance, int modifiers)
    {
        (void)point, (void)distance, (void)modifiers;
    }
    // The window is no longer shown (the host hid or reparented it): no release will come.
    virtual void onUnmap() {}
    // The window was destroyed by someone else (the host closed its parent).
    virtual void onDestroy() = 0;
    // A drop of files or text. Items live for the call only.
    virtual void onDrop(const char* const* items, int count, UiPlatformDropKind kind,
                        UiPoint point) = 0;
};

// A window of the toolkit. Deleting it destroys the platform window.
class UiPlatformWindow {
public:
    virtual ~UiPlatformWindow() = default;

    // The window's contents: what a canvas draws into.
    virtual UiPixelImage& image() noexcept = 0;
    // Copies `area` of the image to the screen.
    virtual void present(const UiRect& area) = 0;
    // Screen position of the window's top-left corner.
    virtual UiPoint screenOrigin() = 0;
    // Hands every pending event of this window to its listener. A listener call may delete the
    // window; the pump then stops.
    virtual void pumpEvents() = 0;
    // Removes one pending left-button press of this window from the queue; false when none.
    virtual bool takeLeftButtonPress() = 0;
    // Tick (UiPlatform::ticks) at which the event being handled was read.
    virtual std::uint32_t eventTime() const noexcept = 0;
    virtual void setCursor(UiPlatformCursor cursor) = 0;
    // Accept drops (true) or not.
    virtual bool setDropTarget(bool enabled) = 0;
    // After onDestroy: the window is gone and only deleting this object remains.
    virtual bool isAlive() const noexcept = 0;
    // The X11 window id, or the headless window's own address.
    virtual void* nativeHandle() const noexcept = 0;
};

// A one-line text placement request (see UiCanvas::drawText).
struct UiTextRequest {
    const char* text = nullptr;
    int fontId = 0;
    int fontSize = 0;        // pixels; 0 takes the table's size
    UiRect box;              // placed and clipped in this rectangle
    UiRect clip;             // and in this one (the canvas clip, already inside the image)
    std::uint32_t color = 0; // 0x00RRGGBB
    bool opaque = false;     // paint the text's background first
    std::uint32_t background = 0;
    bool outlined = false;   // ring the glyphs with `outline` first, so they read over anything
    std::uint32_t outline = 0;
    int align = 0;           // UiTextAlign
    double scale = 1.0;      // the font and the outline are this much larger (box and clip are
                             // already physical)
};

class UiPlatform {
public:
    virtual ~UiPlatform() = default;

    // The platform in use: X11 unless a test installed another. Constructing it touches nothing.
    static UiPlatform& get() noexcept;
    // Installs `platform` (nullptr: back to X11). Tests only; no window may be open.
    static void install(UiPlatform* platform) noexcept;

    // The module handle that names our window "class" ("Plugin%08x" of its low 32 bits): the
    // base address of the library this code is linked into, unless another is set (tests).
    // [thread-safe]
    static void setModuleHandle(const void* handle) noexcept;
    static const void* moduleHandle() noexcept;

    // A visible child of `parent` (the host's X11 window id; headless: any non-null value), at
    // (0, 0) with the given size, existing on the server when this returns. nullptr when it
    // cannot be made. [thread-safe] on X11: every window has a connection of its own.
    virtual UiPlatformWindow* createWindow(void* parent, int width, int height,
                                           UiWindowListener* listener) = 0;

    // Buttons, modifiers and cursor position now, as `window`'s connection sees them (on X11,
    // without a window: nothing held at (0, 0)).
    virtual UiPointerState pointerState(UiPlatformWindow* window) = 0;
    // Milliseconds within which a second press makes a double click.
    virtual std::uint32_t doubleClickTime() const noexcept = 0;
    // A monotonic millisecond counter (wraps after 49 days: compare unsigned).
    virtual std::uint32_t ticks() = 0;
    virtual void sleep(std::uint32_t milliseconds) = 0;
    // The screen's scale factor, or 0 when it names none. X11: the server's Xft.dpi / 96, read
    // once per process from a connection of its own that closes at once (the only X11 call
    // made before an editor opens). [thread-safe]
    virtual double screenScale() { return 0.0; }
};

// Text through Cairo on the image, the same for every platform (platform/cairo/).
namespace ui_text {
// Width in pixels of `text` in the font.
int width(const char* text, int fontId, int fontSize);
// Height in pixels of one line of the font (ascent + descent).
int lineHeight(int fontId, int fontSize);
// Draws one line as UiCanvas::drawText says; returns the pixels it may have touched.
UiRect draw(UiPixelImage& image, const UiTextRequest& request);
}  // namespace ui_text

} // namespace tessivane
