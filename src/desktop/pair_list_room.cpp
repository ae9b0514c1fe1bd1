/*
 * Fills a list widget with one entry per camera and profile, and offers a context menu that fits
 * the selected entry. Each entry carries its camera, profile and autoload mark as item data, so
 * they are read back without parsing the visible text. A right click selects the entry, sets the
 * menu's actions from its mark and then opens the menu.
 */
#include "desktop/pair_list_room.h"

#include <QAction>
#include <QCheckBox>
#include <QListWidget>
#include <QMenu>
#include <vector>

#include "desktop/app_icons.h"

namespace lumora::desktop {
namespace {

constexpr int kCameraRole = Qt::UserRole + 1;
constexpr int kProfileRole = Qt::UserRole + 2;
constexpr int kMarkedRole = Qt::UserRole + 3;

}  // namespace

PairListRoom::PairListRoom(Parts parts) : p_(std::move(parts)) {
  QListWidget* list = p_.ui.pairList;
  list->setIconSize(QSize(16, 16));
  // Qt emits this signal only under the list's CustomContextMenu policy, which this constructor
  // does not set.
  connect(list, &QListWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { OpenMenu(at); });
}

// A null entry gives an empty string, so the result of Selected() can be passed in unchecked.
std::string PairListRoom::CameraOf(const QListWidgetItem* entry) {
  return entry ? entry->data(kCameraRole).toString().toStdString() : std::string();
}

std::string PairListRoom::ProfileOf(const QListWidgetItem* entry) {
  return entry ? entry->data(kProfileRole).toString().toStdString() : std::string();
}

bool PairListRoom::Marked(const QListWidgetItem* entry) {
  return entry && entry->data(kMarkedRole).toBool();
}

void PairListRoom::SetMarked(QListWidgetItem* entry, bool marked) {
  if (!entry) return;
  entry->setData(kMarkedRole, marked);
  // An empty picture of the same size keeps every name in one column.
  static const QIcon none = [] {
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    return QIcon(blank);
  }();
  entry->setIcon(marked ? IconFor(AppIcon::AutoloadMark, p_.ui.pairList->style()) : none);
  entry->setToolTip(marked ? QStringLiteral("Loaded automatically at start and refresh")
                           : QString());
}

QListWidgetItem* PairListRoom::Selected() const {
  const QList<QListWidgetItem*> chosen = p_.ui.pairList->selectedItems();
  return chosen.isEmpty() ? nullptr : chosen.front();
}

void PairListRoom::RefreshHotKeyList() {
  QListWidget* list = p_.ui.pairList;
  // This deletes the items, so entry pointers taken before a refresh dangle afterwards, and the
  // selection is lost.
  list->clear();
  const bool autoload = p_.ui.AutoloadingCheckbox->isChecked();
  for (int cam = 0; cam < p_.cameras.GetCameraCount(); ++cam) {
    std::vector<std::string> names;
    if (!p_.store.GetAllProfilesForCam(cam, names)) continue;
    const std::string camera = p_.cameras.GetCameraIdentity(cam, 1);
    for (const std::string& profile : names) {
      auto* entry = new QListWidgetItem(QString::fromStdString(camera + " - " + profile));
      entry->setData(kCameraRole, QString::fromStdString(camera));
      entry->setData(kProfileRole, QString::fromStdString(profile));
      // With the checkbox off, isAutoloadProfile is not asked and the entry is unmarked.
      SetMarked(entry, autoload && p_.isAutoloadProfile(camera, profile));
      list->addItem(entry);
    }
  }
}

void PairListRoom::PrepareMenu() {
  QListWidgetItem* entry = Selected();
  const bool autoload = p_.ui.AutoloadingCheckbox->isChecked();
  const bool marked = Marked(entry);
  // With autoloading on, a selected entry enables exactly one of the two actions; with it off, or
  // with nothing selected, both are disabled.
  p_.ui.makeAutostartAction->setEnabled(entry && !marked && autoload);
  p_.ui.removeAutostartAction->setEnabled(entry && marked && autoload);
}

void PairListRoom::OpenMenu(const QPoint& at) {
  QListWidget* list = p_.ui.pairList;
  // A right click chooses the entry under the mouse, as lists do on the desktop.
  if (QListWidgetItem* under = list->itemAt(at)) list->setCurrentItem(under);
  // Must follow the selection change above, because it reads the selected entry. A click on empty
  // space keeps the earlier selection, and the menu then applies to that.
  PrepareMenu();
  p_.ui.pairListMenu->popup(list->viewport()->mapToGlobal(at));
}

}  // namespace lumora::desktop
