#pragma once
// The options panel (from the drawer's "Options"): what the sail view shows, the physics
// switches, the picture style and the sail vectors; the stepping mode sits hidden on it. The
// check boxes carry the names the window state keeps them under.

#include <QCheckBox>
#include <QRadioButton>
#include <functional>

#include "sim/settings.h"
#include "util/state_box.h"

class TOptionsPanel final : public TCalloutPanel {
 public:
  explicit TOptionsPanel(QWidget* parent);
  // A view option or a physics switch changed; the picture style or the vectors were toggled;
  // the stepping mode changed.
  std::function<void()> OnViewOptions, OnPhysicsOptions, OnMode;
  std::function<void(bool on)> OnCartoonStyle, OnSailVectors;

  // The view options' boxes into the settings (the drawing, wake, arrows, labels, sounds).
  void ReadViewOptions(TSettings& s) const;
  // The physics switches' boxes into the settings (sleep, warm starting, continuous, sub-steps).
  void ReadPhysicsOptions(TSettings& s) const;
  bool CartoonStyle() const { return cbCartoonTextures->isChecked(); }
  bool SailVectors() const { return cbShowVectors->isChecked(); }
  bool RealTime() const { return rbRealTime->isChecked(); }

 private:
  void ReadOptions(TSettings& s, char kind) const;

  QCheckBox *cbCartoonTextures, *cbShowVectors;
  QRadioButton *rbRealTime, *rbFixedStep;
};
