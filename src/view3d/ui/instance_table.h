#pragma once
// Proxies of one template model drawn in one call: the wake's bubbles and the clouds' puffs.

#include <QColor>
#include <QQuick3DInstancing>
#include <QVector3D>
#include <vector>

struct TInstance {
  QVector3D position;
  QVector3D scale{1, 1, 1};
  QVector3D rotation;  // Euler angles, degrees
  QColor color{Qt::white};
};

class TInstanceTable : public QQuick3DInstancing {
  Q_OBJECT

 public:
  explicit TInstanceTable(QQuick3DObject* parent = nullptr) : QQuick3DInstancing(parent) {}

  std::vector<TInstance>& Instances() { return fInstances; }
  // Call after changing Instances().
  void Changed() { markDirty(); }

 protected:
  QByteArray getInstanceBuffer(int* instanceCount) override;

 private:
  std::vector<TInstance> fInstances;
};
