// The web edition's window under Qt's offscreen platform: the run button serves pages through
// the window's own thread, the port edit, the log panel and the settings written on close.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <vector>

#include "profiles/files/ini_file.h"
#include "web/app/web_settings.h"
#include "web/window/web_window.h"
#include "web_harness.h"

namespace lumora::testing {
namespace {

using namespace std::chrono_literals;

// Drives a real WebWindow by clicking its child widgets and fetching its pages over loopback HTTP,
// with simulated cameras and a temporary documents folder in place of the machine's own. Each test
// begins with a freshly written settings file that names a free port, and with two environment
// variables set before the window is built. Pages are answered while the test's own thread
// processes events, so requests are made from a second thread while the first keeps the event loop
// turning. Results are read from the widgets, the collected messages, the simulated camera and the
// settings file.
class WebWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("XDG_DOCUMENTS_DIR", dir_.Path().c_str(), 1);
    ::setenv("LUMORA_SIM", sim_.Path().c_str(), 1);
    web::WebSettings s;
    // The port goes into the file as text and into port_ as a number, so requests and expectations
    // use the one the window reads. Nothing holds the port until the run button starts the server.
    s.Port = std::to_string(FreePort());
    s.LastCamUsed = 0;
    s.WindowPosX = 30;
    s.WindowPosY = 40;
    web::WriteWebSettings(SettingsFile(), s);
    port_ = std::stoi(s.Port);
    window_ = std::make_unique<web::WebWindow>(std::vector<std::string>{});
    // Collects messages in messages_ so the tests can compare them. It is set before Start, so
    // messages from the start-up are caught too.
    window_->SetMessagePresenter([this](const std::string& m) { messages_.push_back(m); });
    window_->Start();
    window_->ShowUnlessHidden();
  }
  void TearDown() override {
    // The window goes while both variables still point at the temporary folder and the simulated
    // cameras, so whatever it does on its way out still finds them.
    window_.reset();
    ::unsetenv("XDG_DOCUMENTS_DIR");
    ::unsetenv("LUMORA_SIM");
  }
  std::filesystem::path SettingsFile() const {
    return std::filesystem::path(dir_.Path()) / "Lumoraweb" / "Lumoraweb.ini";
  }
  // Looks a widget up by type and object name together. A miss is recorded as a failure that names
  // the widget, and null is returned.
  template <typename T>
  T* Child(const char* name) {
    T* c = window_->findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  std::string Memo() { return Child<QPlainTextEdit>("LogMemo")->toPlainText().toStdString(); }
  // A GET from another thread while this thread runs the window's events.
  std::string GetWhileRunningEvents(const std::string& path) {
    // The launch policy matters: a deferred task would never report ready to wait_for, and the
    // loop below would spin forever. The short wait in that loop hands control back to the event
    // loop about every 5 ms, which lets the window answer.
    std::future<std::string> page = std::async(std::launch::async, [this, path] {
      httplib::Client c("127.0.0.1", port_);
      c.set_url_encode(false);
      c.set_read_timeout(10s);
      auto r = c.Get(path.c_str());
      // A failed request becomes a text that holds none of the expected fragments, so the caller's
      // search fails instead of a null result being read.
      return r ? r->body : std::string("no answer");
    });
    while (page.wait_for(5ms) != std::future_status::ready) QApplication::processEvents();
    return page.get();
  }

  TempDir dir_;
  SimCameras sim_{WebTestCameras()};
  int port_ = 0;
  std::vector<std::string> messages_;
  // Declared last so that it would be destroyed before messages_, which its presenter writes to.
  std::unique_ptr<web::WebWindow> window_;
};

TEST_F(WebWindowTest, RunButtonServesPagesThroughTheWindowThread) {
  auto* run = Child<QPushButton>("CornerButton1");
  auto* copy = Child<QPushButton>("CornerButton3");
  auto* address = Child<QLabel>("ServerAddress");
  // The state before the server runs: no copy button, and an address label that is disabled.
  EXPECT_EQ(run->text(), "Run web server");
  EXPECT_TRUE(copy->isHidden());
  EXPECT_FALSE(address->isEnabled());
  EXPECT_EQ(window_->windowTitle(), "Lumoraweb 7.2.8");
  EXPECT_EQ(window_->size(), QSize(398, 351));

  run->click();
  EXPECT_EQ(run->text(), "Stop web server");
  EXPECT_FALSE(copy->isHidden());
  EXPECT_TRUE(address->isEnabled());
  EXPECT_NE(address->text().indexOf(QString(":%1").arg(port_)), -1);
  EXPECT_NE(Memo().find("Web server started - click the URL to work from a browser"),
            std::string::npos);

  // One request covers both directions: the answer must show camera 0 as selected, and the value
  // is then read from the simulated camera itself, not from the page, to prove that 42 reached the
  // device.
  const std::string page = GetWhileRunningEvents("/set?bn=42");
  EXPECT_NE(page.find("<option value=\"Cam A\" selected>"), std::string::npos);
  EXPECT_EQ(sim_.Control(0, "videoProcAmp", "Brightness")["value"], 42);

  // The port cannot change under a running server.
  auto* edit = Child<QLineEdit>("Edit2");
  // setText does not emit editingFinished, so the signal is sent by hand, as leaving the field
  // would.
  edit->setText("9");
  emit edit->editingFinished();
  ASSERT_FALSE(messages_.empty());
  EXPECT_EQ(messages_.back(), "Stop the remote session first");
  // After the refused change the server must still answer on the port it was started with.
  EXPECT_NE(GetWhileRunningEvents("/").find("Cam A"), std::string::npos);

  run->click();
  EXPECT_EQ(run->text(), "Run web server");
  EXPECT_TRUE(copy->isHidden());
  EXPECT_FALSE(address->isEnabled());
  EXPECT_NE(Memo().find("Web server stopped - local controls are enabled"), std::string::npos);
}

// With an access key, the address opens this machine's browser with an address for one visit:
// the key would stand on the browser's command line, which every local user can read.
TEST_F(WebWindowTest, TheAddressOpensTheBrowserOnceWithoutTheKey) {
  // The window from SetUp goes before the key is written, and the new one is built afterwards, so
  // it starts from a file that already holds the key.
  window_.reset();
  profiles::IniFile(SettingsFile()).WriteString("Lumora-Settings", "accesskey", "Window-Key-42");
  window_ = std::make_unique<web::WebWindow>(std::vector<std::string>{});
  window_->SetMessagePresenter([this](const std::string& m) { messages_.push_back(m); });
  std::vector<std::string> opened;
  // Takes the place of opening a browser, so the test sees the exact address that would be handed
  // over.
  window_->SetUrlOpener([&](const std::string& url) { opened.push_back(url); });
  window_->Start();
  window_->ShowUnlessHidden();
  Child<QPushButton>("CornerButton1")->click();
  auto* address = Child<QLabel>("ServerAddress");
  emit address->linkActivated(address->text());
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].find("Window-Key-42"), std::string::npos) << opened[0];
  const size_t once = opened[0].find("/?once=");
  ASSERT_NE(once, std::string::npos) << opened[0];
  // Keeps only the path and query, from "/?once=" to the end, because the client below already
  // names the host and port.
  const std::string target = opened[0].substr(once);

  // The first visit gets the session and the page without the token in its address; the
  // address then lets no one else in.
  const auto visit = [this, &target] {
    std::future<httplib::Result> answer = std::async(std::launch::async, [this, &target] {
      httplib::Client c("127.0.0.1", port_);
      c.set_read_timeout(10s);
      return c.Get(target.c_str());
    });
    while (answer.wait_for(5ms) != std::future_status::ready) QApplication::processEvents();
    return answer.get();
  };
  // The client follows no redirects by default, so the 303 itself is seen here. Each visit uses a
  // new client without cookies, so the second one cannot get in through the first one's session
  // and has only the spent address.
  const httplib::Result first = visit();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, 303);
  EXPECT_EQ(first->get_header_value("Location"), "/");
  EXPECT_NE(first->get_header_value("Set-Cookie").find("HttpOnly"), std::string::npos);
  const httplib::Result again = visit();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 403);
  EXPECT_NE(again->body.find("for one visit"), std::string::npos);
}

