#include "app/chart_window/chart_desktop_file.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "chart/cht_gpx.h"
#include "util/number_format.h"
#include "util/replace_file.h"

bool SaveTextFileSafely(const QString& aFileName, const std::string& aText, QString& aError) {
  // Not QSaveFile: checked by hand, Qt 6.4's renamed a short-written file over the old one after
  // a write the file-size limit cut. An existing file keeps its mode, a new one is private.
  int err = 0;
  if (ReplaceFileContents(QFile::encodeName(aFileName).toStdString(), aText, kPrivateFileMode, err))
    return true;
  aError = "Error saving " + aFileName + ": " + QString::fromLocal8Bit(std::strerror(err));
  return false;
}

bool SaveNavDesktopFileSafely(chart::TChtDocument& aDoc, const QString& aFileName,
                              QString& aError) {
  std::ostringstream text;
  const std::string base = QFileInfo(aFileName).path().toStdString();  // its case kept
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
