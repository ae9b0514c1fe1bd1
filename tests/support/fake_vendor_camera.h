// A camera with one vendor control of each kind, for the tests of the vendor-control path: the
// mapping text of its controls and its fake extension units.
#pragma once

#include <cstdint>
#include <vector>

#include "support/fake_uvc_device.h"

namespace lumora::testing {

inline constexpr const char* kPipeUnit = "0a0b0c0d-0000-4000-8000-000000000001";
inline constexpr const char* kCommandUnit = "0a0b0c0d-0000-4000-8000-000000000002";
inline constexpr const char* kLightUnit = "0a0b0c0d-0000-4000-8000-000000000003";

// One of each kind on a camera feed:beef: a readable menu by value that needs another control's
// choice, a boolean, a write-only menu of whole payloads with a preceding packet, and a menu and
// an integer with its range sharing one selector.
inline constexpr const char* kVendorMapping = R"(# test camera
[fov]
name = Field of view
devices = feed:beef
unit = 0a0b0c0d-0000-4000-8000-000000000001
selector = 5
length = 1
type = menu
choice.wide = Wide
value.wide = 0
choice.medium = Medium
value.medium = 1
choice.narrow = Narrow
value.narrow = 2
requires = show_mode=off

[show_mode]
name = Show Mode
devices = feed:beef
unit = 0a0b0c0d-0000-4000-8000-000000000001
selector = 13
length = 1
type = boolean

[scene]
name = Scene
devices = feed:*
unit = 0a0b0c0d-0000-4000-8000-000000000002
selector = 1
length = 8
type = menu
read = no
choice.day = Day
payload.day = ff 01 00 00 00 00 00 00
choice.night = Night
before.night = ff 01 00 01 00 00 00 00
payload.night = ff 01 01 01 00 00 00 00

[led_mode]
name = LED
devices = feed:beef
unit = 0a0b0c0d-0000-4000-8000-000000000003
selector = 9
length = 5
offset = 1
type = menu
choice.off = Off
value.off = 0
choice.on = On
value.on = 1
choice.auto = Auto
value.auto = 3

[led_frequency]
name = LED blink frequency
devices = feed:beef
unit = 0a0b0c0d-0000-4000-8000-000000000003
selector = 9
length = 5
offset = 3
type = unsigned
after = led_mode

[too_long]
name = Described longer than the camera's
devices = feed:beef
unit = 0a0b0c0d-0000-4000-8000-000000000001
selector = 6
length = 2
type = unsigned

[elsewhere]
name = On a unit this camera lacks
devices = feed:beef
unit = 0a0b0c0d-0000-4000-8000-0000000000ff
selector = 1
length = 1
type = boolean
)";

// An extension unit control answering GET_CUR with `cur`.
FakeXuControl XuControl(uint8_t selector, uint16_t length, std::vector<uint8_t> cur,
                        uint8_t info = 0x03);

// The camera of kVendorMapping as node `number` ("Vendor Cam", feed:beef), with the typical
// webcam controls beside its units: field of view wide with Show Mode on, LED auto at 20.
void AddVendorCamera(FakeUvcTree& tree, int number);

}  // namespace lumora::testing
