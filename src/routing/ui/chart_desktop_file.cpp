#include "routing/ui/chart_desktop_file.h"

#include <QFileInfo>
#include <QSaveFile>
#include <sstream>

#include "chart/cht_gpx.h"
#include "util/number_format.h"

bool SaveTextFileSafely(const QString& aFileName, const std::string& aText, QString& aError) {
  QSaveFile f(aFileName);
  bool ok = f.open(QIODevice::WriteOnly);
  if (ok) ok = f.write(aText.data(), qint64(aText.size())) == qint64(aText.size());
  if (ok) ok = f.commit();  // renames over the old file; nothing is renamed after a failure
  if (!ok) {
    aError = "Error saving " + aFileName + ": " + f.errorString();
    f.cancelWriting();
  }
  return ok;
}

bool SaveNavDesktopFileSafely(chart::TChtDocument& aDoc, const QString& aFileName,
                              QString& aError) {
  std::ostringstream text;
  const std::string base = LowerCase(QFileInfo(aFileName).path().toStdString());
  chart::WriteNavDocument(aDoc, text, base);
  if (!SaveTextFileSafely(aFileName, text.str(), aError)) return false;
  aDoc.NavDesktopFileName = aFileName.toStdString();
  return true;
}

bool SaveGpxFileSafely(const chart::TChtDocument& aDoc, const QString& aFileName,
                       QString& aError) {
  std::ostringstream text;
  chart::WriteGpx(aDoc, text);
  return SaveTextFileSafely(aFileName, text.str(), aError);
}
