#include "chart/ui/frame_tree_view_chart_objects.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPointer>

#include "chart/ui/fmx_log_carta.h"
#include "chart/ui/frame_chart_calls.h"

using chart::TChtObject;

namespace {
constexpr int kItemHeight = 40;
constexpr int kIconSize = 20;
enum TTreeImage { tiMark, tiRoute, tiTrack };

// The three pictures of the tree: a mark's pin, a route's legs, a track's dotted wake.
QIcon TreeImage(TTreeImage aKind) {
  QPixmap pm(kIconSize, kIconSize);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing, true);
  switch (aKind) {
    case tiMark:
      p.setPen(QPen(Qt::black, 1));
      p.setBrush(QColor(0xFF, 0xD7, 0x00));
      p.drawEllipse(QRectF(5, 2, 10, 10));
      p.drawLine(QPointF(10, 12), QPointF(10, 18));
      break;
    case tiRoute:
      p.setPen(QPen(QColor(0xFF, 0, 0), 2));
      p.drawPolyline(QPolygonF({QPointF(2, 17), QPointF(8, 6), QPointF(13, 13), QPointF(18, 3)}));
      break;
    case tiTrack:
      p.setPen(QPen(QColor(0, 0x60, 0xFF), 2, Qt::DotLine));
      p.drawPolyline(QPolygonF({QPointF(2, 10), QPointF(7, 4), QPointF(12, 15), QPointF(18, 9)}));
      break;
  }
  return QIcon(pm);
}

QTreeWidgetItem* GroupItem(QTreeWidget* aTree, const QString& aText, TTreeImage aImage) {
  auto* item = new QTreeWidgetItem(aTree, {aText});
  item->setIcon(0, TreeImage(aImage));
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
  item->setCheckState(0, Qt::Checked);
  item->setSizeHint(0, QSize(0, kItemHeight));
  return item;
}

QPushButton* Button(const char* aName, const QString& aText, QWidget* parent) {
  auto* b = new QPushButton(aText, parent);
  b->setObjectName(aName);
  return b;
}
}  // namespace

TChtTreeViewItem::TChtTreeViewItem(QTreeWidgetItem* aParent, TChtObject* aObj)
    : QTreeWidgetItem(aParent, {QString::fromStdString(aObj->Name)}), fChtObj(aObj) {
  setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
  setCheckState(0, aObj->fVisible ? Qt::Checked : Qt::Unchecked);
  setSizeHint(0, QSize(0, kItemHeight));
}

TFrameTreeViewChartObjects::TFrameTreeViewChartObjects(QWidget* parent)
    : TFrameRoundedPanel("Manage Chart Objects", parent) {
  setObjectName("FrameTreeViewChartObjects");
  TreeViewChartObjects = new QTreeWidget(this);
  TreeViewChartObjects->setObjectName("TreeViewChartObjects");
  TreeViewChartObjects->setHeaderHidden(true);
  TreeViewChartObjects->setIconSize(QSize(kIconSize, kIconSize));
  TreeViewChartObjects->setMinimumSize(260, 440);
  // A light rounded sheet behind the items, inset from the panel's edge.
  TreeViewChartObjects->setStyleSheet(
      "QTreeWidget { background: #F0FBFF; border: 1px solid transparent; border-radius: 10px;"
      " margin: 2px; }");
  tvitemRoutes = GroupItem(TreeViewChartObjects, "Routes", tiRoute);
  tvItemTracks = GroupItem(TreeViewChartObjects, "Tracks", tiTrack);
  tvItemObjects = GroupItem(TreeViewChartObjects, "Marks", tiMark);
  fBody->addWidget(TreeViewChartObjects, 1);
  btnEditObj = Button("btnEditObj", "Edit", this);
  btnDelete = Button("btnDelete", "Delete", this);
  btnClose = Button("btnClose", "Close", this);
  auto* row = new QHBoxLayout;
  row->addWidget(btnEditObj);
  row->addWidget(btnDelete);
  row->addStretch();
  row->addWidget(btnClose);
  fBody->addLayout(row);

  connect(TreeViewChartObjects, &QTreeWidget::itemChanged, this,
          [this](QTreeWidgetItem* item) { ItemChanged(item); });
  connect(btnEditObj, &QPushButton::clicked, this, [this] { EditClicked(); });
  connect(btnDelete, &QPushButton::clicked, this, [this] { DeleteClicked(); });
  connect(btnClose, &QPushButton::clicked, this, &QWidget::hide);
}

