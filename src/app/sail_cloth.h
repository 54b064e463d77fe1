#pragma once
// The sails as a player sees them from above: filled, shaded cloth along the simulated chain of
// sail segments (the cloth's curved edge is the chain itself), with the chain and its joints
// drawn over it when the force vectors are shown.

#include <QColor>
#include <QPointF>
#include <QPolygonF>
#include <vector>

class QPainter;
class TCamera;
struct TSailState;

// The cloth's outline on screen: along the chain from luff to leech, then back along the chord,
// bowed away from the belly by up to minDepthPx so that a sail sheeted flat still shows as cloth.
QPolygonF SailClothPolygon(const std::vector<QPointF>& screenChain, double minDepthPx);

void PaintSailCloth(QPainter& canvas, const TCamera& camera, const TSailState& sail, QColor cloth,
                    bool showChain);
