#include "desktop/background/hotkey_room.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <optional>
#include <utility>

#include "desktop/background/hotkey_lines.h"
#include "desktop/profiles/pair_activation_room.h"
#include "desktop/window/log_room.h"
#include "desktop/window/options_panel_room.h"
#include "profiles/files/ini_error.h"
#include "profiles/files/ini_file.h"

namespace lumora::desktop {
namespace {

constexpr const char* kSection = "Hotkeys";
// Numbers beyond this are not registered; the settings file keeps them all the same.
constexpr size_t kMaxHotkeys = 999;

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

}  // namespace

HotkeyRoom::HotkeyRoom(Parts parts) : p_(std::move(parts)) {
  QComboBox* chooser = p_.ui.hotkeyKeyChooser;
  chooser->clear();
  for (const platform::HotkeyKey& key : platform::HotkeyKeyTable())
    chooser->addItem(Q(key.name), key.code);
  chooser->setCurrentIndex(-1);
  p_.pairs.SetDecorator(this);

  connect(p_.ui.assignHotkeyAction, &QAction::triggered, this, [this] { CreateHotkeyClick(); });
  connect(p_.ui.removeHotkeyAction, &QAction::triggered, this, [this] { DeleteHotkeyClick(); });
  connect(p_.ui.deleteHotkeyButton, &QPushButton::clicked, this, [this] { DeleteHotkeyClick(); });
  connect(p_.ui.assignHotkeyButton, &QPushButton::clicked, this, [this] { AssignClick(); });
  connect(p_.ui.cancelHotkeyButton, &QPushButton::clicked, this, [this] { CancelClick(); });
  connect(p_.ui.pairList, &QListWidget::itemClicked, this, [this](QListWidgetItem* entry) {
    p_.ui.hotkeyHolder->setText(PairListRoom::Detail(entry));
  });
}

HotkeyRoom::~HotkeyRoom() {
  p_.pairs.SetDecorator(nullptr);
}

void HotkeyRoom::CreateHotkeyHandler() {
  registrar_ = p_.makeRegistrar();
  if (!registrar_)
    registrar_ = std::make_unique<platform::NoGlobalHotkeys>(
        "Global hotkeys are not available on this desktop");
  registrar_->SetPressedHandler([this](int number) { WMHotKey(number); });
  registrar_->SetRefusedHandler([this](int number) { RefusedLater(number); });
  registrar_->SetAvailabilityHandler(
      [this](const std::string& unavailable) { AvailabilityChanged(unavailable); });
}

void HotkeyRoom::MarkRefused(QListWidgetItem& entry, const std::string& hotkey) {
  PairListRoom::SetDetail(entry, Q(hotkey), PairListRoom::DetailLook::Refused);
  entry.setToolTip("The desktop refused this combination; another program may hold it");
  p_.log.SetLastmessage("Hotkey " + hotkey + " of " + entry.text().toStdString() +
                        " could not be registered: the desktop refused it");
}

void HotkeyRoom::RefusedLater(int number) {
  for (const TCommandSet& command : table_) {
    if (command.GlobalHotkeyID != number) continue;
    QListWidget* list = p_.ui.pairList;
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->text().toStdString() == command.Profile)
        MarkRefused(*list->item(i), command.HotKeyAsString);
  }
}

void HotkeyRoom::AvailabilityChanged(const std::string& unavailable) {
  if (!unavailable.empty()) {
    p_.log.SetLastmessage(unavailable);
    if (!table_.empty()) p_.ui.StreamDeckMessage->setText(Q(unavailable));
  } else if (!shownUnavailable_.empty()) {
    p_.log.SetLastmessage("Global hotkeys work again");
    if (p_.ui.StreamDeckMessage->text() == Q(shownUnavailable_)) p_.ui.StreamDeckMessage->clear();
  }
  shownUnavailable_ = unavailable;
}

void HotkeyRoom::FreeHotkeyHandler() {
  if (registrar_) registrar_->UnregisterAll();
  registrar_.reset();
  table_.clear();
}

bool HotkeyRoom::SelectorShown() const {
  return p_.ui.hotkeySelector->isVisible();
}

