#pragma once
// One QApplication for a widget test program (gtest_main does not make one), and a temporary
// data folder that TARV_DATA_DIR points at for the test's lifetime.

#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>

inline QApplication& TestApp() {
  static int argc = 1;
  static char name[] = "tarv_tests";
  static char* argv[] = {name, nullptr};
  // CTest's environment for QT tests may not reach the program; default to offscreen here.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

class TTempDataFolder {
 public:
  TTempDataFolder() {
    TestApp();
    setenv("TARV_DATA_DIR", fDir.path().toLocal8Bit().constData(), 1);
  }
  ~TTempDataFolder() { unsetenv("TARV_DATA_DIR"); }
  QString Path() const { return fDir.path() + "/"; }

 private:
  QTemporaryDir fDir;
};
