// Entry of the tests of the windowed program's widgets: one QApplication for
// all of them (on the offscreen platform that CTest sets, with the tests'
// own fonts), none for listing, and the start-up registrations the program
// makes.
#include <QApplication>

#include <gtest/gtest.h>

#include "controls/ExtEdit.h"
#include "tests/TestFonts.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  UseTestFonts();
  QApplication app(argc, argv);
  RegisterEditKeyTests();
  return RUN_ALL_TESTS();
}
