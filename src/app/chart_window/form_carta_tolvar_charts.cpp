// The chart window's chart layers: "Open chart..." (replacing the chart) and "Add chart..."
// (merged into it) read a ".cht" or ".b" file on a worker thread while the window goes on
// (a busy bar over the chart); the layer is handed back to the window's thread and shown there.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QProgressBar>

#include "app/chart_window/form_carta_tolvar.h"
#include "util/errors.h"

void TFormCartaTolvar::BuildChartLoading() {
  ChooseChartFile = [this](bool bMerge) {
    const QString folder =
        fCarta1->fCurrentDir.empty() ? fChartFolder : QString::fromStdString(fCarta1->fCurrentDir);
    return QFileDialog::getOpenFileName(this, bMerge ? tr("Add chart...") : tr("Open chart..."),
                                        folder, tr("Charts (*.cht *.b);;All files (*)"));
  };
  ReadChartLayer = [](const std::string& aPath, chart::TChtChart* aChart) {
    return chart::ReadChartFileLayer(aPath, aChart);
  };
  pbChartLoad = new QProgressBar(fCarta1->parentWidget());
  pbChartLoad->setObjectName("pbChartLoad");
  pbChartLoad->setRange(0, 0);  // busy: the readers do not tell how far they are
  pbChartLoad->setFormat(tr("Loading chart"));
  pbChartLoad->setTextVisible(true);
  pbChartLoad->setFixedWidth(220);
  pbChartLoad->hide();
}

void TFormCartaTolvar::OpenChartDialog(bool bMerge) {
  const QString file = ChooseChartFile ? ChooseChartFile(bMerge) : QString();
  if (file.isEmpty()) return;
  showHideMonitorBar(true);
  OpenChartFileInBackground(file, bMerge);
}

bool TFormCartaTolvar::OpenChartFileInBackground(const QString& aFileName, bool bMerge) {
  const std::string name = aFileName.toStdString();
  if (!chart::IsChartLayerFile(name)) {
    ConsoleLine(tr("Not a chart file (.cht or .b): ") + aFileName);
    return false;
  }
  if (ChartLoading()) {
    ConsoleLine(tr("A chart is still loading; open the next one when it is shown."));
    return false;
  }
  if (bMerge && fCarta1->ChartFileLoaded(name)) {
    ConsoleLine(tr("Chart already open: ") + aFileName);
    return false;
  }
  if (fHighResPending) {
    // The data folder's coastline, still being read, would replace the layer's land when it
    // arrives: the layer waits for it.
    fChartQueue.push_back({aFileName, bMerge});
    ConsoleLine(tr("Chart %1 opens once the coastline is loaded").arg(aFileName));
    return true;
  }
  StartChartRead(aFileName, bMerge);
  return true;
}

void TFormCartaTolvar::StartChartRead(const QString& aFileName, bool bMerge) {
  const std::string name = aFileName.toStdString();
  const std::string path = chart::ChartFilePath(name, fCarta1->fCurrentDir);
  ConsoleLine(tr("Loading chart ") + QString::fromStdString(path));
  pbChartLoad->show();
  pbChartLoad->raise();
  PlaceOverlays();
  if (fChartLoader.joinable()) fChartLoader.join();  // the last one has handed its layer back
  fChartLoading = true;
  chart::TChtChart* target = &fCarta1->Model().Chart();  // objects keep it; nothing is read from it
  fChartLoader = std::thread([self = QPointer<TFormCartaTolvar>(this), read = ReadChartLayer,
                              path, name, bMerge, target] {
    auto layer = std::make_shared<chart::TChartFileLayer>();
    std::string error;
    try {
      *layer = read(path, target);
    } catch (const std::exception& e) {
      error = e.what();
    }
    QMetaObject::invokeMethod(
        qApp,
        [self, layer, error, name, bMerge] {
          if (self) self->ChartLayerRead(name, std::move(*layer), error, bMerge);
        },
        Qt::QueuedConnection);
  });
}

void TFormCartaTolvar::ChartLayerRead(const std::string& aName, chart::TChartFileLayer aLayer,
                                      const std::string& aError, bool bMerge) {
  fChartLoading = false;
  pbChartLoad->hide();
  if (!aError.empty()) {
    ConsoleLine(QString::fromStdString(aError));  // the chart stays as it was
    StartNextQueuedChart();
    return;
  }
  const size_t land = aLayer.land.size(), others = aLayer.objects.size();
  fCarta1->ApplyChartFileLayer(aName, std::move(aLayer), bMerge);
  ConsoleLine(tr("Chart %1: %2 polygons, %3 other objects")
                  .arg(QString::fromStdString(aName))
                  .arg(land)
                  .arg(others));
  SetDTChanged();  // the document's chart entries changed
  StartNextQueuedChart();
}

void TFormCartaTolvar::StartNextQueuedChart() {
  if (ChartLoading() || fHighResPending) return;
  if (!fChartQueue.empty()) {
    // A document names its layers before they are read: no "already open" check here (the
    // menu's was made when the file was queued).
    const auto [file, merge] = fChartQueue.front();
    fChartQueue.pop_front();
    StartChartRead(file, merge);
    return;
  }
}

void TFormCartaTolvar::ReopenDocumentLayers() {
  // The document's vector chart layers come back merged over the data folder's coastlines, read
  // in the background one after another (its ".b" entries are those coastlines).
  for (const auto& e : fCarta1->Model().Document().Charts.Items) {
    if (QFileInfo(QString::fromStdString(e->FileName)).suffix().toLower() != "cht") continue;
    fChartQueue.push_back(
        {QString::fromStdString(chart::ChartFilePath(e->FileName, fCarta1->fCurrentDir)), true});
  }
  StartNextQueuedChart();
}

void TFormCartaTolvar::HighResChartSettled() {
  fHighResPending = false;
  StartNextQueuedChart();
}

void TFormCartaTolvar::JoinChartLoader() {
  if (fChartLoader.joinable()) fChartLoader.join();
}
