// The regatta window's kept fields are on disk a moment after they change, not only at quit: a
// program killed after a login comes back logged in. The password is never stored in the clear.
#include <QDirIterator>
#include <QFile>
#include <QTest>

#include "regatta_ui_fixture.h"

TEST_F(RegattaWindowTest, TheLoginIsOnDiskSecondsAfterItWasTypedAndNeverInTheClear) {
  const QString password = "s3cret-Pw";
  auto a = NewWindow();
  QTest::keyClicks(a->edLoginBoatname, "Tarvik");
  QTest::keyClicks(a->edLoginPW, password);
  const QString stateFile = fDir.filePath("state.ini");
  auto stored = [&] {
    QFile f(stateFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  // The first window is never closed: what a second one reads is what a kill would leave.
  ASSERT_TRUE(QTest::qWaitFor([&] { return stored().contains("Tarvik"); },
                              TFormTARVAccount::kStateSaveDelayMs + 3000));
  QDirIterator files(fDir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    QFile f(files.next());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    const QByteArray bytes = f.readAll();
    EXPECT_FALSE(bytes.contains(password.toUtf8())) << f.fileName().toStdString();
    EXPECT_FALSE(bytes.contains(password.toUtf8().toBase64())) << f.fileName().toStdString();
  }
  auto b = NewWindow();
  EXPECT_EQ(b->edLoginBoatname->text(), "Tarvik");
  EXPECT_EQ(b->edLoginPW->text(), password);
}
