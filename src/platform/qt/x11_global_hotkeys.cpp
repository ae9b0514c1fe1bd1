#include "platform/qt/x11_global_hotkeys.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdlib>
#include <iterator>

namespace lumora::platform {
namespace {

xcb_connection_t* Xcb(void* connection) {
  return static_cast<xcb_connection_t*>(connection);
}

// NumLock and CapsLock change the modifier state of a press; the combination must work with
// either on, so each is grabbed in all four lock states.
constexpr uint16_t kNumLock = XCB_MOD_MASK_2;
constexpr uint16_t kLockVariants[] = {0, XCB_MOD_MASK_LOCK, kNumLock, XCB_MOD_MASK_LOCK | kNumLock};

uint16_t XModifiers(int modifiers) {
  uint16_t mask = 0;
  if (modifiers & kModControl) mask |= XCB_MOD_MASK_CONTROL;
  if (modifiers & kModAlt) mask |= XCB_MOD_MASK_1;
  return mask;
}

}  // namespace

std::unique_ptr<X11GlobalHotkeys> X11GlobalHotkeys::Create() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->connection()) return nullptr;
  xcb_connection_t* connection = x11->connection();
  const xcb_setup_t* setup = xcb_get_setup(connection);
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
  if (!screens.rem) return nullptr;
  return std::unique_ptr<X11GlobalHotkeys>(new X11GlobalHotkeys(connection, screens.data->root));
}

X11GlobalHotkeys::X11GlobalHotkeys(void* connection, uint32_t root)
    : connection_(connection), root_(root) {
  QCoreApplication::instance()->installNativeEventFilter(this);
}

X11GlobalHotkeys::~X11GlobalHotkeys() {
  UnregisterAll();
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

uint8_t X11GlobalHotkeys::KeycodeOf(uint32_t keysym) {
  xcb_connection_t* c = Xcb(connection_);
  const xcb_setup_t* setup = xcb_get_setup(c);
  const int first = setup->min_keycode;
  const int count = setup->max_keycode - setup->min_keycode + 1;
  if (keysyms_.empty()) {
    xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, setup->min_keycode, uint8_t(count)), nullptr);
    if (!reply) return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
    keysyms_.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(reply));
    keysymsPerCode_ = reply->keysyms_per_keycode;
    std::free(reply);
  }
  for (int code = 0; code < count && keysymsPerCode_ > 0; ++code)
    for (int level = 0; level < keysymsPerCode_; ++level) {
      const size_t at = size_t(code) * size_t(keysymsPerCode_) + size_t(level);
      if (at < keysyms_.size() && keysyms_[at] == keysym) return uint8_t(first + code);
    }
  return 0;
}

static_assert(std::size(kLockVariants) == X11GlobalHotkeys::kLockStates);

bool X11GlobalHotkeys::Register(int number, const HotkeyCombination& combination,
                                const std::string& /*description*/) {
  if (!combination.key) return false;
  const uint8_t keycode = KeycodeOf(combination.key->keysym);
  if (!keycode) return false;
  PendingGrab pending{{number, keycode, XModifiers(combination.modifiers)}, {}};
  xcb_connection_t* c = Xcb(connection_);
  for (size_t i = 0; i < kLockStates; ++i)
    pending.requests[i] =
        xcb_grab_key_checked(c, 1, root_, uint16_t(pending.grab.modifiers | kLockVariants[i]),
                             keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)
            .sequence;
  pending_.push_back(pending);
  return true;
}

void X11GlobalHotkeys::Commit() {
  for (int number : Settle()) Refused(number);
}

std::vector<int> X11GlobalHotkeys::Settle() {
  xcb_connection_t* c = Xcb(connection_);
  // The first check waits for the server once; the answers to everything sent before it have
  // then arrived, and the other checks only read them.
  std::vector<int> refused;
  for (const PendingGrab& pending : pending_) {
    bool held = false;
    for (unsigned int request : pending.requests) {
      // BadAccess: another client holds this combination.
      if (xcb_generic_error_t* error = xcb_request_check(c, xcb_void_cookie_t{request})) {
        held = true;
        std::free(error);
      }
    }
    if (held) {
      Ungrab(pending.grab);
      refused.push_back(pending.grab.number);
    } else {
      grabs_.push_back(pending.grab);
    }
  }
  pending_.clear();
  keysyms_.clear();
  xcb_flush(c);
  return refused;
}

void X11GlobalHotkeys::Ungrab(const Grab& grab) {
  xcb_connection_t* c = Xcb(connection_);
  for (uint16_t locks : kLockVariants)
    xcb_ungrab_key(c, grab.keycode, root_, uint16_t(grab.modifiers | locks));
}

void X11GlobalHotkeys::UnregisterAll() {
  Settle();  // grabs still unanswered are released with the others, unreported
  for (const Grab& grab : grabs_) Ungrab(grab);
  grabs_.clear();
  xcb_flush(Xcb(connection_));
}

bool X11GlobalHotkeys::nativeEventFilter(const QByteArray& eventType, void* message,
                                         qintptr* /*result*/) {
  if (eventType != "xcb_generic_event_t") return false;
  auto* event = static_cast<xcb_generic_event_t*>(message);
  if ((event->response_type & 0x7f) != XCB_KEY_PRESS) return false;
  auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
  if (press->root != root_) return false;
  const uint16_t state =
      press->state & (XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_4);
  for (const Grab& grab : grabs_)
    if (grab.keycode == press->detail && grab.modifiers == state) {
      Pressed(grab.number);
      return true;
    }
  return false;
}

}  // namespace lumora::platform
