#pragma once
// What every polar source keeps the same way: its description and the zigzag and interpolation
// switches, stored as given (a source that must pass a switch on to its parts overrides the
// setter). Sources have nothing to load lazily, so GetLoaded does nothing.

#include <string>
#include <utility>

#include "polars/polar_database.h"

class TPolarSourceBase : public IPolarDatabase {
 public:
  explicit TPolarSourceBase(std::string aDescription)
      : fPolarDBDescription(std::move(aDescription)) {}

  void GetLoaded() override {}
  bool GetAutoZigZag() const override { return fAutoZigZag; }
  void SetAutoZigZag(bool bZigzag) override { fAutoZigZag = bZigzag; }
  bool GetInterpolateBetweenLines() const override { return fInterpolateBetweenLines; }
  void SetInterpolateBetweenLines(bool bInterpolate) override {
    fInterpolateBetweenLines = bInterpolate;
  }
  std::string getPolarDBDescription() const override { return fPolarDBDescription; }

  std::string fPolarDBDescription;

 protected:
  bool fAutoZigZag = true;
  bool fInterpolateBetweenLines = false;
};
