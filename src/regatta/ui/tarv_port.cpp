/*
 * Turns port text into port records and supplies the built-in list as such text.
 */
#include "regatta/ui/tarv_port.h"

#include <QFile>

#include "util/number_format.h"

std::vector<TTarvPort> ParseTarvPorts(const QString& text) {
  std::vector<TTarvPort> ports;
  for (const QString& line : text.split('\n')) {
    const QStringList f = line.split(';');
    if (f.size() != 3) continue;
    TTarvPort p;
    p.Name = f[0].trimmed();
    p.lat = StrToFloatDef(f[1].trimmed().toStdString(), 0);
    p.lon = StrToFloatDef(f[2].trimmed().toStdString(), 0);
    // A port at latitude 0 and longitude 30 is kept.
    if (p.lat == 0 && p.lon == 0) continue;
    ports.push_back(p);
  }
  return ports;
}

QString BuiltInPortList() {
  QFile f(":/regatta/ports.txt");
  // A resource that cannot be opened gives empty text, which parses to no ports.
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll());
}
