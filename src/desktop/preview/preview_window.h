// The live picture of one camera in a window of its own, resizable, beside the main window.
// Frames are converted on the camera's capture thread and handed to the window's thread one at
// a time: a window that falls behind skips frames rather than queueing them. A bar under the
// picture has the button (and Ctrl+S) that saves the frame shown.
#pragma once

#include <QImage>
#include <QWidget>
#include <atomic>
#include <memory>
#include <mutex>

#include "camera/fcamera.h"
#include "desktop/preview/frame_image.h"

class QLabel;
class QToolButton;

namespace lumora::desktop {

inline constexpr const char* kPreviewTitle = "Lumora - Preview";
inline constexpr const char* kPreviewSaveButtonObjectName = "PreviewSaveButton";

class PreviewWindow : public QWidget {
  Q_OBJECT
 public:
  explicit PreviewWindow(QWidget* parent = nullptr);
  ~PreviewWindow() override;

  // Streams from `camera` (a camera object of the preview's own); a camera that cannot stream
  // leaves its reason in place of the picture.
  void ShowCamera(std::unique_ptr<camera::TFCamera> camera, const QString& cameraLabel);
  // Ends the stream (waiting for a frame being converted) and shows `text` instead.
  void ShowMessage(const QString& text);
  bool Streaming() const { return camera_ != nullptr; }

  QImage Picture() const { return picture_; }
  QString MessageText() const;
  long FramesShown() const { return framesShown_; }
  QToolButton* SaveButton() const { return saveButton_; }
  // The line beside the save button (where the last picture went).
  void SetSaveStatus(const QString& text);
  QString SaveStatus() const;

 signals:
  void closed();
  // The save button or Ctrl+S, while a picture is shown.
  void saveRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void StopStream();
  // Capture thread: the newest frame as a picture, then one hand-over queued.
  void FrameArrived(camera::TFCamera& sender);
  void TakePendingFrame();
  // Window thread: a frame could not be shown; until one is, the window says why.
  void FrameSkipped(const QString& reason);
  void StreamEnded(const QString& reason);
  // Where the picture is drawn: the window above the bar.
  QRect PictureArea() const;
  void SetPicture(QImage picture);

  std::unique_ptr<camera::TFCamera> camera_;
  QLabel* message_;
  QWidget* bar_;
  QToolButton* saveButton_;
  QLabel* saveStatus_;
  QImage picture_;
  long framesShown_ = 0;
  std::mutex pendingMutex_;
  QImage pending_;
  bool handOverQueued_ = false;
  std::vector<uint8_t> frameBytes_;  // capture thread only
  FrameConverter converter_;         // capture thread only
  std::string lastSkipReason_;       // capture thread only
};

}  // namespace lumora::desktop
