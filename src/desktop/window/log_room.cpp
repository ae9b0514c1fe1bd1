#include "desktop/window/log_room.h"

#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QToolButton>

#include "desktop/window/help_text.h"
#include "desktop/window/log_panel_drag.h"
#include "platform/log_line.h"

namespace lumora::desktop {

LogRoom::LogRoom(FormControls& ui, std::filesystem::path documentsFolder)
    : ui_(ui), documentsFolder_(std::move(documentsFolder)) {
  ui_.LogPanel->installEventFilter(this);
  connect(ui_.LogButton, &QToolButton::clicked, this, [this] { LogButtonClick(); });
  connect(ui_.closeLogButton, &QToolButton::clicked, this, [this] { CloseLogButtonClick(); });
}

void LogRoom::Append(const QString& line) {
  ui_.LogMemo->appendPlainText(line);
  ui_.LogMemo->verticalScrollBar()->setValue(ui_.LogMemo->verticalScrollBar()->maximum());
}

void LogRoom::SetLastmessage(std::string_view txt) {
  const std::string line = platform::FormatLogLine(txt);
  Append(QString::fromStdString(line));
  if (mirror_) mirror_(line);
}

void LogRoom::ShowPanel() {
  ui_.LogPanel->show();
  ui_.LogPanel->raise();
}

void LogRoom::HidePanel() {
  ui_.LogPanel->hide();
}

bool LogRoom::PanelVisible() const {
  return !ui_.LogPanel->isHidden();
}

void LogRoom::LogButtonClick() {
  if (PanelVisible())
    HidePanel();
  else
    ShowPanel();
}

void LogRoom::AppendHelp() {
  if (!PanelVisible()) ShowPanel();
  for (const std::string& line : HelpMemoLines(documentsFolder_))
    Append(QString::fromStdString(line));
}

void LogRoom::LogPanelMouseDown(QPointF at) {
  LogPanelMoving = true;
  CutStartX = static_cast<float>(at.x());
  CutStartY = static_cast<float>(at.y());
  ui_.LogPanel->grabMouse();
}

void LogRoom::LogPanelMouseMove(QPointF at) {
  if (!LogPanelMoving) return;
  const QWidget* form = ui_.Form;
  const PanelPosition next =
      NextLogPanelPosition({ui_.LogPanel->x(), ui_.LogPanel->y()}, ui_.LogPanel->width(),
                           static_cast<int>(at.x() - CutStartX),
                           static_cast<int>(at.y() - CutStartY), form->width(), form->height());
  ui_.LogPanel->move(next.Left, next.Top);
}

void LogRoom::LogPanelMouseUp() {
  LogPanelMoving = false;
  ui_.LogPanel->releaseMouse();
}

bool LogRoom::eventFilter(QObject* watched, QEvent* event) {
  if (watched != ui_.LogPanel) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (e->button() != Qt::LeftButton) return false;
      LogPanelMouseDown(e->position());
      return true;
    }
    case QEvent::MouseMove:
      if (!LogPanelMoving) return false;
      LogPanelMouseMove(static_cast<QMouseEvent*>(event)->position());
      return true;
    case QEvent::MouseButtonRelease:
      if (!LogPanelMoving) return false;
      LogPanelMouseUp();
      return true;
    default:
      return false;
  }
}

}  // namespace lumora::desktop
