/*
 * Fills a list widget with camera/profile pairs and keeps what is known about a pair in the item's
 * own data roles, so the static readers need nothing but the item. RefreshHotKeyList creates and
 * marks the items, then hands them to the decorator, which can store a detail line through
 * SetDetail. The delegate reads that line and its look back whenever it paints. A right click
 * selects the entry first and then lets PrepareMenu enable the actions from the stored mark and
 * detail.
 */
#include "desktop/profiles/pair_list_room.h"

#include <QAction>
#include <QCheckBox>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>
#include <vector>

#include "desktop/widgets/app_icons.h"

namespace lumora::desktop {
namespace {

// Each role needs a number of its own above Qt::UserRole: two that shared one would overwrite each
// other's value in the item.
constexpr int kCameraRole = Qt::UserRole + 1;
constexpr int kProfileRole = Qt::UserRole + 2;
constexpr int kMarkedRole = Qt::UserRole + 3;
constexpr int kDetailRole = Qt::UserRole + 4;
constexpr int kLookRole = Qt::UserRole + 5;
constexpr int kCameraLabelRole = Qt::UserRole + 6;
constexpr int kEntryHeight = 40;

// Draws each entry as its text with the detail line below it.
class PairEntryDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // Raises the style's height to at least 40 pixels so that two lines fit; a style that asks for
  // more keeps its larger height.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(std::max(size.height(), kEntryHeight));
    return size;
  }

  // Paints in three passes: the panel, the entry's text by the base class, then the detail. For an
  // entry 40 high at top 0, half is 20, so the text's rectangle ends at 22 and the detail's runs
  // from 22 to 37.
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem top = option;
    initStyleOption(&top, index);
    const QString detail = index.data(kDetailRole).toString();
    const int half = option.rect.height() / 2;
    // The selection and the mark as usual, the text in the upper half.
    top.displayAlignment = Qt::AlignLeft | Qt::AlignBottom;
    top.rect.setBottom(option.rect.top() + half + 2);
    // The panel takes the entry's full rectangle, so that the selection lies behind the detail
    // line as well; `top` covers only the upper part.
    QStyleOptionViewItem background = option;
    background.text.clear();
    background.icon = QIcon();
    option.widget->style()->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter,
                                          option.widget);
    top.backgroundBrush = Qt::NoBrush;
    // With the focus flag left on, a style could draw its focus frame round the upper half alone.
    top.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, top, index);
    if (detail.isEmpty()) return;
    // The indent puts the detail under the text rather than the icon: with icons 16 wide it starts
    // 24 pixels from the left edge.
    QRect below = option.rect.adjusted(option.decorationSize.width() + 8, half + 2, -4, -2);
    painter->save();
    QFont small = option.font;
    small.setPointSizeF(small.pointSizeF() * 0.9);
    const auto look = static_cast<PairListRoom::DetailLook>(index.data(kLookRole).toInt());
    // Red marks a hotkey; otherwise the theme's text colour, the highlighted one on the selection.
    const bool selected = option.state & QStyle::State_Selected;
    const QColor text = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    if (look == PairListRoom::DetailLook::Refused) {
      // Struck through, with words that say so: a hotkey that does nothing must not look like
      // one that works.
      QFont struck = small;
      struck.setStrikeOut(true);
      painter->setFont(struck);
      painter->setPen(text);
      QRect used;
      // drawText reports the space it took in `used`, and its width is where the unstruck words
      // begin: a detail 60 pixels wide puts them 60 further right.
      painter->drawText(below, Qt::AlignLeft | Qt::AlignTop, detail, &used);
      painter->setFont(small);
      painter->drawText(below.adjusted(used.width(), 0, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                        QStringLiteral("  not registered"));
    } else {
      painter->setFont(small);
      painter->setPen(
          look == PairListRoom::DetailLook::Highlighted && !selected ? QColor(0xFF, 0, 0) : text);
      painter->drawText(below, Qt::AlignLeft | Qt::AlignTop, detail);
    }
    // The view paints its other entries with the same painter, so the pen and font must not leak
    // out.
    painter->restore();
  }
};

}  // namespace

PairListRoom::PairListRoom(Parts parts) : p_(std::move(parts)) {
  QListWidget* list = p_.ui.pairList;
  list->setIconSize(QSize(16, 16));
  // setItemDelegate does not take ownership; the list as parent is what deletes the delegate.
  list->setItemDelegate(new PairEntryDelegate(list));
  // The list sends this signal only while its context menu policy is Qt::CustomContextMenu.
  connect(list, &QListWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { OpenMenu(at); });
}

// A null entry gives an empty string, here and in the readers below, so the result of Selected()
// can be passed in unchecked.
std::string PairListRoom::CameraOf(const QListWidgetItem* entry) {
  return entry ? entry->data(kCameraRole).toString().toStdString() : std::string();
}

std::string PairListRoom::CameraLabelOf(const QListWidgetItem* entry) {
  return entry ? entry->data(kCameraLabelRole).toString().toStdString() : std::string();
}

std::string PairListRoom::ProfileOf(const QListWidgetItem* entry) {
  return entry ? entry->data(kProfileRole).toString().toStdString() : std::string();
}

bool PairListRoom::Marked(const QListWidgetItem* entry) {
  return entry && entry->data(kMarkedRole).toBool();
}

