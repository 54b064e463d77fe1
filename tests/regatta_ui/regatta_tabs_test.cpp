// Every tab of the regatta window drawn offscreen after a real session: each must draw its own
// content. With REGATTA_UI_SHOTS naming a folder the pictures are written there as PNG files.
#include <QDir>
#include <QImage>

#include "regatta_ui_fixture.h"

namespace {
// The number of distinct colours in a picture (a blank or half-drawn tab has very few).
int Colours(const QImage& img) {
  QSet<QRgb> seen;
  for (int y = 0; y < img.height(); y += 2)
    for (int x = 0; x < img.width(); x += 2) seen.insert(img.pixel(x, y));
  return seen.size();
}
}  // namespace

TEST_F(RegattaWindowTest, EveryTabDrawsItsContent) {
  OtherBoat("Rival");
  auto w = NewWindow();
  w->resize(351, 624);
  FillRegistration(*w, "Tarvik");
  w->RegisterBoat();
  ASSERT_TRUE(WaitIdle(*w));
  w->DoLogin();
  ASSERT_TRUE(WaitIdle(*w));
  Tick(*w);
  w->RequestRacesAndVenues();
  ASSERT_TRUE(WaitIdle(*w));
  ASSERT_GT(w->lbVenues->count(), 0);
  w->lbVenues->setCurrentRow(0);
  w->ClickEnroll();
  ASSERT_TRUE(WaitIdle(*w));
  Get(BuildEnrollRequest(fSettings, "Rival", w->fRegattaVenues[0].fName));
  Tick(*w, 61);
  w->CurrentWindClick();
  w->show();

  const QString shots = qEnvironmentVariable("REGATTA_UI_SHOTS");
  struct Shot {
    TFormTARVAccount::TTab tab;
    const char* name;
    bool ranking;
  } tabs[] = {{TFormTARVAccount::tabRegistration, "registration", false},
              {TFormTARVAccount::tabLogin, "login", false},
              {TFormTARVAccount::tabMessages, "messages", false},
              {TFormTARVAccount::tabRegattas, "regattas", false},
              {TFormTARVAccount::tabRegattas, "ranking", true},
              {TFormTARVAccount::tabAbout, "about", false}};
  std::set<QByteArray> different;
  for (const Shot& s : tabs) {
    w->SelectTab(s.tab);
    if (s.ranking) {
      w->ClickTrophy();
      ASSERT_TRUE(WaitIdle(*w));
      ASSERT_GT(w->lbRanking->count(), 0);
    }
    QCoreApplication::processEvents();
    const QImage img = w->grab().toImage();
    EXPECT_EQ(img.size(), QSize(351, 624));
    EXPECT_GT(Colours(img), 8) << s.name;
    different.insert(QByteArray(reinterpret_cast<const char*>(img.constBits()), img.sizeInBytes()));
    if (!shots.isEmpty()) img.save(QDir(shots).filePath(QString("regatta_%1.png").arg(s.name)));
  }
  EXPECT_EQ(different.size(), 6u) << "each tab draws something of its own";
  w->hide();
}
