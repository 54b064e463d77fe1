#pragma once
// Saving the chart window's files without ever leaving a half-written one: the text goes to a
// temporary file beside the old one, which is renamed over it only once everything is written,
// so a crash, a full disk or a read-only folder keeps the old file whole.

#include <QString>
#include <string>

#include "chart/cht_document.h"

// Writes aText to aFileName as above; false with aError set ("Error saving <name>: <why>").
bool SaveTextFileSafely(const QString& aFileName, const std::string& aText, QString& aError);
// The chart desktop file (the document's routes, tracks and marks, chart file names relative to
// the file's folder); the document remembers the name once it is saved.
bool SaveNavDesktopFileSafely(chart::TChtDocument& aDoc, const QString& aFileName,
                              QString& aError);
// The document's routes, tracks and marks as GPX.
bool SaveGpxFileSafely(const chart::TChtDocument& aDoc, const QString& aFileName,
                       QString& aError);
