#include "desktop/program/qt_message_presenter.h"

#include <QInputDialog>
#include <QMessageBox>

#include "desktop/program/app_identity.h"

namespace lumora::desktop {
namespace {

// The texts carry Windows line breaks; Qt wants plain ones.
QString Text(const std::string& s) {
  return QString::fromStdString(s).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QString Title() {
  return QString::fromUtf8(kProgramTitle.data(), static_cast<int>(kProgramTitle.size()));
}

}  // namespace

void QtMessagePresenter::ShowMessage(const std::string& text) {
  QMessageBox::warning(parent_, Title(), Text(text));
}

void QtMessagePresenter::ShowNote(const std::string& text) {
  QMessageBox::information(parent_, Title(), Text(text));
}

void QtMessagePresenter::ShowCritical(const std::string& text) {
  QMessageBox::critical(parent_, Title(), Text(text));
}

Answer QtMessagePresenter::AskYesNo(const std::string& text) {
  const auto button = QMessageBox::question(parent_, Title(), Text(text),
                                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
  if (button == QMessageBox::Yes) return Answer::Yes;
  if (button == QMessageBox::No) return Answer::No;
  return Answer::Other;
}

std::optional<std::string> QtMessagePresenter::InputBox(const std::string& caption,
                                                        const std::string& prompt,
                                                        const std::string& defaultText) {
  bool ok = false;
  const QString answer = QInputDialog::getText(parent_, Text(caption), Text(prompt),
                                               QLineEdit::Normal, Text(defaultText), &ok);
  if (!ok) return std::nullopt;
  return answer.toStdString();
}

}  // namespace lumora::desktop
