// The driver's settings dialog on Linux: a modal dialog of our own, generated from every
// control the device offers (vendor controls included). Each change goes to the device at once.
#pragma once

#include <QDialog>
#include <QHash>
#include <vector>

#include "camera/property_dialog.h"

class QLabel;
class QWidget;

namespace lumora::desktop {

class DevicePropertyDialog : public QDialog {
  Q_OBJECT
 public:
  DevicePropertyDialog(const std::string& caption, capture::PropertyPages& pages,
                       const std::vector<capture::DeviceControl>& controls, QWidget* parent);

  // The editor of control `id` (spin box, check box, combo box or button); null for none.
  QWidget* Editor(uint32_t id) const { return editors_.value(id, nullptr); }
  // Writes `value` to control `id` as an edit of its editor would, then re-reads the device.
  void Change(uint32_t id, int64_t value);

 private:
  QWidget* MakeEditor(const capture::DeviceControl& c);
  void Refresh();
  void ResetToDefaults();

  capture::PropertyPages& pages_;
  std::vector<capture::DeviceControl> controls_;
  QHash<uint32_t, QWidget*> editors_;
  QLabel* status_ = nullptr;
  bool refreshing_ = false;
};

class QtPropertyDialogPresenter final : public camera::PropertyDialogPresenter {
 public:
  explicit QtPropertyDialogPresenter(QWidget* parent) : parent_(parent) {}
  void ShowModal(const std::string& caption, capture::PropertyPages& pages,
                 const std::vector<capture::DeviceControl>& controls) override;

 private:
  QWidget* parent_;
};

}  // namespace lumora::desktop
