#include "util/state_box.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTimeEdit>
#include <QToolButton>

#include "qt_test_app.h"

namespace {

// A window with one control of every kind the box knows, and a box listing them all.
struct TStateWindow {
  QWidget form;
  QLineEdit* ed;
  QLineEdit* pw;
  QCheckBox* cb;
  TSwitch* sw;
  TCalloutPanel* panel;
  QToolButton* speed;
  QRadioButton* radio;
  QListWidget* list;
  QComboBox* combo;
  QComboBox* comboEdit;
  QSlider* track;
  QDateEdit* date;
  QTimeEdit* time;
  QPlainTextEdit* memo;
  TfmxStateBox* box;
  int switchCalls = 0;

  explicit TStateWindow(const QString& name) {
    form.setObjectName(name);
    auto add = [&](auto* w, const char* n) {
      w->setObjectName(n);
      return w;
    };
    ed = add(new QLineEdit(&form), "edName");
    pw = add(new QLineEdit(&form), "edLoginPW");
    cb = add(new QCheckBox(&form), "cbWake");
    sw = add(new TSwitch(&form), "swSounds");
    sw->OnSwitch = [this](TSwitch*) { ++switchCalls; };
    panel = add(new TCalloutPanel(&form), "calloutHelp");
    speed = add(new QToolButton(&form), "sbPin");
    speed->setCheckable(true);
    radio = add(new QRadioButton(&form), "rbRealTime");
    list = add(new QListWidget(&form), "lbSails");
    list->addItems({"Jib", "Genoa", "Spi"});
    combo = add(new QComboBox(&form), "comboDensity");
    combo->addItems({"low", "mid", "high"});
    comboEdit = add(new QComboBox(&form), "comboEditHost");
    comboEdit->setEditable(true);
    track = add(new QSlider(&form), "trackbarMainSheet");
    track->setRange(0, 100);
    date = add(new QDateEdit(&form), "calStart");
    time = add(new QTimeEdit(&form), "timeStart");
    memo = add(new QPlainTextEdit(&form), "memoNotes");
    box = new TfmxStateBox(&form);
    box->Loaded();
    box->SetCompList({"edName", "edLoginPW*", "cbWake", "swSounds", "calloutHelp", "sbPin",
                      "rbRealTime", "lbSails", "comboDensity", "comboEditHost", "trackbarMainSheet",
                      "calStart", "timeStart", "memoNotes"});
  }
};

QString IniText(const QString& path) {
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  return QString::fromUtf8(f.readAll());
}

}  // namespace

TEST(StateBox, EveryControlKindRoundTripsThroughTheDataFolderIni) {
  TTempDataFolder data;
  {
    TStateWindow w("FormSailboatApp");
    EXPECT_EQ(w.box->IniFileName(), data.Path() + "state.ini");
    w.ed->setText("Tarvik = bay; [x]");
    w.pw->setText("s3cret pw");
    w.cb->setChecked(true);
    w.sw->setChecked(true);
    w.panel->setVisible(true);
    w.speed->setChecked(true);
    w.radio->setChecked(true);
    w.list->setCurrentRow(2);
    w.combo->setCurrentIndex(1);
    w.comboEdit->setCurrentText("regatta.example:8080");
    w.track->setValue(73);
    w.date->setDate(QDate(2024, 2, 29));
    w.time->setTime(QTime(13, 45, 30));
    w.memo->setPlainText("first\nsecond\n");
    w.box->WriteStateToIni();
  }
  TStateWindow r("FormSailboatApp");
  r.box->ReadStateFromIni();
  EXPECT_EQ(r.ed->text(), "Tarvik = bay; [x]");
  EXPECT_EQ(r.pw->text(), "s3cret pw");
  EXPECT_TRUE(r.cb->isChecked());
  EXPECT_TRUE(r.sw->isChecked());
  EXPECT_EQ(r.switchCalls, 1);  // restored from off to on: the handler runs once
  EXPECT_FALSE(r.panel->isHidden());
  EXPECT_TRUE(r.speed->isChecked());
  EXPECT_TRUE(r.radio->isChecked());
  EXPECT_EQ(r.list->currentRow(), 2);
  EXPECT_EQ(r.combo->currentIndex(), 1);
  EXPECT_EQ(r.comboEdit->currentText(), "regatta.example:8080");
  EXPECT_EQ(r.track->value(), 73);
  EXPECT_EQ(r.date->date(), QDate(2024, 2, 29));
  EXPECT_EQ(r.time->time(), QTime(13, 45, 30));
  EXPECT_EQ(r.memo->toPlainText(), "first\nsecond\n");

  const QString text = IniText(data.Path() + "state.ini");
  EXPECT_TRUE(text.contains("[FormSailboatApp_State]"));
  EXPECT_TRUE(text.contains("cbWake=1"));
  EXPECT_TRUE(text.contains("trackbarMainSheet=73"));
  EXPECT_TRUE(text.contains("calStart=45351"));  // 2024-02-29 in days since 1899-12-30
  EXPECT_TRUE(text.contains("memoNotesCount=3"));
  EXPECT_FALSE(text.contains("s3cret"));
  EXPECT_FALSE(text.contains(QString::fromLatin1(QByteArray("s3cret pw").toBase64())));
}

