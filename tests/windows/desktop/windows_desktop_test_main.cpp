// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop tool's Windows parts in one process under Wine: one QApplication on Qt's Windows
// platform, whose event loop dispatches the hidden windows' messages as the program's does.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
