/*
 * Mirrors the binary layout of a set of C++ interfaces with plain structs: an object begins with a
 * pointer to a table of functions, and those functions take the object as their first argument.
 * The inline methods forward through that table, so caller and implementer need to agree on slot
 * order and signatures but share no C++ class. Calls run both ways: the host drives the view and
 * the two handlers, while the view calls back into the frame and the run loop. The static_asserts
 * stop the build if a slot or a field moves.
 */
#pragma once

// IPlugView, the editor as a host embeds it, with the host's IPlugFrame, the content scale and
// the Linux run loop through which the host drives the editor's X connection.

#include "vst3/Vst3Base.h"

namespace vst3 {

// The only platform type on Linux: `parent` is the host's X window id cast to a pointer.
inline constexpr const char kPlatformTypeX11EmbedWindowID[] = "X11EmbedWindowID";

// Physical pixels on Linux.
struct ViewRect {
    // The edges are stored, not the size, so a rect from left 10 to right 650 is 640 wide. Nothing
    // here orders the edges: with right below left, width() is negative.
    int32 left;
    int32 top;
    int32 right;
    int32 bottom;

    int32 width() const noexcept { return right - left; }
    int32 height() const noexcept { return bottom - top; }
};
// The rect crosses the binary boundary by pointer, so both sides must read the same four 4-byte
// fields, 16 bytes with no padding.
static_assert(sizeof(ViewRect) == 16 && alignof(ViewRect) == 4);
static_assert(offsetof(ViewRect, left) == 0);
static_assert(offsetof(ViewRect, top) == 4);
static_assert(offsetof(ViewRect, right) == 8);
static_assert(offsetof(ViewRect, bottom) == 12);

struct IPlugView;
// Declared ahead because the view's table names the frame and the frame's table names the view.
struct IPlugFrame;

struct IPlugViewVtbl {
    // The base table comes first and fills three slots, which is why an interface's own functions
    // start at slot 3, byte 24 with 8-byte pointers.
    FUnknownVtbl unknown;
    // The type has to be compared by its characters, not its address, because a host built as a
    // separate binary passes its own copy of the string.
    tresult (*isPlatformTypeSupported)(IPlugView* self, FIDString type);
    tresult (*attached)(IPlugView* self, void* parent, FIDString type);
    tresult (*removed)(IPlugView* self);
    tresult (*onWheel)(IPlugView* self, float distance);
    tresult (*onKeyDown)(IPlugView* self, char16 key, int16 keyCode, int16 modifiers);
    tresult (*onKeyUp)(IPlugView* self, char16 key, int16 keyCode, int16 modifiers);
    tresult (*getSize)(IPlugView* self, ViewRect* size);
    tresult (*onSize)(IPlugView* self, ViewRect* newSize);
    tresult (*onFocus)(IPlugView* self, TBool state);
    tresult (*setFrame)(IPlugView* self, IPlugFrame* frame);
    tresult (*canResize)(IPlugView* self);
    tresult (*checkSizeConstraint)(IPlugView* self, ViewRect* rect);
};
// Order matters as much as count: onKeyDown and onKeyUp have identical signatures, so swapping
// them would still compile and would be missed by the size check, but not by these offsets.
static_assert(offsetof(IPlugViewVtbl, isPlatformTypeSupported) == 3 * sizeof(void*));
static_assert(offsetof(IPlugViewVtbl, attached) == 4 * sizeof(void*));
static_assert(offsetof(IPlugViewVtbl, removed) == 5 * sizeof(void*));
static_assert(offsetof(IPlugViewVtbl, onWheel) == 6 * sizeof(void*));
static_assert(offsetof(IPlugViewVtbl, onKeyDown) == 7 * sizeof(void*));
static_assert(offsetof(IPlugViewVtbl, onKeyUp) == 8 * sizeof(void*));
static_assert(offsetof(IPlugViewVtbl, getSize) == 9 * sizeof(void*));
static_assert(offsetof(IPlugViewVtbl, onSize) == 10 * sizeof(void*));
static_assert(offsetof(IPlugViewVtbl, onFocus) == 11 * sizeof(void*));
static_assert(offsetof(IPlugViewVtbl, setFrame) == 12 * sizeof(void*));
static_assert(offsetof(IPlugViewVtbl, canResize) == 13 * sizeof(void*));
static_assert(offsetof(IPlugViewVtbl, checkSizeConstraint) == 14 * sizeof(void*));
// Three base slots plus twelve of the view's own; a function added or dropped at the end shows up
// here.
static_assert(sizeof(IPlugViewVtbl) == 15 * sizeof(void*));

struct IPlugView {
    // Must stay the first member, since a caller finds the table by reading the start of the
    // object. The table is const and gets the object as self, so instances can share one table and
    // keep their own state after this pointer. The wrappers below dereference it unchecked.
    const IPlugViewVtbl* vtbl;

