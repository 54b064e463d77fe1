#pragma once
// Shared helpers of the art generator: strips of frames, colours, tileable noise.

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <cmath>
#include <functional>

inline constexpr double kTau = 6.283185307179586;

// A strip of `frames` frames of w x h pixels side by side; draw(p, k, t) paints frame k (t = k /
// frames, the phase of a cyclic animation) with the painter's origin at the frame's centre.
QImage MakeStrip(int frames, int w, int h, const std::function<void(QPainter&, int, double)>& draw);
bool SavePicture(const QImage& img, const QString& dir, const QString& name);

// Smooth value noise, periodic with `period` lattice cells in x and y (tileable), in [0, 1].
double PeriodicNoise(double x, double y, int periodX, int periodY, unsigned seed);
// A few octaves of PeriodicNoise over a tile of `size` pixels, in [0, 1].
double TileFbm(double px, double py, int size, int baseCellsX, int baseCellsY, int octaves,
               unsigned seed);

QColor Mix(const QColor& a, const QColor& b, double t);

// Fills `path` with the gradient `g` given its colour stops, outlined with `pen`: the shaded
// body every creature and hull here is drawn with.
void DrawShaded(QPainter& p, const QPainterPath& path, QLinearGradient g,
                std::initializer_list<QGradientStop> stops, const QPen& pen);

// Pictures of each family; each writes its files into dir and returns false on a write failure.
bool DrawSeaTextures(const QString& dir);
bool DrawCharacters(const QString& dir);
bool DrawUiPictures(const QString& dir);
bool WriteSounds(const QString& dir);
// The 3D view's sail cloths and terrain colours.
bool DrawView3DTextures(const QString& dir);
