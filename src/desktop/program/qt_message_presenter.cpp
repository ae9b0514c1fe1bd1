#include "desktop/program/qt_message_presenter.h"

#include <QApplication>
#include <QFileDialog>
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

std::optional<std::string> QtMessagePresenter::AskPictureFileName(
    const std::string& caption, const std::string& suggestedPath) {
  // Over the window it was asked from (the preview), else over the main window.
  QWidget* over = QApplication::activeWindow() ? QApplication::activeWindow() : parent_;
  const QString chosen =
      QFileDialog::getSaveFileName(over, Text(caption), QString::fromStdString(suggestedPath),
                                   QStringLiteral("PNG or JPEG picture (*.png *.jpg *.jpeg)"));
  if (chosen.isEmpty()) return std::nullopt;
  return chosen.toStdString();
}

}  // namespace lumora::desktop