void HotkeyRoom::BeginRefresh() {
  if (registrar_) registrar_->UnregisterAll();
  table_.clear();
  taken_.clear();
  lineOf_.clear();
  // The settings file is read once for the whole list, and each line finds its pair once.
  const std::vector<std::pair<std::string, std::string>> lines =
      profiles::IniFile(p_.settingsFile).Load().document.Entries(kSection);
  QListWidget* list = p_.ui.pairList;
  std::vector<std::string> pairs, cameras;
  pairs.reserve(size_t(list->count()));
  for (int i = 0; i < list->count(); ++i) {
    pairs.push_back(list->item(i)->text().toStdString());
    const std::string camera = PairListRoom::CameraLabelOf(list->item(i));
    if (cameras.empty() || cameras.back() != camera) cameras.push_back(camera);
  }
  const HotkeyLineAssignment assigned = AssignHotkeyLines(lines, pairs, cameras);
  for (int i = 0; i < list->count(); ++i)
    if (assigned.values[size_t(i)]) lineOf_.emplace(list->item(i), *assigned.values[size_t(i)]);
  for (const DroppedHotkeyLine& line : assigned.dropped) {
    // A line without a hotkey loses nothing; each other one is told once a run.
    if (line.value.empty() || line.value == platform::kHotkeyNotAssigned) continue;
    const std::string text = "The line \"" + line.key + "=" + line.value + "\" of [" + kSection +
                             "] in Lumora.ini is not used: " + line.reason;
    if (reportedLines_.insert(text).second) p_.log.SetLastmessage(text);
  }
}

void HotkeyRoom::Decorate(QListWidgetItem& entry) {
  const auto line = lineOf_.find(&entry);
  const std::string detail = line == lineOf_.end() || line->second.empty()
                                 ? std::string(platform::kHotkeyNotAssigned)
                                 : line->second;
  const bool assigned = detail != platform::kHotkeyNotAssigned;
  using Look = PairListRoom::DetailLook;
  PairListRoom::SetDetail(entry, Q(detail), assigned ? Look::Highlighted : Look::Plain);
  if (!assigned) return;

  const std::string text = entry.text().toStdString();
  const platform::ParsedHotkey parsed = platform::ParseHotkeyText(detail);
  std::string skipped = parsed.problem;
  if (skipped.empty()) {
    // "Alt+Ctrl+S" and "Ctrl+Alt+S" are one combination.
    const auto earlier = taken_.find({parsed.combination->modifiers, parsed.combination->key});
    if (earlier != taken_.end()) skipped = "it is already the hotkey of " + earlier->second;
  }
  if (skipped.empty() && table_.size() >= kMaxHotkeys)
    skipped = "no more than " + std::to_string(kMaxHotkeys) + " hotkeys can be registered";
  if (!skipped.empty()) {
    p_.log.SetLastmessage("Hotkey " + detail + " of " + text + " is not registered: " + skipped);
    PairListRoom::SetDetail(entry, Q(detail), Look::Refused);
    entry.setToolTip(Q("Not registered: " + skipped));
    return;
  }
  taken_.emplace(std::make_pair(parsed.combination->modifiers, parsed.combination->key), text);
  TCommandSet command{text, detail, int(table_.size()) + 1, PairListRoom::CameraLabelOf(&entry),
                      PairListRoom::ProfileOf(&entry)};
  table_.push_back(command);
  if (registrar_ && !registrar_->Register(command.GlobalHotkeyID, *parsed.combination, text) &&
      registrar_->Unavailable().empty())
    MarkRefused(entry, detail);
}

void HotkeyRoom::EndRefresh() {
  lineOf_.clear();
  if (!registrar_) return;
  registrar_->Commit();
  const std::string unavailable = registrar_->Unavailable();
  if (!unavailable.empty() && !table_.empty()) {
    // Told in the log once, not at every refresh while it lasts.
    if (unavailable != shownUnavailable_) p_.log.SetLastmessage(unavailable);
    p_.ui.StreamDeckMessage->setText(Q(unavailable));
  }
  shownUnavailable_ = unavailable;
}

void HotkeyRoom::WMHotKey(int number) {
  p_.guard.Run([&] {
    // The table may be rebuilt by what a hotkey does; work on a copy of the entry.
    for (const TCommandSet& command : std::vector<TCommandSet>(table_))
      if (command.GlobalHotkeyID == number) HOTKEY_setprofile(command);
  });
}

