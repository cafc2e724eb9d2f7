// A host for the plug-in's editor on a real X server. It loads the built tessivane.so through
// our host library, makes a top-level X11 window, asks the editor's rectangle, opens the editor
// in that window and serves its idle on a timer, as a host does. What the plug-in tells the host
// is printed as it happens.
//
//   editor_e2e_host PLUGIN.so serve [--knob-mode N] [--scale F]
//       Prints "RECT <width> <height>", opens the editor and prints
//       "READY <window> <root x> <root y> <editor window>" once the editor's window is shown;
//       then serves idle every 30 ms and reads commands from stdin, one per line:
//         values       "VALUES v0 ... v15" (the effect's parameters, exact as floats)
//         set I V      the host's own setParameter (I, V), as automation does; "OK set"
//         idle N       N idle calls, 30 ms apart; "OK idle"
//         quit         closes the editor and the effect and ends (also at end of input)
//       The editor's window must show the panel as the plug-in draws it without a window at
//       factor F (default 1): the factor the editor is expected to have chosen for itself.
//   editor_e2e_host PLUGIN.so cycles N
//       Opens and closes the editor N times with a few idles each, checking after every close
//       that no window of the editor is left in ours and that the plug-in's connection to the
//       X server is closed; prints "CYCLES N".
//   editor_e2e_host PLUGIN.so bad
//       Bad calls a host may make (see badInput); prints "CASE <name>" for each one survived
//       and "BAD DONE" when the next ordinary open shows the whole panel.
//
// Edit events: "EVENT begin <index>", "EVENT automate <index> <value>", "EVENT end <index>".
// Failures go to stderr and give exit status 1.

#include "host/PluginLibrary.h"
#include "vst2/EditorSnapshot.h"
#include "vst2/VstInterface.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>
#include <dirent.h>
#include <fontconfig/fontconfig.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace tessivane;

namespace {

constexpr int kIdleMs = 30;
constexpr int kParameterCount = 16;

int idleRequests = 0;

VstIntPtr hostCallback(AEffect* /*effect*/, VstInt32 opcode, VstInt32 index, VstIntPtr /*value*/,
                       void* /*ptr*/, float opt)
{
    switch (opcode) {
    case audioMasterVersion: return 2400;
    case audioMasterGetSampleRate: return 48000;
    case audioMasterGetBlockSize: return 512;
    case audioMasterBeginEdit: std::printf("EVENT begin %d\n", index); break;
    case audioMasterEndEdit: std::printf("EVENT end %d\n", index); break;
    case audioMasterAutomate: std::printf("EVENT automate %d %.9g\n", index, opt); break;
    case audioMasterIdle: ++idleRequests; return 1;
    default: return 0;
    }
    std::fflush(stdout);
    return 1;
}

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "editor_e2e_host: %s\n", what.c_str());
    std::fflush(stdout);
    std::exit(1);
}

// ---- The plug-in, as a host holds it

class Plugin {
public:
    explicit Plugin(const std::string& path)
    {
        std::string error;
        library = PluginLibrary::open(path, error);
        if (!library)
            fail("cannot load " + path + ": " + error);
        effect = library->entry()(&hostCallback);
        if (!effect || effect->magic != kEffectMagic)
            fail("the entry of " + path + " made no effect");
        if (!(effect->flags & effFlagsHasEditor))
            fail(path + " has no editor");
        call(effOpen);
        call(effSetSampleRate, 0, 0, nullptr, 48000.0f);
        call(effSetBlockSize, 0, 512);
        call(effMainsChanged, 0, 1);
    }
    ~Plugin()
    {
        call(effMainsChanged, 0, 0);
        call(effClose);
    }
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    VstIntPtr call(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                   float opt = 0.0f)
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
    void open(Window parent) { call(effEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<std::uintptr_t>(parent))); }
    void close() { call(effEditClose); }
    void idle() { call(effEditIdle); }
    float get(int index) { return effect->getParameter(effect, index); }
    void set(int index, float value) { effect->setParameter(effect, index, value); }

    // The editor's size as effEditGetRect hands it.
    std::pair<int, int> editorSize()
    {
        ERect* rect = nullptr;
        if (call(effEditGetRect, 0, 0, &rect) == 0 || !rect)
            fail("effEditGetRect gave no rectangle");
        return {rect->right - rect->left, rect->bottom - rect->top};
    }

    // The panel as the plug-in draws it without a window, at the current values and `scale`.
    std::vector<std::uint32_t> snapshot(int width, int height, float scale = 1.0f)
    {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
        EditorSnapshotImage request{static_cast<VstInt32>(sizeof(EditorSnapshotImage)), width, height, width,
                                    pixels.data()};
        if (call(effVendorSpecific, kEditorSnapshotIndex, kEditorSnapshotValue, &request, scale) != 1)
            fail("the plug-in drew no snapshot");
        return pixels;
    }

