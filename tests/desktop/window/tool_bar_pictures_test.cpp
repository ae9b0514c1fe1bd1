// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures of the window's buttons stand out from what they are drawn on, under a light and
// a dark theme: where the desktop's icon theme lacks a picture the window draws its own, in the
// theme's text colour, and a disabled button's picture in the theme's disabled colour.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>
#include <vector>

#include "window_fixture.h"

namespace lumora::testing {
namespace {

double Luminance(QColor c) {
  auto channel = [](int v) {
    const double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// The contrast ratio of two colours, 1 (the same) to 21 (black on white).
double Contrast(QColor a, QColor b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What a button is drawn on: the colour most of its picture shows (the window behind a flat
// button, the face of a push button).
QColor Background(QAbstractButton* button) {
  const QImage picture = button->grab().toImage();
  std::map<QRgb, int> counts;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) ++counts[picture.pixel(x, y) | 0xff000000];
  return QColor(std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                  return a.second < b.second;
                })->first);
}

// How far a picture stands out from `background`: the contrast that at least a dozen of its
// pixels reach (a few stray edge pixels do not make a picture visible).
double PictureContrast(const QIcon& icon, QSize size, QIcon::Mode mode, QColor background) {
  QImage canvas(size, QImage::Format_RGB32);
  canvas.fill(background);
  QPainter painter(&canvas);
  painter.drawPixmap(0, 0, icon.pixmap(size, mode));
  painter.end();
  std::vector<double> contrasts;
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < canvas.width(); ++x)
      contrasts.push_back(Contrast(canvas.pixelColor(x, y), background));
  std::sort(contrasts.rbegin(), contrasts.rend());
  return contrasts.size() >= 12 ? contrasts[11] : 1.0;
}

QPalette DarkPalette() {
  QPalette p = QApplication::style()->standardPalette();
  const QColor window(49, 54, 59), base(35, 38, 41), text(252, 252, 252), soft(110, 116, 122);
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    p.setColor(group, QPalette::Window, window);
    p.setColor(group, QPalette::Button, window);
    p.setColor(group, QPalette::Base, base);
    p.setColor(group, QPalette::WindowText, text);
    p.setColor(group, QPalette::ButtonText, text);
    p.setColor(group, QPalette::Text, text);
  }
  p.setColor(QPalette::Disabled, QPalette::Window, window);
  p.setColor(QPalette::Disabled, QPalette::Button, window);
  p.setColor(QPalette::Disabled, QPalette::Base, base);
  for (const QPalette::ColorRole role :
       {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
    p.setColor(QPalette::Disabled, role, soft);
  return p;
}

struct ThemeCase {
  const char* name;
  bool dark;
};

class ToolBarPictures : public ::testing::TestWithParam<ThemeCase> {
 protected:
  void SetUp() override {
    palette_ = QApplication::palette();
    themeName_ = QIcon::themeName();
    // No icon theme: every picture is the window's own or the style's.
    QIcon::setThemeName("no-such-theme");
    QApplication::setPalette(GetParam().dark ? DarkPalette()
                                             : QApplication::style()->standardPalette());
  }
  void TearDown() override {
    QApplication::setPalette(palette_);
    QIcon::setThemeName(themeName_);
  }

  // The buttons of the tool bar, the profile bar and the strip below the rows.
  static std::vector<QAbstractButton*> Buttons(desktop::FormControls& ui) {
    std::vector<QAbstractButton*> buttons;
    for (QWidget* bar : {ui.TopBar, ui.profileBar, ui.toolButtonsStrip})
      for (QAbstractButton* b : bar->findChildren<QAbstractButton*>())
        if (!b->icon().isNull()) buttons.push_back(b);
    return buttons;
  }

  QPalette palette_;
  QString themeName_;
};

TEST_P(ToolBarPictures, StandOutFromTheirBackgroundAndLookDisabledWhenDisabled) {
  WindowFixture w(SimCameras::Demo());
  w.Start();
  const std::vector<QAbstractButton*> buttons = Buttons(w.Ui());
  ASSERT_GE(buttons.size(), 17u);
  std::ostringstream figures;
  figures << std::fixed << std::setprecision(2);
  for (QAbstractButton* button : buttons) {
    const std::string name = button->objectName().toStdString();
    const bool wasEnabled = button->isEnabled();
    button->setEnabled(true);
    const QColor back = Background(button);
    const double enabled = PictureContrast(button->icon(), button->iconSize(), QIcon::Normal, back);
    button->setEnabled(false);
    const QColor disabledBack = Background(button);
    const double disabled =
        PictureContrast(button->icon(), button->iconSize(), QIcon::Disabled, disabledBack);
    button->setEnabled(wasEnabled);
    figures << name << " " << enabled << " (disabled " << disabled << "); ";
    // 3:1, what a picture that carries meaning needs to be seen.
    EXPECT_GE(enabled, 3.0) << name;
    // Disabled: still there, but plainly weaker (a theme's disabled text is faint by design).
    EXPECT_GE(disabled, 1.05) << name;
    EXPECT_LT(disabled, enabled * 0.8) << name;
  }
  std::cout << GetParam().name << " contrast of each picture: " << figures.str() << "\n";
}

INSTANTIATE_TEST_SUITE_P(Themes, ToolBarPictures,
                         ::testing::Values(ThemeCase{"OnALightTheme", false},
                                           ThemeCase{"OnADarkTheme", true}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace lumora::testing
