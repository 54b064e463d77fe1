#pragma once
// The heel indicator: the boat seen from astern (hull section, keel and mast), turned by the
// averaged heel so the player sees how far the boat leans.

#include <QWidget>

class THeelIndicator : public QWidget {
 public:
  explicit THeelIndicator(QWidget* parent = nullptr);
  // Degrees, clockwise on screen (positive heel leans the mast to the right).
  double Rotation() const { return fRotation; }
  void SetRotation(double degrees);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  double fRotation = 0;
};
