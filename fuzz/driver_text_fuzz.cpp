// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as what a V4L2 driver and a USB device say about themselves: the card, driver and
// bus names, control and menu names, and the device's product, maker and interface strings in
// sysfs. Whatever the V4L2 backend hands on (the identity of a listed camera, the controls of its
// settings dialog) is valid UTF-8, so that no JSON answer and no probe output can fail on it.
#include <fuzzer/FuzzedDataProvider.h>
#include <linux/videodev2.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "camera/capture/device_enumerator.h"
#include "camera/v4l2/v4l2_capture_system.h"

namespace {

namespace fs = std::filesystem;
using namespace lumora;

struct Control {
  uint32_t id = 0;
  uint32_t type = V4L2_CTRL_TYPE_INTEGER;
  std::string name;
  std::vector<std::string> menu;
};

// One node, video0, whose every text comes from the input.
class FuzzedDriver final : public v4l2::V4l2Io {
 public:
  std::string card, driver, bus;
  std::vector<Control> controls;

  int Open(const std::string&) override { return 3; }
  void Close(int) override {}
  int Ioctl(int, unsigned long request, void* arg) override {
    switch (request) {
      case VIDIOC_QUERYCAP: {
        auto* cap = static_cast<v4l2_capability*>(arg);
        Fill(cap->card, card);
        Fill(cap->driver, driver);
        Fill(cap->bus_info, bus);
        cap->device_caps = V4L2_CAP_VIDEO_CAPTURE;
        cap->capabilities = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_DEVICE_CAPS;
        return 0;
      }
      case VIDIOC_QUERYCTRL: {
        auto* q = static_cast<v4l2_queryctrl*>(arg);
        const Control* c = Find(q->id);
        if (!c) return -EINVAL;
        *q = v4l2_queryctrl{};
        q->id = c->id;
        q->type = c->type;
        Fill(q->name, c->name);
        q->maximum = c->type == V4L2_CTRL_TYPE_MENU ? static_cast<int32_t>(c->menu.size()) - 1 : 10;
        q->step = 1;
        return 0;
      }
      case VIDIOC_QUERYMENU: {
        auto* m = static_cast<v4l2_querymenu*>(arg);
        const Control* c = Find(m->id);
        if (!c || m->index >= c->menu.size()) return -EINVAL;
        Fill(m->name, c->menu[m->index]);
        return 0;
      }
      case VIDIOC_G_CTRL:
        return 0;
      default:
        return -ENOTTY;
    }
  }

 private:
  template <size_t N>
  static void Fill(uint8_t (&field)[N], const std::string& bytes) {
    std::memset(field, 0, N);
    std::memcpy(field, bytes.data(), std::min(bytes.size(), N));  // as a driver may: no NUL
  }
  // The control `id`, or with V4L2_CTRL_FLAG_NEXT_CTRL the first one after it.
  const Control* Find(uint32_t id) const {
    const bool next = (id & V4L2_CTRL_FLAG_NEXT_CTRL) != 0;
    id &= ~(V4L2_CTRL_FLAG_NEXT_CTRL | V4L2_CTRL_FLAG_NEXT_COMPOUND);
    for (const Control& c : controls)
      if (next ? c.id > id : c.id == id) return &c;
    return nullptr;
  }
};

// A device folder and a sysfs tree of one USB camera, made once.
struct Tree {
  fs::path root = fs::temp_directory_path() / ("lumora-fuzz-" + std::to_string(::getpid()));
  fs::path usb = root / "sys/devices/usb1/1-1";
  Tree() {
    fs::create_directories(root / "dev");
    std::ofstream(root / "dev/video0");
    fs::create_directories(usb / "1-1:1.0");
    fs::create_directories(root / "sys/class/video4linux/video0");
    fs::create_symlink(usb / "1-1:1.0", root / "sys/class/video4linux/video0/device");
    std::ofstream(usb / "idVendor") << "046d\n";
    std::ofstream(usb / "idProduct") << "085e\n";
  }
  ~Tree() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  v4l2::V4l2Paths Paths() const {
    return {(root / "dev").string(), (root / "sys/class/video4linux").string()};
  }
};

void Check(const nlohmann::json& shown) {
  try {
    (void)shown.dump();  // strict: invalid UTF-8 throws
  } catch (const std::exception&) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Tree tree;
  FuzzedDataProvider in(data, size);
  FuzzedDriver driver;
  driver.card = in.ConsumeRandomLengthString(40);
  driver.driver = in.ConsumeRandomLengthString(20);
  driver.bus = in.ConsumeRandomLengthString(40);
  const std::string product = in.ConsumeRandomLengthString(80);
  const std::string maker = in.ConsumeRandomLengthString(40);
  const std::string function = in.ConsumeRandomLengthString(40);
  const size_t count = in.ConsumeIntegralInRange<size_t>(0, 4);
  for (size_t i = 0; i < count; ++i) {
    Control c;
    c.id = V4L2_CID_BRIGHTNESS + static_cast<uint32_t>(i);
    c.type = in.ConsumeBool() ? V4L2_CTRL_TYPE_MENU : V4L2_CTRL_TYPE_INTEGER;
    c.name = in.ConsumeRandomLengthString(40);
    if (c.type == V4L2_CTRL_TYPE_MENU)
      for (size_t k = in.ConsumeIntegralInRange<size_t>(1, 3); k > 0; --k)
        c.menu.push_back(in.ConsumeRandomLengthString(40));
    driver.controls.push_back(c);
  }
  // sysfs attributes end with a newline and hold what the kernel decoded from the device.
  std::ofstream(tree.usb / "product", std::ios::binary | std::ios::trunc) << product << "\n";
  std::ofstream(tree.usb / "manufacturer", std::ios::binary | std::ios::trunc) << maker << "\n";
  std::ofstream(tree.usb / "1-1:1.0/interface", std::ios::binary | std::ios::trunc)
      << function << "\n";

  const auto system = v4l2::OpenV4l2CaptureSystem(driver, tree.Paths());
  std::vector<std::shared_ptr<capture::Moniker>> monikers;
  system->CreateClassEnumerator(monikers);
  nlohmann::json shown = nlohmann::json::array();
  for (const auto& moniker : monikers) {
    std::shared_ptr<capture::PropertyBag> bag;
    if (capture::Failed(moniker->BindToStorage(bag))) continue;
    for (const char* property : {capture::kFriendlyName, capture::kDescription,
                                 capture::kDevicePath, capture::kDriverName}) {
      std::string text;
      if (capture::Succeeded(bag->Read(property, text))) shown.push_back(text);
    }
    std::shared_ptr<capture::CaptureFilter> filter;
    std::shared_ptr<capture::PropertyPages> pages;
    std::vector<capture::DeviceControl> listed;
    if (capture::Failed(moniker->BindToObject(filter)) || !filter ||
        capture::Failed(filter->QueryPropertyPages(pages)) || !pages ||
        capture::Failed(pages->GetPages(listed)))
      continue;
    for (const capture::DeviceControl& c : listed) {
      shown.push_back(c.Name);
      for (const auto& [index, label] : c.MenuItems) shown.push_back(label);
    }
  }
  Check(shown);
  return 0;
}
