#include "ui/platform/x11/X11Platform.h"

#include "ui/platform/x11/X11ScreenScale.h"

#include "ui/platform/x11/X11Connection.h"
#include "ui/platform/x11/X11Window.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>

namespace tessivane {

namespace {

constexpr std::uint32_t kDoubleClickMs = 400;

// Xlib has one error handler per process, and its default ends the process. Our connections
// are private, so their errors (a window the host destroyed before we heard of it) are ours to
// swallow; errors of every other connection go on to whatever handler was there before. The
// handler has no user pointer: these two are how it finds the platform and the previous one.
// They change only under the platform's mutex; the handler may run on any thread that reads a
// connection, so they are atomic (relaxed: each is a whole value on its own).
std::atomic<X11Platform*> handlerPlatform{nullptr};
std::atomic<XErrorHandler> previousHandler{nullptr};

int onXError(Display* display, XErrorEvent* event)
{
    X11Platform* platform = handlerPlatform.load(std::memory_order_relaxed);
    if (platform && platform->takeErrorOf(display))
        return 0;
    const XErrorHandler previous = previousHandler.load(std::memory_order_relaxed);
    return previous ? previous(display, event) : 0;
}

}  // namespace

X11Platform::~X11Platform() = default;

void X11Platform::className(char (&name)[32]) noexcept
{
    const auto handle = reinterpret_cast<std::uintptr_t>(UiPlatform::moduleHandle());
    std::snprintf(name, sizeof name, "Plugin%08x", static_cast<unsigned>(handle & 0xffffffffu));
}

void X11Platform::addConnection(X11Connection& connection)
{
    std::lock_guard<std::mutex> hold(mutex);
    connections.push_back(&connection);
    if (connections.size() == 1) {
        handlerPlatform.store(this, std::memory_order_relaxed);
        previousHandler.store(XSetErrorHandler(onXError), std::memory_order_relaxed);
    }
}

void X11Platform::removeConnection(X11Connection& connection) noexcept
{
    std::lock_guard<std::mutex> hold(mutex);
    connections.erase(std::remove(connections.begin(), connections.end(), &connection), connections.end());
    if (connections.empty() && handlerPlatform.load(std::memory_order_relaxed) == this) {
        // Give the handler back unless someone replaced ours meanwhile.
        const XErrorHandler current = XSetErrorHandler(previousHandler.load(std::memory_order_relaxed));
        if (current != onXError)
            XSetErrorHandler(current);
        previousHandler.store(nullptr, std::memory_order_relaxed);
        handlerPlatform.store(nullptr, std::memory_order_relaxed);
    }
}

bool X11Platform::takeErrorOf(const void* display) noexcept
{
    std::lock_guard<std::mutex> hold(mutex);
    for (X11Connection* c : connections) {
        if (c->display() == display) {
            c->noteError();
            return true;
        }
    }
    return false;
}

int X11Platform::connectionUseCount() const
{
    std::lock_guard<std::mutex> hold(mutex);
    return static_cast<int>(connections.size());
}

UiPlatformWindow* X11Platform::createWindow(void* parent, int width, int height,
                                            UiWindowListener* listener)
{
    if (!parent || width <= 0 || height <= 0)
        return nullptr;
    return X11Window::create(*this, static_cast<Window>(reinterpret_cast<std::uintptr_t>(parent)),
                             width, height, listener)
        .release();
}

UiPointerState X11Platform::pointerState(UiPlatformWindow* window)
{
    // Only our own windows come from here; without one there is no connection to ask.
    return window ? static_cast<X11Window*>(window)->pointerState() : UiPointerState{};
}

std::uint32_t X11Platform::doubleClickTime() const noexcept { return kDoubleClickMs; }

std::uint32_t X11Platform::ticks()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint32_t>(static_cast<unsigned long long>(now.tv_sec) * 1000u +
                                      static_cast<unsigned long long>(now.tv_nsec) / 1000000u);
}

double X11Platform::screenScale() { return x11_screen_scale::read(); }

void X11Platform::sleep(std::uint32_t milliseconds)
{
    timespec delay{static_cast<time_t>(milliseconds / 1000),
                   static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&delay, &delay) != 0) {
    }
}

} // namespace tessivane
