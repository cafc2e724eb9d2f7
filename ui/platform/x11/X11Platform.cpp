#include "ui/platform/x11/X11Platform.h"

#include <ctime>

X11Platform::~X11Platform() = default;

UiPlatformWindow* X11Platform::createWindow(void*, int, int, UiWindowListener*) { return nullptr; }

UiPointerState X11Platform::pointerState(UiPlatformWindow*) { return {}; }

std::uint32_t X11Platform::doubleClickTime() const noexcept { return 400; }

std::uint32_t X11Platform::ticks()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint32_t>(static_cast<unsigned long long>(now.tv_sec) * 1000u +
                                      static_cast<unsigned long long>(now.tv_nsec) / 1000000u);
}

void X11Platform::sleep(std::uint32_t milliseconds)
{
    timespec delay{static_cast<time_t>(milliseconds / 1000),
                   static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&delay, &delay) != 0) {
    }
}

void X11Platform::className(char (&name)[32]) noexcept { name[0] = 0; }
