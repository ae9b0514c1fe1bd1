/*
 * Joins the preview button, the active camera and one preview window. The first click makes the
 * window and later ones hide or show it; its closed signal resets the button and shownCam_.
 * ShowActiveCamera hands the window a camera to stream from and notes its index in shownCam_,
 * which FollowActiveCamera compares with ActiveCam. CameraAccessClosing has to run while the
 * camera access still exists, since it ends the stream. Saving works on a picture taken before the
 * user is asked for a name.
 */
#include "desktop/preview/preview_room.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QToolButton>

#include "desktop/preview/picture_file.h"
#include "desktop/window/log_room.h"
#include "profiles/files/safe_file_name.h"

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
    connect(window_.get(), &PreviewWindow::saveRequested, this, [this] { SavePictureClick(); });
  }
  p_.ui.previewButton->setChecked(true);
  window_->show();
  window_->raise();
  ShowActiveCamera();
}

void PreviewRoom::FollowActiveCamera() {
  if (!Open()) return;
  // The same index is not enough: if its stream failed or ended, the camera is opened again here.
  if (shownCam_ == p_.state.ActiveCam && window_->Streaming()) return;
  ShowActiveCamera();
}

void PreviewRoom::ShowActiveCamera() {
  const int cam = p_.state.ActiveCam;
  // Noted before the checks, so it can hold an index out of range; SavePictureClick tests it again
  // before asking for a label.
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
  // When nothing streams, the window keeps the message it has, such as why a camera could not
  // start.
  if (window_->Streaming()) window_->ShowMessage("Looking for cameras…");
}

void PreviewRoom::Close() {
  if (window_) window_->close();  // its closed signal lifts the button
}

void PreviewRoom::SavePictureClick() {
  if (!window_) return;
  // The frame of the moment the button was pressed, not one that arrives while the user types.
  const QImage picture = window_->Picture();
  if (picture.isNull()) return;
  const std::string camera = shownCam_ >= 0 && shownCam_ < p_.cameras.GetCameraCount()
                                 ? p_.cameras.GetCameraLabel(shownCam_)
                                 : std::string("Camera");
  QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
  std::string suggested =
      QDir(folder)
          .filePath(QString::fromStdString(profiles::MakeSafeFileName(camera)) + " " +
                    QDateTime::currentDateTime().toString("yyyy-MM-dd hh.mm.ss") + ".png")
          .toStdString();
  // Only an unsupported extension asks again, with the typed name offered for correction;
  // cancelling, an empty name, a failed write and success each end the loop.
  for (;;) {
    const std::optional<std::string> name =
        p_.messages.AskPictureFileName("Save picture", suggested);
    if (!name || name->empty()) return;
    const PictureFile file = PictureFileFor(*name);
    if (!file.format) {
      p_.messages.ShowMessage("A picture is saved as PNG (.png) or JPEG (.jpg, .jpeg): \"" +
                              QFileInfo(QString::fromStdString(*name)).fileName().toStdString() +
                              "\" names neither");
      suggested = *name;
      continue;
    }
    const std::string error = WritePictureFile(picture, file);
    if (!error.empty()) {
      const std::string text = "The picture could not be saved as " + file.path + ": " + error;
      p_.log.SetLastmessage(text);
      p_.messages.ShowMessage(text);
      return;
    }
    p_.log.SetLastmessage("Picture saved as " + file.path);
    window_->SetSaveStatus("Saved as " + QFileInfo(QString::fromStdString(file.path)).fileName());
    return;
  }
}

}  // namespace lumora::desktop
