// The web edition's small window: run/stop button, server address, copy button, port, autostart,
// the turning picture and the log panel. Everything else happens in WebApp.
#pragma once

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/qt/qt_event_pump.h"
#include "platform/qt/qt_ui_executor.h"
#include "web/app/web_app.h"
#include "web/window/rotating_picture.h"

namespace lumora::web {

class LogPanelFrame;

class WebWindow final : public QWidget, public WebView {
  Q_OBJECT

 public:
  explicit WebWindow(const std::vector<std::string>& args, const ServerSwitches& switches = {});
  ~WebWindow() override;

  // The start-up sequence; shows nothing yet.
  profiles::AutomationOutcome Start();
  // Shows the window unless a silent run hid it.
  void ShowUnlessHidden();

  WebApp& App() { return *app_; }
  // Replaces the message box (tests answer it themselves).
  void SetMessagePresenter(std::function<void(const std::string&)> present) {
    presentMessage_ = std::move(present);
  }
  // Replaces the browser that the address opens in (tests see the address instead).
  void SetUrlOpener(std::function<void(const std::string&)> open) { openUrl_ = std::move(open); }

  // WebView
  void AppendLogLine(const std::string& line) override;
  void ShowMessage(const std::string& text) override;
  void SetPortText(const std::string& text) override;
  void SetAddressText(const std::string& address) override;
  void ServerStateChanged(bool running) override;
  void ShowLogPanel() override;
  void HideWindow() override { hidden_ = true; }
  void RunLater(std::function<void()> work) override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void OnRunServerClicked();
  void OnCopyAddressClicked();
  void OnServerAddressClicked();
  void OnRotationTick();

  platform::QtEventPump pump_;
  platform::QtUiExecutor executor_;
  QPushButton* runServerButton;
  QLabel* serverAddressLabel;
  QPushButton* copyAddressButton;
  QCheckBox* autostartCheckBox;
  QLabel* portLabel;
  QLineEdit* portEdit;
  RotatingPicture* activityPicture;
  QTimer rotationTimer;
  QLabel* lastMessageLabel;
  QPushButton* showLogButton;
  LogPanelFrame* logPanel;
  QPlainTextEdit* logMemo;
  std::string address_;
  bool hidden_ = false;
  std::function<void(const std::string&)> presentMessage_;
  std::function<void(const std::string&)> openUrl_;
  std::unique_ptr<WebApp> app_;
};

}  // namespace lumora::web
