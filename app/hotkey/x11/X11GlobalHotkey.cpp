// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/hotkey/x11/X11GlobalHotkey.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// Holds one global hotkey as passive key grabs on the X root window and reports its presses.
// Registering turns the virtual key into keycodes and a modifier mask, grabs them with every lock
// variant, and replaces the old grab only once the server has granted all of them. The native
// event filter compares incoming key events with m_grab and emits activated() for the first press
// of a hold. The Alt and Num Lock masks behind both steps are read once, at construction, before
// the filter is installed. Without a connection no filter is installed and registering reports
// Unsupported.
xcb_connection_t *applicationConnection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

using KeySymbols = std::unique_ptr<xcb_key_symbols_t, decltype(&xcb_key_symbols_free)>;

KeySymbols keySymbols(xcb_connection_t *connection)
{
    return KeySymbols(xcb_key_symbols_alloc(connection), &xcb_key_symbols_free);
}

// A keysym may sit on several keys or on none, which gives an empty list. The library's list ends
// with XCB_NO_SYMBOL and is the caller's to free. Sorting and removing duplicates lets two grabs
// be compared directly and each keycode be grabbed once: 108, 64, 64 becomes 64, 108.
std::vector<std::uint8_t> keycodesOf(xcb_key_symbols_t *symbols, xcb_keysym_t keysym)
{
    std::vector<std::uint8_t> result;
    xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, keysym);
    if (!codes)
        return result;
    for (xcb_keycode_t *code = codes; *code != XCB_NO_SYMBOL; ++code)
        result.push_back(*code);
    std::free(codes);
    std::sort(result.begin(), result.end());
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}

bool isKeypadKeysym(unsigned int keysym)
{
    return keysym >= XK_KP_Space && keysym <= XK_KP_Equal;
}

} // namespace

GlobalHotkey *CreatePlatformGlobalHotkey(int id, QObject *parent)
{
    return new X11GlobalHotkey(id, parent);
}

// Tries the X keysym first and falls back to Qt's key code when there is no connection, no scan
// code or no virtual key for the keysym. On a US layout Shift+1 arrives as the exclamation mark,
// but column 0 of its keycode gives 1.
int VirtualKeyOfEvent(const QKeyEvent &event)
{
    xcb_connection_t *connection = applicationConnection();
    if (connection && event.nativeScanCode() != 0) {
        // The key's first keysym ignores Shift; keypad keys keep the keysym Num Lock gave them.
        KeySymbols symbols = keySymbols(connection);
        unsigned int keysym = event.nativeVirtualKey();
        if (!isKeypadKeysym(keysym)) {
            const xcb_keysym_t base =
                xcb_key_symbols_get_keysym(symbols.get(), xcb_keycode_t(event.nativeScanCode()), 0);
            if (base != XCB_NO_SYMBOL)
                keysym = base;
        }
        if (const int key = VirtualKeyFromKeysym(keysym))
            return key;
    }
    return VirtualKeyFromQtKey(event.key(), event.modifiers().testFlag(Qt::KeypadModifier));
}

