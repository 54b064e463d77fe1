/*
 * Carries the values of listed controls to and from an INI file. Loaded sets both paths and comes
 * before a read or write that is to use them. ReadStateFromIni and WriteStateToIni walk the same
 * list through ForEachControl and branch on the control's kind, so a change to a key or value form
 * in one needs its match in the other. Confidential texts pass through Protect and Unprotect,
 * which share the key file and bind each value to its section and key. In both directions the
 * owner's event runs after the controls, and the window geometry comes last.
 */
#include "util/state_box.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <fcntl.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSlider>
#include <QStandardPaths>
#include <QTimeEdit>
#include <QToolButton>
#include <QWidget>
#include <cmath>
#include <memory>

#include "util/data_folder.h"
#include "util/number_format.h"
#include "util/replace_file.h"
#include "util/units.h"

namespace {

// The stored layout rests on these sizes: an empty text still takes 12 + 16 = 28 bytes, the least
// Unprotect accepts.
constexpr int kKeyBytes = 32;
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;
// The colon is outside the Base64 alphabet, so a value in the older form cannot be mistaken for
// this one.
const QString kProtectedPrefix = "enc1:";

// Days since 1899-12-30 of a calendar date, and back.
const QDate kDateBase(1899, 12, 30);
// 1900-01-01 gives 2. The way back takes the floor, so 2.75 is still that day and a time part does
// no harm.
double DateToDays(const QDate& d) { return static_cast<double>(kDateBase.daysTo(d)); }
QDate DaysToDate(double days) { return kDateBase.addDays(static_cast<qint64>(std::floor(days))); }

bool ReadDouble(const QVariant& v, double& out) {
  return TryStrToFloat(v.toString().toStdString(), out);
}

// The owner itself can be listed. An exact match wins over one that differs in case, so two names
// that differ only in case stay distinct.
QWidget* FindControl(QObject* owner, const QString& name) {
  if (!owner || name.isEmpty()) return nullptr;
  if (owner->objectName() == name && owner->isWidgetType()) return static_cast<QWidget*>(owner);
  if (QWidget* w = owner->findChild<QWidget*>(name)) return w;
  // Component names are matched without regard to case, as the window files were written.
  for (QWidget* w : owner->findChildren<QWidget*>())
    if (w->objectName().compare(name, Qt::CaseInsensitive) == 0) return w;
  return nullptr;
}

// Frees the context on every way out of Gcm. The allocation can fail, so p is tested before use.
struct TCipherCtx {
  EVP_CIPHER_CTX* p = EVP_CIPHER_CTX_new();
  ~TCipherCtx() { EVP_CIPHER_CTX_free(p); }
};

}  // namespace

// Without this a click would not toggle the button and isChecked would stay false.
TSwitch::TSwitch(QWidget* parent) : QAbstractButton(parent) { setCheckable(true); }

void TSwitch::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
  p.setPen(Qt::NoPen);
  p.setBrush(isChecked() ? QColor(0x33, 0x99, 0xff) : QColor(0x88, 0x88, 0x88));
  p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
  // The knob keeps 2 pixels from the track's edge. At the 44 x 22 size hint the track is 42 x 20
  // from (1, 1), the knob is 16 wide, and x is 3 when off and 43 - 16 - 2 = 25 when on.
  const double d = r.height() - 4;
  const double x = isChecked() ? r.right() - d - 2 : r.left() + 2;
  p.setBrush(Qt::white);
  p.drawEllipse(QRectF(x, r.top() + 2, d, d));
}

TfmxStateBox::TfmxStateBox(QObject* aOwner) : QObject(aOwner) {}

// Overwrites both paths, so a caller that sets its own file names must do so after this call.
void TfmxStateBox::Loaded() {
  fIniFileName = TarvDataFolder() + "state.ini";
  // A variable that is set but empty counts as not set.
  if (!qEnvironmentVariableIsEmpty("TARV_DATA_DIR")) {
    fKeyFileName = TarvDataFolder() + "state.key";
  } else {
    fKeyFileName =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/TARV/state.key";
  }
}

