#include "web/window/web_window.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QUrl>

#include "web/page/control_page.h"

namespace lumora::web {

// The log panel, dragged by its top strip; it stays inside the window except that it may hang
// below the lower edge as long as its strip can be reached.
class LogPanelFrame final : public QFrame {
 public:
  explicit LogPanelFrame(QWidget* parent) : QFrame(parent) {}

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    if (e->position().y() > kStrip) return QFrame::mousePressEvent(e);
    moving_ = true;
    cutStart_ = e->position().toPoint();
    grabMouse();
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (!moving_) return;
    const QPoint d = e->position().toPoint() - cutStart_;
    const QWidget* window = parentWidget();
    int left = x(), top = y();
    if (x() + d.x() >= 3 && x() + d.x() + width() <= window->width() - 3) left = x() + d.x();
    if (y() + d.y() >= 3 && y() + d.y() <= window->height() - kStrip) top = y() + d.y();
    move(left, top);
  }
  void mouseReleaseEvent(QMouseEvent*) override {
    moving_ = false;
    releaseMouse();
  }

 private:
  static constexpr int kStrip = 25;
  bool moving_ = false;
  QPoint cutStart_;
};

namespace {
constexpr const char* kGrey = "#808080";
constexpr const char* kBlue = "#004BF3";
}  // namespace

WebWindow::WebWindow(const std::vector<std::string>& args, const ServerSwitches& switches)
    : executor_(this) {
  setWindowTitle(kWebTitle);
  setFixedSize(398, 351);

  auto* title = new QLabel(kWebTitle, this);
  title->setGeometry(10, 8, 270, 30);
  QFont titleFont = title->font();
  titleFont.setPointSize(16);
  titleFont.setBold(true);
  title->setFont(titleFont);

  activityPicture = new RotatingPicture(this);
  activityPicture->setObjectName("Image1");
  activityPicture->move(292, 8);

  runServerButton = new QPushButton("Run web server", this);
  runServerButton->setObjectName("CornerButton1");
  runServerButton->setGeometry(10, 50, 180, 32);
  connect(runServerButton, &QPushButton::clicked, this, [this] { OnRunServerClicked(); });

  serverAddressLabel = new QLabel(this);
  serverAddressLabel->setObjectName("ServerAddress");
  serverAddressLabel->setGeometry(10, 90, 270, 24);
  serverAddressLabel->setTextFormat(Qt::RichText);
  serverAddressLabel->setOpenExternalLinks(false);
  connect(serverAddressLabel, &QLabel::linkActivated, this, [this] { OnServerAddressClicked(); });

  copyAddressButton = new QPushButton("Copy IP to clipboard", this);
  copyAddressButton->setObjectName("CornerButton3");
  copyAddressButton->setGeometry(10, 120, 180, 28);
  copyAddressButton->hide();
  connect(copyAddressButton, &QPushButton::clicked, this, [this] { OnCopyAddressClicked(); });

  portLabel = new QLabel("Webserver port:", this);
  portLabel->setObjectName("Label2");
  portLabel->setGeometry(10, 165, 120, 24);
  portEdit = new QLineEdit("8080", this);
  portEdit->setObjectName("Edit2");
  portEdit->setGeometry(135, 165, 80, 24);
  connect(portEdit, &QLineEdit::editingFinished, this, [this] {
    if (portEdit->text().toStdString() != app_->PortText())
      app_->PortEdited(portEdit->text().toStdString());
  });

  autostartCheckBox = new QCheckBox("Webserver autostart", this);
  autostartCheckBox->setObjectName("AutostartCheckBox");
  autostartCheckBox->setGeometry(10, 198, 220, 24);
  connect(autostartCheckBox, &QCheckBox::toggled, this,
          [this](bool on) { app_->SetAutostart(on); });

  showLogButton = new QPushButton("Show log", this);
  showLogButton->setObjectName("CornerButton5");
  showLogButton->setGeometry(10, 232, 100, 28);
  connect(showLogButton, &QPushButton::clicked, this,
          [this] { logPanel->setVisible(!logPanel->isVisible()); });

  lastMessageLabel = new QLabel(this);
  lastMessageLabel->setObjectName("LastMessageLabel");
  lastMessageLabel->setGeometry(10, 270, 378, 70);
  lastMessageLabel->setWordWrap(true);
  lastMessageLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  logPanel = new LogPanelFrame(this);
  logPanel->setObjectName("LogPanel");
  logPanel->setGeometry(10, 40, 378, 300);
  logPanel->setFrameShape(QFrame::StyledPanel);
  logPanel->setAutoFillBackground(true);
  auto* strip = new QLabel("  Log", logPanel);
  strip->setGeometry(0, 0, 340, 25);
  strip->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* hideLogButton = new QPushButton("x", logPanel);
  hideLogButton->setObjectName("CornerButton4");
  hideLogButton->setGeometry(348, 1, 28, 23);
  connect(hideLogButton, &QPushButton::clicked, logPanel, &QWidget::hide);
  logMemo = new QPlainTextEdit(logPanel);
  logMemo->setObjectName("LogMemo");
  logMemo->setGeometry(2, 26, 374, 272);
  logMemo->setReadOnly(true);
  logPanel->hide();

  connect(&rotationTimer, &QTimer::timeout, this, [this] { OnRotationTick(); });

  WebAppOptions options = ProgramOptions(args, switches, executor_, pump_);
  app_ = std::make_unique<WebApp>(std::move(options), *this);
}

