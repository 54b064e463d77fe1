#include "routing/ui/chart_desktop_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "chart/cht_gpx.h"
#include "util/number_format.h"

namespace {

// Every byte written, or false with errno set (a full disk gives a short write first, then
// the error: both count as failures).
bool WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      if (w == 0) errno = ENOSPC;
      return false;
    }
    p += w;
    n -= size_t(w);
  }
  return true;
}

}  // namespace

bool SaveTextFileSafely(const QString& aFileName, const std::string& aText, QString& aError) {
  // Checked by hand: QSaveFile (Qt 6.4) renamed a short-written file over the old one after a
  // write the file-size limit cut.
  const QByteArray target = QFile::encodeName(aFileName);
  QByteArray tmp = target + ".XXXXXX";
  const int fd = ::mkstemp(tmp.data());
  if (fd < 0) {
    aError = "Error saving " + aFileName + ": " + QString::fromLocal8Bit(std::strerror(errno));
    return false;
  }
  // mkstemp makes the file private; the desktop keeps the usual permissions.
  ::fchmod(fd, 0644);
  bool ok = WriteAll(fd, aText.data(), aText.size()) && ::fsync(fd) == 0;
  int err = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && ::rename(tmp.constData(), target.constData()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(tmp.constData());
    aError = "Error saving " + aFileName + ": " + QString::fromLocal8Bit(std::strerror(err));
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
