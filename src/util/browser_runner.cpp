#include "browser_runner.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

void TBrowserRunner::Open(const std::string& sCommand) {
  QDesktopServices::openUrl(QUrl::fromUserInput(QString::fromStdString(sCommand)));
}