WebWindow::~WebWindow() = default;

profiles::AutomationOutcome WebWindow::Start() {
  const profiles::AutomationOutcome outcome = app_->Start();
  autostartCheckBox->setChecked(app_->Autostart());
  move(app_->WindowPosX(), app_->WindowPosY());
  if (!app_->IsRunning()) ServerStateChanged(false);
  return outcome;
}

void WebWindow::ShowUnlessHidden() {
  if (!hidden_) show();
}

void WebWindow::AppendLogLine(const std::string& line) {
  logMemo->appendPlainText(QString::fromStdString(line));
  lastMessageLabel->setText(QString::fromStdString(app_ ? app_->Log().LastMessage() : line));
}

void WebWindow::ShowMessage(const std::string& text) {
  if (presentMessage_)
    presentMessage_(text);
  else
    QMessageBox::information(this, kWebTitle, QString::fromStdString(text));
}

void WebWindow::SetPortText(const std::string& text) {
  portEdit->setText(QString::fromStdString(text));
}

void WebWindow::SetAddressText(const std::string& address) {
  address_ = address;
  ServerStateChanged(app_ && app_->IsRunning());
}

void WebWindow::ServerStateChanged(bool running) {
  const QString address = QString::fromStdString(address_).toHtmlEscaped();
  runServerButton->setText(running ? "Stop web server" : "Run web server");
  copyAddressButton->setVisible(running);
  serverAddressLabel->setEnabled(running);
  if (running) {
    serverAddressLabel->setText(
        QString("<a href=\"%1\" style=\"color:%2\">%1</a>").arg(address, kBlue));
    rotationTimer.start(1000);
  } else {
    serverAddressLabel->setText(QString("<span style=\"color:%2\">%1</span>").arg(address, kGrey));
    rotationTimer.stop();
    activityPicture->SetAngle(0);
  }
}

void WebWindow::ShowLogPanel() {
  logPanel->show();
  logPanel->raise();
}

void WebWindow::RunLater(std::function<void()> work) {
  QTimer::singleShot(20, this, std::move(work));
}

void WebWindow::closeEvent(QCloseEvent* event) {
  app_->SetWindowPos(x(), y());
  app_->SetAutostart(autostartCheckBox->isChecked());
  if (!app_->Close()) {
    // A request is in the middle of its work: close once it is done.
    event->ignore();
    QTimer::singleShot(50, this, &QWidget::close);
    return;
  }
  event->accept();
}

void WebWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    app_->ShowHelp();
    logPanel->raise();
  } else if (event->key() == Qt::Key_Escape) {
    logPanel->hide();
  } else {
    QWidget::keyPressEvent(event);
  }
}

void WebWindow::OnRunServerClicked() {
  app_->ToggleServer();
}

void WebWindow::OnCopyAddressClicked() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return;
  clipboard->setText(QString::fromStdString(app_->Address()));
  ShowMessage("The following has been copied to the clipboard:\r\n\r\n" + app_->Address());
}

void WebWindow::OnServerAddressClicked() {
  if (!app_->IsRunning()) return;
  const std::string address = app_->AddressToOpen();
  if (openUrl_)
    openUrl_(address);
  else
    QDesktopServices::openUrl(QUrl(QString::fromStdString(address)));
}

void WebWindow::OnRotationTick() {
  activityPicture->Step();
}

}  // namespace lumora::web
