/*
 * Shows one camera's stream, with the work split between two threads. FrameArrived converts a
 * frame on the capture thread and leaves it in pending_; TakePendingFrame, queued to the window's
 * thread, moves it into picture_, which paintEvent scales and draws. pendingMutex_ guards pending_
 * and handOverQueued_, the state both threads share. A non-null camera_ marks a running stream,
 * and the queued handlers do nothing without one. ShowCamera, ShowMessage, closing and destruction
 * all go through StopStream before anything else changes.
 */
#include "desktop/preview/preview_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "desktop/preview/frame_image.h"
#include "desktop/widgets/app_icons.h"

namespace lumora::desktop {

PreviewWindow::PreviewWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("PreviewWindow");
  setWindowTitle(kPreviewTitle);
  setMinimumSize(160, 120);
  resize(640, 480);
  // The picture is drawn on the window in the area above the bar; the message sits there too.
  auto* pictureArea = new QWidget(this);
  message_ = new QLabel(pictureArea);
  message_->setObjectName("PreviewMessage");
  message_->setAlignment(Qt::AlignCenter);
  message_->setWordWrap(true);
  message_->setStyleSheet("color: white; font-size: 13px; padding: 12px;");

  auto* areaLayout = new QVBoxLayout(pictureArea);
  areaLayout->addWidget(message_);

