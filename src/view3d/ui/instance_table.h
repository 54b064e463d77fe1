#pragma once
// Proxies of one template model drawn in one call: the wake's bubbles and the clouds' puffs.

#include <QColor>
#include <QQuick3DInstancing>
#include <QVector3D>
#include <mutex>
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
  ~TInstanceTable() override;

  // Replaces the proxies (the user-interface thread); the scene reads them at its next sync.
  void SetInstances(std::vector<TInstance> instances);

 protected:
  // Runs on the render thread while the user-interface thread waits for the sync. The lock
  // states that hand-off in a form the thread checkers see (Qt's own waits are invisible to
  // them), and costs nothing: the two never contend.
  QByteArray getInstanceBuffer(int* instanceCount) override;

 private:
  std::mutex fLock;
  std::vector<TInstance> fInstances;
};
