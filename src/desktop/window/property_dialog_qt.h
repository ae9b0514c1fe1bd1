// The driver's settings dialog on Linux: a modal dialog of our own, generated from every
// control the device offers (vendor controls included), under the driver's names. Each change
// goes to the device at once.
#pragma once

#include <QDialog>
#include <QHash>
#include <vector>

#include "camera/property_dialog.h"

class QLabel;
class QWidget;

namespace lumora::desktop {

class WheelGuard;

class DevicePropertyDialog : public QDialog {
  Q_OBJECT
 public:
  DevicePropertyDialog(const std::string& caption, capture::PropertyPages& pages,
                       const std::vector<capture::DeviceControl>& controls, QWidget* parent);

  // The editor of control `id`: a spin box, check box, drop-down or button; for the switch of an
  // automatic mode the check box beside the control it governs. Null for none.
  QWidget* Editor(uint32_t id) const { return editors_.value(id, nullptr); }
  // The name shown in the row of control `id`; null for a switch shown in another row.
  QLabel* RowLabel(uint32_t id) const { return labels_.value(id, nullptr); }
  // Writes `value` to control `id` as an edit of its editor would, then re-reads the device.
  void Change(uint32_t id, int64_t value);

 private:
  QWidget* MakeEditor(const capture::DeviceControl& c);
  QWidget* MakeSwitch(const capture::DeviceControl& c, const QString& text);
  const capture::DeviceControl* Find(uint32_t id) const;
  void Refresh();
  void ResetToDefaults();

  capture::PropertyPages& pages_;
  std::vector<capture::DeviceControl> controls_;
  QHash<uint32_t, QWidget*> editors_;
  QHash<uint32_t, QLabel*> labels_;
  WheelGuard* wheelGuard_ = nullptr;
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
