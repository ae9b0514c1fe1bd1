/*
 * Lets the user rename row captions and option labels through one popup menu that they all share.
 * The constructor pairs each caption with the controls that open the menu for it; a context menu
 * request stores the caption in candidate_ before the menu appears, and both menu actions then
 * work on that stored caption. Either action ends in SetTextOf, which also renews the names of the
 * row controls. The form's controls must exist before this object is built, because it connects to
 * them and reads the options' texts.
 */
#include "desktop/rows/caption_menu_room.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QToolButton>

#include "desktop/widgets/caption_label.h"
#include "desktop/window/row_names.h"

namespace lumora::desktop {
namespace {

const QString kCaptionSuffix = QStringLiteral("Label_classic");

// The feature name of a row caption ("BacklightCompensationLabel_classic" gives
// "BacklightCompensation"); an option's whole name.
QString BaseName(const QWidget* caption) {
  const QString name = caption->objectName();
  const qsizetype at = name.indexOf(kCaptionSuffix, 0, Qt::CaseInsensitive);
  return at < 0 ? name : name.left(at);
}

// Captions are either labels or buttons (check boxes included); another kind of widget gives an
// empty text.
QString TextOf(const QWidget* w) {
  if (auto* label = qobject_cast<const QLabel*>(w)) return label->text();
  if (auto* button = qobject_cast<const QAbstractButton*>(w)) return button->text();
  return {};
}

void SetTextOf(FormControls& ui, QWidget* w, const QString& text) {
  if (auto* label = qobject_cast<QLabel*>(w)) label->setText(text);
  if (auto* button = qobject_cast<QAbstractButton*>(w)) button->setText(text);
  // The row's controls are named after their caption.
  NameRowControls(ui);
}

}  // namespace

CaptionMenuRoom::CaptionMenuRoom(FormControls& ui, MessagePresenter& messages)
    : ui_(ui), messages_(messages), menu_(new QMenu(ui.Form)) {
  menu_->setObjectName(kCaptionMenuObjectName);
  connect(menu_->addAction("Relabel"), &QAction::triggered, this, [this] { RelabelClick(); });
  menu_->addSeparator();
  connect(menu_->addAction("Original"), &QAction::triggered, this, [this] { OriginalClick(); });

  for (int f = 1; f <= model::kRowFeatureCount; ++f) {
    const SettingsRow& row = ui_.Row(f);
    // The casts give the braced list a single element type, since the controls of a row are of
    // different classes.
    for (QWidget* opener : {static_cast<QWidget*>(row.Label), static_cast<QWidget*>(row.TrackBar),
                            static_cast<QWidget*>(row.Auto), static_cast<QWidget*>(row.Lock)})
      Offer(row.Label, opener);
  }
  Offer(ui_.FrequencyLabel_classic, ui_.FrequencyLabel_classic);
  Offer(ui_.FrequencyLabel_classic, ui_.Frequency_Lock);
  Offer(ui_.LowLightCompensationLabel_classic, ui_.LowLightCompensationLabel_classic);
  Offer(ui_.LowLightCompensationLabel_classic, ui_.LowLightCompensation_Classic);
  Offer(ui_.LowLightCompensationLabel_classic, ui_.LowLightCompensation_Lock);
  for (QWidget* option :
       {static_cast<QWidget*>(ui_.TrackingCheckBox), static_cast<QWidget*>(ui_.SmoothingLabel),
        static_cast<QWidget*>(ui_.StartWithWindowsCheckBox),
        static_cast<QWidget*>(ui_.StartIntoTrayCheckBox),
        static_cast<QWidget*>(ui_.SendToTrayOnExitCheckBox),
        static_cast<QWidget*>(ui_.MonitorUSBCheckBox),
        static_cast<QWidget*>(ui_.AutoloadingCheckbox),
        static_cast<QWidget*>(ui_.ShowLogAfterAutoloadCheckBox)}) {
    // Read before the menu can change anything, so OriginalClick has the starting text to go back
    // to.
    optionTexts_.insert(option, TextOf(option));
    Offer(option, option);
  }
}

void CaptionMenuRoom::Offer(QWidget* caption, QWidget* opener) {
  // Qt emits customContextMenuRequested only under this policy.
  opener->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(opener, &QWidget::customContextMenuRequested, this, [this, caption, opener](QPoint at) {
    candidate_ = caption;
    // The position is relative to the opener, while popup() wants screen coordinates. popup()
    // returns at once, so candidate_ has to stay set until an action is triggered.
    menu_->popup(opener->mapToGlobal(at));
  });
}

std::string CaptionMenuRoom::RenameCandidate() const {
  // candidate_ is empty before the first opening and turns null by itself if its widget is
  // destroyed.
  return candidate_ ? candidate_->objectName().toStdString() : std::string();
}

void CaptionMenuRoom::RelabelClick() {
  // Kept in a local because the input box runs its own event loop: the answer goes to the caption
  // the question named, even if candidate_ changes meanwhile.
  QWidget* caption = candidate_;
  if (!caption) return;
  const std::optional<std::string> answer =
      messages_.InputBox("Change label for " + BaseName(caption).toStdString(),
                         "Please Enter your label", TextOf(caption).toStdString());
  if (!answer) return;
  // One line of plain text, whatever was typed or pasted: the settings file keeps it on one line.
  SetTextOf(ui_, caption, OneLineCaption(QString::fromStdString(*answer)));
}

void CaptionMenuRoom::OriginalClick() {
  QWidget* caption = candidate_;
  if (!caption) return;
  // An option has no feature name; an empty text would leave a box nobody can tell apart.
  const auto option = optionTexts_.constFind(caption);
  // Only options are in the table, so a row caption falls through to its feature name.
  SetTextOf(ui_, caption, option != optionTexts_.constEnd() ? *option : BaseName(caption));
}

}  // namespace lumora::desktop
