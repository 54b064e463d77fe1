// Program entry: the main window, the dump window (on demand), the regatta window and the chart
// tool window, then the event loop.
#include <QApplication>

#include "app/form_sailboat_app.h"
#include "routing/ui/form_carta_tolvar.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("TARV");
  // The chart tool window is created with the main window and shown at its first activation.
  TFormCartaTolvar carta;
  // No regatta window in this build: the main window uses its offline stand-in.
  TFormSailboatApp form(nullptr, &carta);
  form.show();
  return QApplication::exec();
}
