// Against a server started by scripts/server-up (HTTPS with its own certificate, the settings it
// wrote into the data folder): set REGATTA_UI_LIVE_DATA_DIR to that data folder. Skipped
// otherwise.
#include <QDateTime>

#include "regatta_ui_fixture.h"

TEST(RegattaLiveServer, RegistersAndLogsInOverHttps) {
  const QString live = qEnvironmentVariable("REGATTA_UI_LIVE_DATA_DIR");
  if (live.isEmpty()) GTEST_SKIP() << "REGATTA_UI_LIVE_DATA_DIR not set";
  TestApp();
  QTemporaryDir state;
  setenv("TARV_DATA_DIR", live.toLocal8Bit().constData(), 1);
  TFormTARVAccount w;
  unsetenv("TARV_DATA_DIR");
  w.fPlayTimer->stop();
  ASSERT_TRUE(w.RegattaSettings().fUseHttps);
  ASSERT_FALSE(w.RegattaSettings().fCACertFile.empty());
  w.fShowError = [](const QString& m) { ADD_FAILURE() << m.toStdString(); };
  TRecordingHost host;
  w.SetHost(&host);
  const QString boat = "Live" + QString::number(QDateTime::currentSecsSinceEpoch());
  FillRegistration(w, boat);
  w.RegisterBoat();
  ASSERT_TRUE(WaitIdle(w));
  EXPECT_TRUE(w.memoRegistration->toPlainText().contains("Registration ok"))
      << w.memoRegistration->toPlainText().toStdString();
  w.DoLogin();
  ASSERT_TRUE(WaitIdle(w));
  EXPECT_TRUE(w.getIsLogged()) << LogText(w).toStdString();
  w.PlayTimerTick();
  ASSERT_TRUE(WaitIdle(w));
  EXPECT_TRUE(LogText(w).contains("winds ok!")) << LogText(w).toStdString();
  float tws = 0, twd = 0;
  EXPECT_TRUE(w.getCurrentWind(tws, twd));
  w.edLoginPW->clear();  // nothing of this run is kept in the live data folder's state
  w.StateBox = nullptr;
}
