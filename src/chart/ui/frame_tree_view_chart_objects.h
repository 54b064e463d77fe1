#pragma once
// "Manage Chart Objects": every route, track and mark of the chart in a tree under three group
// items, each with a check mark for its visibility; edits or deletes the selected object, or
// every object of the selected group.

#include <QTreeWidget>

#include "chart/ui/frame_rounded_panel.h"

class TfmxLogCarta;
namespace chart {
class TChtObject;
}

// A tree item standing for one chart object (not owned).
class TChtTreeViewItem : public QTreeWidgetItem {
 public:
  TChtTreeViewItem(QTreeWidgetItem* aParent, chart::TChtObject* aObj);
  chart::TChtObject* fChtObj;
};

class TFrameTreeViewChartObjects : public TFrameRoundedPanel {
 public:
  // What a Delete with a group item selected removes.
  enum TDeleteAllMode : int32_t { damNone, damRoutes, damTracks, damMarks };

  explicit TFrameTreeViewChartObjects(QWidget* parent = nullptr);
  void OpenChartObjectsTree(TfmxLogCarta* aChart);
  // Lists the chart's objects afresh.
  void RefreshTree();

  QTreeWidget* TreeViewChartObjects;
  QTreeWidgetItem *tvitemRoutes, *tvItemTracks, *tvItemObjects;
  QPushButton *btnEditObj, *btnDelete, *btnClose;
  chart::TChtObject* SelectedObject() const { return fSelectedObject; }
  int32_t DeleteAllMode() const { return fDeleteAllMode; }

 private:
  void ItemChanged(QTreeWidgetItem* aItem);
  void EditClicked();
  void DeleteClicked();
  TfmxLogCarta* fChart = nullptr;
  chart::TChtObject* fSelectedObject = nullptr;
  int32_t fDeleteAllMode = damNone;
  bool fRefreshing = false;
};
