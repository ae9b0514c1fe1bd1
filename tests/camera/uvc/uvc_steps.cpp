// SPDX-License-Identifier: GPL-3.0-or-later
#include "uvc_steps.h"

#include <algorithm>

#include "support/child_process.h"

namespace lumora::uvc {
namespace {

using nlohmann::json;

// The separator goes in front of a part only once there is text: "a=1" and "b=2" with "," give
// "a=1,b=2", and empty parts at the start add nothing.
std::string Joined(const std::vector<std::string>& parts, const char* with) {
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : with) + p;
  return out;
}

// Strings are returned without the quotes that dump() would add, booleans as "1" or "0", and null,
// which the callers pass for an absent field, as an empty string.
std::string Text(const json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_boolean()) return v.get<bool>() ? "1" : "0";
  return v.is_null() ? "" : v.dump();
}

// What the probe lists of the camera's vendor controls, in the form of Step::listed.
std::vector<std::string> Listed(const Probe& probe) {
  std::vector<std::string> out;
  for (const json& v : probe.camera.value("vendorControls", json::array())) {
    // A control without a "writable" field counts as writable. One that is not writable shows "!"
    // in place of its value, whatever that is.
    const std::string value = v.value("writable", true) ? Text(v.value("value", json())) : "!";
    out.push_back(v.value("key", "") + "=" + value);
  }
  return out;
}

}  // namespace

// Static because GoogleTest makes a new fixture object for each step, while the steps of a camera
// share one home folder, one first probe and one web edition.
std::unique_ptr<ProgramHome> StepsOnTheCamera::home_;
std::unique_ptr<Probe> StepsOnTheCamera::probe_;
std::unique_ptr<WebEdition> StepsOnTheCamera::web_;

std::vector<CameraStep> StepsOf(
    const std::vector<std::pair<const char*, std::vector<Step>>>& table) {
  // Keeps the table's order, which matters because a step may start from the state the one before
  // it left.
  std::vector<CameraStep> all;
  for (const auto& [preset, steps] : table)
    for (const Step& s : steps) all.emplace_back(preset, s);
  return all;
}

// GoogleTest accepts only letters, digits and underscores here and wants each name once, so a
// Step's name must keep to that within its preset.
std::string StepName(const ::testing::TestParamInfo<CameraStep>& info) {
  return std::string(info.param.first) + "_" + info.param.second.name;
}

void StepsOnTheCamera::SetUpTestSuite() {
  // Without a camera home_ and probe_ stay null; the first check of Perform then stops before
  // either is used.
  if (!Camera::Present()) return;
  home_ = std::make_unique<ProgramHome>();
  probe_ = std::make_unique<Probe>(RunProbe(*home_));
}

void StepsOnTheCamera::TearDownTestSuite() {
  // The web edition runs in the home folder, so it goes first and the folder last.
  web_.reset();
  probe_.reset();
  home_.reset();
}

WebEdition& StepsOnTheCamera::Web() {
  // Started at the first use and then kept, also when it does not listen, so that the caller can
  // report its output.
  if (!web_) {
    web_ = std::make_unique<WebEdition>(*home_);
    // A new web edition has no camera active until one is chosen.
    if (web_->Listening()) web_->Get("/set?camera=0");
  }
  return *web_;
}

std::vector<std::string> StepsOnTheCamera::Shown(const std::vector<std::string>& shows) {
  // One answer serves all the entries, so the values compared belong to the same moment.
  const json camera = Web().Get("/api/camera").Json();
  std::vector<std::string> out;
  for (const std::string& s : shows) {
    // Only the part before "=" is used; the expected value after it plays no part in the lookup.
    const std::string name = s.substr(0, s.find('='));
    // Stays when nothing matches, so a missing entry cannot pass for one with an empty value.
    std::string value = "(not shown)";
    if (name.rfind("vendor.", 0) == 0) {
      for (const json& v : camera.value("vendorControls", json::array()))
        if (v.value("key", "") == name.substr(7)) value = Text(v.value("value", json()));
    } else if (name == "Frequency") {
      value = Text(camera["frequency"].value("hz", json()));
    } else if (name == "LowLight") {
      value = Text(camera["lowLight"].value("supported", json()));
    } else {
      // "Focus" (its value), "FocusAUTO" (its automatic mode) or "Focus.step" (any field).
      const size_t dot = name.find('.');
      // "Focus.step" gives the feature "Focus" and the field "step"; "FocusAUTO" has no dot and
      // gives "Focus" and "auto"; plain "Focus" gives "value". A feature called just "AUTO" would
      // keep its name, as more than four characters are needed.
      std::string feature = name.substr(0, dot);
      std::string field = dot == std::string::npos ? "value" : name.substr(dot + 1);
      if (dot == std::string::npos && feature.size() > 4 &&
          feature.substr(feature.size() - 4) == "AUTO") {
        feature.resize(feature.size() - 4);
        field = "auto";
      }
      for (const json& f : camera.value("features", json::array()))
        if (f.value("name", "") == feature) value = Text(f.value(field, json()));
    }
    out.push_back(name + "=" + value);
  }
  return out;
}

