#include "util/data_folder.h"

#include <QDir>
#include <QStandardPaths>

QString TarvDataFolder() {
  QString dir = qEnvironmentVariable("TARV_DATA_DIR");
  if (dir.isEmpty())
    dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/TARV";
  if (!dir.endsWith('/')) dir += '/';
  return dir;
}

bool EnsureTarvDataFolder() { return QDir().mkpath(TarvDataFolder()); }
