/*
 * Keeps simulated cameras in a JSON file inside a temporary folder and opens camera access on that
 * file. Tests change the cameras by rewriting the file and check results by parsing it again, so
 * the file is the one state shared with the opened access. The folder goes away with its
 * SimCameras object, which therefore has to outlive the access opened on it.
 */
#include "support/sim_fixture.h"

#ifndef _WIN32
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "camera/sim/sim_capture_system.h"

namespace lumora::testing {

namespace fs = std::filesystem;
using nlohmann::json;

// The default comes before the step here, unlike in the JSON, and also becomes the starting value.
json SimControl(int min, int max, int def, int step, int caps, int flags) {
  return {{"min", min},   {"max", max},   {"step", step},  {"default", def},
          {"value", def}, {"caps", caps}, {"flags", flags}};
}

TempDir::TempDir() {
#ifdef _WIN32
  std::random_device seed;
  const fs::path base = fs::temp_directory_path();
  for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
    const fs::path candidate = base / ("lumora-test-" + std::to_string(seed()));
    // create_directory returns false for a folder that already exists, so only a newly made one is
    // taken.
    if (fs::create_directory(candidate)) path_ = candidate.generic_string();
  }
#else
  // mkdtemp writes the final name over the X's, so this must be a writable array.
  char tmpl[] = "/tmp/lumora-test-XXXXXX";
  path_ = ::mkdtemp(tmpl);
#endif
}

TempDir::~TempDir() {
  // With an error code remove_all reports failure without throwing, which a destructor must not
  // do.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

// path_ is built from dir_, so dir_ must stay declared first in the class.
SimCameras::SimCameras(const json& doc) : path_(dir_.File("cameras.json")) {
  Write(doc);
}

std::unique_ptr<SimCameras> SimCameras::Demo() {
  std::ifstream in(std::string(LUMORA_SOURCE_DIR) + "/share/demo-cameras.json");
  return std::make_unique<SimCameras>(json::parse(in));
}

json SimCameras::Read() const {
  std::ifstream in(path_);
  return json::parse(in);
}

void SimCameras::Write(const json& doc) const {
  // Replace, as another process's atomic write would, so the change is always noticed.
  const std::string temp = path_ + ".edit";
  // The unnamed stream closes at the end of this statement, so the text is complete before the
  // rename.
  std::ofstream(temp) << doc.dump(2);
  fs::rename(temp, path_);
}

json SimCameras::Control(int index, const std::string& family, const std::string& name) const {
  return Read()["cameras"][index][family][name];
}

void SimCameras::Edit(const std::function<void(json&)>& change) const {
  json doc = Read();
  change(doc);
  Write(doc);
}

FakeClock& NoWaitClock() {
  // One clock serves all callers in the process, so slept adds up across them and duringSleep
  // stays set until cleared.
  static FakeClock clock;
  return clock;
}

camera::CameraAccessSettings SimCameras::Settings(camera::DeviceFilter filter) const {
  camera::CameraAccessSettings s;
  s.Filter = filter;
  s.Clock = &NoWaitClock();
  // The shipped vendor-control files, and no user's.
  s.VendorFolders = {std::string(LUMORA_SOURCE_DIR) + "/share/vendor-controls"};
  s.VendorFoldersGiven = true;
  // The lambda takes a copy of the path, so the settings hold no pointer to this object.
  const std::string path = path_;
  s.OpenSystem = [path] { return sim::OpenSimCaptureSystem(path); };
  return s;
}

std::unique_ptr<camera::CameraControl> SimCameras::Open(camera::DeviceFilter filter) const {
  auto cams = std::make_unique<camera::CameraControl>(Settings(filter));
  cams->OpenCameraAccess();
  return cams;
}

}  // namespace lumora::testing
