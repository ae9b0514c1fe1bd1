// lumora-probe: prints what every camera's driver offers, for users and bug reports, and takes
// a still image so that a script can check the picture.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "camera/camera_control.h"
#include "camera/still_image_file.h"
#include "camera/vendor/vendor_folders.h"
#include "camera/vendor/vendor_mapping.h"
#include "model/feature_table.h"
#include "platform/command_line.h"
#include "platform/files/utf8_path.h"

namespace {

using lumora::camera::CameraControl;
using nlohmann::json;

// A camera number 0-999 from `text`; nothing for anything else.
std::optional<int> CameraNumber(const std::string& text) {
  // strtol stops at the first character it cannot use, so `end` shows whether the whole text was a
  // number: "12" ends at the terminator, "12a" at the 'a' and is refused.
  char* end = nullptr;
  const long n = std::strtol(text.c_str(), &end, 10);
  // Empty text needs its own test, since strtol gives 0 for it with `end` at the terminator, which
  // would pass as camera 0. A number too large for long is clamped by strtol to the limit of long
  // and so falls to the range test.
  if (text.empty() || *end != '\0' || n < 0 || n > 999) return std::nullopt;
  return static_cast<int>(n);
}

// What ProbeFeature learned about one feature. It may be partly filled: fields set before a driver
// call threw stay valid beside `error`.
struct FeatureReport {
  int number = 0;
  bool supported = false;
  bool autoCapable = false;
  // Empty means not read or not applicable, which differs from a real 0: the table then shows "-"
  // and the JSON leaves the key out.
  std::optional<int32_t> value, min, max, step;
  bool automatic = false;
  std::string error;
};

// Each feature on its own: a driver that fails one control still reports the others.
FeatureReport ProbeFeature(CameraControl& cams, int cam, int f) {
  FeatureReport r;
  r.number = f;
  // The order of the calls decides what survives a failure. If GetFeatureMax throws, for example,
  // value and min are kept, max and step stay empty, `automatic` stays false and `error` holds the
  // message.
  try {
    r.supported = cams.IsFeatureSupported(cam, f);
    if (f == lumora::model::Feature::LowLight) {
      // Always "supported" to the routines; only a read tells whether the camera has it.
      r.value = cams.GetFeatureValue(cam, f);
      return r;
    }
    // An unsupported feature is not asked for anything more, so its report has no values and no
    // error.
    if (!r.supported) return r;
    r.autoCapable = cams.IsFeatureAutoCapable(cam, f);
    r.value = cams.GetFeatureValue(cam, f);
    // Features numbered above kRowFeatureCount get neither range nor auto state here; main leaves
    // out their "auto" key by the same limit.
    if (f <= lumora::model::kRowFeatureCount) {
      r.min = cams.GetFeatureMin(cam, f);
      r.max = cams.GetFeatureMax(cam, f);
      r.step = cams.GetFeatureStep(cam, f);
      r.automatic = cams.GetFeatureAuto(cam, f);
    }
  } catch (const std::exception& e) {
    // Takes back the true that IsFeatureSupported gave above: for this feature the failed read is
    // the answer that the camera lacks it.
    if (f == lumora::model::Feature::LowLight) r.supported = false;
    r.error = e.what();
  }
  return r;
}

// Lists the controls from the driver's property pages. The result and `error` are separate
// outputs: a failure is told through `error`, and the caller still gets a list, which may be
// empty.
std::vector<lumora::capture::DeviceControl> AllControls(CameraControl& cams, int cam,
                                                        std::string& error) {
  std::vector<lumora::capture::DeviceControl> controls;
  try {
    auto* camera = cams.SharedCamera();
    // SharedCamera hands out one object for whichever camera is being worked on, so the device has
    // to be selected before its filter is asked for. Identity field 1 is the name and 2 the path;
    // main prints field 3 as the description.
    camera->SelectDevice(cams.GetCameraIdentity(cam, 1), cams.GetCameraIdentity(cam, 2));
    auto filter = camera->CaptureFilter();
    if (!filter) {
      error = "device not found";
      return controls;
    }
    std::shared_ptr<lumora::capture::PropertyPages> pages;
    // The order of the tests matters: `pages` is dereferenced only after the query succeeded and
    // gave a non-null pointer.
    if (lumora::capture::Failed(filter->QueryPropertyPages(pages)) || !pages ||
        lumora::capture::Failed(pages->GetPages(controls)))
      error = "the driver did not list its controls";
  } catch (const std::exception& e) {
    error = e.what();
  }
  return controls;
}

// Why camera `cam` cannot be reached now (in use by another program, gone); empty when it can.
std::string BindError(CameraControl& cams, int cam) {
  // Success is the absence of an exception: CheckDeviceSelected throws when the device cannot be
  // used, and the exception's text becomes the reason. This changes the device selected in the
  // shared camera.
  try {
    auto* camera = cams.SharedCamera();
    camera->SelectDevice(cams.GetCameraIdentity(cam, 1), cams.GetCameraIdentity(cam, 2));
    camera->CheckDeviceSelected();
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

// The camera's USB ids and extension units, what a new vendor-control file is written from.
json ExtensionUnitsOf(CameraControl& cams, int cam) {
  // An empty object stands for "nothing to tell"; main tests for it and then leaves out the
  // "extensionUnits" key.
  json out = json::object();
  try {
    auto* camera = cams.SharedCamera();
    camera->SelectDevice(cams.GetCameraIdentity(cam, 1), cams.GetCameraIdentity(cam, 2));
    auto filter = camera->CaptureFilter();
    auto units = filter ? filter->QueryExtensionUnits() : nullptr;
    // Covers both a device without a filter and a filter without extension units, as the line
    // above turns the first into a null pointer too.
    if (!units) return out;
    uint16_t vendor = 0, product = 0;
    const bool usb = units->UsbIds(vendor, product);
    const auto declared = units->Units();
    // Either half is enough to go on: ids without units give an empty "units" array, shown as
    // "none", and units without ids leave out "usb", shown as "?".
    if (!usb && declared.empty()) return out;  // not a USB camera
    if (usb) {
      // Two 16-bit numbers in four hex digits each, a colon and the terminator take 10 characters.
      // The zero padding keeps the width fixed: 0x12 and 0xab give "0012:00ab".
      char ids[16];
      std::snprintf(ids, sizeof ids, "%04x:%04x", vendor, product);
      out["usb"] = ids;
    }
    // Created before the loop so that the key exists even with no units declared; main prints the
    // USB line only if "units" is there.
    out["units"] = json::array();
    for (const auto& u : declared)
      out["units"].push_back({{"id", u.Id}, {"guid", lumora::vendor::FormatGuid(u.Unit)}});
  } catch (const std::exception&) {
    // The vendor controls below say what went wrong.
  }
  // After an exception this still returns what was gathered up to then, for instance the USB ids
  // alone.
  return out;
}

// The vendor controls the files describe for this camera, with values, ranges and menus.
json VendorControlsOf(CameraControl& cams, int cam) {
  json list = json::array();
  for (const lumora::vendor::VendorControlState& s : cams.ReadVendorControls(cam)) {
    // These keys are present for every control, and main's table reads several of them without
    // checking. The keys added below depend on the control's state, so a reader has to test for
    // them.
    json item = {{"key", s.Key},
                 {"name", s.Name},
                 {"type", lumora::vendor::ValueTypeName(s.Type)},
                 {"writable", s.Writable},
                 {"readBack", s.ReadBack},
                 {"unit", s.Unit},
                 {"unitId", s.UnitId},
                 {"selector", s.Selector},
                 {"length", s.Length},
                 {"source", s.Source}};
    // The value is stored as text, whatever the control's type; main's table relies on that when
    // it tests for a string. A button has no value to show.
    if (s.Known && s.Type != lumora::vendor::ValueType::Button) item["value"] = s.ValueText();
    // A null tells a control whose value cannot be read back from one whose read failed: the
    // latter has no "value" key but an "error".
    if (!s.Known && s.Error.empty() && !s.ReadBack) item["value"] = nullptr;
    if (s.HasRange) item["range"] = {{"min", s.Min}, {"max", s.Max}, {"step", s.Step}};
    if (s.HasDefault) {
      // For the two number types the default is the number itself. For other types it is an index
      // into Choices and is written as that choice's key: with the keys "off" and "on", a default
      // of 1 becomes "on". An index outside the list leaves "default" out.
      if (s.Type == lumora::vendor::ValueType::Unsigned ||
          s.Type == lumora::vendor::ValueType::Signed)
        item["default"] = s.Default;
      else if (s.Default >= 0 && s.Default < static_cast<int64_t>(s.Choices.size()))
        item["default"] = s.Choices[static_cast<size_t>(s.Default)].first;
    }
    if (!s.Choices.empty()) {
      item["choices"] = json::array();
      for (const auto& [key, label] : s.Choices)
        item["choices"].push_back({{"key", key}, {"label", label}});
    }
    if (!s.Error.empty()) item["error"] = s.Error;
    list.push_back(item);
  }
  return list;
}

// The "index" written here is the number that --format accepts. TakeSnapshot counts through
// SupportedFormats in the same way, from 0, so the two have to stay in step.
json FormatsOf(CameraControl& cams, int cam, std::string& error) {
  json list = json::array();
  try {
    auto camera = cams.OpenPictureCamera(cam);
    if (!camera) {
      error = "device not found";
      return list;
    }
    // Read once before the loop; an entry is marked current by comparing the whole format with it,
    // so no position in the list is assumed.
    const lumora::camera::TFCameraFormat current = camera->Format();
    int index = 0;
    for (const auto& f : camera->SupportedFormats()) {
      list.push_back({{"index", index++},
                      {"compression", lumora::camera::FourCCText(f.Compression)},
                      {"width", f.Width},
                      {"height", f.Height},
                      {"avgTimePerFrame", f.AvgTimePerFrame},
                      {"bitsPerPixel", f.BitsPerPixel},
                      {"sampleSize", f.SampleSize},
                      {"current", f == current},
                      {"text", lumora::camera::DescribeFormat(f)}});
    }
  } catch (const std::exception& e) {
    error = e.what();
  }
  return list;
}

// The driver's own settings dialog of camera `cam`, modal; 0, or 1 with a message on standard
// error. Only the Windows build has a system dialog to show; elsewhere the desktop tool's
// Settings button generates one.
int ShowDialog(CameraControl& cams, int cam) {
#ifndef _WIN32
  (void)cams;
  (void)cam;
  std::fprintf(stderr,
               "lumora-probe: --dialog is for Windows; on Linux the desktop tool's Settings "
               "button shows every control of the camera\n");
  return 2;
#endif
  // CameraNumber lets through anything up to 999, so the number has to be checked against the
  // cameras found before it indexes the device list below.
  if (cam < 0 || cam >= cams.GetCameraCount()) {
    std::fprintf(stderr, "lumora-probe: there is no camera %d (%d found)\n", cam,
                 cams.GetCameraCount());
    return 1;
  }
  const lumora::camera::TFVideoCaptureDevice& device = cams.CameraDeviceList()[cam];
  try {
    lumora::camera::TFCamera* camera = cams.SharedCamera();
    // Name and path together select the device, as cameras of the same model can share a name.
    camera->SelectDevice(device.Name, device.Path);
    camera->ShowPropertyDialog();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lumora-probe: no settings dialog for camera %d: %s\n", cam, e.what());
    return 1;
  }
}

// Whether `format` is the one `spec` asks for: its number in the camera's list, or its
// compression and/or size ("NV12", "640x480", "NV12:1280x720").
bool FormatMatches(const lumora::camera::TFCameraFormat& format, int index,
                   const std::string& spec) {
  // A plain number is tried first and is final: "3" matches only the fourth format. "640x480" is
  // not taken for a number, because CameraNumber refuses text left over after the digits.
  if (const std::optional<int> n = CameraNumber(spec)) return *n == index;
  std::string compression = spec, size;
  // Either side of the colon may be empty and then does not restrict the match: "NV12:" accepts
  // every NV12 size, ":640x480" every compression of that size. Without a colon the whole text
  // counts as a compression unless it looks like a size.
  if (const size_t colon = spec.find(':'); colon != std::string::npos) {
    compression = spec.substr(0, colon);
    size = spec.substr(colon + 1);
  } else if (spec.find('x') != std::string::npos && !spec.empty() &&
             std::isdigit(static_cast<unsigned char>(spec[0]))) {
    compression.clear();
    size = spec;
  }
  // Makes the comparison of compressions ignore case, so "nv12" finds NV12. The cast to unsigned
  // char is needed because toupper is undefined for negative char values.
  const auto upper = [](std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
  };
  if (!compression.empty() &&
      upper(compression) != upper(lumora::camera::FourCCText(format.Compression)))
    return false;
  // The size is compared as text, so it has to be written just as width, a small x and height,
  // with no spaces or leading zeros.
  return size.empty() || size == std::to_string(format.Width) + "x" + std::to_string(format.Height);
}

// One still image of camera `cam` to `file`, in the kind the file's name asks for, from the
// camera's format `formatSpec` (its current one when empty); 0, or 1 with a message on standard
// error.
int TakeSnapshot(CameraControl& cams, int cam, const std::string& file,
                 lumora::camera::StillImageKind kind, const std::string& formatSpec) {
  if (cam < 0 || cam >= cams.GetCameraCount()) {
    std::fprintf(stderr, "lumora-probe: there is no camera %d (%d found)\n", cam,
                 cams.GetCameraCount());
    return 1;
  }
  // Every failure below is thrown, so that the one handler at the end reports it with the camera
  // number and returns 1.
  try {
    auto camera = cams.OpenPictureCamera(cam);
    if (!camera) throw std::runtime_error("the camera has no name and cannot be opened");
    if (!formatSpec.empty()) {
      // `chosen` points into this list, so the list has to stay alive until SetFormat has used it.
      const lumora::camera::TFCameraFormats formats = camera->SupportedFormats();
      int index = 0;
      const lumora::camera::TFCameraFormat* chosen = nullptr;
      for (const auto& f : formats) {
        // The first match wins. A loose request such as "640x480" may fit several formats that
        // differ in compression or frame rate, and the camera's order then decides; a number from
        // --formats picks one exactly.
        if (FormatMatches(f, index++, formatSpec)) {
          chosen = &f;
          break;
        }
      }
      if (!chosen)
        throw std::runtime_error("the camera offers no format " + formatSpec +
                                 " (lumora-probe --formats lists them)");
      // Set before the stream is activated, so that the frames waited for below come in the
      // requested format.
      camera->SetFormat(*chosen);
    }
    camera->SetActive(true);
    camera->Run();
    // The first frames of a stream may still show the state before it started.
    constexpr int kFramesToSkip = 2;
    // The loop waits for three images, i = 0, 1 and 2, and the third is the one saved. The 5
    // second limit holds for each wait, so a slow camera can take close to 15 seconds without
    // failing.
    for (int i = 0; i <= kFramesToSkip; ++i) {
      if (!camera->WaitForNextImage(5000)) {
        // An empty reason means that the stream is still up and the wait simply ran out; otherwise
        // the reason says why no more images will come.
        const std::string reason = camera->StreamEndReason();
        throw std::runtime_error(reason.empty() ? "no picture arrived within 5 seconds"
                                                : "the stream ended: " + reason);
      }
    }
    // Format and image are both fetched while the stream is still active, before SetActive(false).
    const lumora::camera::TFCameraFormat format = camera->Format();
    // The picture is encoded in memory before the file is opened. Opening truncates, so a failed
    // capture or conversion leaves an earlier file of that name as it was.
    const std::vector<uint8_t> bytes = camera->CurrentImageAs(kind);
    camera->SetActive(false);
    std::ofstream out(lumora::platform::PathFromUtf8(file), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Closing before the test matters: the stream buffers its output, and an error such as a full
    // disk may show only when the rest is flushed.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + file);
    std::printf("%s: %s %dx%d from %s, %zu bytes\n", file.c_str(),
                lumora::camera::StillImageKindName(kind), format.Width, format.Height,
                lumora::camera::FourCCText(format.Compression).c_str(), bytes.size());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lumora-probe: no still image of camera %d: %s\n", cam, e.what());
    return 1;
  }
}

// Text for a table cell, where "-" keeps a value that was not read apart from a real 0.
std::string Opt(const std::optional<int32_t>& v) {
  return v ? std::to_string(*v) : "-";
}

void PrintUsage() {
  // puts adds the final newline, which is why the last line of the text has none.
  std::puts(
      "Usage: lumora-probe [--json] [--controls] [--formats] [--web]\n"
      "       lumora-probe --snapshot FILE [--camera N] [--format F]\n"
#ifdef _WIN32
      "       lumora-probe --dialog N\n"
#endif
      "Lists every camera with its identity, whether it can be configured, and per feature\n"
      "(1-19) support, auto capability, value, range and auto state.\n"
      "  --json      print JSON instead of a table\n"
      "  --controls  also list every control the driver offers, the camera's USB ids and\n"
      "              extension units, and its vendor controls (field of view, HDR, LED...)\n"
      "  --formats   also list every video format (number, size, frame rate, compression)\n"
      "  --web       list cameras as the web edition does (USB cameras only)\n"
      "  --snapshot FILE  write one still image of camera N (default 0) as the name's\n"
      "                   extension says: .bmp, .jpg (or .jpeg) or .png; exit 1 on failure,\n"
      "                   2 for a name with another extension\n"
      "  --format F  take the still image in the camera's format F: its number in --formats,\n"
      "              or its compression and size (NV12:1280x720, YUY2, 640x480)\n"
#ifdef _WIN32
      "  --dialog N  open the driver's own settings dialog of camera N; exit 1 on failure\n"
#endif
      "  -h, --help  print this text");
  std::printf("Vendor controls come from %s and %s (see vendor-controls.md).\n",
              lumora::vendor::ShippedMappingFolderHint(), lumora::vendor::UserMappingFolderHint());
  std::puts("LUMORA_SIM=cameras.json uses simulated cameras instead of the system's.");
}

}  // namespace

// Options are checked in full before camera access is opened, and wrong ones end with 2. After
// that a snapshot or a dialog replaces the listing and gives the exit code. The listing itself
// ends with 0 even if cameras or features in it carry errors; scripts find those in the "error"
// keys.
int main(int argc, char** argv) {
  const lumora::platform::Utf8Console console;
  const std::vector<std::string> args = lumora::platform::CommandLineArguments(argc, argv);
  bool asJson = false, withControls = false, withFormats = false, web = false;
  std::optional<std::string> snapshotFile;
  std::string snapshotFormat;
  int snapshotCamera = 0;
  std::optional<int> dialogCamera;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An option that needs a value but comes last matches none of its branches and ends up as an
    // unknown option, with exit code 2.
    const bool hasValue = i + 1 < args.size();
    if (a == "--json")
      asJson = true;
    else if (a == "--formats")
      withFormats = true;
    else if (a == "--snapshot" && hasValue)
      snapshotFile = args[++i];
    else if (a == "--format" && hasValue)
      snapshotFormat = args[++i];
    else if ((a == "--camera" || a == "--dialog") && hasValue) {
      // `a` still refers to the option's own text after the index moves on, so the message below
      // can name it. In the assignment further down, emplace runs only for --dialog; that is what
      // makes dialogCamera hold a value and main open the dialog.
      const std::optional<int> n = CameraNumber(args[++i]);
      if (!n) {
        std::fprintf(stderr, "lumora-probe: %s needs a camera number\n", a.c_str());
        return 2;
      }
      (a == "--camera" ? snapshotCamera : dialogCamera.emplace()) = *n;
    } else if (a == "--controls")
      withControls = true;
    else if (a == "--web")
      web = true;
    else if (a == "--help" || a == "-h") {
      // Options are handled from left to right, so help is printed unless a wrong option stands
      // before it.
      PrintUsage();
      return 0;
    } else {
      std::fprintf(stderr, "lumora-probe: unknown option %s\n", a.c_str());
      PrintUsage();
      return 2;
    }
  }

  // Refused rather than ignored, since the listing has no use for a chosen format.
  if (!snapshotFormat.empty() && !snapshotFile) {
    std::fprintf(stderr, "lumora-probe: --format chooses the format of --snapshot\n");
    return 2;
  }
  std::optional<lumora::camera::StillImageKind> snapshotKind;
  if (snapshotFile) {
    // The kind comes from the file name alone, so a wrong extension is reported before a camera is
    // opened or a picture taken.
    snapshotKind = lumora::camera::StillImageKindOf(*snapshotFile);
    if (!snapshotKind) {
      std::fprintf(stderr,
                   "lumora-probe: %s: the name must end in .bmp, .jpg, .jpeg or .png, the kind "
                   "of picture to write\n",
                   snapshotFile->c_str());
      return 2;
    }
  }

  lumora::camera::CameraAccessSettings settings;
  settings.Filter = web ? lumora::camera::DeviceFilter::Web : lumora::camera::DeviceFilter::Desktop;
  // Notices go to standard error, which keeps the JSON on standard output parseable.
  settings.Notice = [](const std::string& line) {
    std::fprintf(stderr, "lumora-probe: %s\n", line.c_str());
  };
  CameraControl cams(settings);
  try {
    cams.OpenCameraAccess();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lumora-probe: cannot open camera access: %s\n", e.what());
    return 1;
  }

  // The snapshot is tested first, so it wins if --dialog is given as well. Both ways out close
  // camera access before returning.
  if (snapshotFile) {
    const int rc = TakeSnapshot(cams, snapshotCamera, *snapshotFile, *snapshotKind, snapshotFormat);
    cams.CloseCameraAccess();
    return rc;
  }
  if (dialogCamera) {
    const int rc = ShowDialog(cams, *dialogCamera);
    cams.CloseCameraAccess();
    return rc;
  }

  // The JSON is built in table mode too: the tables of vendor controls and formats are printed
  // from it. Only the final dump depends on --json.
  json out;
  out["backend"] = cams.BackendName();
  out["vendorControlFiles"] = json::array();
  for (const auto& file : cams.VendorMappings().Files())
    out["vendorControlFiles"].push_back(lumora::platform::Utf8FromPath(file));
  // Set up front so that a run without cameras gives an empty array instead of a missing key.
  out["cameras"] = json::array();
  if (!asJson) {
    std::printf("Backend: %s\n", cams.BackendName().c_str());
    if (withControls) {
      std::printf("Vendor-control files:%s\n",
                  cams.VendorMappings().Files().empty() ? " none" : "");
      for (const auto& file : cams.VendorMappings().Files())
        std::printf("  %s\n", lumora::platform::Utf8FromPath(file).c_str());
    }
    if (cams.GetCameraCount() == 0) std::printf("No cameras found.\n");
  }
  for (int cam = 0; cam < cams.GetCameraCount(); ++cam) {
    const bool configurable = cams.IsCameraConfigurable(cam, "lumora-probe", false);
    // Asked only for a camera that is not configurable, to find out why; an empty text means that
    // it can be reached all the same.
    const std::string bindError = configurable ? std::string() : BindError(cams, cam);
    int twinOf = -1;  // twins share their profile folder and settings, which go by name
    // Only lower numbers are searched and the first match ends the loop, so twins all refer to the
    // earliest one: with the names A, B, A, A, cameras 2 and 3 both get 0, and camera 0 itself
    // gets no note.
    for (int other = 0; other < cam && twinOf < 0; ++other)
      if (cams.GetCameraIdentity(other, 1) == cams.GetCameraIdentity(cam, 1)) twinOf = other;
    json jc = {{"index", cam},
               {"name", cams.GetCameraIdentity(cam, 1)},
               {"description", cams.GetCameraIdentity(cam, 3)},
               {"path", cams.GetCameraIdentity(cam, 2)},
               {"configurable", configurable},
               {"features", json::array()}};
    if (twinOf >= 0) jc["sameNameAs"] = twinOf;
    if (!bindError.empty()) jc["error"] = bindError;
    if (!asJson) {
      std::printf("\nCamera %d: %s\n  Description:  %s\n  Path:         %s\n  Configurable: %s\n",
                  cam, cams.GetCameraIdentity(cam, 1).c_str(),
                  cams.GetCameraIdentity(cam, 3).c_str(), cams.GetCameraIdentity(cam, 2).c_str(),
                  configurable ? "yes" : "no");
      if (!bindError.empty()) std::printf("  Error:        %s\n", bindError.c_str());
      if (twinOf >= 0)
        std::printf(
            "  Note:         same name as camera %d; both share one profile folder and one set "
            "of settings\n",
            twinOf);
      std::printf("  %2s  %-22s %-9s %-5s %8s %8s %8s %6s %-4s\n", "#", "Feature", "Supported",
                  "Auto?", "Value", "Min", "Max", "Step", "Auto");
    }
    // Feature numbers start at 1, so the last one, kFeatureCount, is included.
    for (int f = 1; f <= lumora::model::kFeatureCount; ++f) {
      const FeatureReport r = ProbeFeature(cams, cam, f);
      const std::string name(lumora::model::FeatureName(f));
      json jf = {{"number", f}, {"name", name}, {"supported", r.supported}};
      // An unsupported feature has just its number, name and support flag, plus the error if there
      // was one.
      if (r.supported) {
        jf["autoCapable"] = r.autoCapable;
        if (r.value) jf["value"] = *r.value;
        if (r.min) jf["min"] = *r.min;
        if (r.max) jf["max"] = *r.max;
        if (r.step) jf["step"] = *r.step;
        if (f <= lumora::model::kRowFeatureCount) jf["auto"] = r.automatic;
      }
      if (!r.error.empty()) jf["error"] = r.error;
      jc["features"].push_back(jf);
      if (!asJson) {
        std::printf("  %2d  %-22s %-9s %-5s %8s %8s %8s %6s %-4s%s%s\n", f, name.c_str(),
                    r.supported ? "yes" : "no", r.supported && r.autoCapable ? "yes" : "no",
                    r.supported ? Opt(r.value).c_str() : "-", Opt(r.min).c_str(),
                    Opt(r.max).c_str(), Opt(r.step).c_str(),
                    r.supported && f <= 17 ? (r.automatic ? "on" : "off") : "-",
                    r.error.empty() ? "" : "  error: ", r.error.c_str());
      }
    }
    if (withControls) {
      // A fresh text for each camera, so one camera's failure does not show up under the next.
      std::string error;
      const auto controls = AllControls(cams, cam, error);
      jc["controls"] = json::array();
      if (!asJson)
        std::printf("  Driver controls%s%s:\n", error.empty() ? "" : " - ", error.c_str());
      for (const auto& c : controls) {
        json item = {{"id", c.Id},       {"name", c.Name},         {"min", c.Min},
                     {"max", c.Max},     {"step", c.Step},         {"default", c.Default},
                     {"value", c.Value}, {"readOnly", c.ReadOnly}, {"inactive", c.Inactive}};
        if (!c.MenuItems.empty()) {
          // Keyed by the menu index as text, because JSON object keys are strings and the indexes
          // may have gaps.
          item["menu"] = json::object();
          for (const auto& [index, label] : c.MenuItems)
            item["menu"][std::to_string(index)] = label;
        }
        jc["controls"].push_back(item);
        if (!asJson)
          std::printf("    0x%08x %-32s value=%lld min=%lld max=%lld step=%lld default=%lld%s%s\n",
                      c.Id, c.Name.c_str(), static_cast<long long>(c.Value),
                      static_cast<long long>(c.Min), static_cast<long long>(c.Max),
                      static_cast<long long>(c.Step), static_cast<long long>(c.Default),
                      c.ReadOnly ? " read-only" : "", c.Inactive ? " inactive" : "");
      }
      // Kept apart from "controls", so a reader can tell a driver that failed from one that has no
      // controls.
      if (!error.empty()) jc["controlsError"] = error;
      const json units = ExtensionUnitsOf(cams, cam);
      if (!units.empty()) jc["extensionUnits"] = units;
      // The object is empty for a camera without USB ids and units, or with "usb" alone after a
      // failure; the line is printed only when the units were reached.
      if (!asJson && units.contains("units")) {
        std::printf("  USB ids %s, extension units:%s\n", units.value("usb", "?").c_str(),
                    units["units"].empty() ? " none" : "");
        for (const json& u : units["units"])
          std::printf("    %3d  %s\n", u["id"].get<int>(), u["guid"].get<std::string>().c_str());
      }
    }
    // Vendor controls: in JSON always, in the table with --controls.
    jc["vendorControls"] = VendorControlsOf(cams, cam);
    if (withControls && !asJson) {
      std::printf("  Vendor controls:%s\n", jc["vendorControls"].empty() ? " none" : "");
      // The table takes its rows from the JSON just built, so the driver is not asked a second
      // time and both outputs show the same reading.
      for (const json& v : jc["vendorControls"]) {
        std::string choices;
        for (const json& c : v.value("choices", json::array()))
          choices += (choices.empty() ? "" : "|") + c["key"].get<std::string>();
        // The string test is needed because the key may be missing or null. Such a control shows
        // "-" if it can be read back in principle and "(not read back)" if it cannot.
        std::string value = v.contains("value") && v["value"].is_string()
                                ? v["value"].get<std::string>()
                                : std::string(v["readBack"].get<bool>() ? "-" : "(not read back)");
        std::string range;
        // The step is left out of the table to keep the row short; a range from 0 to 255 shows as
        // " 0..255".
        if (v.contains("range"))
          range = " " + std::to_string(v["range"]["min"].get<long long>()) + ".." +
                  std::to_string(v["range"]["max"].get<long long>());
        // The c_str() pointers into temporary strings here last until the whole printf call is
        // over. Moving one into a variable first would leave it dangling.
        std::printf(
            "    vendor.%-20s %-28s %-8s value=%s%s%s%s%s\n", v["key"].get<std::string>().c_str(),
            v["name"].get<std::string>().c_str(), v["type"].get<std::string>().c_str(),
            value.c_str(), range.c_str(), choices.empty() ? "" : (" [" + choices + "]").c_str(),
            v["writable"].get<bool>() ? "" : " read-only",
            v.contains("error") ? (" error: " + v["error"].get<std::string>()).c_str() : "");
      }
    }
    if (withFormats) {
      std::string error;
      // FormatsOf opens the camera by itself and does not start a stream; if it fails part-way,
      // the formats listed so far are still shown next to the error.
      jc["formats"] = FormatsOf(cams, cam, error);
      if (!error.empty()) jc["formatsError"] = error;
      if (!asJson) {
        std::printf("  Video formats%s%s:\n", error.empty() ? "" : " - ", error.c_str());
        for (const json& f : jc["formats"])
          std::printf("    %3d  %-26s %2d bits  sample %9d%s\n", f["index"].get<int>(),
                      f["text"].get<std::string>().c_str(), f["bitsPerPixel"].get<int>(),
                      f["sampleSize"].get<int>(), f["current"].get<bool>() ? "  (current)" : "");
      }
    }
    // Added last because push_back stores a copy: anything put into `jc` after this would be
    // missing from the output.
    out["cameras"].push_back(jc);
  }
  // Driver text arrives valid; file names from the vendor-control folders may not be.
  if (asJson) std::cout << out.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
  cams.CloseCameraAccess();
  return 0;
}
