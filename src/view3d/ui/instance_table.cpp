#include "view3d/ui/instance_table.h"

#include <QQuaternion>

TInstanceTable::~TInstanceTable() { std::lock_guard<std::mutex> hold(fLock); }

void TInstanceTable::SetInstances(std::vector<TInstance> instances) {
  {
    std::lock_guard<std::mutex> hold(fLock);
    fInstances.swap(instances);
  }
  markDirty();
}

QByteArray TInstanceTable::getInstanceBuffer(int* instanceCount) {
  std::lock_guard<std::mutex> hold(fLock);
  QByteArray buffer;
  buffer.reserve(static_cast<qsizetype>(fInstances.size() * sizeof(InstanceTableEntry)));
  for (const TInstance& i : fInstances) {
    const InstanceTableEntry e =
        calculateTableEntry(i.position, i.scale, i.rotation, i.color);
    buffer.append(reinterpret_cast<const char*>(&e), sizeof(e));
  }
  if (instanceCount) *instanceCount = static_cast<int>(fInstances.size());
  return buffer;
}
