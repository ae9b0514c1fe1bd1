#include "platform/qt/x11_global_hotkeys.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdlib>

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
  xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
      c, xcb_get_keyboard_mapping(c, setup->min_keycode, uint8_t(count)), nullptr);
  if (!reply) return 0;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
  const int perCode = reply->keysyms_per_keycode;
  uint8_t found = 0;
  for (int code = 0; code < count && !found; ++code)
    for (int level = 0; level < perCode; ++level)
      if (syms[code * perCode + level] == keysym) {
        found = uint8_t(first + code);
        break;
      }
  std::free(reply);
  return found;
}

bool X11GlobalHotkeys::Register(int number, const HotkeyCombination& combination,
                                const std::string& /*description*/) {
  if (!combination.key) return false;
  const uint8_t keycode = KeycodeOf(combination.key->keysym);
  if (!keycode) return false;
  const Grab grab{number, keycode, XModifiers(combination.modifiers)};
  xcb_connection_t* c = Xcb(connection_);
  bool refused = false;
  for (uint16_t locks : kLockVariants) {
    xcb_void_cookie_t cookie =
        xcb_grab_key_checked(c, 1, root_, uint16_t(grab.modifiers | locks), keycode,
                             XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    // BadAccess: another client holds this combination.
    if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
      refused = true;
      std::free(error);
    }
  }
  if (refused) {
    Ungrab(grab);
    return false;
  }
  grabs_.push_back(grab);
  return true;
}

void X11GlobalHotkeys::Ungrab(const Grab& grab) {
  xcb_connection_t* c = Xcb(connection_);
  for (uint16_t locks : kLockVariants)
    xcb_ungrab_key(c, grab.keycode, root_, uint16_t(grab.modifiers | locks));
}

void X11GlobalHotkeys::UnregisterAll() {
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
