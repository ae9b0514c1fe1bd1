// The preview: the tool-bar button opens a separate window with the active camera's live
// picture, which follows camera switches, stops while the camera access is rebuilt and shows
// why when there is no picture (another program streams, the camera has gone). Its save button
// and Ctrl+S keep the frame shown as a PNG or JPEG file.
#pragma once

#include <QObject>
#include <memory>

#include "camera/camera_control.h"
#include "desktop/preview/preview_window.h"
#include "desktop/program/message_presenter.h"
#include "desktop/window/form_controls.h"
#include "desktop/window/form_state.h"

namespace lumora::desktop {

class LogRoom;

class PreviewRoom : public QObject {
  Q_OBJECT
 public:
  struct Parts {
    FormControls& ui;
    FormState& state;
    camera::CameraControl& cameras;
    MessagePresenter& messages;
    LogRoom& log;
  };
  explicit PreviewRoom(Parts parts);
  ~PreviewRoom() override;

  void PreviewButtonClick();
  // Shows the active camera when the preview is open and shows another one (or none).
  void FollowActiveCamera();
  // The camera access is about to close (refresh, program end): the stream ends first.
  void CameraAccessClosing();
  void Close();
  // The frame shown now, into a file the user names.
  void SavePictureClick();

  bool Open() const { return window_ && window_->isVisible(); }
  // Null until first opened.
  PreviewWindow* Window() const { return window_.get(); }

 private:
  void ShowActiveCamera();

  Parts p_;
  std::unique_ptr<PreviewWindow> window_;  // top-level, so not a child of the main window
  int shownCam_ = -1;
};

}  // namespace lumora::desktop