void TFrameTreeViewChartObjects::OpenChartObjectsTree(TfmxLogCarta* aChart) {
  fChart = aChart;
  SetCaption("Manage Chart Objects");
  RefreshTree();
  ShowOverChart(aChart);
}

void TFrameTreeViewChartObjects::RefreshTree() {
  fRefreshing = true;
  for (QTreeWidgetItem* group : {tvitemRoutes, tvItemTracks, tvItemObjects})
    while (group->childCount() > 0) delete group->takeChild(group->childCount() - 1);
  if (fChart) {
    chart::TChtDocument& d = fChart->Model().Document();
    const std::pair<QTreeWidgetItem*, chart::TChtObjectList*> groups[] = {
        {tvitemRoutes, &d.Routes}, {tvItemTracks, &d.Tracks}, {tvItemObjects, &d.Objetos}};
    const TTreeImage images[] = {tiRoute, tiTrack, tiMark};
    int g = 0;
    for (auto [group, list] : groups) {
      const QIcon icon = TreeImage(images[g++]);
      for (const auto& o : *list) (new TChtTreeViewItem(group, o.get()))->setIcon(0, icon);
      group->setExpanded(true);
    }
  }
  fRefreshing = false;
}

void TFrameTreeViewChartObjects::ItemChanged(QTreeWidgetItem* aItem) {
  if (fRefreshing || !fChart) return;
  const bool checked = aItem->checkState(0) == Qt::Checked;
  if (auto* item = dynamic_cast<TChtTreeViewItem*>(aItem)) {
    if (!ChartHolds(fChart, item->fChtObj) || item->fChtObj->fVisible == checked) return;
    item->fChtObj->SetVisible(checked);
    fChart->Model().FlagChanged(item->fChtObj);
    fChart->FullRebuildNeeded();
  } else if (aItem == tvItemTracks) {
    // Every track follows its group; each change is handled like the user's own.
    for (int i = 0; i < tvItemTracks->childCount(); ++i)
      tvItemTracks->child(i)->setCheckState(0, aItem->checkState(0));
  }
}

void TFrameTreeViewChartObjects::EditClicked() {
  auto* item = dynamic_cast<TChtTreeViewItem*>(TreeViewChartObjects->currentItem());
  if (!item || !fChart || !ChartHolds(fChart, item->fChtObj)) return;
  fSelectedObject = item->fChtObj;
  fChart->EditChtObject(fSelectedObject);
}

void TFrameTreeViewChartObjects::DeleteClicked() {
  QTreeWidgetItem* current = TreeViewChartObjects->currentItem();
  if (!current || !fChart) return;
  TfmxLogCarta* chart = fChart;
  QPointer<TFrameTreeViewChartObjects> self(this);
  if (auto* item = dynamic_cast<TChtTreeViewItem*>(current)) {
    if (!ChartHolds(chart, item->fChtObj)) return;
    fSelectedObject = item->fChtObj;
    const TAskedObject asked(fSelectedObject);
    AskYesNo(chart, "Delete " + QString::fromStdString(asked.fName) + "?", [self, chart, asked] {
      if (asked.StillOn(chart)) chart->Model().DeleteChtObject(asked.fObj);
      if (!self) return;
      self->fSelectedObject = nullptr;
      self->RefreshTree();
    });
    return;
  }
  const char* what = nullptr;
  if (current == tvitemRoutes)
    fDeleteAllMode = damRoutes, what = "routes";
  else if (current == tvItemTracks)
    fDeleteAllMode = damTracks, what = "tracks";
  else if (current == tvItemObjects)
    fDeleteAllMode = damMarks, what = "objects";
  else
    return;
  AskYesNo(chart, QString("Delete all ") + what + "?", [self, chart] {
    if (!self) return;
    switch (self->fDeleteAllMode) {
      case damRoutes:
        chart->Model().ClearRoutes();
        break;
      case damTracks:
        chart->Model().ClearTracks();
        break;
      case damMarks:
        chart->Model().ClearMarks();
        break;
      default:
        break;
    }
    self->fDeleteAllMode = damNone;
    chart->FullRebuildNeeded();
    self->RefreshTree();
  });
}
