#pragma once
// A moving compass tape: the boat's course sits under a fixed index mark and the scale slides
// beneath it. Also a vertical degree scale (mdSextant) and a horizontal scale of plain numbers
// (mdHorizScale).

#include <QColor>
#include <QWidget>

enum TCompassUImode { mdCompass, mdSextant, mdHorizScale };

class TfmxCompassControl : public QWidget {
 public:
  explicit TfmxCompassControl(QWidget* parent = nullptr);

  QRgb BackColor() const { return fBackColor; }
  void SetBackColor(QRgb c);
  QRgb FrameColor() const { return fFrameColor; }
  void SetFrameColor(QRgb c);
  bool bTransparentBG() const { return fbTransparentBG; }
  void SetbTransparentBG(bool b);
  double CenterAngle() const { return fCenterAngle; }
  void SetCenterAngle(double a);
  double AngleRange() const { return fAngleRange; }
  void SetAngleRange(double r);
  TCompassUImode UIOrientation() const { return fUIOrientation; }
  void SetUIOrientation(TCompassUImode m);
  double ScaleTickSz() const { return fScaleTickSz; }
  // 0 is refused (the spacing stays).
  void SetScaleTickSz(double s);
  int fLargeFontSize = 14;
  int fSmallFontSize = 10;

  // Pixel position along the scale of an angle, and back; 0 when the geometry is degenerate.
  double Angle2XY(double aAngle) const;
  double XY2Angle(double aX) const;
  bool PointInObjectLocal(double X, double Y) const;

  // One tick of the painted scale: angle, pixel position, reach (px from the bottom) and text.
  struct TTick {
    double angle, xy, reach;
    QString text;
  };
  // The ticks a paint draws (what paintEvent draws, for tests and for painting).
  std::vector<TTick> Ticks() const;
  double CenterXY() const { return fCenterXY; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  void RecalcGeometry();

  QRgb fBackColor = 0xFF000000;
  QRgb fFrameColor = 0xFFC0C0C0;
  double fCenterXY = 60;
  double fCenterAngle = 0;
  double fAngleRange = 20;
  double fDA2 = 10;
  bool fbTransparentBG = false;
  TCompassUImode fUIOrientation = mdCompass;
  double fScaleTickSz = 1;
};