// The name also goes into the associated data of protected values. After an owner is renamed its
// old section is no longer read, and protected texts copied to the new section do not decrypt.
QString TfmxStateBox::SectionName() const {
  QObject* owner = parent();
  if (owner && owner->isWidgetType()) return owner->objectName() + "_State";
  return "_State";
}

// Only Protect asks for a key to be created; reading state with no key file leaves none behind.
QByteArray TfmxStateBox::LoadKey(bool create) const {
  if (fKeyFileName.isEmpty()) return {};
  QFile f(fKeyFileName);
  if (f.open(QIODevice::ReadOnly)) {
    QByteArray key = f.readAll();
    // Gcm hands OpenSSL a bare pointer from which 32 bytes are read, so a key of another length
    // must not get through.
    if (key.size() == kKeyBytes) return key;
    if (!create) return {};
  }
  if (!create) return {};
  // A fresh key, never readable by others, not even for a moment.
  QDir().mkpath(QFileInfo(fKeyFileName).absolutePath());
  QByteArray key(kKeyBytes, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), kKeyBytes) != 1)
    throw EInOutError("Cannot create the key for protected values");
  // Exactly forces 0600 even on a file that had a wider mode. The key is returned only once it is
  // written, so nothing is encrypted under a key that was not stored.
  int err = 0;
  if (!ReplaceFileContents(QFile::encodeName(fKeyFileName).toStdString(), key.toStdString(), 0600,
                           err, TFileModeRule::Exactly))
    throw EInOutError("Cannot write " + fKeyFileName.toStdString());
  return key;
}

namespace {

// AES-256-GCM over n bytes of `in` with the 12-byte nonce and `aad` as associated data.
// Encrypting writes the 16-byte tag to `tag`; decrypting checks it. False on any failure, a wrong
// tag (another key, another place in the file, a changed byte) included.
bool Gcm(bool encrypt, const QByteArray& key, const unsigned char* nonce, const QByteArray& aad,
         const unsigned char* in, int n, unsigned char* out, unsigned char* tag) {
  TCipherCtx ctx;
  const int enc = encrypt ? 1 : 0;
  int len = 0, fin = 0;
  // The order matters: the cipher first, then the nonce length, then key and nonce, then the
  // associated data (null output), then the text. The first failure stops the chain.
  bool ok =
      ctx.p && EVP_CipherInit_ex(ctx.p, EVP_aes_256_gcm(), nullptr, nullptr, nullptr, enc) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.p, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1 &&
      EVP_CipherInit_ex(ctx.p, nullptr, nullptr,
                        reinterpret_cast<const unsigned char*>(key.constData()), nonce, enc) == 1 &&
      EVP_CipherUpdate(ctx.p, nullptr, &len,
                       reinterpret_cast<const unsigned char*>(aad.constData()), aad.size()) == 1 &&
      EVP_CipherUpdate(ctx.p, out, &len, in, n) == 1;
  // Decrypting needs the tag before the final call, which does the check; encrypting can fetch it
  // only afterwards. Until the final call succeeds, the decrypted bytes in `out` are unverified.
  if (ok && !encrypt) ok = EVP_CIPHER_CTX_ctrl(ctx.p, EVP_CTRL_GCM_SET_TAG, kTagBytes, tag) == 1;
  ok = ok && EVP_CipherFinal_ex(ctx.p, out + len, &fin) == 1;
  if (ok && encrypt) ok = EVP_CIPHER_CTX_ctrl(ctx.p, EVP_CTRL_GCM_GET_TAG, kTagBytes, tag) == 1;
  return ok;
}

}  // namespace

