#include "desktop/window/property_dialog_qt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>
#include <limits>

#include "camera/capture/result_codes.h"
#include "desktop/widgets/wheel_guard.h"
#include "desktop/window/handler_guard.h"

namespace lumora::desktop {
namespace {

using Kind = capture::DeviceControl::Kind;

int ClampToInt(int64_t v) {
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(v);
}

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

bool IsSwitch(const capture::DeviceControl& c) {
  return c.Governs != 0;
}

}  // namespace

DevicePropertyDialog::DevicePropertyDialog(const std::string& caption,
                                           capture::PropertyPages& pages,
                                           const std::vector<capture::DeviceControl>& controls,
                                           QWidget* parent)
    : QDialog(parent), pages_(pages), controls_(controls), wheelGuard_(new WheelGuard(this)) {
  setObjectName("DevicePropertyDialog");
  setWindowTitle(Q(caption) + " Properties");
  setModal(true);
  auto* layout = new QVBoxLayout(this);

  auto* area = new QScrollArea(this);
  area->setObjectName("PropertyDialogArea");
  area->setWidgetResizable(true);
  auto* body = new QWidget(area);
  auto* form = new QFormLayout(body);
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  std::string group;
  for (const capture::DeviceControl& c : controls_) {
    // A switch whose control is listed sits in that control's row.
    if (IsSwitch(c) && Find(c.Governs)) continue;
    if (c.Group != group) {
      // The camera maker's own controls under a heading of their own, below the driver's.
      group = c.Group;
      auto* heading = new QLabel("<b>" + Q(group).toHtmlEscaped() + "</b>", body);
      heading->setObjectName("PropertyDialogGroup");
      form->addRow(heading);
    }
    QWidget* editor = IsSwitch(c) ? MakeSwitch(c, QString()) : MakeEditor(c);
    editors_.insert(c.Id, editor);
    QWidget* field = editor;
    for (const capture::DeviceControl& s : controls_) {
      if (!IsSwitch(s) || s.Governs != c.Id) continue;
      field = new QWidget(body);
      auto* row = new QHBoxLayout(field);
      row->setContentsMargins(0, 0, 0, 0);
      row->addWidget(editor, 1);
      QWidget* autoSwitch = MakeSwitch(s, "Auto");
      autoSwitch->setToolTip(Q(s.Name));
      editors_.insert(s.Id, autoSwitch);
      row->addWidget(autoSwitch);
      break;
    }
    auto* label = new QLabel(Q(c.Name), body);
    label->setBuddy(editor);
    if (!c.Help.empty()) {
      label->setToolTip(Q(c.Help));
      editor->setToolTip(Q(c.Help));
    }
    labels_.insert(c.Id, label);
    form->addRow(label, field);
  }
  if (controls_.empty()) form->addRow(new QLabel("This device offers no controls.", body));
  area->setWidget(body);
  layout->addWidget(area, 1);

  status_ = new QLabel(this);
  status_->setObjectName("PropertyDialogStatus");
  status_->setWordWrap(true);
  layout->addWidget(status_);

  auto* buttons =
      new QDialogButtonBox(QDialogButtonBox::RestoreDefaults | QDialogButtonBox::Close, this);
  connect(buttons->button(QDialogButtonBox::RestoreDefaults), &QPushButton::clicked, this,
          [this] { ResetToDefaults(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(460, 480);
  Refresh();
}

const capture::DeviceControl* DevicePropertyDialog::Find(uint32_t id) const {
  for (const capture::DeviceControl& c : controls_)
    if (c.Id == id) return &c;
  return nullptr;
}

QWidget* DevicePropertyDialog::MakeSwitch(const capture::DeviceControl& c, const QString& text) {
  auto* box = new QCheckBox(text, this);
  const uint32_t id = c.Id;
  connect(box, &QCheckBox::toggled, this, [this, id](bool on) {
    if (const capture::DeviceControl* s = Find(id))
      Change(id, on ? s->AutoOnValue : s->AutoOffValue);
  });
  return box;
}

QWidget* DevicePropertyDialog::MakeEditor(const capture::DeviceControl& c) {
  const uint32_t id = c.Id;
  switch (c.Type) {
    case Kind::Boolean: {
      auto* box = new QCheckBox(this);
      // Any change of state: from "not known" (partly checked) a click means on.
      connect(box, &QCheckBox::stateChanged, this, [this, id](int state) {
        if (state != Qt::PartiallyChecked) Change(id, state == Qt::Checked ? 1 : 0);
      });
      return box;
    }
    case Kind::Menu: {
      auto* combo = new QComboBox(this);
      combo->setPlaceholderText("not known");  // a vendor control not read back nor written yet
      for (const auto& [value, text] : c.MenuItems)
        combo->addItem(Q(text), QVariant::fromValue<qlonglong>(value));
      connect(combo, &QComboBox::activated, this,
              [this, id, combo](int index) { Change(id, combo->itemData(index).toLongLong()); });
      wheelGuard_->Guard(combo);
      return combo;
    }
    case Kind::Button: {
      if (c.MenuItems.empty()) {
        auto* button = new QPushButton(Q(c.Name), this);
        connect(button, &QPushButton::clicked, this, [this, id] { Change(id, 1); });
        return button;
      }
      // One button per action.
      auto* actions = new QWidget(this);
      auto* row = new QHBoxLayout(actions);
      row->setContentsMargins(0, 0, 0, 0);
      for (const auto& [value, text] : c.MenuItems) {
        auto* button = new QPushButton(Q(text), actions);
        const int64_t action = value;
        connect(button, &QPushButton::clicked, this, [this, id, action] { Change(id, action); });
        row->addWidget(button);
      }
      return actions;
    }
    case Kind::Integer: {
      auto* spin = new QSpinBox(this);
      spin->setRange(ClampToInt(c.Min), ClampToInt(c.Max));
      spin->setSingleStep(c.Step > 0 ? ClampToInt(c.Step) : 1);
      spin->setKeyboardTracking(false);
      connect(spin, &QSpinBox::valueChanged, this, [this, id](int v) { Change(id, v); });
      wheelGuard_->Guard(spin);
      return spin;
    }
    case Kind::Other:
      break;
  }
  return new QLabel(this);
}

void DevicePropertyDialog::Change(uint32_t id, int64_t value) {
  if (refreshing_) return;
  const capture::HRESULT hr = pages_.SetControl(id, value);
  std::string why = capture::CaptureErrorText(hr);
  if (why.empty()) why = capture::SystemErrorMessage(hr);
  status_->setText(hr == capture::hr::kOk
                       ? QString()
                       : QString("The driver refused the change (%1).").arg(Q(why)));
  Refresh();
}

void DevicePropertyDialog::Refresh() {
  // Re-read: an automatic mode switched on can make other controls inactive, and the driver may
  // have rounded a value.
  std::vector<capture::DeviceControl> now;
  if (pages_.GetPages(now) == capture::hr::kOk) controls_ = std::move(now);
  const FlagScope refreshing(refreshing_);
  for (const capture::DeviceControl& c : controls_) {
    QWidget* editor = editors_.value(c.Id, nullptr);
    if (!editor) continue;
    const QSignalBlocker quiet(editor);
    const bool usable = !c.ReadOnly && !c.Inactive;
    if (auto* spin = qobject_cast<QSpinBox*>(editor)) spin->setValue(ClampToInt(c.Value));
    // A control the camera cannot read back shows nothing until Lumora has written it.
    if (auto* box = qobject_cast<QCheckBox*>(editor)) {
      box->setTristate(!c.ValueKnown);
      if (c.ValueKnown)
        box->setChecked(IsSwitch(c) ? c.Value != c.AutoOffValue : c.Value != 0);
      else
        box->setCheckState(Qt::PartiallyChecked);
    }
    if (auto* combo = qobject_cast<QComboBox*>(editor))
      combo->setCurrentIndex(c.ValueKnown ? combo->findData(QVariant::fromValue<qlonglong>(c.Value))
                                          : -1);
    if (auto* label = qobject_cast<QLabel*>(editor)) label->setText(QString::number(c.Value));
    editor->setEnabled(usable);
    if (QLabel* name = labels_.value(c.Id, nullptr)) name->setEnabled(usable);
  }
}

void DevicePropertyDialog::ResetToDefaults() {
  for (const capture::DeviceControl& c : controls_) {
    if (c.ReadOnly || !c.HasDefault || c.Type == Kind::Button || c.Type == Kind::Other) continue;
    pages_.SetControl(c.Id, c.Default);
  }
  status_->clear();
  Refresh();
}

void QtPropertyDialogPresenter::ShowModal(const std::string& caption, capture::PropertyPages& pages,
                                          const std::vector<capture::DeviceControl>& controls) {
  DevicePropertyDialog dialog(caption, pages, controls, parent_);
  dialog.exec();
}

}  // namespace lumora::desktop
