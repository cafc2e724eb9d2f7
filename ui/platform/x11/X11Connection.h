#pragma once

// One connection to the X server with what a window of ours needs of it: the atoms it names,
// the cursors it made, and the errors its requests raised. Every window opens its own, so that
// editors on different threads share no Xlib state but the process-wide error handler (kept by
// X11Platform). [main-thread] of its window

#include "ui/platform/UiPlatform.h"

#include <X11/Xlib.h>

#include <atomic>
#include <memory>

namespace tessivane {

class X11Platform;

// The atoms of the protocols we speak, fetched once per connection.
struct X11Atoms {
    Atom xdndAware, xdndEnter, xdndPosition, xdndStatus, xdndLeave, xdndDrop, xdndFinished,
        xdndSelection, xdndTypeList, xdndActionCopy, xdndActionMove, uriList, textUtf8,
        utf8String, textPlain, dropProperty, xembedInfo;
};

class X11Connection {
public:
    // nullptr when there is no server to talk to (no DISPLAY, or it refuses us).
    static std::unique_ptr<X11Connection> open(X11Platform& platform);
    // Frees the cursors and closes the connection.
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    Display* display() const noexcept { return handle; }
    const X11Atoms& atoms() const noexcept { return names; }
    // The standard cursor of `kind` (not Default), made on first use.
    Cursor cursor(UiPlatformCursor kind);

    // Called by the platform's error handler for this connection's errors, on the thread that
    // reads the connection.
    void noteError() noexcept { errors.fetch_add(1, std::memory_order_relaxed); }

    // Counts the errors of the requests made while it lives: a window the host destroyed before
    // we heard of it raises one, which is ours to swallow.
    class ErrorTrap {
    public:
        explicit ErrorTrap(X11Connection& connection);
        // Waits for the server's answer to everything sent so far.
        bool failed();

    private:
        X11Connection& connection;
        int start;
    };

private:
    X11Connection(X11Platform& platform, Display* display) noexcept;

    X11Platform& platform;
    Display* handle;
    X11Atoms names{};
    Cursor cursors[7] = {};
    // Written by the error handler, which runs on the reading thread: relaxed suffices.
    std::atomic<int> errors{0};
};

} // namespace tessivane