// A new nonce each time makes equal texts store differently. Eight ASCII characters give 12 + 8 +
// 16 = 36 bytes, 48 in Base64, 53 with the prefix.
QString TfmxStateBox::Protect(const QString& plain, const QString& context) {
  const QByteArray key = LoadKey(true);
  const QByteArray data = plain.toUtf8();
  // nonce | ciphertext | tag
  QByteArray out(kNonceBytes + data.size() + kTagBytes, '\0');
  auto* nonce = reinterpret_cast<unsigned char*>(out.data());
  if (RAND_bytes(nonce, kNonceBytes) != 1 ||
      !Gcm(true, key, nonce, context.toUtf8(),
           reinterpret_cast<const unsigned char*>(data.constData()), data.size(),
           nonce + kNonceBytes, nonce + kNonceBytes + data.size()))
    throw EInOutError("Cannot protect a value");
  return kProtectedPrefix + QString::fromLatin1(out.toBase64());
}

// `plain` is assigned only on success, so a caller's text survives a failure.
bool TfmxStateBox::Unprotect(const QString& stored, const QString& context, QString& plain) const {
  if (!stored.startsWith(kProtectedPrefix)) {
    // The older form: standard Base64 of the characters, one byte a character.
    auto r =
        QByteArray::fromBase64Encoding(stored.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!r) return false;
    // Here each byte is one character (0xE9 is "é"), whereas the protected form holds UTF-8.
    plain = QString::fromLatin1(r.decoded);
    return true;
  }
  auto r = QByteArray::fromBase64Encoding(stored.mid(kProtectedPrefix.size()).toLatin1(),
                                          QByteArray::AbortOnBase64DecodingErrors);
  // The size test keeps n below from going negative.
  if (!r || r.decoded.size() < kNonceBytes + kTagBytes) return false;
  const QByteArray key = LoadKey(false);
  if (key.isEmpty()) return false;
  QByteArray& in = r.decoded;
  const int n = in.size() - kNonceBytes - kTagBytes;
  auto* nonce = reinterpret_cast<unsigned char*>(in.data());
  QByteArray out(n, '\0');
  const bool ok = Gcm(false, key, nonce, context.toUtf8(), nonce + kNonceBytes, n,
                      reinterpret_cast<unsigned char*>(out.data()), nonce + kNonceBytes + n);
  if (!ok) return false;
  plain = QString::fromUtf8(out);
  return true;
}

namespace {

struct TEntry {
  QString name;
  bool confidential;
};

// The star may stand anywhere: "edPass *" gives the name "edPass", confidential.
TEntry ParseEntry(const QString& line) {
  QString s = line;
  const bool confidential = s.contains('*');
  s.remove('*');
  return {s.trimmed(), confidential};
}

// Calls fn(control, entry) for every listed control the owner holds; the rest are skipped.
template <class Fn>
void ForEachControl(const QStringList& list, QObject* owner, Fn fn) {
  for (const QString& line : list) {
    const TEntry e = ParseEntry(line);
    // The key is the name as the list spells it, not the control's own objectName, even where the
    // match ignored case.
    if (QWidget* c = FindControl(owner, e.name)) fn(c, e);
  }
}

// Check boxes, tool buttons and radio buttons keep one pressed flag; null for other controls.
// (The kinds are classes apart, so where the walks test them among the others does not matter.)
QAbstractButton* PressedButton(QWidget* c) {
  // TSwitch derives straight from QAbstractButton and gives null here; the walks test for it
  // themselves.
  if (qobject_cast<QCheckBox*>(c) || qobject_cast<QToolButton*>(c) ||
      qobject_cast<QRadioButton*>(c))
    return static_cast<QAbstractButton*>(c);
  return nullptr;
}

}  // namespace

