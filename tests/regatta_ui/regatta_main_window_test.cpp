// The regatta window inside the program: the real main window as its host, the boat crossing a
// coin gate in the physics world and the coins paid once.
#include <QImage>
#include <cmath>
#include <QPainter>

#include "app/form_sailboat_app.h"
#include "app/main_window_regatta_host.h"
#include "regatta_ui_fixture.h"
#include "app/chart_window/form_carta_tolvar.h"

TEST_F(RegattaWindowTest, BoatCrossesACoinGateInThePhysicsWorld) {
  Get(BuildRegBoatRequest(fSettings, "Ana", "Lima", "ana@example.org", "secret1", "Fisica",
                          "Santos"));
  auto regatta = NewWindow();
  TFormCartaTolvar carta;
  carta.fChartFolder = fDir.path() + "/";
  TFormSailboatApp form(regatta.get(), &carta);
  TMainWindowRegattaHost host(form);
  regatta->SetHost(&host);
  form.resize(1280, 800);
  form.FormActivate();
  EXPECT_TRUE(regatta->fRegistrationTimer->isActive()) << "a first start opens registration";
  auto frames = [&](int n) {
    QImage img(form.PaintBox()->size(), QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < n; ++i) {
      fClock.AdvanceSeconds(1.0 / 30);
      form.CadencerProgress(1.0 / 30, 0);
      QPainter p(&img);
      form.paintboxSailboatPaint(p);
    }
  };

  regatta->edLoginBoatname->setText("Fisica");
  regatta->edLoginPW->setText("secret1");
  regatta->DoLogin();
  ASSERT_TRUE(WaitIdle(*regatta));
  ASSERT_TRUE(regatta->getIsLogged()) << LogText(*regatta).toStdString();
  double lat = 0, lon = 0, sog, cap, tws, twd, twa;
  int sail;
  host.importBoatVars(lat, lon, sog, cap, tws, twd, twa, sail);
  EXPECT_NEAR(lat, -23.98, 0.3) << "the login put the boat at its last position (Santos)";
  EXPECT_EQ(form.ToolBar()->BoatNameLabel()->text(), "Fisica");
  Tick(*regatta);  // winds and gates
  ASSERT_FALSE(regatta->fGates.empty());
  // The boat sails with the server's wind from the main window's next wind update.
  float serverTWS = 0, serverTWD = 0;
  ASSERT_TRUE(regatta->getCurrentWind(serverTWS, serverTWD)) << LogText(*regatta).toStdString();
  host.doUpdateWindFromTARV();
  EXPECT_GT(serverTWS, 0);
  EXPECT_NEAR(form.Scene()->m_TWD, serverTWD * M_PI / 180, 1e-4);
  const TGate coin = regatta->fGates.front();

  // The boat sails to the gate (ten minutes later), reports there and asks for the gates again,
  // so that their bodies are placed around its new reference.
  fClock.AdvanceSeconds(600);
  host.setBoatLatLon(coin.fLat, coin.fLon);
  regatta->SendPositionReport();
  ASSERT_TRUE(WaitIdle(*regatta));
  ASSERT_TRUE(LogText(*regatta).contains("point saved")) << LogText(*regatta).toStdString();
  ASSERT_TRUE(regatta->RequestGates());
  ASSERT_TRUE(WaitIdle(*regatta));

  const int coinsBefore = form.Session().Coins();
  for (int i = 0; i < 10; ++i) {
    frames(15);
    ASSERT_TRUE(WaitIdle(*regatta));
  }
  const QString log = LogText(*regatta);
  EXPECT_EQ(log.count("coins received"), 1) << log.toStdString();
  EXPECT_FALSE(log.contains("gate already crossed")) << "the scene sends a crossing once";
  frames(30);
  EXPECT_GT(form.Session().Coins(), coinsBefore);
  WaitIdle(*regatta);
}