X11GlobalHotkey::X11GlobalHotkey(int id, QObject *parent)
    : GlobalHotkey(id, parent)
    , m_connection(applicationConnection())
{
    if (!m_connection)
        return;
    // The root window of the first screen; grabs are made there and events are checked against it.
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    readModifierMasks();
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11GlobalHotkey::~X11GlobalHotkey()
{
    if (!m_connection)
        return;
    unregisterShortcut();
    // The application object may already be gone when this one is destroyed.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

// Alt and Num Lock sit on whichever of Mod1..Mod5 the keyboard map assigns them.
void X11GlobalHotkey::readModifierMasks()
{
    // The customary places, kept when the server gives no reply or the map does not list the key.
    m_altMask = XCB_MOD_MASK_1;
    m_numLockMask = XCB_MOD_MASK_2;
    KeySymbols symbols = keySymbols(m_connection);
    const std::vector<std::uint8_t> altKeys = keycodesOf(symbols.get(), XK_Alt_L);
    const std::vector<std::uint8_t> numLockKeys = keycodesOf(symbols.get(), XK_Num_Lock);

    xcb_get_modifier_mapping_reply_t *reply = xcb_get_modifier_mapping_reply(
        m_connection, xcb_get_modifier_mapping(m_connection), nullptr);
    if (!reply)
        return;
    const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(reply);
    const int perModifier = reply->keycodes_per_modifier;
    // Rows 0 to 2 are Shift, Lock and Control. Row 3 is Mod1, and 1 << 3 is 8, its mask bit; with
    // four keycodes per modifier its entries are 12 to 15. Unused entries are 0, which
    // keycodesOf() never returns.
    for (int modifier = 3; modifier < 8; ++modifier) { // Mod1..Mod5
        for (int i = 0; i < perModifier; ++i) {
            const xcb_keycode_t code = codes[modifier * perModifier + i];
            const auto mask = std::uint16_t(1u << modifier);
            if (std::count(altKeys.begin(), altKeys.end(), code))
                m_altMask = mask;
            if (std::count(numLockKeys.begin(), numLockKeys.end(), code))
                m_numLockMask = mask;
        }
    }
    std::free(reply);
}

// A grab matches the modifier state exactly, so each lock state needs its own. With Num Lock on
// Mod2 the variants are 0, 2, 16 and 18.
std::vector<std::uint16_t> X11GlobalHotkey::lockVariants() const
{
    return {0, XCB_MOD_MASK_LOCK, m_numLockMask, std::uint16_t(XCB_MOD_MASK_LOCK | m_numLockMask)};
}

GlobalHotkey::Status X11GlobalHotkey::registerShortcut(const Shortcut &shortcut)
{
    if (!m_connection) {
        recordAttempt(shortcut, Status::Unsupported);
        return Status::Unsupported;
    }
    Grab grab;
    if (const unsigned int keysym = KeysymFromVirtualKey(shortcut.key))
        grab.keycodes = keycodesOf(keySymbols(m_connection).get(), keysym);
    if (grab.keycodes.empty()) {
        recordAttempt(shortcut, Status::NoKey);
        return Status::NoKey;
    }
    // Ctrl+Alt with Alt on Mod1 gives 4 | 8 = 12. The lock bits stay out and are added for each
    // request.
    grab.modifiers =
        std::uint16_t((shortcut.shift ? XCB_MOD_MASK_SHIFT : 0) |
                      (shortcut.ctrl ? XCB_MOD_MASK_CONTROL : 0) | (shortcut.alt ? m_altMask : 0));
    // Needed for correctness, not just speed: going on would grab the same keys again and then
    // release them with ungrab(m_grab), leaving no hotkey.
    if (grab == m_grab) {
        recordAttempt(shortcut, Status::Active);
        return Status::Active;
    }

    // Grab every variant, then check them all: the server answers BadAccess for each variant that
    // another client holds. Variants that did succeed are let go again on failure.
    struct Request
    {
        std::uint8_t keycode;
        std::uint16_t modifiers;
        xcb_void_cookie_t cookie;
    };
    std::vector<Request> requests;
    for (std::uint8_t keycode : grab.keycodes) {
        for (std::uint16_t lock : lockVariants()) {
            const auto modifiers = std::uint16_t(grab.modifiers | lock);
            // With owner_events 0 the events are reported on the root window, as
            // nativeEventFilter() expects. The asynchronous modes keep the keyboard and pointer
            // from freezing during the grab.
            requests.push_back({keycode, modifiers,
                                xcb_grab_key_checked(m_connection, 0, m_root, modifiers, keycode,
                                                     XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)});
        }
    }
    // BadAccess is the usual refusal; any refusal means the combination cannot be had.
    bool taken = false;
    // Points into requests, which must not grow from here on.
    std::vector<const Request *> granted;
    for (const Request &request : requests) {
        if (xcb_generic_error_t *error = xcb_request_check(m_connection, request.cookie)) {
            taken = true;
            std::free(error);
        } else {
            granted.push_back(&request);
        }
    }
    // m_grab is untouched on this path, so the previous hotkey goes on working.
    if (taken) {
        for (const Request *request : granted)
            xcb_ungrab_key(m_connection, request->keycode, m_root, request->modifiers);
        xcb_flush(m_connection);
        recordAttempt(shortcut, Status::Taken);
        return Status::Taken;
    }

    // The old grab goes only now that the new one is complete. m_down is cleared because a hold of
    // the old key says nothing about the new one.
    ungrab(m_grab);
    m_grab = grab;
    m_down = false;
    recordAttempt(shortcut, Status::Active);
    return Status::Active;
}

void X11GlobalHotkey::unregisterShortcut()
{
    if (m_connection)
        ungrab(m_grab);
    m_grab = Grab();
    m_down = false;
    recordRelease();
}

void X11GlobalHotkey::ungrab(const Grab &grab)
{
    if (grab.keycodes.empty())
        return;
    for (std::uint8_t keycode : grab.keycodes) {
        for (std::uint16_t lock : lockVariants())
            xcb_ungrab_key(m_connection, keycode, m_root, std::uint16_t(grab.modifiers | lock));
    }
    // Ungrab requests have no reply to wait for and would otherwise stay in the output buffer.
    xcb_flush(m_connection);
}

bool X11GlobalHotkey::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (m_grab.keycodes.empty() || eventType != "xcb_generic_event_t")
        return false;
    auto *event = static_cast<xcb_generic_event_t *>(message);
    // The top bit only marks events sent by another client.
    const std::uint8_t type = event->response_type & 0x7F;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    auto *key = reinterpret_cast<xcb_key_press_event_t *>(event);
    const auto &codes = m_grab.keycodes;
    if (std::find(codes.begin(), codes.end(), key->detail) == codes.end())
        return false;

    if (type == XCB_KEY_RELEASE) {
        // The release of a grabbed key comes here even when the modifiers went up first.
        if (!m_down)
            return false;
        m_down = false;
        m_releaseTime = key->time;
        return false;
    }
    const std::uint16_t locks = XCB_MOD_MASK_LOCK | m_numLockMask;
    // The low eight bits are the modifiers; mouse button bits lie above them. Ctrl+Alt with Num
    // Lock on arrives as 28, and without the 16 for Num Lock it is 12, equal to the grab.
    const std::uint16_t modifiers = key->state & 0xFF & ~locks;
    if (key->event != m_root || modifiers != m_grab.modifiers)
        return false;
    // After a release at time 5090, a press at 5090 is auto-repeat and a press at 5400 is a new
    // one. Zero means that no release has been seen yet.
    const bool repeat = m_down || (m_releaseTime != 0 && key->time == m_releaseTime);
    m_down = true;
    if (!repeat)
        emit activated(id());
    // Qt goes on with the event: it takes the press as the user's latest action, which window
    // managers want to see before they let the restored window take the focus. The root window
    // is none of Qt's, so no widget gets the key.
    return false;
}
