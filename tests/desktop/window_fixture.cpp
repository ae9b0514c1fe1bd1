#include "window_fixture.h"
#include "model/feature_table.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QWheelEvent>

using lumora::model::Feature;

namespace lumora::testing {

bool CapturedDebug::Contains(std::string_view text) const {
  for (const std::string& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

QWidget* WheelNotchOver(QWidget* widget, int angle) {
  // Qt hands a wheel event from the window system up the parents until one accepts it; a test's
  // event is not from the window system, so the walk is done here.
  const QPointF spot = widget->mapToGlobal(QPointF(widget->width() / 2.0, widget->height() / 2.0));
  for (QWidget* target = widget; target; target = target->parentWidget()) {
    QWheelEvent notch(target->mapFromGlobal(spot), spot, QPoint(), QPoint(0, angle), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &notch);
    if (notch.isAccepted()) return target;
    if (target->isWindow()) break;
  }
  return nullptr;
}

nlohmann::json OneCamera(const std::string& name, const nlohmann::json& families,
                         const std::string& path) {
  nlohmann::json cam = families;
  cam["name"] = name;
  cam["description"] = "test camera";
  cam["path"] = path;
  cam["present"] = true;
  return cam;
}

WindowFixture::WindowFixture(std::unique_ptr<SimCameras> sim)
    : sim_(std::move(sim)), documents_(std::filesystem::path(home_.Path()) / "Documents") {
  env_.Set("HOME", home_.Path());
  env_.Set("XDG_DOCUMENTS_DIR", documents_.string());
  paths_ = std::make_unique<TestPaths>(home_.Path());
}

class FakeHotkeyDesktop::Registrar final : public platform::GlobalHotkeys {
 public:
  explicit Registrar(FakeHotkeyDesktop& desktop) : desktop_(desktop) {}
  ~Registrar() override {
    UnregisterAll();
    if (desktop_.current_ == this) desktop_.current_ = nullptr;
  }
  std::string Unavailable() const override { return desktop_.unavailable; }
  bool Register(int number, const platform::HotkeyCombination& combination,
                const std::string&) override {
    if (!desktop_.unavailable.empty()) return false;
    const std::pair<int, int> wanted{combination.modifiers, combination.key->code};
    for (const auto& held : desktop_.heldElsewhere)
      if (held == wanted) return false;
    desktop_.registered.push_back({number, wanted.first, wanted.second});
    return true;
  }
  void UnregisterAll() override { desktop_.registered.clear(); }
  void Press(int number) const { Pressed(number); }

 private:
  FakeHotkeyDesktop& desktop_;
};

std::unique_ptr<platform::GlobalHotkeys> FakeHotkeyDesktop::MakeRegistrar() {
  auto registrar = std::make_unique<Registrar>(*this);
  current_ = registrar.get();
  ++registrarsMade;
  return registrar;
}

bool FakeHotkeyDesktop::Press(int modifiers, int code) {
  if (!current_) return false;
  for (const Registration& r : registered)
    if (r.modifiers == modifiers && r.code == code) {
      current_->Press(r.number);
      return true;
    }
  return false;
}

WindowFixture::~WindowFixture() {
  form_.reset();
}

desktop::TForm1& WindowFixture::Start(std::vector<std::string> args) {
  desktop::FormDependencies d;
  d.Arguments = std::move(args);
  d.Cameras = sim_->Settings();
  if (openSystem) d.Cameras.OpenSystem = openSystem;
  d.Messages = &messages;
  d.PropertyDialog = &propertyDialog;
  d.Clock = &clock;
  d.Debug = &debug;
  d.Lifetime = &lifetime;
  d.Environment = &env_;
  d.Paths = paths_.get();
  d.OpenUrl = [this](const std::string& url) { openedUrls.push_back(url); };
  d.TrayAvailable = [this] { return trayHost; };
  d.DeviceChanges = deviceChanges.Factory();
  d.OpenFolder = [this](const std::string& folder) {
    openedFolders.push_back(folder);
    return fileManagerPresent;
  };
  d.MakeHotkeys = [this] { return makeHotkeys ? makeHotkeys() : hotkeyDesktop.MakeRegistrar(); };
  form_ = std::make_unique<desktop::TForm1>(std::move(d));
  form_->FormCreate();
  if (!form_->HiddenBySilentMode() && !lifetime.endedNow) form_->show();
  QCoreApplication::processEvents();
  return *form_;
}

void WindowFixture::DismissFirstStartPanel() {
  if (Ui().InfoPanel->isVisible()) Ui().infoOkButton->click();
}

desktop::TForm1& WindowFixture::Restart(std::vector<std::string> args) {
  form_.reset();
  lifetime = {};
  return Start(std::move(args));
}

void WindowFixture::Activate() {
  form_->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(form_.get()));
}

bool WindowFixture::Close() {
  return form_->close();
}

std::string WindowFixture::LogText() const {
  return form_->Ui().LogMemo->toPlainText().toStdString();
}

int WindowFixture::LogCount(const std::string& line) const {
  int count = 0;
  const std::string text = LogText();
  for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++count;
  return count;
}

void WindowFixture::SaveNewProfile(int cam, const std::string& name, int brightness) {
  Ui().ComboBoxCameras->setCurrentIndex(cam);
  form_->Rows().TrackBar(Feature::Brightness)->setValue(brightness);
  Ui().profileNameEdit->setText(QString::fromStdString(name));
  Ui().saveAsNewButton->click();
}

int WindowFixture::SimValue(int cam, const std::string& family, const std::string& name) const {
  return sim_->Control(cam, family, name)["value"].get<int>();
}

int WindowFixture::SimFlags(int cam, const std::string& family, const std::string& name) const {
  return sim_->Control(cam, family, name)["flags"].get<int>();
}

class FakeDeviceChanges::Source : public platform::DeviceChangeSource {
 public:
  Source(FakeDeviceChanges& owner, platform::DeviceChangeHandler handler)
      : owner_(owner), handler_(std::move(handler)) {
    owner_.open_ = &handler_;
  }
  ~Source() override {
    if (owner_.open_ == &handler_) owner_.open_ = nullptr;
  }

 private:
  FakeDeviceChanges& owner_;
  platform::DeviceChangeHandler handler_;
};

platform::DeviceChangeSourceFactory FakeDeviceChanges::Factory() {
  return [this](platform::DeviceChangeHandler handler) {
    ++opened;
    return std::make_unique<Source>(*this, std::move(handler));
  };
}

bool FakeDeviceChanges::Fire(const platform::DeviceChange& change) {
  if (!open_) return false;
  platform::DeviceChangeHandler handler = *open_;
  handler(change);
  return true;
}

bool WaitUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 500 && !done(); ++i) QTest::qWait(10);
  return done();
}

FileStamp StampOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return {static_cast<unsigned long long>(st.st_ino),
          static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

}  // namespace lumora::testing