    tresult isPlatformTypeSupported(FIDString type) { return vtbl->isPlatformTypeSupported(this, type); }
    tresult attached(void* parent, FIDString type) { return vtbl->attached(this, parent, type); }
    tresult removed() { return vtbl->removed(this); }
    tresult onWheel(float distance) { return vtbl->onWheel(this, distance); }
    tresult getSize(ViewRect* size) { return vtbl->getSize(this, size); }
    tresult onSize(ViewRect* size) { return vtbl->onSize(this, size); }
    tresult onFocus(TBool state) { return vtbl->onFocus(this, state); }
    tresult setFrame(IPlugFrame* frame) { return vtbl->setFrame(this, frame); }
    tresult canResize() { return vtbl->canResize(this); }
    tresult checkSizeConstraint(ViewRect* rect) { return vtbl->checkSizeConstraint(this, rect); }
};

// The host's: a resize request, answered by a call of onSize in the same call.
struct IPlugFrameVtbl {
    FUnknownVtbl unknown;
    // Because onSize arrives before this returns, the view must be ready to be re-entered when it
    // makes the request, with no half-updated size state and no held lock that onSize also takes.
    tresult (*resizeView)(IPlugFrame* self, IPlugView* view, ViewRect* newSize);
};
static_assert(offsetof(IPlugFrameVtbl, resizeView) == 3 * sizeof(void*));
static_assert(sizeof(IPlugFrameVtbl) == 4 * sizeof(void*));

struct IPlugFrame {
    const IPlugFrameVtbl* vtbl;

    tresult resizeView(IPlugView* view, ViewRect* size) { return vtbl->resizeView(this, view, size); }
};

struct IPlugViewContentScaleSupport;

// A separate interface with its own table, not an extension of the view's: slot 3 here is
// setContentScaleFactor, while slot 3 of a view is isPlatformTypeSupported. An object offering
// both needs a table pointer for each, and a pointer to one can't simply be cast to the other.
struct IPlugViewContentScaleSupportVtbl {
    FUnknownVtbl unknown;
    tresult (*setContentScaleFactor)(IPlugViewContentScaleSupport* self, float factor);
};
static_assert(offsetof(IPlugViewContentScaleSupportVtbl, setContentScaleFactor) == 3 * sizeof(void*));
static_assert(sizeof(IPlugViewContentScaleSupportVtbl) == 4 * sizeof(void*));

struct IPlugViewContentScaleSupport {
    const IPlugViewContentScaleSupportVtbl* vtbl;

    tresult setContentScaleFactor(float factor) { return vtbl->setContentScaleFactor(this, factor); }
};

// ---- The Linux run loop (the host's), with the editor's two kinds of callback ----------------

struct IEventHandler;
struct ITimerHandler;
struct IRunLoop;

struct IEventHandlerVtbl {
    FUnknownVtbl unknown;
    // Returns void, as does the timer callback, so a handler has no way to report failure to the
    // run loop and must deal with errors itself.
    void (*onFDIsSet)(IEventHandler* self, int fd);
};
static_assert(offsetof(IEventHandlerVtbl, onFDIsSet) == 3 * sizeof(void*));
static_assert(sizeof(IEventHandlerVtbl) == 4 * sizeof(void*));

struct IEventHandler {
    const IEventHandlerVtbl* vtbl;

    void onFDIsSet(int fd) { vtbl->onFDIsSet(this, fd); }
};

struct ITimerHandlerVtbl {
    FUnknownVtbl unknown;
    void (*onTimer)(ITimerHandler* self);
};
static_assert(offsetof(ITimerHandlerVtbl, onTimer) == 3 * sizeof(void*));
static_assert(sizeof(ITimerHandlerVtbl) == 4 * sizeof(void*));

struct ITimerHandler {
    const ITimerHandlerVtbl* vtbl;

    void onTimer() { vtbl->onTimer(this); }
};

using TimerInterval = uint64;

struct IRunLoopVtbl {
    FUnknownVtbl unknown;
    tresult (*registerEventHandler)(IRunLoop* self, IEventHandler* handler, int fd);
    // Takes no descriptor: the handler pointer alone identifies the registration, so the same
    // pointer given to registerEventHandler must be passed here. Timers work likewise, without the
    // interval.
    tresult (*unregisterEventHandler)(IRunLoop* self, IEventHandler* handler);
    tresult (*registerTimer)(IRunLoop* self, ITimerHandler* handler, TimerInterval milliseconds);
    tresult (*unregisterTimer)(IRunLoop* self, ITimerHandler* handler);
};
static_assert(offsetof(IRunLoopVtbl, registerEventHandler) == 3 * sizeof(void*));
static_assert(offsetof(IRunLoopVtbl, unregisterEventHandler) == 4 * sizeof(void*));
static_assert(offsetof(IRunLoopVtbl, registerTimer) == 5 * sizeof(void*));
static_assert(offsetof(IRunLoopVtbl, unregisterTimer) == 6 * sizeof(void*));
static_assert(sizeof(IRunLoopVtbl) == 7 * sizeof(void*));

struct IRunLoop {
    const IRunLoopVtbl* vtbl;

    tresult registerEventHandler(IEventHandler* handler, int fd) { return vtbl->registerEventHandler(this, handler, fd); }
    tresult unregisterEventHandler(IEventHandler* handler) { return vtbl->unregisterEventHandler(this, handler); }
    tresult registerTimer(ITimerHandler* handler, TimerInterval ms) { return vtbl->registerTimer(this, handler, ms); }
    tresult unregisterTimer(ITimerHandler* handler) { return vtbl->unregisterTimer(this, handler); }
};

// Interface ids, each built from four 32-bit words at compile time. They are matched by value
// across the binary boundary, so one changed digit makes the interface impossible to find, with no
// build error.
inline constexpr Uid kIPlugViewIid = makeUid(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);
inline constexpr Uid kIPlugFrameIid = makeUid(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);
inline constexpr Uid kIPlugViewContentScaleSupportIid = makeUid(0x65ED9690, 0x8AC44525, 0x8AADEF7A, 0x72EA703F);
inline constexpr Uid kIRunLoopIid = makeUid(0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);
inline constexpr Uid kIEventHandlerIid = makeUid(0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983);
inline constexpr Uid kITimerHandlerIid = makeUid(0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9);

} // namespace vst3
