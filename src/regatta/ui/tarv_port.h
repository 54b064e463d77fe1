#pragma once
// The ports a new boat can start from: one "name;latitude;longitude" line each (longitude
// west-positive, blanks around the numbers allowed). The server knows them by name; only the
// name travels.

#include <QString>
#include <vector>

class TTarvPort {
 public:
  QString Name;
  double lat = 0;  // degrees north
  double lon = 0;  // degrees, west-positive
};

// Every line that splits into exactly three fields, name trimmed, unless latitude and longitude
// are both zero (a line whose numbers do not read counts as both zero and is dropped).
std::vector<TTarvPort> ParseTarvPorts(const QString& text);
// The project's port list (data/ports.txt, compiled into the program).
QString BuiltInPortList();
