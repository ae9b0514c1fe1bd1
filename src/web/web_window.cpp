#include "web/web_window.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QUrl>

#include "web/control_page.h"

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

  Image1 = new RotatingPicture(this);
  Image1->setObjectName("Image1");
  Image1->move(292, 8);

  CornerButton1 = new QPushButton("Run web server", this);
  CornerButton1->setObjectName("CornerButton1");
  CornerButton1->setGeometry(10, 50, 180, 32);
  connect(CornerButton1, &QPushButton::clicked, this, [this] { CornerButton1Click(); });

  ServerAddress = new QLabel(this);
  ServerAddress->setObjectName("ServerAddress");
  ServerAddress->setGeometry(10, 90, 270, 24);
  ServerAddress->setTextFormat(Qt::RichText);
  ServerAddress->setOpenExternalLinks(false);
  connect(ServerAddress, &QLabel::linkActivated, this, [this] { ServerAddressClick(); });

  CornerButton3 = new QPushButton("Copy IP to clipboard", this);
  CornerButton3->setObjectName("CornerButton3");
  CornerButton3->setGeometry(10, 120, 180, 28);
  CornerButton3->hide();
  connect(CornerButton3, &QPushButton::clicked, this, [this] { CornerButton3Click(); });

  Label2 = new QLabel("Webserver port:", this);
  Label2->setObjectName("Label2");
  Label2->setGeometry(10, 165, 120, 24);
  Edit2 = new QLineEdit("8080", this);
  Edit2->setObjectName("Edit2");
  Edit2->setGeometry(135, 165, 80, 24);
  connect(Edit2, &QLineEdit::editingFinished, this, [this] {
    if (Edit2->text().toStdString() != app_->PortText())
      app_->PortEdited(Edit2->text().toStdString());
  });

  AutostartCheckBox = new QCheckBox("Webserver autostart", this);
  AutostartCheckBox->setObjectName("AutostartCheckBox");
  AutostartCheckBox->setGeometry(10, 198, 220, 24);
  connect(AutostartCheckBox, &QCheckBox::toggled, this,
          [this](bool on) { app_->SetAutostart(on); });

  CornerButton5 = new QPushButton("Show log", this);
  CornerButton5->setObjectName("CornerButton5");
  CornerButton5->setGeometry(10, 232, 100, 28);
  connect(CornerButton5, &QPushButton::clicked, this,
          [this] { LogPanel->setVisible(!LogPanel->isVisible()); });

  LastMessageLabel = new QLabel(this);
  LastMessageLabel->setObjectName("LastMessageLabel");
  LastMessageLabel->setGeometry(10, 270, 378, 70);
  LastMessageLabel->setWordWrap(true);
  LastMessageLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  LogPanel = new LogPanelFrame(this);
  LogPanel->setObjectName("LogPanel");
  LogPanel->setGeometry(10, 40, 378, 300);
  LogPanel->setFrameShape(QFrame::StyledPanel);
  LogPanel->setAutoFillBackground(true);
  auto* strip = new QLabel("  Log", LogPanel);
  strip->setGeometry(0, 0, 340, 25);
  strip->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* CornerButton4 = new QPushButton("x", LogPanel);
  CornerButton4->setObjectName("CornerButton4");
  CornerButton4->setGeometry(348, 1, 28, 23);
  connect(CornerButton4, &QPushButton::clicked, LogPanel, &QWidget::hide);
  LogMemo = new QPlainTextEdit(LogPanel);
  LogMemo->setObjectName("LogMemo");
  LogMemo->setGeometry(2, 26, 374, 272);
  LogMemo->setReadOnly(true);
  LogPanel->hide();

  connect(&RotationTimer, &QTimer::timeout, this, [this] { RotationTimerTimer(); });

  WebAppOptions options = ProgramOptions(args, switches, executor_, pump_);
  app_ = std::make_unique<WebApp>(std::move(options), *this);
}

WebWindow::~WebWindow() = default;

profiles::AutomationOutcome WebWindow::Start() {
  const profiles::AutomationOutcome outcome = app_->Start();
  AutostartCheckBox->setChecked(app_->Autostart());
  move(app_->WindowPosX(), app_->WindowPosY());
  if (!app_->IsRunning()) ServerStateChanged(false);
  return outcome;
}

void WebWindow::ShowUnlessHidden() {
  if (!hidden_) show();
}

void WebWindow::AppendLogLine(const std::string& line) {
  LogMemo->appendPlainText(QString::fromStdString(line));
  LastMessageLabel->setText(QString::fromStdString(app_ ? app_->Log().LastMessage() : line));
}

void WebWindow::ShowMessage(const std::string& text) {
  if (presentMessage_)
    presentMessage_(text);
  else
    QMessageBox::information(this, kWebTitle, QString::fromStdString(text));
}

void WebWindow::SetPortText(const std::string& text) {
  Edit2->setText(QString::fromStdString(text));
}

void WebWindow::SetAddressText(const std::string& address) {
  address_ = address;
  ServerStateChanged(app_ && app_->IsRunning());
}

void WebWindow::ServerStateChanged(bool running) {
  const QString address = QString::fromStdString(address_).toHtmlEscaped();
  CornerButton1->setText(running ? "Stop web server" : "Run web server");
  CornerButton3->setVisible(running);
  ServerAddress->setEnabled(running);
  if (running) {
    ServerAddress->setText(QString("<a href=\"%1\" style=\"color:%2\">%1</a>").arg(address, kBlue));
    RotationTimer.start(1000);
  } else {
    ServerAddress->setText(QString("<span style=\"color:%2\">%1</span>").arg(address, kGrey));
    RotationTimer.stop();
    Image1->SetAngle(0);
  }
}

void WebWindow::ShowLogPanel() {
  LogPanel->show();
  LogPanel->raise();
}

void WebWindow::RunLater(std::function<void()> work) {
  QTimer::singleShot(20, this, std::move(work));
}

void WebWindow::closeEvent(QCloseEvent* event) {
  app_->SetWindowPos(x(), y());
  app_->SetAutostart(AutostartCheckBox->isChecked());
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
    LogPanel->raise();
  } else if (event->key() == Qt::Key_Escape) {
    LogPanel->hide();
  } else {
    QWidget::keyPressEvent(event);
  }
}

void WebWindow::CornerButton1Click() {
  app_->ToggleServer();
}

void WebWindow::CornerButton3Click() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return;
  clipboard->setText(QString::fromStdString(app_->Address()));
  ShowMessage("The following has been copied to the clipboard:\r\n\r\n" + app_->Address());
}

void WebWindow::ServerAddressClick() {
  if (app_->IsRunning()) QDesktopServices::openUrl(QUrl(QString::fromStdString(app_->Address())));
}

void WebWindow::RotationTimerTimer() {
  Image1->Step();
}

}  // namespace lumora::web
