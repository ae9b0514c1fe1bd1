// gmock doubles of the capture stand-in, for call-sequence tests of the camera layer.
#pragma once

#include <gmock/gmock.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "camera/capture/device_enumerator.h"
#include "platform/debug_output.h"

namespace lumora::testing {

class MockControl : public capture::ControlInterface {
 public:
  MOCK_METHOD(capture::HRESULT, Get, (int32_t, int32_t&, int32_t&), (override));
  MOCK_METHOD(capture::HRESULT, Set, (int32_t, int32_t, int32_t), (override));
  MOCK_METHOD(capture::HRESULT, GetRange,
              (int32_t, int32_t&, int32_t&, int32_t&, int32_t&, int32_t&), (override));
};

class MockPropertySet : public capture::KsPropertySet {
 public:
  MOCK_METHOD(capture::HRESULT, Get,
              (const capture::Guid&, uint32_t, uint8_t*, uint32_t, uint32_t&), (override));
  MOCK_METHOD(capture::HRESULT, Set, (const capture::Guid&, uint32_t, const uint8_t*, uint32_t),
              (override));
};

class MockFilter : public capture::CaptureFilter {
 public:
  MOCK_METHOD(std::shared_ptr<capture::ControlInterface>, QueryVideoProcAmp, (), (override));
  MOCK_METHOD(std::shared_ptr<capture::ControlInterface>, QueryCameraControl, (), (override));
  MOCK_METHOD(capture::HRESULT, QueryKsPropertySet, (std::shared_ptr<capture::KsPropertySet>&),
              (override));
  MOCK_METHOD(capture::HRESULT, QueryPropertyPages, (std::shared_ptr<capture::PropertyPages>&),
              (override));
};

// A property bag with fixed contents; absent keys fail to read.
class FixedBag : public capture::PropertyBag {
 public:
  explicit FixedBag(std::map<std::string, std::string> values) : values_(std::move(values)) {}
  capture::HRESULT Read(const std::string& name, std::string& value) override {
    auto it = values_.find(name);
    if (it == values_.end()) return capture::hr::kFail;
    value = it->second;
    return capture::hr::kOk;
  }

 private:
  std::map<std::string, std::string> values_;
};

// A device of the fake enumerator: its bag and the filter binding returns (null: bind fails).
struct FakeDevice {
  std::map<std::string, std::string> bag;
  std::shared_ptr<capture::CaptureFilter> filter;
  bool bagFails = false;
  int binds = 0;  // how often the device was bound
};

class FakeMoniker : public capture::Moniker {
 public:
  explicit FakeMoniker(std::shared_ptr<FakeDevice> d) : device_(std::move(d)) {}
  capture::HRESULT BindToStorage(std::shared_ptr<capture::PropertyBag>& bag) override {
    if (device_->bagFails) return capture::hr::kFail;
    bag = std::make_shared<FixedBag>(device_->bag);
    return capture::hr::kOk;
  }
  capture::HRESULT BindToObject(std::shared_ptr<capture::CaptureFilter>& filter) override {
    if (!device_->filter) return capture::hr::kDeviceNotConnected;
    ++device_->binds;
    filter = device_->filter;
    return capture::hr::kOk;
  }

 private:
  std::shared_ptr<FakeDevice> device_;
};

// The system enumerator over a list of fake devices, in list order.
class FakeCaptureSystem : public capture::CaptureSystem {
 public:
  std::vector<std::shared_ptr<FakeDevice>> devices;
  capture::HRESULT result = capture::hr::kOk;

  std::shared_ptr<FakeDevice> Add(std::map<std::string, std::string> bag,
                                  std::shared_ptr<capture::CaptureFilter> filter = nullptr) {
    auto d = std::make_shared<FakeDevice>();
    d->bag = std::move(bag);
    d->filter = std::move(filter);
    devices.push_back(d);
    return d;
  }

  capture::HRESULT CreateClassEnumerator(
      std::vector<std::shared_ptr<capture::Moniker>>& out) override {
    out.clear();
    if (capture::Failed(result)) return result;
    for (auto& d : devices) out.push_back(std::make_shared<FakeMoniker>(d));
    return out.empty() ? capture::hr::kFalse : capture::hr::kOk;
  }
  std::string BackendName() const override { return "fake"; }
};

class CapturingDebugOutput : public platform::DebugOutput {
 public:
  void Write(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

}  // namespace lumora::testing