private:
    std::unique_ptr<PluginLibrary> library;  // outlives the effect: declared first
    AEffect* effect = nullptr;
};

// ---- Our side of the X server

struct Screen {
    Display* display = nullptr;
    int screen = 0;

    Screen()
    {
        display = XOpenDisplay(nullptr);
        if (!display)
            fail("cannot open the display");
        screen = DefaultScreen(display);
    }
    ~Screen() { XCloseDisplay(display); }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // A mapped top-level window of the editor's size, as hosts give effEditOpen.
    Window makeWindow(int width, int height, const char* title)
    {
        const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, width, height, 0,
                                                  BlackPixel(display, screen), BlackPixel(display, screen));
        XSelectInput(display, window, StructureNotifyMask);
        XStoreName(display, window, title);
        XMapWindow(display, window);
        XEvent event;
        do
            XWindowEvent(display, window, StructureNotifyMask, &event);
        while (event.type != MapNotify);
        XSync(display, False);
        return window;
    }

    void destroy(Window window)
    {
        XDestroyWindow(display, window);
        XSync(display, False);
    }

    std::vector<Window> children(Window window)
    {
        Window root = 0;
        Window parent = 0;
        Window* list = nullptr;
        unsigned int count = 0;
        std::vector<Window> result;
        if (XQueryTree(display, window, &root, &parent, &list, &count)) {
            result.assign(list, list + count);
            if (list)
                XFree(list);
        }
        return result;
    }

    bool viewable(Window window, int width, int height)
    {
        XWindowAttributes attributes;
        return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable &&
               attributes.width == width && attributes.height == height;
    }

    std::pair<int, int> rootPosition(Window window)
    {
        int x = 0;
        int y = 0;
        Window child = 0;
        XTranslateCoordinates(display, window, RootWindow(display, screen), 0, 0, &x, &y, &child);
        return {x, y};
    }

    // What the window shows, as 0x00RRGGBB.
    std::vector<std::uint32_t> pixels(Window window, int width, int height)
    {
        XImage* image = XGetImage(display, window, 0, 0, width, height, AllPlanes, ZPixmap);
        if (!image)
            fail("cannot read the editor window's pixels");
        std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                out[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xffffffu;
        XDestroyImage(image);
        return out;
    }
};

// The file descriptors of this process: the plug-in's connection to the X server is one of them
// while its editor is open.
int openDescriptors()
{
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.')
                ++count;
        closedir(dir);
    }
    return count - 1;  // the directory's own
}

void idleFor(Plugin& plugin, int calls)
{
    for (int i = 0; i < calls; ++i) {
        plugin.idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(kIdleMs));
    }
}

// The editor's own window in `parent`, once it is mapped at the editor's size; 0 if it never is.
Window waitForEditorWindow(Screen& x, Plugin& plugin, Window parent, int width, int height)
{
    for (int tries = 0; tries < 200; ++tries) {
        for (Window child : x.children(parent))
            if (x.viewable(child, width, height))
                return child;
        idleFor(plugin, 1);
    }
    return 0;
}

// Serves idle until the editor's window shows exactly what the plug-in draws without a window;
// false when it still differs after a few seconds.
bool waitForPanel(Screen& x, Plugin& plugin, Window editorWindow, int width, int height, float scale = 1.0f)
{
    const std::vector<std::uint32_t> expected = plugin.snapshot(width, height, scale);
    for (int tries = 0; tries < 100; ++tries) {
        idleFor(plugin, 1);
        if (x.pixels(editorWindow, width, height) == expected)
            return true;
    }
    return false;
}

