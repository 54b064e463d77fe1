#pragma once
// TfmxStateBox: remembers some controls of a window or frame between runs in the shared
// "state.ini" of the data folder, one section per owner ("<owner name>_State"), one key per
// control. Two events let the owner add values of its own to the same file.
//
// Control kinds, tested in this order (the first the control is or derives from decides):
//   QLineEdit (text), QCheckBox, TSwitch, TCalloutPanel (visible), QToolButton (pressed),
//   QRadioButton, QListWidget (row), QComboBox not editable (index), QComboBox editable (text),
//   QAbstractSlider (the track bar: value as a float text), QDateEdit (days since 1899-12-30),
//   QTimeEdit (fraction of a day), QPlainTextEdit (the memo: "<name>Count" and "<name><i>").
// Any other kind, and a name the owner does not hold, is skipped.
//
// A list entry with a "*" is confidential (the login password): its value is stored encrypted
// with AES-256-GCM under a random 32-byte key kept in a file only the user can read (0600), as
// "enc1:" + Base64(nonce | ciphertext | tag). A stored value in plain Base64 (the older form) is
// decoded and written back encrypted at the next write.

#include <QAbstractButton>
#include <QFrame>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <functional>

#include "util/errors.h"

// An on/off switch. Restoring a changed state calls OnSwitch once.
class TSwitch : public QAbstractButton {
 public:
  explicit TSwitch(QWidget* parent = nullptr);
  std::function<void(TSwitch*)> OnSwitch;
  QSize sizeHint() const override { return {44, 22}; }

 protected:
  void paintEvent(QPaintEvent*) override;
};

// A panel whose visibility is remembered (a pop-up panel pointing at its control). The value
// is its own shown/hidden flag, whether or not its window is on screen.
class TCalloutPanel : public QFrame {
 public:
  using QFrame::QFrame;
};

class TfmxStateBox : public QObject {
 public:
  using TCustomSaveRetrieveNotify = std::function<void(TfmxStateBox* Sender, QSettings& aIF)>;

  // The owner is the window or frame whose controls are listed (found by object name).
  explicit TfmxStateBox(QObject* aOwner);

  QStringList CompList() const { return fCompList; }
  void SetCompList(const QStringList& list) { fCompList = list; }
  QString IniFileName() const { return fIniFileName; }
  void SetIniFileName(const QString& name) { fIniFileName = name; }
  // The key file of confidential values; set by Loaded, replaceable by tests.
  QString KeyFileName() const { return fKeyFileName; }
  void SetKeyFileName(const QString& name) { fKeyFileName = name; }
  bool SaveFormPosition() const { return fSaveFormPosition; }
  void SetSaveFormPosition(bool b) { fSaveFormPosition = b; }

  TCustomSaveRetrieveNotify OnCustomSave;
  TCustomSaveRetrieveNotify OnCustomRetrieve;

  // Points the box at the data folder's "state.ini" (whatever IniFileName said) and the key file
  // at the user's configuration folder (at the data folder when TARV_DATA_DIR is set).
  void Loaded();
  // Puts the stored values back (nothing when the file does not exist).
  void ReadStateFromIni();
  // Writes the values. Throws EInOutError when the file cannot be written (missing folder).
  void WriteStateToIni();

  // "<owner name>_State" for a widget owner, "_State" otherwise.
  QString SectionName() const;

  // The confidential value forms, exposed for tests of the stored text.
  QString Protect(const QString& plain, const QString& context);
  // False when `stored` is neither a readable protected text nor Base64.
  bool Unprotect(const QString& stored, const QString& context, QString& plain) const;

 private:
  QByteArray LoadKey(bool create) const;

  QStringList fCompList;
  QString fIniFileName = "[ExeName.ini]";
  QString fKeyFileName;
  bool fSaveFormPosition = false;
};