void StepsOnTheCamera::Perform(const Step& step) {
  // A failed ASSERT leaves only this method, not the test that called it.
  ASSERT_TRUE(probe_ && probe_->camera.is_object()) << "the probe did not list the camera:\n"
                                                    << (probe_ ? probe_->run.output : "");
  RequestLog log;
  // Set before the step acts, so that the requests read later are those since this point.
  log.Mark(step.name);
  int status = 0;
  std::string said;  // what a program answered, for a failure's message
  switch (step.way) {
    case Way::Probe: {
      // A fresh probe, because probe_ holds the values from before the first step.
      const Probe probe = RunProbe(*home_);
      status = probe.run.exitCode;
      said = probe.run.output;
      EXPECT_EQ(Listed(probe), step.listed);
      break;
    }
    case Way::UrlCommand:
    case Way::Api: {
      ASSERT_TRUE(Web().Listening()) << Web().Output();
      const HttpAnswer answer = step.way == Way::UrlCommand
                                    ? Web().Get("/set?" + Joined(step.request, ","))
                                    : Web().Post("/api/set", Joined(step.request, ","));
      status = answer.status;
      said = answer.body.substr(0, 2000);
      break;
    }
    case Way::WebProfile:
    case Way::DesktopProfile: {
      std::vector<std::string> settings, vendor;
      // "vendor.fov=narrow" goes to the vendor lines as "fov=narrow"; the other lines are
      // settings, and each group keeps its order.
      for (const std::string& line : step.request) {
        if (line.rfind("vendor.", 0) == 0)
          vendor.push_back(line.substr(7));
        else
          settings.push_back(line);
      }
      const std::string file =
          WriteProfile(*home_, std::string(step.name) + ".ccs", *probe_, settings, vendor);
      const ProgramRun run =
          RunProgram(*home_, step.way == Way::WebProfile ? "lumoraweb" : "lumora",
                     {"-file:" + file, "-silent"});
      status = run.exitCode;
      said = run.output;
      break;
    }
    case Way::OtherProgram: {
      std::vector<std::string> argv{"/usr/bin/v4l2-ctl", "-d", Camera::Node()};
      argv.insert(argv.end(), step.request.begin(), step.request.end());
      const testing::ChildRun run = testing::RunChild(argv, home_->Env(), 30000);
      status = run.exitCode;
      said = run.output + run.errors;
      break;
    }
    case Way::CameraItself: {
      // No program runs here, so status stays 0 and such a step has to expect 0.
      for (const std::string& line : step.request) CameraCommand(line);
      // The host takes each announcement from the status endpoint in its own time.
      const size_t announced = static_cast<size_t>(
          std::count_if(step.request.begin(), step.request.end(),
                        [](const std::string& l) { return l.rfind("event ", 0) == 0; }));
      // Waits until the log holds at least as many sent interrupts as there were "event " lines.
      // With none the condition holds at once.
      EXPECT_TRUE(WaitFor([&] {
        const auto lines = log.LinesSinceMark();
        return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [](const auto& l) {
                 return l.find("status interrupt sent") != std::string::npos;
               })) >= announced;
      })) << "the camera's announcements were not taken";
      break;
    }
  }
  EXPECT_EQ(status, step.status) << said;
  // The whole list is compared, so an empty one demands that the camera received no SET_CUR at
  // all. This comes before Shown, whose own requests to the web edition are thus not counted.
  EXPECT_EQ(log.SetCursSinceMark(), step.sets);
  if (!step.shows.empty()) {
    // A change the camera announced reaches the driver's cache a moment after the host took it.
    if (step.way == Way::CameraItself) WaitFor([&] { return Shown(step.shows) == step.shows; });
    // The wait above ignores its result; this comparison decides, and on failure prints both
    // lists.
    EXPECT_EQ(Shown(step.shows), step.shows);
  }
}

}  // namespace lumora::uvc