void printValues(Plugin& plugin)
{
    std::printf("VALUES");
    for (int i = 0; i < kParameterCount; ++i)
        std::printf(" %.9g", plugin.get(i));
    std::printf("\n");
    std::fflush(stdout);
}

// ---- serve

int serve(const std::string& path, int knobMode, float scale)
{
    Screen x;
    Plugin plugin(path);
    if (knobMode >= 0 && plugin.call(effSetEditKnobMode, 0, knobMode) != 1)
        fail("effSetEditKnobMode was refused");
    const auto [width, height] = plugin.editorSize();
    std::printf("RECT %d %d\n", width, height);
    std::fflush(stdout);
    if (width <= 0 || height <= 0)
        fail("the editor is empty");

    const Window window = x.makeWindow(width, height, "editor e2e host");
    plugin.open(window);
    const Window editorWindow = waitForEditorWindow(x, plugin, window, width, height);
    if (!editorWindow)
        fail("the editor's window never showed in ours");
    if (!waitForPanel(x, plugin, editorWindow, width, height, scale))
        fail("the editor's window never showed the panel");
    const auto [rootX, rootY] = x.rootPosition(window);
    std::printf("READY %lu %d %d %lu\n", static_cast<unsigned long>(window), rootX, rootY,
                static_cast<unsigned long>(editorWindow));
    std::fflush(stdout);

    std::string pending;
    auto nextIdle = std::chrono::steady_clock::now();
    bool running = true;
    while (running) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= nextIdle) {
            plugin.idle();
            nextIdle = now + std::chrono::milliseconds(kIdleMs);
        }
        const int wait = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(nextIdle - std::chrono::steady_clock::now()).count());
        pollfd input{STDIN_FILENO, POLLIN, 0};
        if (poll(&input, 1, wait > 0 ? wait : 0) <= 0)
            continue;
        char buffer[256];
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0)
            break;
        pending.append(buffer, static_cast<std::size_t>(got));
        for (std::size_t end; running && (end = pending.find('\n')) != std::string::npos;) {
            std::istringstream line(pending.substr(0, end));
            pending.erase(0, end + 1);
            std::string command;
            line >> command;
            if (command == "values") {
                printValues(plugin);
            } else if (command == "set") {
                int index = -1;
                std::string value;
                line >> index >> value;
                plugin.set(index, std::strtof(value.c_str(), nullptr));
                std::printf("OK set\n");
            } else if (command == "idle") {
                int count = 0;
                line >> count;
                idleFor(plugin, count);
                std::printf("OK idle\n");
            } else if (command == "quit") {
                running = false;
            } else if (!command.empty()) {
                std::printf("UNKNOWN %s\n", command.c_str());
            }
            std::fflush(stdout);
        }
    }
    std::printf("IDLE-REQUESTS %d\n", idleRequests);
    plugin.close();
    x.destroy(window);
    return 0;
}

// ---- cycles

int cycles(const std::string& path, int count)
{
    Screen x;
    Plugin plugin(path);
    const auto [width, height] = plugin.editorSize();
    const Window window = x.makeWindow(width, height, "editor e2e cycles");
    const int baseline = openDescriptors();

    for (int i = 0; i < count; ++i) {
        plugin.open(window);
        if (i == 0) {
            // The counts below see the editor: its window in ours, its connection among our files.
            if (x.children(window).size() != 1)
                fail("the first open made no window in ours");
            if (openDescriptors() != baseline + 1)
                fail("the open editor holds " + std::to_string(openDescriptors() - baseline) +
                     " more files than none, not its one connection");
        }
        for (int k = 0; k < 3; ++k)
            plugin.idle();
        plugin.close();
        if (!x.children(window).empty())
            fail("a window of the editor is left after close " + std::to_string(i + 1));
        if (openDescriptors() != baseline)
            fail("after close " + std::to_string(i + 1) + " the process holds " +
                 std::to_string(openDescriptors() - baseline) + " more files (the X connection is not closed)");
    }
    // The server agrees: nothing of ours is left under our window.
    XSync(x.display, False);
    if (!x.children(window).empty())
        fail("windows left in ours after the cycles");
    x.destroy(window);
    std::printf("CYCLES %d\n", count);
    return 0;
}

// ---- bad input

void badCase(const char* name) { std::printf("CASE %s\n", name), std::fflush(stdout); }