  // The bar keeps the theme's colours (not the window's black), so its button and text read as
  // everywhere else.
  bar_ = new QWidget(this);
  bar_->setObjectName("PreviewBar");
  bar_->setAutoFillBackground(true);
  QPalette themed = QApplication::palette(bar_);
  // Setting a colour to its own value is not idle: it marks the role as set in this palette. An
  // unmarked role would be inherited from the window, whose background is made black below.
  for (const QPalette::ColorGroup group :
       {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    themed.setColor(group, QPalette::Window, themed.color(group, QPalette::Window));
  bar_->setPalette(themed);
  saveButton_ = new QToolButton(bar_);
  saveButton_->setObjectName(kPreviewSaveButtonObjectName);
  saveButton_->setText("Save picture…");
  saveButton_->setIcon(IconFor(AppIcon::SaveProfileAs));
  saveButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  saveButton_->setToolTip("Save the picture shown as PNG or JPEG (Ctrl+S)");
  saveButton_->setEnabled(false);
  saveStatus_ = new QLabel(bar_);
  saveStatus_->setObjectName("PreviewSaveStatus");
  saveStatus_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* barLayout = new QHBoxLayout(bar_);
  barLayout->setContentsMargins(6, 3, 6, 3);
  barLayout->addWidget(saveStatus_, 1);
  barLayout->addWidget(saveButton_);
  connect(saveButton_, &QToolButton::clicked, this, [this] { emit saveRequested(); });
  auto* save = new QAction(this);
  save->setShortcut(QKeySequence::Save);
  save->setShortcutContext(Qt::WindowShortcut);
  connect(save, &QAction::triggered, this, [this] {
    // The shortcut does not pass through the button, so the button's state is checked here; it is
    // enabled only while there is a picture.
    if (saveButton_->isEnabled()) emit saveRequested();
  });
  addAction(save);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(pictureArea, 1);
  layout->addWidget(bar_);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  setPalette(pal);
  setAutoFillBackground(true);
}

void PreviewWindow::SetSaveStatus(const QString& text) {
  saveStatus_->setText(text);
  saveStatus_->setToolTip(text);
}

QString PreviewWindow::SaveStatus() const {
  return saveStatus_->text();
}

QRect PreviewWindow::PictureArea() const {
  // Holds because the window's layout has no margins or spacing and the bar sits at the bottom: at
  // a height of 480 with a bar of 30, the picture gets 450.
  return QRect(0, 0, width(), height() - bar_->height());
}

void PreviewWindow::SetPicture(QImage picture) {
  picture_ = std::move(picture);
  saveButton_->setEnabled(!picture_.isNull());
}

PreviewWindow::~PreviewWindow() {
  // The frame callback uses this window's mutex, buffers and converter, so the stream has to end
  // before they are destroyed.
  StopStream();
}

void PreviewWindow::StopStream() {
  if (!camera_) return;
  try {
    camera_->SetActive(false);  // waits for a frame callback in progress
  } catch (const std::exception&) {
  }
  camera_.reset();
  // Locked only after SetActive(false) has returned: the callback it waits for takes this mutex
  // too, and holding it earlier could block both threads. handOverQueued_ stays as it is, because
  // a call already queued will still run and clear it.
  std::lock_guard lock(pendingMutex_);
  pending_ = QImage();
}

void PreviewWindow::ShowMessage(const QString& text) {
  StopStream();
  SetPicture(QImage());
  message_->setText(text);
  message_->show();
  update();
}

QString PreviewWindow::MessageText() const {
  // isVisible() is also false while the whole window is hidden, so the text is then empty.
  return message_->isVisible() ? message_->text() : QString();
}

void PreviewWindow::ShowCamera(std::unique_ptr<camera::TFCamera> camera,
                               const QString& cameraLabel) {
  StopStream();
  SetPicture(QImage());
  lastSkipReason_.clear();  // no capture thread runs now
  setWindowTitle(cameraLabel.isEmpty() ? QString(kPreviewTitle)
                                       : cameraLabel + " - " + kPreviewTitle);
  if (!camera) {
    ShowMessage("No camera");
    return;
  }
  message_->setText("Waiting for the picture…");
  message_->show();
  camera->SetOnImageAvailable([this](camera::TFCamera& sender, double) { FrameArrived(sender); });
  camera->SetOnStreamEnded([this](camera::TFCamera&, const std::string& reason) {
    const QString text = QString::fromStdString(reason);
    // Queued so that the widgets are touched on the window's thread, and so that the camera is not
    // destroyed inside its own callback: StreamEnded leads to StopStream, which frees it.
    QMetaObject::invokeMethod(
        this, [this, text] { StreamEnded(text); }, Qt::QueuedConnection);
  });
  try {
    camera->SetActive(true);
    camera->Run();
  } catch (const std::exception& e) {
    try {
      // camera_ is not set yet, so the StopStream inside ShowMessage would not reach this camera;
      // it is stopped here.
      camera->SetActive(false);
    } catch (const std::exception&) {
    }
    ShowMessage(QString::fromStdString(e.what()));
    return;
  }
  // Frames may have arrived since SetActive, but their queued hand-over runs only after this
  // function has returned to the event loop, and so finds camera_ set.
  camera_ = std::move(camera);
  update();
}

void PreviewWindow::FrameArrived(camera::TFCamera& sender) {
  capture::VideoMode mode;
  if (!sender.CopyCurrentFrame(frameBytes_, mode)) return;
  // Converted before the lock is taken, so the window's thread does not wait for a conversion.
  QImage image = converter_.Convert(frameBytes_.data(), frameBytes_.size(), mode);
  if (image.isNull()) {
    // Said once per reason, not once per frame.
    if (converter_.SkipReason() == lastSkipReason_) return;
    lastSkipReason_ = converter_.SkipReason();
    const QString reason = QString::fromStdString(lastSkipReason_);
    QMetaObject::invokeMethod(
        this, [this, reason] { FrameSkipped(reason); }, Qt::QueuedConnection);
    return;
  }
  // A good frame resets the reason, so the same trouble is reported again if it comes back.
  lastSkipReason_.clear();
  std::lock_guard lock(pendingMutex_);
  // Replaces a frame not yet taken. If three arrive before the window's thread gets round to it,
  // one call is queued and the third frame is shown.
  pending_ = std::move(image);
  if (handOverQueued_) return;  // the window takes the newest when it gets to it
  handOverQueued_ = true;
  QMetaObject::invokeMethod(
      this, [this] { TakePendingFrame(); }, Qt::QueuedConnection);
}

void PreviewWindow::TakePendingFrame() {
  QImage image;
  {
    std::lock_guard lock(pendingMutex_);
    // Cleared under the same lock that takes the image: a frame arriving just afterwards sees
    // false and queues its own call, so it is not left waiting.
    handOverQueued_ = false;
    image = std::move(pending_);
    pending_ = QImage();
  }
  if (image.isNull() || !camera_) return;
  SetPicture(std::move(image));
  ++framesShown_;
  message_->hide();
  update();
}

void PreviewWindow::FrameSkipped(const QString& reason) {
  if (!camera_ || !picture_.isNull()) return;  // the last good picture stays
  message_->setText("The camera's frames cannot be shown: " + reason);
  message_->show();
}

void PreviewWindow::StreamEnded(const QString& reason) {
  if (!camera_) return;
  ShowMessage("The picture has stopped: " +
              (reason.isEmpty() ? QString("the camera is no longer there") : reason));
}

void PreviewWindow::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  if (picture_.isNull()) return;
  QPainter painter(this);
  // The whole picture, as large as the area above the bar allows, in its own proportions.
  const QRect area = PictureArea();
  // A 1920x1080 picture in an area of 640x450 becomes 640x360 and is drawn 45 pixels down, leaving
  // black bands above and below.
  const QSize scaled = picture_.size().scaled(area.size(), Qt::KeepAspectRatio);
  const QRect target(
      QPoint((area.width() - scaled.width()) / 2, (area.height() - scaled.height()) / 2), scaled);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, picture_);
}

void PreviewWindow::closeEvent(QCloseEvent* event) {
  // Closing only hides the window, as it is not set to delete itself, so the camera is released
  // here rather than left streaming unseen. The signal comes last, when Streaming() is already
  // false.
  StopStream();
  QWidget::closeEvent(event);
  emit closed();
}

}  // namespace lumora::desktop
