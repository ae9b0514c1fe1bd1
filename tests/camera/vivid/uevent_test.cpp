// A real kernel uevent for vivid's camera node reaches the USB watcher's monitor as a change of
// the video4linux subsystem. The VM runs no udev daemon, so the monitor listens to the kernel's
// own messages; writing "add" or "remove" to the node's uevent file makes the kernel raise one.
#include <gtest/gtest.h>
#include <poll.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/events/udev_monitor.h"
#include "vivid_support.h"

namespace lumora::platform {
namespace {

const char* const kUeventFile = "/sys/class/video4linux/video0/uevent";

// The changes that arrive until one of `kind` does (or nothing more comes for a while).
std::vector<DeviceChange> ReceiveUntil(UdevMonitor& monitor, DeviceChange::Kind kind) {
  std::vector<DeviceChange> all;
  for (;;) {
    pollfd fd{monitor.Fd(), POLLIN, 0};
    if (::poll(&fd, 1, 5000) <= 0) return all;
    for (DeviceChange& c : monitor.ReceivePending()) all.push_back(std::move(c));
    for (const DeviceChange& c : all)
      if (c.kind == kind) return all;
  }
}

TEST(KernelUevent, AddAndRemoveOfTheCameraNodeArriveAsChanges) {
  SKIP_WITHOUT_VIVID();
  std::string error;
  auto monitor = UdevMonitor::Open(error, UdevMonitor::Messages::Kernel);
  ASSERT_TRUE(monitor) << error;
  const struct {
    const char* action;
    DeviceChange::Kind kind;
  } cases[] = {{"add", DeviceChange::Kind::Inserted}, {"remove", DeviceChange::Kind::Removed}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    std::ofstream(kUeventFile) << c.action << "\n";
    const std::vector<DeviceChange> changes = ReceiveUntil(*monitor, c.kind);
    ASSERT_FALSE(changes.empty()) << "no uevent arrived";
    const DeviceChange& last = changes.back();
    EXPECT_EQ(last.kind, c.kind);
    EXPECT_EQ(last.subsystem, "video4linux");
    EXPECT_NE(last.devicePath.find("/video4linux/video0"), std::string::npos) << last.devicePath;
  }
}

}  // namespace
}  // namespace lumora::platform
