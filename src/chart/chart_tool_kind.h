#pragma once
// The tools the chart is worked with, and how a Shift-held rubber band snaps.

namespace chart {

// Order matters: the chart tool window stores the tool by its number.
enum TTipoFerramentaCarta {
  fcZoom,
  fcMeasure,
  fcRoute,
  fcTrack,
  fcTrackFixedTWA,
  fcObjects,
  fcPointName,
  fcHandDrag,
  fcPointLocation,
  fcCircle,
  fcSnapTool
};

enum TChtLineSnapMode { snMainDirections, snIntegerCourse, snPolarVertices };

}  // namespace chart

// The control and the windows above it name the tools without the namespace.
using chart::TTipoFerramentaCarta;
using chart::TChtLineSnapMode;
using chart::fcZoom;
using chart::fcMeasure;
using chart::fcRoute;
using chart::fcTrack;
using chart::fcTrackFixedTWA;
using chart::fcObjects;
using chart::fcPointName;
using chart::fcHandDrag;
using chart::fcPointLocation;
using chart::fcCircle;
using chart::fcSnapTool;
using chart::snMainDirections;
using chart::snIntegerCourse;
using chart::snPolarVertices;