void HotkeyRoom::HOTKEY_setprofile(const TCommandSet& command) {
  const std::string hotkey = command.HotKeyAsString;
  const std::string profile = command.profileName;
  const std::string camera = command.cameraLabel;
  const PairActivationRoom::Outcome outcome =
      p_.activation.Activate(camera, profile, [&](const std::string& time) {
        return time + " Hotkey (" + hotkey + ") activated Profile \"" + profile +
               "\" for camera \"" + camera + "\" ";
      });
  if (outcome == PairActivationRoom::Outcome::Busy)
    p_.log.SetLastmessage("Hotkey " + hotkey + " ignored: a profile is being applied");
}

void HotkeyRoom::CreateHotkeyClick() {
  QListWidgetItem* entry = p_.pairs.Selected();
  if (!entry) return;
  p_.ui.hotkeySelectorEntry->setText(entry->text());
  p_.ui.pairList->setEnabled(false);
  p_.ui.hotkeySelector->show();
  p_.ui.hotkeySelector->raise();
  p_.ui.hotkeyKeyChooser->setFocus();
}

void HotkeyRoom::AssignClick() {
  p_.guard.Run([this] {
    if (p_.ui.hotkeyKeyChooser->currentIndex() < 0) {
      p_.messages.ShowMessage("No hotkey selected");
      return;
    }
    Assign();
    CancelClick();
  });
}

void HotkeyRoom::CancelClick() {
  p_.ui.hotkeySelector->hide();
  p_.ui.pairList->setEnabled(true);
  p_.ui.pairList->setFocus();
}

void HotkeyRoom::Assign() {
  QListWidget* list = p_.ui.pairList;
  QListWidgetItem* selected = p_.pairs.Selected();
  const int keyRow = p_.ui.hotkeyKeyChooser->currentIndex();
  const auto keys = platform::HotkeyKeyTable();
  if (!selected || keyRow < 0 || keyRow >= int(keys.size())) return;
  const int row = list->row(selected);
  const int scroll = list->verticalScrollBar()->value();
  const std::string hotkey = platform::ComposeHotkeyText(
      p_.ui.hotkeyCtrlBox->isChecked(), p_.ui.hotkeyAltBox->isChecked(), keys[keyRow].name);

  int conflict = -1;
  for (int i = 0; i < list->count(); ++i)
    if (i != row && PairListRoom::Detail(list->item(i)).toStdString() == hotkey) conflict = i;
  if (conflict >= 0) {
    p_.messages.ShowMessage(platform::HotkeyConflictMessage(
        hotkey, conflict + 1, list->item(conflict)->text().toStdString()));
  } else if (PairListRoom::Detail(selected).toStdString() != hotkey) {
    p_.ui.hotkeyHolder->setText(Q(hotkey));
    if (StoreHotkey(selected->text().toStdString(), hotkey)) RefreshHotKeyList();
  }
  RestoreSelection(row, scroll);
}

void HotkeyRoom::DeleteHotkeyClick() {
  p_.guard.Run([this] {
    QListWidget* list = p_.ui.pairList;
    QListWidgetItem* selected = p_.pairs.Selected();
    if (!selected) return;
    const int row = list->row(selected);
    const int scroll = list->verticalScrollBar()->value();
    p_.ui.hotkeyHolder->setText(Q(std::string(platform::kHotkeyNotAssigned)));
    if (StoreHotkey(selected->text().toStdString(), std::string(platform::kHotkeyNotAssigned)))
      RefreshHotKeyList();
    RestoreSelection(row, scroll);
  });
}

bool HotkeyRoom::StoreHotkey(const std::string& entryText, const std::string& hotkeyText) {
  try {
    profiles::IniFile(p_.settingsFile).Update([&](profiles::IniDocument& lines) {
      lines.WriteString(kSection, entryText, hotkeyText, profiles::KeyCase::Counts);
    });
    return true;
  } catch (const profiles::IniError& e) {
    p_.messages.ShowMessage(std::string("The hotkey could not be stored: ") + e.what());
    return false;
  }
}

void HotkeyRoom::RestoreSelection(int row, int scroll) {
  QListWidget* list = p_.ui.pairList;
  if (row >= 0 && row < list->count()) list->setCurrentRow(row);
  list->verticalScrollBar()->setValue(scroll);
}

bool HotkeyRoom::PanelKey(int key) {
  if (key == Qt::Key_Escape && SelectorShown()) {
    CancelClick();
    return true;
  }
  if (key == Qt::Key_Delete && p_.optionsPanel.Shown() && !SelectorShown()) {
    DeleteHotkeyClick();
    return true;
  }
  return false;
}

}  // namespace lumora::desktop