void TfmxStateBox::ReadStateFromIni() {
  // Without this return, date and time fields would be set to now, since their absent keys read as
  // 0.
  if (!QFileInfo::exists(fIniFileName)) return;
  QSettings ini(fIniFileName, QSettings::IniFormat);
  const QString section = SectionName();
  ini.beginGroup(section);
  ForEachControl(fCompList, parent(), [&](QWidget* c, const TEntry& e) {
    const QString& key = e.name;
    if (auto* ed = qobject_cast<QLineEdit*>(c)) {
      // Leaves only this control's call; the walk goes on.
      if (!ini.contains(key)) return;
      const QString stored = ini.value(key).toString();
      if (e.confidential) {
        QString plain;
        // The context must be built exactly as in WriteStateToIni. On failure the field keeps its
        // text.
        if (Unprotect(stored, section + "/" + key, plain)) ed->setText(plain);
      } else {
        ed->setText(stored);
      }
    } else if (auto* sw = dynamic_cast<TSwitch*>(c)) {
      const bool was = sw->isChecked();
      // An absent key gives the present state, so OnSwitch is not called.
      const bool now = ini.value(key, was).toBool();
      sw->setChecked(now);
      if (now != was && sw->OnSwitch) sw->OnSwitch(sw);
    } else if (auto* cp = dynamic_cast<TCalloutPanel*>(c)) {
      cp->setVisible(ini.value(key, !cp->isHidden()).toBool());
    } else if (QAbstractButton* b = PressedButton(c)) {
      b->setChecked(ini.value(key, b->isChecked()).toBool());
    } else if (auto* lb = qobject_cast<QListWidget*>(c)) {
      lb->setCurrentRow(ini.value(key, lb->currentRow()).toInt());
    } else if (auto* co = qobject_cast<QComboBox*>(c)) {
      // A fixed list stores its index, so reordering its items changes what a stored value
      // selects.
      if (co->isEditable())
        co->setCurrentText(ini.value(key, co->currentText()).toString());
      else
        co->setCurrentIndex(ini.value(key, co->currentIndex()).toInt());
    } else if (auto* sl = qobject_cast<QAbstractSlider*>(c)) {
      double v;
      // An absent or unreadable value leaves the slider alone; setValue holds the rest within its
      // range.
      if (ini.contains(key) && ReadDouble(ini.value(key), v) && std::isfinite(v))
        sl->setValue(static_cast<int>(std::lround(v)));
    } else if (auto* de = qobject_cast<QDateEdit*>(c)) {
      double v = 0;
      // 0 stands for no date and, like an absent key, gives today.
      if (!ReadDouble(ini.value(key, 0), v) || v == 0 || !DaysToDate(v).isValid())
        de->setDate(QDate::currentDate());
      else
        de->setDate(DaysToDate(v));
    } else if (auto* te = qobject_cast<QTimeEdit*>(c)) {
      double v = 0;
      // Only fractions strictly between 0 and 1 are taken: 0.75 is 18:00. Anything else gives the
      // current time.
      if (!ReadDouble(ini.value(key, 0), v) || v <= 0 || v >= 1)
        te->setTime(QTime::currentTime());
      else
        te->setTime(QTime(0, 0).addMSecs(static_cast<int>(std::lround(v * kMillisecondsPerDay))));
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(c)) {
      const int count = ini.value(key + "Count", 0).toInt();
      // Without stored lines the memo keeps the text it has.
      if (count > 0) {
        memo->clear();
        for (int i = 0; i < count; ++i)
          memo->appendPlainText(ini.value(key + QString::number(i), QString()).toString());
      }
    }
  });
  ini.endGroup();
  // Called outside the section's group, so the handler sees the whole file and opens any group it
  // needs itself.
  if (OnCustomRetrieve) OnCustomRetrieve(this, ini);
  auto* form = qobject_cast<QWidget*>(parent());
  // A frame inside a window is placed by its parent, so only top-level owners take a size and
  // position.
  if (fSaveFormPosition && form && form->isWindow()) {
    ini.beginGroup(section);
    const int w = ini.value("Width", form->width()).toInt();
    const int h = ini.value("Height", form->height()).toInt();
    const int top = ini.value("Top", form->y()).toInt();
    const int left = ini.value("Left", form->x()).toInt();
    ini.endGroup();
    form->resize(w, h);
    form->move(left, top);
  }
}