TEST_F(WebWindowTest, NonNumericPortIsResetAndLogged) {
  auto* edit = Child<QLineEdit>("Edit2");
  edit->setText("80a");
  emit edit->editingFinished();
  // The edit falls back to 8080, not to the free port that SetUp wrote into the file.
  EXPECT_EQ(edit->text(), "8080");
  EXPECT_NE(Memo().find("80a is not a numeric port number"), std::string::npos);
}

TEST_F(WebWindowTest, F1ShowsTheHelpInTheLogPanel) {
  auto* panel = window_->findChild<QWidget*>("LogPanel");
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->isHidden());
  QTest::keyClick(window_.get(), Qt::Key_F1);
  EXPECT_FALSE(panel->isHidden());
  EXPECT_NE(Memo().find("/set?camera=0 alias /set?cam=0"), std::string::npos);
  EXPECT_NE(Memo().find("--headless"), std::string::npos);
  QTest::keyClick(window_.get(), Qt::Key_Escape);
  EXPECT_TRUE(panel->isHidden());
}

TEST_F(WebWindowTest, CloseWritesTheSettings) {
  Child<QCheckBox>("AutostartCheckBox")->setChecked(true);
  window_->close();
  const profiles::IniFile ini(SettingsFile());
  EXPECT_EQ(ini.ReadString("Lumora-Settings", "autostart", ""), "1");
  // The default of -9 differs from the expected 0, so a missing key fails the test instead of
  // passing as camera 0.
  EXPECT_EQ(ini.ReadInteger("Lumora-Settings", "LastCamUsed", -9), 0);
  EXPECT_EQ(ini.ReadString("Lumora-Settings", "port", ""), std::to_string(port_));
}

}  // namespace
}  // namespace lumora::testing
