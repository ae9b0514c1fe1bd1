// The real main window on simulated cameras, with scripted answers to its questions, a clock
// that does not wait and a documents folder of its own.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <nlohmann/json.hpp>

#include "desktop/form1.h"
#include "support/sim_fixture.h"

namespace lumora::testing {

class ScriptedPresenter : public desktop::MessagePresenter {
 public:
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  desktop::Answer AskYesNo(const std::string& text) override {
    questions.push_back(text);
    if (answers.empty()) return desktop::Answer::Yes;
    const desktop::Answer a = answers.front();
    answers.pop_front();
    return a;
  }
  // Answers with the next scripted input (nothing = Cancel), else with the default text.
  std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt,
                                      const std::string& defaultText) override {
    inputBoxes.push_back({caption, prompt, defaultText});
    if (inputs.empty()) return defaultText;
    std::optional<std::string> a = inputs.front();
    inputs.pop_front();
    return a;
  }
  // Answers with the next scripted path (nothing = Cancel); the suggested paths are kept.
  std::optional<std::string> AskPictureFileName(const std::string&,
                                                const std::string& suggestedPath) override {
    pictureNamesSuggested.push_back(suggestedPath);
    if (pictureNames.empty()) return std::nullopt;
    std::optional<std::string> a = pictureNames.front();
    pictureNames.pop_front();
    return a;
  }
  struct InputBoxShown {
    std::string caption, prompt, defaultText;
  };
  std::vector<std::string> messages;
  std::vector<std::string> questions;
  std::deque<desktop::Answer> answers;
  std::vector<InputBoxShown> inputBoxes;
  std::deque<std::optional<std::string>> inputs;
  std::vector<std::string> pictureNamesSuggested;
  std::deque<std::optional<std::string>> pictureNames;
};

class RecordingLifetime : public desktop::AppLifetime {
 public:
  void Terminate(int code) override { terminated = code; }
  void EndNow(int code) override { endedNow = code; }
  std::optional<int> terminated;
  std::optional<int> endedNow;
};

class CapturedDebug : public platform::DebugOutput {
 public:
  void Write(std::string_view line) override { lines.emplace_back(line); }
  bool Contains(std::string_view text) const;
  std::vector<std::string> lines;
};

class TestPaths : public platform::ProcessPaths {
 public:
  explicit TestPaths(const std::filesystem::path& folder)
      : working(folder), program(folder / "bin" / "lumora") {}
  std::filesystem::path WorkingFolder() const override { return working; }
  std::filesystem::path ProgramFolder() const override { return program.parent_path(); }
  std::filesystem::path ProgramFile() const override { return program; }

  std::filesystem::path working;
  std::filesystem::path program;
};

// The device-change sources the window opens (USB, camera nodes, resume); Fire reaches the one
// that is open now, as the system would.
class FakeDeviceChanges {
 public:
  platform::DeviceChangeSourceFactory Factory();
  // False when the window has no watcher open (the change is lost).
  bool Fire(const platform::DeviceChange& change);
  int opened = 0;

 private:
  class Source;
  platform::DeviceChangeHandler* open_ = nullptr;
};

class RecordingPropertyDialog : public camera::PropertyDialogPresenter {
 public:
  void ShowModal(const std::string& caption, capture::PropertyPages& pages,
                 const std::vector<capture::DeviceControl>& controls) override {
    captions.push_back(caption);
    controlCount = controls.size();
    if (during) during(pages, controls);
  }
  std::vector<std::string> captions;
  size_t controlCount = 0;
  // Runs while the dialog would be open, with what it would show.
  std::function<void(capture::PropertyPages&, const std::vector<capture::DeviceControl>&)> during;
};

// Lets the event loop run until `done` holds or about five seconds have passed.
bool WaitUntil(const std::function<bool()>& done);

// One wheel notch from the mouse over the middle of `widget`, as Qt delivers one from the window
// system: towards the user for a negative `angle`, handed on to the parent while ignored. Returns
// the widget that took it, or null.
QWidget* WheelNotchOver(QWidget* widget, int angle = -120);

// One camera with the given controls: {"videoProcAmp": {...}, "cameraControl": {...}}.
nlohmann::json OneCamera(const std::string& name, const nlohmann::json& families,
                         const std::string& path = "\\\\?\\usb#vid_1111&pid_2222#1#{x}\\global");

