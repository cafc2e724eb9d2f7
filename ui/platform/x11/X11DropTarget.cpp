/*
 * Follows a drag from the source's enter message to the delivery of its data. Enter records the
 * source and picks a data type, position messages update the point and are answered, and the drop
 * asks for the data, which arrives later as a selection event. The source, type, point and
 * dropPending fields carry the drag between these calls, and reset ends it.
 */
#include "ui/platform/x11/X11DropTarget.h"

#include <X11/Xatom.h>

#include <algorithm>

namespace tessivane {

namespace {

constexpr int kXdndVersion = 5;
// A drop larger than this (in bytes) is refused rather than read.
constexpr long kMaxDropBytes = 1 << 20;
// A dropped file name must fit this many bytes with its terminator, as in the classic drop
// target; longer names are left out rather than cut.
constexpr std::size_t kMaxDropName = 1024;

int hexValue(char c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

std::vector<std::string> X11DropTarget::fileNamesOf(const std::string& list)
{
    std::vector<std::string> names;
    std::size_t pos = 0;
    while (pos < list.size()) {
        std::size_t end = list.find('\n', pos);
        if (end == std::string::npos)
            end = list.size();
        std::string line = list.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#' || line.compare(0, 7, "file://") != 0)
            continue;
        const std::size_t pathStart = line.find('/', 7);
        if (pathStart == std::string::npos)
            continue;
        std::string name;
        bool ok = true;
        for (std::size_t i = pathStart; i < line.size() && ok; ++i) {
            if (line[i] != '%') {
                name += line[i];
                continue;
            }
            // Both digits must lie inside the line: "%41" gives 4 * 16 + 1 = 65, an "A", while
            // "%4" at the end spoils the whole name. "%00" does too, because names are passed on
            // as zero-terminated strings.
            const int hi = i + 2 < line.size() ? hexValue(line[i + 1]) : -1;
            const int lo = i + 2 < line.size() ? hexValue(line[i + 2]) : -1;
            if (hi < 0 || lo < 0 || (hi == 0 && lo == 0))
                ok = false;
            else
                name += static_cast<char>(hi * 16 + lo);
            i += 2;
        }
        if (ok && name.size() < kMaxDropName)
            names.push_back(std::move(name));
    }
    return names;
}

void X11DropTarget::setEnabled(bool enabled)
{
    if (enabled) {
        // Xlib reads format 32 data as an array of long, even where long has 64 bits, so the
        // version must be a long.
        const long version = kXdndVersion;
        XChangeProperty(dpy(), window, atoms().xdndAware, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&version), 1);
    } else {
        XDeleteProperty(dpy(), window, atoms().xdndAware);
        reset();
    }
    XFlush(dpy());
}

void X11DropTarget::reset() noexcept
{
    // With no source, messages of the old drag no longer match until a new enter comes, and with
    // dropPending off a late selection is ignored.
    source = 0;
    type = None;
    dropPending = false;
}

void X11DropTarget::sendToSource(Atom message, long l1, long l2, long l3, long l4)
{
    XEvent reply{};
    reply.xclient.type = ClientMessage;
    reply.xclient.display = dpy();
    reply.xclient.window = source;
    reply.xclient.message_type = message;
    reply.xclient.format = 32;
    reply.xclient.data.l[0] = static_cast<long>(window);
    reply.xclient.data.l[1] = l1;
    reply.xclient.data.l[2] = l2;
    reply.xclient.data.l[3] = l3;
    reply.xclient.data.l[4] = l4;
    // With an empty event mask the server sends this to the client that created the source window.
    XSendEvent(dpy(), source, False, NoEventMask, &reply);
    XFlush(dpy());
}

void X11DropTarget::handleClientMessage(const XClientMessageEvent& m, UiWindowListener* listener)
{
    if (m.format != 32)
        return;
    const X11Atoms& a = atoms();
    const Window from = static_cast<Window>(m.data.l[0]);
    if (m.message_type == a.xdndEnter) {
        reset();
        source = from;
        // The offered types: up to three in the message, else in the source's type list.
        std::vector<Atom> types;
        // The lowest bit says that the source offers more than three types; at most 64 are read
        // from its list.
        if (m.data.l[1] & 1) {
            Atom actual;
            int format;
            unsigned long count, after;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(dpy(), from, a.xdndTypeList, 0, 64, False, XA_ATOM, &actual,
                                   &format, &count, &after, &data) == Success &&
                data && actual == XA_ATOM && format == 32) {
                const auto* list = reinterpret_cast<const unsigned long*>(data);
                types.assign(list, list + count);
            }
            if (data)
                XFree(data);
        } else {
            for (int i = 2; i < 5; ++i)
                if (m.data.l[i])
                    types.push_back(static_cast<Atom>(m.data.l[i]));
        }
        // The file list before text: Linux file managers offer their list as text too, and
        // taking the text first would turn every file drop into a text drop.
        for (Atom wanted : {a.uriList, a.textUtf8, a.utf8String, a.textPlain})
            if (type == None && std::find(types.begin(), types.end(), wanted) != types.end())
                type = wanted;
        return;
    }
    if (from != source)
        return;
    if (m.message_type == a.xdndPosition) {
        // Both root coordinates share one value, x in the upper 16 bits: 0x012C0064 means x 300, y
        // 100.
        const int rootX = static_cast<int>((m.data.l[2] >> 16) & 0xffff);
        const int rootY = static_cast<int>(m.data.l[2] & 0xffff);
        int x = 0;
        int y = 0;
        Window child;
        XTranslateCoordinates(dpy(), root, window, rootX, rootY, &x, &y, &child);
        point = {x, y};
        const bool accept = type != None && listener;
        // Copy with Control held, else move.
        Window r, c;
        int rx, ry, wx, wy;
        unsigned int mask = 0;
        XQueryPointer(dpy(), window, &r, &c, &rx, &ry, &wx, &wy, &mask);
        const Atom action = (mask & ControlMask) ? a.xdndActionCopy : a.xdndActionMove;
        // The empty rectangle marks no area as settled, so the source goes on sending positions as
        // the pointer moves.
        sendToSource(a.xdndStatus, accept ? 1 : 0, 0, 0, accept ? static_cast<long>(action) : None);
    } else if (m.message_type == a.xdndLeave) {
        reset();
    } else if (m.message_type == a.xdndDrop) {
        if (type == None) {
            // No offered type suits us, so there is nothing to fetch; the source is told at once
            // that the drop failed.
            sendToSource(a.xdndFinished, 0, None, 0, 0);
            reset();
            return;
        }
        dropPending = true;
        // Only asks for the data: the owner stores it in dropProperty on our window, and
        // handleSelection picks it up when the notice arrives.
        XConvertSelection(dpy(), a.xdndSelection, type, a.dropProperty, window,
                          static_cast<Time>(m.data.l[2]));
        XFlush(dpy());
    }
}

void X11DropTarget::handleSelection(const XSelectionEvent& s, UiWindowListener* listener)
{
    const X11Atoms& a = atoms();
    if (!dropPending || s.selection != a.xdndSelection)
        return;
    const Atom dropped = type;
    std::string content;
    bool ok = false;
    if (s.property != None) {
        Atom actual;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        // The length counts units of 4 bytes, hence 1048576 / 4 = 262144. Bytes left over in after
        // mean the drop is too large, and it is refused whole rather than cut. Format 8 makes
        // count a number of bytes.
        if (XGetWindowProperty(dpy(), window, s.property, 0, kMaxDropBytes / 4, True, AnyPropertyType,
                               &actual, &format, &count, &after, &data) == Success &&
            data && format == 8 && after == 0) {
            content.assign(reinterpret_cast<const char*>(data), count);
            ok = true;
        }
        if (data)
            XFree(data);
    }
    // Everything needed later is copied, the source is answered while its window is still known,
    // and the drag is reset, all before the listener runs, since it may delete this object.
    const UiPoint at = point;
    sendToSource(a.xdndFinished, ok ? 1 : 0, ok ? static_cast<long>(a.xdndActionCopy) : None, 0, 0);
    const bool files = dropped == a.uriList;
    reset();
    if (!ok || !listener)
        return;
    if (files) {
        const std::vector<std::string> names = fileNamesOf(content);
        if (names.empty())
            return;
        // These pointers lead into names and hold only during the call, so the listener must copy
        // what it wants to keep.
        std::vector<const char*> items;
        for (const std::string& n : names)
            items.push_back(n.c_str());
        listener->onDrop(items.data(), static_cast<int>(items.size()), UiPlatformDropKind::Files, at);
    } else {
        // One text, zero-terminated, its size in bytes as the count.
        const char* item = content.c_str();
        listener->onDrop(&item, static_cast<int>(content.size()), UiPlatformDropKind::Text, at);
    }
}

} // namespace tessivane
