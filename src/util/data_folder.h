#pragma once
// The per-user data folder: the documents folder + "/TARV/", or the folder named by the
// environment variable TARV_DATA_DIR (tests and headless runs). Always ends with "/".

#include <QString>

QString TarvDataFolder();
// Creates the folder when it is missing; false when that fails.
bool EnsureTarvDataFolder();
