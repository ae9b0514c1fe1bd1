/*
 * Opens, follows and closes the preview for the tool-bar button. The window is built on the first
 * click and only hidden by closing, so later clicks reuse it. shownCam_ holds the index last
 * tried, even when that gave just a message, and returns to -1 on close or camera shutdown.
 */
#include "desktop/preview/preview_room.h"

#include <QToolButton>

namespace lumora::desktop {

PreviewRoom::PreviewRoom(Parts parts) : p_(parts) {
  connect(p_.ui.previewButton, &QToolButton::clicked, this, [this] { PreviewButtonClick(); });
}

PreviewRoom::~PreviewRoom() = default;

void PreviewRoom::PreviewButtonClick() {
  if (Open()) {
    Close();
    return;
  }
  if (!window_) {
    window_ = std::make_unique<PreviewWindow>();
    connect(window_.get(), &PreviewWindow::closed, this, [this] {
      shownCam_ = -1;
      p_.ui.previewButton->setChecked(false);
    });
  }
  p_.ui.previewButton->setChecked(true);
  window_->show();
  window_->raise();
  ShowActiveCamera();
}

void PreviewRoom::FollowActiveCamera() {
  if (!Open()) return;
  // A matching index is not enough: a window left showing a message has no stream, so the camera
  // is tried again.
  if (shownCam_ == p_.state.ActiveCam && window_->Streaming()) return;
  ShowActiveCamera();
}

void PreviewRoom::ShowActiveCamera() {
  const int cam = p_.state.ActiveCam;
  shownCam_ = cam;
  if (!p_.cameras.IsOpen() || cam < 0 || cam >= p_.cameras.GetCameraCount()) {
    window_->ShowMessage("No camera");
    return;
  }
  window_->ShowCamera(p_.cameras.OpenPictureCamera(cam),
                      QString::fromStdString(p_.cameras.GetCameraLabel(cam)));
}

void PreviewRoom::CameraAccessClosing() {
  if (!window_) return;
  shownCam_ = -1;
  if (window_->Streaming()) window_->ShowMessage("Looking for cameras…");
}

void PreviewRoom::Close() {
  if (window_) window_->close();  // its closed signal lifts the button
}

}  // namespace lumora::desktop