QString PairListRoom::Detail(const QListWidgetItem* entry) {
  return entry ? entry->data(kDetailRole).toString() : QString();
}

// An entry whose look was never set reads as 0, which is Plain; Plain must therefore stay the
// first enumerator.
PairListRoom::DetailLook PairListRoom::LookOf(const QListWidgetItem* entry) {
  return entry ? static_cast<DetailLook>(entry->data(kLookRole).toInt()) : DetailLook::Plain;
}

// Stores the line, its look and the spoken text together so that they cannot disagree. A refused
// "F5" is described as "F5, not registered", while Detail() still returns "F5".
void PairListRoom::SetDetail(QListWidgetItem& entry, const QString& detail, DetailLook look) {
  entry.setData(kDetailRole, detail);
  entry.setData(kLookRole, static_cast<int>(look));
  // What the line says, for screen readers too.
  entry.setData(Qt::AccessibleDescriptionRole,
                look == DetailLook::Refused ? detail + QStringLiteral(", not registered") : detail);
}

// The role is what Marked() reads; the icon and tooltip only show it, so a mark must be changed
// through here.
void PairListRoom::SetMarked(QListWidgetItem* entry, bool marked) {
  if (!entry) return;
  entry->setData(kMarkedRole, marked);
  // An empty picture of the same size keeps every name in one column.
  static const QIcon none = [] {
    // Built at the first call rather than at program start, because a QPixmap needs an existing
    // QGuiApplication.
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    return QIcon(blank);
  }();
  entry->setIcon(marked ? IconFor(AppIcon::AutoloadMark) : none);
  entry->setToolTip(marked ? QStringLiteral("Loaded automatically at start and refresh")
                           : QString());
}

QListWidgetItem* PairListRoom::Selected() const {
  const QList<QListWidgetItem*> chosen = p_.ui.pairList->selectedItems();
  return chosen.isEmpty() ? nullptr : chosen.front();
}

void PairListRoom::RefreshHotKeyList() {
  QListWidget* list = p_.ui.pairList;
  // This deletes the items, so a QListWidgetItem pointer kept from before the refresh is no longer
  // valid.
  list->clear();
  const bool autoload = p_.ui.AutoloadingCheckbox->isChecked();
  for (int cam = 0; cam < p_.cameras.GetCameraCount(); ++cam) {
    std::vector<std::string> names;
    // A camera whose profiles cannot be listed is left out, and the others still get their
    // entries.
    if (!p_.store.GetAllProfilesForCam(cam, names)) continue;
    // The autoload lookup goes by this identity, while the label serves for display.
    const std::string camera = p_.cameras.GetCameraIdentity(cam, 1);
    // The camera list's text, which tells twins apart.
    const std::string label = p_.cameras.GetCameraLabel(cam);
    // Read once per camera, not once per profile.
    const std::string autoloaded = autoload ? p_.autoloadProfileOf(camera) : std::string();
    for (const std::string& profile : names) {
      auto* entry = new QListWidgetItem(QString::fromStdString(label + " - " + profile));
      entry->setData(kCameraRole, QString::fromStdString(camera));
      entry->setData(kCameraLabelRole, QString::fromStdString(label));
      entry->setData(kProfileRole, QString::fromStdString(profile));
      SetMarked(entry, autoload && !autoloaded.empty() && autoloaded == profile);
      // The list owns the entry from here on. Its data was set beforehand, so filling it in raised
      // no change signals.
      list->addItem(entry);
    }
  }
  // Once every entry is listed: what an entry's detail is can depend on the others.
  if (!decorator_) return;
  // The loop goes by index, so a decorator that added or removed entries in Decorate would shift
  // the ones still to come.
  decorator_->BeginRefresh();
  for (int i = 0; i < list->count(); ++i) decorator_->Decorate(*list->item(i));
  decorator_->EndRefresh();
}

void PairListRoom::PrepareMenu() {
  QListWidgetItem* entry = Selected();
  const bool autoload = p_.ui.AutoloadingCheckbox->isChecked();
  const bool marked = Marked(entry);
  // Whether there is a hotkey is judged by the detail text alone, so the code that writes it must
  // use exactly these words for "none". A refused hotkey counts as one and can be removed.
  const bool hasHotkey =
      entry && !Detail(entry).isEmpty() && Detail(entry) != QStringLiteral("Hotkey not assigned");
  p_.ui.removeHotkeyAction->setEnabled(entry && hasHotkey);
  p_.ui.assignHotkeyAction->setEnabled(entry && !hasHotkey);
  p_.ui.makeAutostartAction->setEnabled(entry && !marked && autoload);
  p_.ui.removeAutostartAction->setEnabled(entry && marked && autoload);
}

// The entry must become current before PrepareMenu, which works from the selection. A click on
// empty space leaves the selection alone, and the menu then applies to the entry chosen earlier.
void PairListRoom::OpenMenu(const QPoint& at) {
  QListWidget* list = p_.ui.pairList;
  // A right click chooses the entry under the mouse, as lists do on the desktop.
  if (QListWidgetItem* under = list->itemAt(at)) list->setCurrentItem(under);
  PrepareMenu();
  p_.ui.pairListMenu->popup(list->viewport()->mapToGlobal(at));
}

}  // namespace lumora::desktop