void TfmxStateBox::WriteStateToIni() {
  const QFileInfo info(fIniFileName);
  // The box never creates the data folder: without it nothing is saved and the caller hears of it.
  if (!info.absoluteDir().exists())
    throw EInOutError("Unable to write to " + fIniFileName.toStdString());
  // The state holds the user's name, e-mail and boat: a new file is private from its creation,
  // an existing one keeps the mode its owner gave it (the settings writer would reset it).
  const QString target = QString::fromStdString(FollowLinks(QFile::encodeName(fIniFileName).toStdString()));
  // O_EXCL leaves a file alone that another program creates after the test. A failed open is not
  // reported here; the status check after sync covers writing.
  if (!QFileInfo::exists(target)) {
    const int fd = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                          kPrivateFileMode);
    if (fd >= 0) ::close(fd);
  }
  // Read before the settings are written, because it is put back at the end.
  const QFileDevice::Permissions mode = QFile::permissions(target);
  QSettings ini(fIniFileName, QSettings::IniFormat);
  const QString section = SectionName();
  ini.beginGroup(section);
  ForEachControl(fCompList, parent(), [&](QWidget* c, const TEntry& e) {
    const QString& key = e.name;
    if (auto* ed = qobject_cast<QLineEdit*>(c)) {
      ini.setValue(key, e.confidential ? Protect(ed->text(), section + "/" + key) : ed->text());
    } else if (auto* cp = dynamic_cast<TCalloutPanel*>(c)) {
      // isHidden is the panel's own flag; isVisible would be false whenever its window is not
      // shown.
      ini.setValue(key, cp->isHidden() ? 0 : 1);
    } else if (dynamic_cast<TSwitch*>(c) || PressedButton(c)) {
      ini.setValue(key, static_cast<QAbstractButton*>(c)->isChecked() ? 1 : 0);
    } else if (auto* lb = qobject_cast<QListWidget*>(c)) {
      ini.setValue(key, lb->currentRow());
    } else if (auto* co = qobject_cast<QComboBox*>(c)) {
      if (co->isEditable())
        ini.setValue(key, co->currentText());
      else
        ini.setValue(key, co->currentIndex());
    } else if (auto* sl = qobject_cast<QAbstractSlider*>(c)) {
      ini.setValue(key, QString::fromStdString(FloatToStr(sl->value())));
    } else if (auto* de = qobject_cast<QDateEdit*>(c)) {
      ini.setValue(key, QString::fromStdString(FloatToStr(DateToDays(de->date()))));
    } else if (auto* te = qobject_cast<QTimeEdit*>(c)) {
      const double frac = te->time().msecsSinceStartOfDay() / kMillisecondsPerDay;
      ini.setValue(key, QString::fromStdString(FloatToStr(frac)));
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(c)) {
      const QStringList lines = memo->toPlainText().split('\n');
      // Splitting an empty text still gives one empty piece, so without this test an empty memo
      // would count as one line.
      const int count = memo->document()->isEmpty() ? 0 : static_cast<int>(lines.size());
      ini.setValue(key + "Count", count);
      // "a", "" and "b" are stored under 0, 1 and 2 with a count of 3. Keys left from a longer
      // text stay in the file, but the count keeps them from being read.
      for (int i = 0; i < count; ++i) ini.setValue(key + QString::number(i), lines[i]);
    }
  });
  ini.endGroup();
  if (OnCustomSave) OnCustomSave(this, ini);
  auto* form = qobject_cast<QWidget*>(parent());
  if (fSaveFormPosition && form && form->isWindow()) {
    ini.beginGroup(section);
    // Width and height leave out the window frame, as resize does; x and y include it, as move
    // does. The pairs must match or the window would drift from run to run.
    ini.setValue("Width", form->width());
    ini.setValue("Height", form->height());
    ini.setValue("Top", form->y());
    ini.setValue("Left", form->x());
    ini.endGroup();
  }
  // Writes now instead of in the destructor, where an error would go unseen, and before the mode
  // is restored.
  ini.sync();
  if (ini.status() != QSettings::NoError)
    throw EInOutError("Unable to write to " + fIniFileName.toStdString());
  // Zero means no permissions could be read, and setting that would lock the owner out.
  if (mode) QFile::setPermissions(target, mode);
}
