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
class TZelSail;

// The chain in world metres, luff first: the first segment's start, then each segment's end
// (empty for a sail without segments).
std::vector<QPointF> SailChainPoints(const TZelSail& sail);

// The cloth's outline on screen: along the chain from luff to leech, then back along the chord,
// bowed away from the belly by up to minDepthPx so that a sail sheeted flat still shows as cloth.
QPolygonF SailClothPolygon(const std::vector<QPointF>& screenChain, double minDepthPx);

void PaintSailCloth(QPainter& canvas, const TCamera& camera, const TZelSail& sail, QColor cloth,
                    bool showChain);
