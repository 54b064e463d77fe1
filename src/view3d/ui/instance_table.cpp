#include "view3d/ui/instance_table.h"

#include <QQuaternion>

QByteArray TInstanceTable::getInstanceBuffer(int* instanceCount) {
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