TEST(StateBox, PasswordIsEncryptedUnderAPrivateKeyAndTheBase64FormIsRestoredProtected) {
  TTempDataFolder data;
  {
    QSettings ini(data.Path() + "state.ini", QSettings::IniFormat);
    ini.setValue("FormTARVAccount_State/edLoginPW",
                 QString::fromLatin1(QByteArray("old pw").toBase64()));
  }
  TStateWindow w("FormTARVAccount");
  w.box->ReadStateFromIni();
  EXPECT_EQ(w.pw->text(), "old pw");
  w.box->WriteStateToIni();
  const QString stored = QSettings(data.Path() + "state.ini", QSettings::IniFormat)
                             .value("FormTARVAccount_State/edLoginPW")
                             .toString();
  EXPECT_TRUE(stored.startsWith("enc1:"));
  EXPECT_FALSE(IniText(data.Path() + "state.ini").contains("old pw"));

  struct stat st {};
  ASSERT_EQ(stat(QFile::encodeName(w.box->KeyFileName()).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600);

  // Two writes of the same password differ (a fresh nonce), and both read back.
  EXPECT_NE(w.box->Protect("x", "s/k"), w.box->Protect("x", "s/k"));
  QString empty = "x";
  EXPECT_TRUE(w.box->Unprotect(w.box->Protect("", "s/k"), "s/k", empty));
  EXPECT_EQ(empty, "");
  // A protected value moved to another key, or tampered with, does not decrypt.
  QString plain = "unchanged";
  EXPECT_FALSE(w.box->Unprotect(stored, "OtherWindow_State/edLoginPW", plain));
  QString tampered = stored;
  tampered[10] = tampered[10] == 'A' ? 'B' : 'A';
  EXPECT_FALSE(w.box->Unprotect(tampered, "FormTARVAccount_State/edLoginPW", plain));
  EXPECT_EQ(plain, "unchanged");
  // Without the key file the field keeps its text.
  QFile::remove(w.box->KeyFileName());
  TStateWindow r("FormTARVAccount");
  r.pw->setText("typed");
  r.box->ReadStateFromIni();
  EXPECT_EQ(r.pw->text(), "typed");
}

TEST(StateBox, TwoWindowsShareTheFileWithoutDisturbingEachOther) {
  TTempDataFolder data;
  TStateWindow a("FormSailboatApp"), b("FormSailboatDemo");
  a.track->setValue(10);
  b.track->setValue(90);
  a.box->WriteStateToIni();
  b.box->WriteStateToIni();
  a.track->setValue(11);
  a.box->WriteStateToIni();  // rewriting one section keeps the other
  TStateWindow ra("FormSailboatApp"), rb("FormSailboatDemo");
  ra.box->ReadStateFromIni();
  rb.box->ReadStateFromIni();
  EXPECT_EQ(ra.track->value(), 11);
  EXPECT_EQ(rb.track->value(), 90);
}

TEST(StateBox, MissingAndUnreadableValuesKeepOrDefaultAsTheControlKindSays) {
  TTempDataFolder data;
  {
    QSettings ini(data.Path() + "state.ini", QSettings::IniFormat);
    ini.setValue("F_State/trackbarMainSheet", "not a number");
    ini.setValue("F_State/memoNotesCount", 0);
    ini.setValue("F_State/CBWAKE", 1);    // the entry names the control in other case
    ini.setValue("F_State/swSounds", 0);  // unchanged: no handler call
  }
  TStateWindow w("F");
  w.track->setValue(42);
  w.memo->setPlainText("kept");
  w.date->setDate(QDate(2001, 1, 1));
  // A name the owner does not hold is skipped and the entries after it are still read.
  w.box->SetCompList(
      {"nosuchControl", "trackbarMainSheet", "memoNotes", "calStart", "CBWAKE", "swSounds"});
  w.box->ReadStateFromIni();
  EXPECT_EQ(w.track->value(), 42);
  EXPECT_EQ(w.memo->toPlainText(), "kept");
  EXPECT_EQ(w.date->date(), QDate::currentDate());
  EXPECT_TRUE(w.cb->isChecked());
  EXPECT_EQ(w.switchCalls, 0);
}

TEST(StateBox, CustomEventsFormPositionAndSectionRules) {
  TTempDataFolder data;
  TStateWindow w("FormSailboatDemo");
  w.box->SetCompList({});
  w.box->SetSaveFormPosition(true);
  w.form.setGeometry(40, 50, 300, 200);
  w.box->OnCustomSave = [](TfmxStateBox*, QSettings& ini) { ini.setValue("TARV/Coins", 7); };
  int coins = -1;
  w.box->OnCustomRetrieve = [&](TfmxStateBox*, QSettings& ini) {
    coins = ini.value("TARV/Coins", 0).toInt();
  };
  w.box->ReadStateFromIni();  // no file yet: nothing read, no event
  EXPECT_EQ(coins, -1);
  w.box->WriteStateToIni();
  w.form.setGeometry(0, 0, 100, 100);
  w.box->ReadStateFromIni();
  EXPECT_EQ(coins, 7);
  EXPECT_EQ(w.form.size(), QSize(300, 200));
  QSettings ini(data.Path() + "state.ini", QSettings::IniFormat);
  EXPECT_EQ(ini.value("FormSailboatDemo_State/Width").toInt(), 300);
  EXPECT_EQ(ini.value("FormSailboatDemo_State/Left").toInt(), w.form.x());

  QObject plainOwner;
  EXPECT_EQ(TfmxStateBox(&plainOwner).SectionName(), "_State");
}

TEST(StateBox, WritingWithoutTheDataFolderFailsAndSavesNothing) {
  TTempDataFolder data;
  TStateWindow w("F");
  w.box->SetIniFileName(data.Path() + "missing/state.ini");
  EXPECT_THROW(w.box->WriteStateToIni(), EInOutError);
  EXPECT_FALSE(QFile::exists(data.Path() + "missing"));
}

TEST(StateBox, TheStateFileIsCreatedPrivateAndKeepsTheModeItsOwnerGaveIt) {
  // It holds the user's name, e-mail and boat: it was written 0644 whatever it had been.
  TTempDataFolder data;
  TStateWindow w("F");
  const QString ini = data.Path() + "state.ini";
  w.box->SetIniFileName(ini);
  w.ed->setText("a sailor");
  w.box->WriteStateToIni();
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(ini).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ::chmod(QFile::encodeName(ini).constData(), 0640);
  w.ed->setText("another sailor");
  w.box->WriteStateToIni();
  ASSERT_EQ(::stat(QFile::encodeName(ini).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_TRUE(IniText(ini).contains("another sailor"));
}
