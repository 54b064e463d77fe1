// Program entry: the main window, the dump window (on demand), the regatta window and the chart
// tool window, then the event loop.
#include <QApplication>
#include <QMessageBox>
#include <QThreadPool>
#include <clocale>

#include "app/form_sailboat_app.h"
#include "app/window_fit.h"
#include "app/chart_window/form_carta_tolvar.h"
#ifdef SAIL_HAVE_VIEW3D_UI
#include "app/view3d_window_feed.h"
#endif
#include "util/data_folder.h"
#include "util/data_folder_lock.h"
#include "util_qt/quit_signals.h"
#ifdef SAIL_HAVE_REGATTA_UI
#include "regatta/ui/form_tarv_account.h"
#include "app/main_window_regatta_host.h"
#endif

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("TARV");
  // Qt took LC_NUMERIC from the environment; every file, URL and label of the program writes
  // numbers with ".", so the C library's formatting must not follow the user's locale.
  std::setlocale(LC_NUMERIC, "C");
  // The software painter splits its fills and blits among the global pool's threads; for our
  // frames the waking of those threads cost more than it saved (a sailing window used a fifth
  // more CPU with one thread per core). The program itself runs nothing on that pool.
  QThreadPool::globalInstance()->setMaxThreadCount(1);
  // A second program on the same data folder would write over the first one's files: it says so
  // and goes before it reads or writes anything.
  EnsureTarvDataFolder();
  TDataFolderLock folderLock(TarvDataFolder());
  if (!folderLock.Acquire()) {
    QMessageBox::warning(nullptr, "TARV", folderLock.Message());
    return 1;
  }
  // The chart tool window is created with the main window and shown at its first activation.
  TFormCartaTolvar carta;
#ifdef SAIL_HAVE_REGATTA_UI
  TFormTARVAccount regatta;
  TFormSailboatApp form(&regatta, &carta);
  TMainWindowRegattaHost host(form);
  regatta.SetHost(&host);
#else
  // Without the regatta window the main window uses its offline stand-in.
  TFormSailboatApp form(nullptr, &carta);
#endif
#ifdef SAIL_HAVE_VIEW3D_UI
  form.Set3DWindowFactory([&form] {
    return std::make_unique<TView3DWindowFeed>([&form] {
      form.show();
      form.raise();
    });
  });
#endif
  // Wind downloads and routings started from the chart pause the sailing while they run.
  carta.IsSimulationRunning = [&form] { return !form.Settings().pause; };
  carta.SetSimulationPaused = [&form](bool bPause) { form.DoPauseBox2DSimulation(bPause); };
  // Sized for a large screen, every window is fitted to the one it opens on.
  KeepOnScreen(&form);
  KeepOnScreen(&carta);
#ifdef SAIL_HAVE_REGATTA_UI
  KeepOnScreen(&regatta);
#endif
  // A session ending (SIGTERM) or Ctrl+C closes the main window as Esc does: state saved.
  WatchQuitSignals(&form, [&form] { form.close(); });
  form.show();
  return QApplication::exec();
}
