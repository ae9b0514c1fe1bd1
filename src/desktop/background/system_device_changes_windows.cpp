// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>

#include <dbt.h>

#include <vector>

#include "desktop/background/system_device_changes.h"
#include "platform/files/wide_text.h"

namespace lumora::desktop {
namespace {

// The class of the hidden window, so that a test (or a tool) can find it and send it what
// Windows sends.
constexpr wchar_t kWindowClass[] = L"LumoraDeviceChanges";

// Every USB device (a hub, a stick, a camera), and capture devices however they are attached.
constexpr GUID kUsbDevices = {
    0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};
constexpr GUID kCaptureDevices = {  // KSCATEGORY_CAPTURE, DirectShow's video inputs among them
    0x65E8773D,
    0x8F56,
    0x11D0,
    {0xA3, 0xB9, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};
constexpr GUID kCameras = {  // KSCATEGORY_VIDEO_CAMERA
    0xE5323777,
    0xF976,
    0x4F5B,
    {0x9B, 0x55, 0xB9, 0x46, 0x99, 0xC4, 0x6E, 0x44}};

// "\\?\USB#VID_046D&PID_0825#5C0BD2C0#{...}": the device's description from its Enum key,
// empty where there is none.
std::string DeviceDescription(const std::wstring& name) {
  const size_t first = name.find(L'#');
  if (first == std::wstring::npos) return {};
  const size_t second = name.find(L'#', first + 1);
  if (second == std::wstring::npos) return {};
  const size_t third = name.find(L'#', second + 1);
  const std::wstring hardware = name.substr(first + 1, second - first - 1);
  const std::wstring instance = name.substr(
      second + 1, third == std::wstring::npos ? std::wstring::npos : third - second - 1);
  const std::wstring key = L"SYSTEM\\CurrentControlSet\\Enum\\USB\\" + hardware + L"\\" + instance;
  wchar_t text[512] = {};
  DWORD bytes = sizeof text - sizeof text[0];
  if (::RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), L"DeviceDesc", RRF_RT_REG_SZ, nullptr, text,
                     &bytes) != ERROR_SUCCESS)
    return {};
  std::wstring description(text);
  // "@usb.inf,%usb\\composite%;USB Composite Device": the text after the last ";".
  if (const size_t semicolon = description.rfind(L';'); semicolon != std::wstring::npos)
    description.erase(0, semicolon + 1);
  return platform::Utf8FromWide(description);
}

// A hidden top-level window: device notifications come to the window they were registered for,
// and resume comes as a broadcast, which message-only windows do not get.
class WindowsDeviceChanges final : public platform::DeviceChangeSource {
 public:
  static std::unique_ptr<WindowsDeviceChanges> Open(platform::DeviceChangeHandler handler,
                                                    std::string& error) {
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = Procedure;
    windowClass.cbWndExtra = sizeof(LONG_PTR);
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kWindowClass;
    WNDCLASSEXW known{};
    if (!::GetClassInfoExW(instance, kWindowClass, &known) && !::RegisterClassExW(&windowClass)) {
      error = platform::SystemMessage(::GetLastError());
      return nullptr;
    }
    HWND window = ::CreateWindowExW(WS_EX_TOOLWINDOW, kWindowClass, L"", WS_POPUP, 0, 0, 0, 0,
                                    nullptr, nullptr, instance, nullptr);
    if (!window) {
      error = platform::SystemMessage(::GetLastError());
      return nullptr;
    }
    std::unique_ptr<WindowsDeviceChanges> source(
        new WindowsDeviceChanges(window, std::move(handler)));
    ::SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(source.get()));
    for (const GUID& category : {kUsbDevices, kCaptureDevices, kCameras}) {
      DEV_BROADCAST_DEVICEINTERFACE_W filter{};
      filter.dbcc_size = sizeof filter;
      filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
      filter.dbcc_classguid = category;
      if (HDEVNOTIFY notification =
              ::RegisterDeviceNotificationW(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE))
        source->notifications_.push_back(notification);
    }
    if (source->notifications_.empty()) {
      error = "Windows does not tell this program of devices: " +
              platform::SystemMessage(::GetLastError());
      return nullptr;
    }
    return source;
  }

  ~WindowsDeviceChanges() override {
    for (HDEVNOTIFY notification : notifications_) ::UnregisterDeviceNotification(notification);
    ::SetWindowLongPtrW(window_, 0, 0);
    ::DestroyWindow(window_);
  }

 private:
  WindowsDeviceChanges(HWND window, platform::DeviceChangeHandler handler)
      : window_(window), handler_(std::move(handler)) {}

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<WindowsDeviceChanges*>(::GetWindowLongPtrW(window, 0));
    if (self && message == WM_DEVICECHANGE) {
      self->DeviceChanged(wParam, reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam));
      return TRUE;
    }
    if (self && message == WM_POWERBROADCAST && wParam == PBT_APMRESUMEAUTOMATIC) {
      platform::DeviceChange change;
      change.kind = platform::DeviceChange::Kind::Resumed;
      self->handler_(change);
      return TRUE;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
  }

  void DeviceChanged(WPARAM event, const DEV_BROADCAST_HDR* header) {
    if (event != DBT_DEVICEARRIVAL && event != DBT_DEVICEREMOVECOMPLETE) return;
    if (!header || header->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE) return;
    const auto* device = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(header);
    platform::DeviceChange change;
    change.kind = event == DBT_DEVICEARRIVAL ? platform::DeviceChange::Kind::Inserted
                                             : platform::DeviceChange::Kind::Removed;
    const bool usb = ::IsEqualGUID(device->dbcc_classguid, kUsbDevices);
    change.subsystem = usb ? "usb" : "video";
    const std::wstring name(device->dbcc_name);
    change.devicePath = platform::Utf8FromWide(name);
    change.description = DeviceDescription(name);
    // The handler only arms a timer; nothing here is touched after it ran.
    handler_(change);
  }

  HWND window_;
  platform::DeviceChangeHandler handler_;
  std::vector<HDEVNOTIFY> notifications_;
};

}  // namespace

std::unique_ptr<platform::DeviceChangeSource> SystemDeviceChanges::Open(
    platform::DeviceChangeHandler handler) {
  std::string error;
  if (auto source = WindowsDeviceChanges::Open(std::move(handler), error)) return source;
  if (!udevReported_) {
    udevReported_ = true;
    report_("USB devices are not watched: " + error);
  }
  return nullptr;
}

}  // namespace lumora::desktop
