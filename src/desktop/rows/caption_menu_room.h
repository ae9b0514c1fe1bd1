// The captions' popup menu: "Relabel" asks for a caption of the user's own, "Original" gives a
// row back its feature name. Row captions are kept for all cameras with the settings; the
// options panel's labels can be renamed too, for this run.
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <string>

#include "desktop/program/message_presenter.h"
#include "desktop/window/form_controls.h"

class QMenu;

namespace lumora::desktop {

class CaptionMenuRoom : public QObject {
  Q_OBJECT
 public:
  CaptionMenuRoom(FormControls& ui, MessagePresenter& messages);

  // The menu shown over a caption by a right click or the keyboard's menu key.
  QMenu* Menu() const { return menu_; }
  // The caption the menu acts on: the one it was opened over.
  std::string RenameCandidate() const;

  // "Relabel": the presenter's input box; cancelling keeps the caption.
  void RelabelClick();
  // "Original": a row caption becomes its feature name, an option its built-in text.
  void OriginalClick();

 private:
  // `caption` carries the menu; `opener` is the control the user pointed at (the caption or,
  // for a row, any control of it, so that the menu key reaches the caption from the keyboard).
  void Offer(QWidget* caption, QWidget* opener);

  FormControls& ui_;
  MessagePresenter& messages_;
  QMenu* menu_;
  QPointer<QWidget> candidate_;
  QHash<QWidget*, QString> optionTexts_;  // the options' built-in texts
};

}  // namespace lumora::desktop