int badInput(const std::string& path)
{
    Screen x;
    Plugin plugin(path);
    const auto [width, height] = plugin.editorSize();
    const int baseline = openDescriptors();
    const auto nothingLeft = [&](const char* after) {
        if (openDescriptors() != baseline)
            fail(std::string("the X connection is still open after ") + after);
    };

    // Before any open.
    plugin.close();
    idleFor(plugin, 2);
    nothingLeft("a close without open");
    badCase("close and idle before any open");

    // No parent: the editor has nothing to show in, and must not make a window of its own.
    plugin.call(effEditOpen, 0, 0, nullptr);
    idleFor(plugin, 2);
    plugin.close();
    nothingLeft("an open without parent");
    badCase("open without parent");

    // A parent that no longer exists.
    const Window gone = x.makeWindow(width, height, "destroyed before open");
    x.destroy(gone);
    plugin.open(gone);
    idleFor(plugin, 2);
    plugin.close();
    nothingLeft("an open in a destroyed window");
    badCase("open in a destroyed window");

    // Two opens in a row: the second replaces the first, which leaves no window behind.
    const Window window = x.makeWindow(width, height, "editor e2e bad input");
    plugin.open(window);
    idleFor(plugin, 2);
    plugin.open(window);
    idleFor(plugin, 2);
    if (x.children(window).size() != 1)
        fail("two opens left " + std::to_string(x.children(window).size()) + " windows in ours");
    plugin.close();
    plugin.close();
    if (!x.children(window).empty())
        fail("a window is left after two opens and a close");
    nothingLeft("two opens and a close");
    badCase("two opens in a row, two closes");

    // Idle while closed.
    idleFor(plugin, 3);
    badCase("idle while closed");

    // Values outside the range while open, from the host, each shown at the next idles.
    plugin.open(window);
    idleFor(plugin, 2);
    const float odd[] = {-1.0f, 2.0f, 1e30f, -1e30f, std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
    for (float value : odd) {
        for (int i = 0; i < kParameterCount; ++i)
            plugin.set(i, value);
        idleFor(plugin, 2);
    }
    badCase("parameters outside 0..1, infinite and NaN while open");

    // The host destroys its window with the editor still open (a host closing its window first).
    x.destroy(window);
    idleFor(plugin, 2);
    plugin.close();
    nothingLeft("a close after the host destroyed the parent");
    badCase("parent destroyed while open");

    // The next ordinary open shows the whole panel at ordinary values.
    for (int i = 0; i < kParameterCount; ++i)
        plugin.set(i, 0.25f);
    const Window fresh = x.makeWindow(width, height, "editor e2e after bad input");
    plugin.open(fresh);
    const Window editorWindow = waitForEditorWindow(x, plugin, fresh, width, height);
    if (!editorWindow)
        fail("the open after the bad calls shows no window");
    if (!waitForPanel(x, plugin, editorWindow, width, height))
        fail("the open after the bad calls does not show the panel");
    plugin.close();
    x.destroy(fresh);
    nothingLeft("the last close");
    std::printf("BAD DONE\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    int status = 2;
    const std::string mode = argc >= 3 ? argv[2] : "";
    if (mode == "serve") {
        int knobMode = -1;
        float scale = 1.0f;
        for (int i = 3; i + 1 < argc; i += 2) {
            if (std::strcmp(argv[i], "--knob-mode") == 0)
                knobMode = std::atoi(argv[i + 1]);
            else if (std::strcmp(argv[i], "--scale") == 0)
                scale = std::strtof(argv[i + 1], nullptr);
            else
                fail(std::string("unknown option ") + argv[i]);
        }
        status = serve(argv[1], knobMode, scale);
    } else if (mode == "cycles" && argc == 4) {
        status = cycles(argv[1], std::atoi(argv[3]));
    } else if (mode == "bad" && argc == 3) {
        status = badInput(argv[1]);
    } else {
        std::fprintf(stderr, "usage: editor_e2e_host PLUGIN.so serve [--knob-mode N] [--scale F] | cycles N | bad\n");
        return 2;
    }
    // Cairo's and fontconfig's process-wide caches, which the plug-in filled, go back before
    // the leak check at exit.
    cairo_debug_reset_static_data();
    FcFini();
    return status;
}
