// Simulated cameras in a temporary JSON file, and camera access opened on them.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "camera/camera_control.h"

namespace lumora::testing {

// A control entry of the simulation format.
nlohmann::json SimControl(int min, int max, int def, int step = 1, int caps = 2, int flags = 2);

// A temporary folder removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

class SimCameras {
 public:
  explicit SimCameras(const nlohmann::json& doc);
  // A copy of share/demo-cameras.json.
  static std::unique_ptr<SimCameras> Demo();

  const std::string& Path() const { return path_; }
  nlohmann::json Read() const;
  void Write(const nlohmann::json& doc) const;
  // The control entry of camera `index` ("videoProcAmp" / "cameraControl" family and name).
  nlohmann::json Control(int index, const std::string& family, const std::string& name) const;
  // Edits the file as another process would.
  void Edit(const std::function<void(nlohmann::json&)>& change) const;

  camera::CameraAccessSettings Settings(
      camera::DeviceFilter filter = camera::DeviceFilter::Desktop) const;
  // Camera access opened on these cameras with a clock that does not wait.
  std::unique_ptr<camera::CameraControl> Open(
      camera::DeviceFilter filter = camera::DeviceFilter::Desktop) const;

 private:
  TempDir dir_;
  std::string path_;
};

// A clock that records waits instead of sleeping.
class FakeClock : public platform::Clock {
 public:
  void SleepMs(int ms) override {
    slept += ms;
    if (duringSleep) duringSleep(ms);
  }
  std::chrono::steady_clock::time_point Now() const override { return {}; }
  int slept = 0;
  // Runs in place of each wait (what else happens while the program waits).
  std::function<void(int ms)> duringSleep;
};

FakeClock& NoWaitClock();

}  // namespace lumora::testing
