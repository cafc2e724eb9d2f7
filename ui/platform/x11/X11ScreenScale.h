#pragma once

// The screen's scale factor as X11 desktops publish it: the `Xft.dpi` resource of the server's
// RESOURCE_MANAGER property, divided by the 96 dots per inch of a 1x screen.

namespace tessivane {

namespace x11_screen_scale {
// Xft.dpi / 96 from the text of a resource database ("name:\tvalue" lines; the last line of
// the name wins, as in xrdb), or 0 when it names no usable dpi.
double fromResources(const char* resources) noexcept;
// Asks the server of $DISPLAY once, on a connection of its own that is closed at once; 0 when
// there is no server or no Xft.dpi. [thread-safe]
double read() noexcept;
}  // namespace x11_screen_scale

} // namespace tessivane
