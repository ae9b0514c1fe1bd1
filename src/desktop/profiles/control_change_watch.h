// Tells the window at once when another program changes a control of the active camera, where
// the camera layer can report it (V4L2 control events). Without it the modes that follow the
// camera fall back to polling.
#pragma once

#include <QObject>
#include <memory>

#include "camera/camera_control.h"

class QSocketNotifier;

namespace lumora::desktop {

class ControlChangeWatch : public QObject {
  Q_OBJECT
 public:
  explicit ControlChangeWatch(camera::CameraControl& cameras);
  ~ControlChangeWatch() override;

  // Watches camera `cam`, taking up a new binding when the camera was bound again since; false
  // when the camera cannot report changes (poll it instead).
  bool Follow(int cam);
  // Releases the watch.
  void Stop();

 signals:
  // Another program changed a control (or the device went away: a read will tell).
  void Changed();

 private:
  void OnReady();

  camera::CameraControl& cameras_;
  std::shared_ptr<capture::ControlEvents> events_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace lumora::desktop
