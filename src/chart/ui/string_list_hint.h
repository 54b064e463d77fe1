#pragma once
// A floating multi-line label drawn over the chart: its lines are laid out once into its own
// bitmap, which is redrawn only after the text or the look changed.

#include <QImage>
#include <QPointF>
#include <QRgb>
#include <QStringList>

class QPainter;

class TStringListHint {
 public:
  TStringListHint() = default;
  TStringListHint(QRgb aBack, QRgb aFore, bool bVisible, const QString& aText)
      : fVisible(bVisible), fBackColor(aBack), fForeColor(aFore) {
    SetText(aText);
  }
  bool Visible() const { return fVisible; }
  void SetVisible(bool b) { fVisible = b; }
  const QStringList& Text() const { return fText; }
  void SetText(const QStringList& aText);
  // Lines separated by "\r\n" (or "\n").
  void SetText(const QString& aText);
  QString JoinedText() const { return fText.join("\r\n"); }
  QPointF Position() const { return fPosition; }
  void SetPos(double ax, double ay) { fPosition = QPointF(ax, ay); }
  float Width() const { return fWidth; }
  float Height() const { return fHeight; }
  QRgb BackColor() const { return fBackColor; }
  void SetBackColor(QRgb c);
  QRgb ForeColor() const { return fForeColor; }
  void SetForeColor(QRgb c);
  bool Frame() const { return fFrame; }
  void SetFrame(bool b);
  bool ValidBack() const { return fValidBack; }
  void Invalidate() { fValidBack = false; }
  // While changing, a paint does not rebuild the box (it shows the last one).
  void BeginChange() { fChanging = true; }
  void EndChange() { fChanging = false; }
  // Lays the box out (when not valid) and sizes it, without drawing.
  void Layout(qreal aDevicePixelRatio = 1);
  void Paint(QPainter& aCanvas);

 private:
  QImage fHintBMP;
  bool fChanging = false;
  bool fVisible = true;
  QStringList fText;
  QPointF fPosition;
  float fWidth = 0, fHeight = 0;
  QRgb fBackColor = 0xFF000000;
  QRgb fForeColor = 0xFFFFFFFF;
  bool fFrame = false;
  bool fValidBack = false;
};
