// The list of camera/profile pairs on the options panel ("KeyListBox"): one entry per profile of
// every listed camera, a check mark on each camera's autoload profile while autoload is on, and
// the popup menu that sets and removes the marks. Each entry shows a detail line under its text
// (its hotkey), which the hotkey room fills while the list is built.
#pragma once

#include <QObject>
#include <functional>
#include <string>

#include "camera/camera_control.h"
#include "desktop/window/form_controls.h"
#include "profiles/store/profile_store.h"

class QListWidgetItem;

namespace lumora::desktop {

// Adds to the entries while the list is built.
class PairListDecorator {
 public:
  virtual ~PairListDecorator() = default;
  // Called once the whole list is built, before its entries are decorated.
  virtual void BeginRefresh() = 0;
  // Called for each entry in list order, once the whole list is built.
  virtual void Decorate(QListWidgetItem& entry) = 0;
  virtual void EndRefresh() = 0;
};

class PairListRoom : public QObject {
  Q_OBJECT
 public:
  struct Parts {
    FormControls& ui;
    camera::CameraControl& cameras;
    profiles::ProfileStore& store;
    // The camera's autoload profile; empty when it has none.
    std::function<std::string(const std::string& camera)> autoloadProfileOf;
  };
  explicit PairListRoom(Parts parts);
  void SetDecorator(PairListDecorator* decorator) { decorator_ = decorator; }

  // Builds the entries anew from the cameras' profile folders.
  void RefreshHotKeyList();

  // An entry's camera name and profile name, kept apart from its text so that a name holding
  // " - " is never split in the wrong place.
  static std::string CameraOf(const QListWidgetItem* entry);
  static std::string ProfileOf(const QListWidgetItem* entry);
  // The camera as the camera list shows it (with its number for twins).
  static std::string CameraLabelOf(const QListWidgetItem* entry);
  static bool Marked(const QListWidgetItem* entry);
  // How the line under an entry's text is drawn: in the text colour, red (a working hotkey), or
  // struck through and marked "not registered" (a hotkey that does nothing).
  enum class DetailLook { Plain, Highlighted, Refused };
  // The line under the entry's text.
  static QString Detail(const QListWidgetItem* entry);
  static DetailLook LookOf(const QListWidgetItem* entry);
  static void SetDetail(QListWidgetItem& entry, const QString& detail, DetailLook look);
  void SetMarked(QListWidgetItem* entry, bool marked);
  // The selected entry, or null.
  QListWidgetItem* Selected() const;

  // Sets which menu entries apply to the selected entry; called before the menu opens.
  void PrepareMenu();

 private:
  void OpenMenu(const QPoint& at);

  Parts p_;
  PairListDecorator* decorator_ = nullptr;
};

}  // namespace lumora::desktop
