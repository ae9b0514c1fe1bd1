// SPDX-License-Identifier: GPL-3.0-or-later
// The hidden window that hears of devices: what Windows sends it, sent by hand (Wine sends
// none), and what reaches the window's hot-plug room.
#include <windows.h>

#include <dbt.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "desktop/background/system_device_changes.h"
#include "event_wait.h"

namespace lumora::desktop {
namespace {

using Kind = platform::DeviceChange::Kind;

// Sends hand-built device and power messages to the window that SystemDeviceChanges opens, and
// checks what its callback is told. Each row of Messages() becomes one test: a message, its
// broadcast bytes, and either one expected change or none. SendMessageW returns only once the
// window has handled the message, so the results can be checked at once, without running an event
// loop. A separate test covers the window's lifetime, which is tied to the source that Open
// returns.
constexpr GUID kUsbDevices = {
    0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};
// Rows built with this category expect the subsystem "video", those with kUsbDevices expect "usb".
constexpr GUID kCaptureDevices = {
    0x65E8773D, 0x8F56, 0x11D0, {0xA3, 0xB9, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};

// A DEV_BROADCAST_DEVICEINTERFACE_W with its name, as Windows builds one.
std::vector<unsigned char> InterfaceBroadcast(const GUID& category, const std::wstring& name) {
  // The name is a trailing array of variable length, so the size is counted from its offset. With
  // 2-byte wide characters, a name of 3 characters adds (3 + 1) * 2 = 8 bytes, the terminator
  // included.
  const size_t size =
      offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name) + (name.size() + 1) * sizeof(wchar_t);
  std::vector<unsigned char> bytes(size);
  auto* b = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(bytes.data());
  b->dbcc_size = static_cast<DWORD>(size);
  b->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  b->dbcc_classguid = category;
  std::memcpy(b->dbcc_name, name.c_str(), (name.size() + 1) * sizeof(wchar_t));
  return bytes;
}

// Shares the arrival event with the device rows but carries a different device type, so the event
// code alone must not be enough to report a change.
std::vector<unsigned char> VolumeBroadcast() {
  std::vector<unsigned char> bytes(sizeof(DEV_BROADCAST_VOLUME));
  auto* b = reinterpret_cast<DEV_BROADCAST_VOLUME*>(bytes.data());
  b->dbcv_size = sizeof(DEV_BROADCAST_VOLUME);
  b->dbcv_devicetype = DBT_DEVTYP_VOLUME;
  b->dbcv_unitmask = 1u << 4;  // E:
  return bytes;
}

struct Message {
  // Becomes the end of the test's name, so it has to be unique among the rows and hold only
  // letters, digits and underscores.
  std::string name;
  UINT message;
  WPARAM event;
  std::vector<unsigned char> broadcast;
  // What the room is told: nothing, or one change of this kind and subsystem.
  bool told;
  // Compared only when told is true; in the other rows this field and the two below have no
  // effect.
  Kind kind;
  std::string subsystem;
  std::string devicePath;
};

// The rows expect the same path in narrow characters, with upper and lower case and any suffix
// such as "\global" kept as sent.
const std::wstring kCamera =
    L"\\\\?\\USB#VID_046D&PID_0825#5C0BD2C0#{a5dcbf10-6530-11d2-901f-00c04fb951ed}";
const std::wstring kCapture =
    L"\\\\?\\usb#vid_046d&pid_0825&mi_00#7&1&0&0000#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global";

std::vector<Message> Messages() {
  return {
      {"UsbDeviceArrived", WM_DEVICECHANGE, DBT_DEVICEARRIVAL,
       InterfaceBroadcast(kUsbDevices, kCamera), true, Kind::Inserted, "usb",
       "\\\\?\\USB#VID_046D&PID_0825#5C0BD2C0#{a5dcbf10-6530-11d2-901f-00c04fb951ed}"},
      {"UsbDeviceRemoved", WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE,
       InterfaceBroadcast(kUsbDevices, kCamera), true, Kind::Removed, "usb",
       "\\\\?\\USB#VID_046D&PID_0825#5C0BD2C0#{a5dcbf10-6530-11d2-901f-00c04fb951ed}"},
      {"CaptureDeviceArrived", WM_DEVICECHANGE, DBT_DEVICEARRIVAL,
       InterfaceBroadcast(kCaptureDevices, kCapture), true, Kind::Inserted, "video",
       "\\\\?\\usb#vid_046d&pid_0825&mi_00#7&1&0&0000#{65e8773d-8f56-11d0-a3b9-00a0c9223196}"
       "\\global"},
      {"RemovalAskedButNotDone", WM_DEVICECHANGE, DBT_DEVICEQUERYREMOVE,
       InterfaceBroadcast(kUsbDevices, kCamera), false, Kind::Removed, "", ""},
      {"DriveLetterArrived", WM_DEVICECHANGE, DBT_DEVICEARRIVAL, VolumeBroadcast(), false,
       Kind::Inserted, "", ""},
      {"NodesChangedWithoutDetails",
       WM_DEVICECHANGE,
       DBT_DEVNODES_CHANGED,
       {},
       false,
       Kind::Inserted,
       "",
       ""},
      {"MachineResumed",
       WM_POWERBROADCAST,
       PBT_APMRESUMEAUTOMATIC,
       {},
       true,
       Kind::Resumed,
       "",
       ""},
      {"MachineGoesToSleep", WM_POWERBROADCAST, PBT_APMSUSPEND, {}, false, Kind::Resumed, "", ""},
  };
}

class DeviceChangeWindow : public ::testing::TestWithParam<Message> {};

TEST_P(DeviceChangeWindow, TellsTheRoomWhatWindowsSends) {
  const Message& m = GetParam();
  // Both lists are declared before the source, so they outlive the callbacks that write to them.
  std::vector<platform::DeviceChange> told;
  std::vector<std::string> reports;
  SystemDeviceChanges changes([&](const std::string& line) { reports.push_back(line); });
  // The source has to stay in scope for the whole test, because the window disappears with it.
  auto source = changes.Open([&](const platform::DeviceChange& change) { told.push_back(change); });
  ASSERT_TRUE(source) << (reports.empty() ? "" : reports.front());
  // FindWindowW does not find message-only windows, so this also requires an ordinary top-level
  // window, the kind that receives broadcasts.
  HWND window = ::FindWindowW(L"LumoraDeviceChanges", nullptr);
  ASSERT_TRUE(window);
  // The window gets a copy, which leaves the shared row untouched. Rows without a broadcast send 0
  // in its place.
  std::vector<unsigned char> broadcast = m.broadcast;
  ::SendMessageW(window, m.message, m.event,
                 broadcast.empty() ? 0 : reinterpret_cast<LPARAM>(broadcast.data()));
  if (!m.told) {
    EXPECT_TRUE(told.empty());
    return;
  }
  // Exactly one change is expected, so a message reported twice fails as well.
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].kind, m.kind);
  EXPECT_EQ(told[0].subsystem, m.subsystem);
  EXPECT_EQ(told[0].devicePath, m.devicePath);
}

INSTANTIATE_TEST_SUITE_P(Messages, DeviceChangeWindow, ::testing::ValuesIn(Messages()),
                         [](const auto& param) { return param.param.name; });

TEST(DeviceChangeWindowLife, GoesWithItsSourceSoNothingReachesARoomThatFreedIt) {
  SystemDeviceChanges changes([](const std::string&) {});
  int told = 0;
  {
    auto source = changes.Open([&](const platform::DeviceChange&) { ++told; });
    ASSERT_TRUE(::FindWindowW(L"LumoraDeviceChanges", nullptr));
  }
  // The source has just left its scope. With the window gone, no later message can reach a
  // callback whose captured variables may no longer exist.
  EXPECT_FALSE(::FindWindowW(L"LumoraDeviceChanges", nullptr));
  EXPECT_EQ(told, 0);
}

}  // namespace
}  // namespace lumora::desktop
