// makeart DATA_DIR: writes DATA_DIR/pictures/*.png and DATA_DIR/sounds/*.wav.
#include <QDir>
#include <QGuiApplication>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "art.h"

// Runs the art generator and holds the drawing helpers behind it. main creates the two output
// folders, then runs the picture and sound writers in a fixed order, stopping at the first that
// reports failure. Pictures are built as in-memory images and reach the disk through SavePicture,
// while the noise and colour helpers supply texture values. The optional contact sheet comes last
// because it reads the finished PNGs back from the folder.
QImage MakeStrip(int frames, int w, int h,
                 const std::function<void(QPainter&, int, double)>& draw) {
  QImage img(frames * w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  for (int k = 0; k < frames; ++k) {
    p.save();
    // Clip before moving the origin, since the rectangle is in strip coordinates. With w = 64,
    // frame 2 may paint x 128 to 191 and its origin lands on x = 160, so draw works around the
    // centre of its own cell.
    p.setClipRect(k * w, 0, w, h);
    p.translate(k * w + w / 2.0, h / 2.0);
    // The phase stops short of 1: four frames get 0, 0.25, 0.5 and 0.75, so a looping animation
    // does not show its first pose twice.
    draw(p, k, double(k) / frames);
    p.restore();
  }
  return img;
}

bool SavePicture(const QImage& img, const QString& dir, const QString& name) {
  const QString path = dir + "/" + name + ".png";
  // PNG is lossless, so the 9 affects file size and not the pixels. The folder must already exist.
  if (!img.save(path, "PNG", 9)) {
    std::fprintf(stderr, "makeart: cannot write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%-28s %5d x %-4d\n", qPrintable(name + ".png"), img.width(), img.height());
  return true;
}

static unsigned Hash(int x, int y, unsigned seed) {
  // Unsigned arithmetic wraps by definition, so negative coordinates and overflow are fine here.
  unsigned h = unsigned(x) * 374761393u + unsigned(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  // Folds the high bits into the low ones, which matters because PeriodicNoise keeps just the low
  // 16.
  return h ^ (h >> 16);
}

double PeriodicNoise(double x, double y, int periodX, int periodY, unsigned seed) {
  // floor, not a plain cast: -0.25 must give cell -1 and fraction 0.75.
  const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
  const double fx = x - x0, fy = y - y0;
  auto v = [&](int i, int j) {
    // The second modulo brings negatives into range: with period 8, -1 becomes 7 and 8 becomes 0,
    // so opposite edges share lattice values. Periods must be positive.
    const int xi = ((i % periodX) + periodX) % periodX, yj = ((j % periodY) + periodY) % periodY;
    return (Hash(xi, yj, seed) & 0xFFFF) / 65535.0;
  };
  // Flattens the slope at both ends of a cell, hiding the lattice lines.
  auto s = [](double t) { return t * t * (3 - 2 * t); };
  const double a = v(x0, y0), b = v(x0 + 1, y0), c = v(x0, y0 + 1), d = v(x0 + 1, y0 + 1);
  const double u = s(fx), w = s(fy);
  return (a * (1 - u) + b * u) * (1 - w) + (c * (1 - u) + d * u) * w;
}

double TileFbm(double px, double py, int size, int baseCellsX, int baseCellsY, int octaves,
               unsigned seed) {
  double sum = 0, amp = 1, norm = 0;
  int cx = baseCellsX, cy = baseCellsY;
  for (int o = 0; o < octaves; ++o) {
    // At px = size the argument equals cx, a whole period, so the texture tiles. Doubling the
    // cells keeps that true in the next octave.
    sum += amp * PeriodicNoise(px * cx / size, py * cy / size, cx, cy, seed + o * 101);
    norm += amp;
    amp *= 0.5;
    cx *= 2;
    cy *= 2;
  }
  // Three octaves weigh 1 + 0.5 + 0.25 = 1.75; dividing brings the sum back to 0..1. Needs at
  // least one octave.
  return sum / norm;
}

QColor Mix(const QColor& a, const QColor& b, double t) {
  t = std::fmin(1, std::fmax(0, t));
  return QColor::fromRgbF(
      a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
      a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

// Every picture of dir on one sheet over the sea texture, so that the set can be looked at at once.
static bool ContactSheet(const QString& dir, const QString& out) {
  const QStringList names = QDir(dir).entryList({"*.png"}, QDir::Files, QDir::Name);
  const int width = 1700;
  // Small pictures twice their size, big ones at most 400 px tall, none wider than the sheet.
  auto scaleOf = [width](const QImage& img) {
    // A 64 x 64 picture doubles to 128; one 512 tall shrinks by 0.78 to 400.
    return std::min(
        {img.height() <= 128 ? 2.0 : 1.0, 400.0 / img.height(), (width - 20.0) / img.width()});
  };
  int height = 10;
  std::vector<QImage> images;
  for (const QString& n : names) {
    images.push_back(QImage(dir + "/" + n));
    // Must advance exactly as the drawing loop below does, or the sheet would be cut short.
    height += int(images.back().height() * scaleOf(images.back())) + 22;
  }
  QImage sheet(width, height, QImage::Format_RGB32);
  QPainter p(&sheet);
  const QImage sea(dir + "/seaPhoto.png");
  for (int y = 0; y < height; y += sea.height())
    for (int x = 0; x < width; x += sea.width()) p.drawImage(x, y, sea);
  int y = 10;
  for (size_t i = 0; i < images.size(); ++i) {
    p.setPen(Qt::yellow);
    p.drawText(10, y + 12, names[int(i)]);
    const QImage& img = images[i];
    const double k = scaleOf(img);
    p.drawImage(QRectF(10, y + 16, img.width() * k, img.height() * k), img);
    y += int(img.height() * k) + 22;
  }
  // Pages of at most 1100 pixels, easier to look at than one long strip: OUT-1.png, OUT-2.png...
  const QString stem = out.endsWith(".png") ? out.left(out.size() - 4) : out;
  for (int page = 0; page * 1100 < height; ++page) {
    // The last page takes what is left: a height of 2500 gives 1100, 1100 and 300.
    const QImage part = sheet.copy(0, page * 1100, width, std::min(1100, height - page * 1100));
    if (!part.save(stem + "-" + QString::number(page + 1) + ".png")) return false;
  }
  return true;
}

void DrawShaded(QPainter& p, const QPainterPath& path, QLinearGradient g,
                std::initializer_list<QGradientStop> stops, const QPen& pen) {
  // The gradient is passed by value, so the caller's copy gains no stops.
  for (const QGradientStop& s : stops) g.setColorAt(s.first, s.second);
  p.setBrush(g);
  p.setPen(pen);
  p.drawPath(path);
}

int main(int argc, char** argv) {
  // Must precede the application object, which picks its platform plugin when constructed;
  // offscreen needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 2 && argc != 3) {
    std::fprintf(
        stderr,
        "usage: makeart DATA_DIR [SHEET.png]\n  writes DATA_DIR/pictures and "
        "DATA_DIR/sounds; with SHEET.png also contact sheets SHEET-1.png... of every picture\n");
    return 2;
  }
  const QString data = QString::fromLocal8Bit(argv[1]);
  const QString pictures = data + "/pictures", sounds = data + "/sounds";
  QDir().mkpath(pictures);
  QDir().mkpath(sounds);
  const bool ok = DrawSeaTextures(pictures) && DrawCharacters(pictures) && DrawView3DTextures(pictures) &&
                  DrawUiPictures(pictures) && WriteSounds(sounds);
  if (ok && argc == 3 && !ContactSheet(pictures, QString::fromLocal8Bit(argv[2]))) return 1;
  return ok ? 0 : 1;
}
