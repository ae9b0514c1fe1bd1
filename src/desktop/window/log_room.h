// The log panel floating over the main window: time-stamped lines for the user, the help text
// of F1, and showing, hiding and dragging the panel.
#pragma once

#include <QObject>
#include <QPointF>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "desktop/window/form_controls.h"

namespace lumora::desktop {

class LogRoom : public QObject {
  Q_OBJECT
 public:
  // `documentsFolder` holds the example profile of the help text.
  LogRoom(FormControls& ui, std::filesystem::path documentsFolder);

  // One line: "HH:MM:SS.mmm text"; the panel scrolls to the end.
  void SetLastmessage(std::string_view txt);
  // Also hands every time-stamped line to `mirror` (a run without a display prints them).
  void SetMirror(std::function<void(const std::string&)> mirror) { mirror_ = std::move(mirror); }

  void ShowPanel();
  void HidePanel();
  bool PanelVisible() const;
  void LogButtonClick();
  void CloseLogButtonClick() { HidePanel(); }
  // F1: shows the panel and appends the help text as it is.
  void AppendHelp();
  // Dragging by the title strip; positions in panel coordinates.
  void LogPanelMouseDown(QPointF at);
  void LogPanelMouseMove(QPointF at);
  void LogPanelMouseUp();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Append(const QString& line);

  FormControls& ui_;
  std::filesystem::path documentsFolder_;
  std::function<void(const std::string&)> mirror_;
  bool LogPanelMoving = false;
  float CutStartX = 0;
  float CutStartY = 0;
};

}  // namespace lumora::desktop