// The desktop's side of global hotkeys: what is registered, what other programs hold, and key
// presses delivered to whichever registrar the window holds now.
class FakeHotkeyDesktop {
 public:
  struct Registration {
    int number;
    int modifiers;
    int code;  // Windows virtual-key code of the key
    bool operator==(const Registration&) const = default;
    friend void PrintTo(const Registration& r, std::ostream* os) {
      *os << "#" << r.number << " modifiers " << r.modifiers << " key " << r.code;
    }
  };
  std::vector<Registration> registered;
  // Combinations (modifiers, code) another program holds.
  std::vector<std::pair<int, int>> heldElsewhere;
  // Set: the desktop offers no global hotkeys, for this reason.
  std::string unavailable;
  int registrarsMade = 0;

  std::unique_ptr<platform::GlobalHotkeys> MakeRegistrar();
  // A press of the combination anywhere on the desktop; false when nothing holds it.
  bool Press(int modifiers, int code);

 private:
  class Registrar;
  Registrar* current_ = nullptr;
};

class WindowFixture {
 public:
  explicit WindowFixture(std::unique_ptr<SimCameras> sim);
  ~WindowFixture();

  // Creates the window and runs its start-up sequence; shows it unless silent mode hid it.
  desktop::TForm1& Start(std::vector<std::string> args = {});
  // A second window on the same files, as the next program start.
  desktop::TForm1& Restart(std::vector<std::string> args = {});

  desktop::TForm1& Form() { return *form_; }
  // Makes the window the active one, as a click on it would, so that keys reach its focused
  // control and its shortcuts.
  void Activate();
  // Closes the window as the user would; true when it closed.
  bool Close();
  // Clicks OK on the first-start panel, which a new user's window shows over the rows, as a
  // person does before using them.
  void DismissFirstStartPanel();
  desktop::FormControls& Ui() { return form_->Ui(); }
  desktop::FormState& State() { return form_->State(); }
  SimCameras& Sim() { return *sim_; }
  std::filesystem::path DataFolder() const { return documents_ / "Lumora6"; }
  // Sets a variable of the window's environment (before Start).
  void SetEnvironment(const std::string& name, const std::string& value) { env_.Set(name, value); }
  // Where the window believes its program file is (before Start).
  void SetProgramFile(std::filesystem::path program) { paths_->program = std::move(program); }
  std::filesystem::path Home() const { return home_.Path(); }
  std::string LogText() const;
  // How often the log holds `line`.
  int LogCount(const std::string& line) const;

  // Makes camera `cam` the one on screen, sets its brightness and saves that as a new profile
  // through "Save as name" and "Save as new profile".
  void SaveNewProfile(int cam, const std::string& name, int brightness);

  // A camera control of the simulation file ("Brightness" in "videoProcAmp" and so on).
  int SimValue(int cam, const std::string& family, const std::string& name) const;
  int SimFlags(int cam, const std::string& family, const std::string& name) const;

  ScriptedPresenter messages;
  RecordingLifetime lifetime;
  FakeClock clock;
  CapturedDebug debug;
  RecordingPropertyDialog propertyDialog;
  std::vector<std::string> openedUrls;
  std::vector<std::string> openedFolders;
  bool fileManagerPresent = true;
  FakeDeviceChanges deviceChanges;
  bool trayHost = false;  // whether a system tray host is there
  FakeHotkeyDesktop hotkeyDesktop;
  // Set before Start: the window registers its hotkeys through this instead of hotkeyDesktop.
  std::function<std::unique_ptr<platform::GlobalHotkeys>()> makeHotkeys;
  // Set before Start: the window's cameras come from this backend instead of the simulation.
  std::function<std::shared_ptr<capture::CaptureSystem>()> openSystem;

 private:
  std::unique_ptr<SimCameras> sim_;
  TempDir home_;
  std::filesystem::path documents_;
  platform::FixedEnvironment env_;
  std::unique_ptr<TestPaths> paths_;
  std::unique_ptr<desktop::TForm1> form_;
};

// Identity of the simulation file: changes whenever a program writes to it.
struct FileStamp {
  unsigned long long inode = 0;
  long long mtimeNs = 0;
  bool operator==(const FileStamp&) const = default;
};
FileStamp StampOf(const std::string& path);

}  // namespace lumora::testing
