#include "platform/events/udev_monitor.h"

#include <libudev.h>

#include <cerrno>
#include <cstring>
#include <string_view>

namespace lumora::platform {
namespace {

std::string Text(const char* s) {
  return s ? std::string(s) : std::string();
}

std::string DescriptionOf(udev_device* device) {
  for (const char* key : {"ID_MODEL_FROM_DATABASE", "ID_V4L_PRODUCT", "ID_MODEL"})
    if (const char* value = udev_device_get_property_value(device, key)) return value;
  // Gone with the device on removal; then the vendor/product numbers are all there is.
  if (const char* product = udev_device_get_sysattr_value(device, "product")) return product;
  return Text(udev_device_get_property_value(device, "PRODUCT"));
}

}  // namespace

std::unique_ptr<UdevMonitor> UdevMonitor::Open(std::string& error, Messages from) {
  udev* context = udev_new();
  if (!context) {
    error = "udev is not available";
    return nullptr;
  }
  udev_monitor* monitor =
      udev_monitor_new_from_netlink(context, from == Messages::Udev ? "udev" : "kernel");
  if (!monitor) {
    error = std::string("no udev event socket: ") + std::strerror(errno);
    udev_unref(context);
    return nullptr;
  }
  // One event per USB device (not one per interface), and every camera node.
  udev_monitor_filter_add_match_subsystem_devtype(monitor, "usb", "usb_device");
  udev_monitor_filter_add_match_subsystem_devtype(monitor, "video4linux", nullptr);
  if (const int rc = udev_monitor_enable_receiving(monitor); rc < 0) {
    error = std::string("udev events cannot be received: ") + std::strerror(-rc);
    udev_monitor_unref(monitor);
    udev_unref(context);
    return nullptr;
  }
  return std::unique_ptr<UdevMonitor>(new UdevMonitor(context, monitor));
}

UdevMonitor::~UdevMonitor() {
  udev_monitor_unref(monitor_);
  udev_unref(udev_);
}

int UdevMonitor::Fd() const {
  return udev_monitor_get_fd(monitor_);
}

std::vector<DeviceChange> UdevMonitor::ReceivePending(int limit) {
  std::vector<DeviceChange> changes;
  for (int i = 0; i < limit; ++i) {
    udev_device* device = udev_monitor_receive_device(monitor_);
    if (!device) break;
    const std::string_view action =
        udev_device_get_action(device) ? udev_device_get_action(device) : "";
    if (action == "add" || action == "remove") {
      DeviceChange change;
      change.kind = action == "add" ? DeviceChange::Kind::Inserted : DeviceChange::Kind::Removed;
      change.subsystem = Text(udev_device_get_subsystem(device));
      change.devicePath = Text(udev_device_get_devpath(device));
      change.description = DescriptionOf(device);
      changes.push_back(std::move(change));
    }
    udev_device_unref(device);
  }
  return changes;
}

}  // namespace lumora::platform
