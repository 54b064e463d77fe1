#include "routing/ensemble_chart.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "chart/chart_model.h"
#include "chart/cht_track.h"

namespace {
std::string Hours(double h) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f h", h);
  return buf;
}

std::string TrackName(size_t k, const TEnsembleMember& m) {
  return kEnsembleTrackPrefix + std::to_string(k + 1) + " " + m.Name;
}
}  // namespace

int AddEnsembleToChart(chart::TChartModel& aModel, const TEnsembleResult& aResult) {
  auto& tracks = aModel.Document().Tracks;
  std::erase_if(tracks, [](const auto& t) { return t->Name.rfind(kEnsembleTrackPrefix, 0) == 0; });
  int added = 0;
  for (size_t k = 0; k < aResult.Members.size(); ++k) {
    const TEnsembleMember& m = aResult.Members[k];
    if (m.Track.Points.size() < 2) continue;
    const bool best = static_cast<int>(k) == aResult.BestInMedian;
    auto track = std::make_unique<chart::TChtTrack>(&aModel.Chart());
    track->Name = TrackName(k, m);
    track->fShowText = true;
    track->Color = RunColor(static_cast<uint32_t>(k));
    track->fAlpha = 255;
    track->fLineWidth = best ? 3 : 1;
    for (size_t i = 0; i < m.Track.Points.size(); ++i) {
      const TWRTrackPoint& p = m.Track.Points[i];
      std::string text;
      // The tracks meet at the destination: only the best one says its ETA there.
      if (best && i + 1 == m.Track.Points.size())
        text = std::to_string(k + 1) + ": " + Hours(m.EtaHours) + " (best in the median)";
      track->InsertPoint(p.Lat, p.Lon, p.fTime, text);
    }
    tracks.push_back(std::move(track));
    ++added;
  }
  aModel.Changed();
  return added;
}

std::vector<std::string> EnsembleSummaryLines(const TEnsembleResult& aResult) {
  std::vector<std::string> lines;
  if (std::isnan(aResult.Median))
    lines.push_back("no forecast's route arrives");
  else
    lines.push_back("earliest " + Hours(aResult.Earliest) + "  median " + Hours(aResult.Median) +
                    "  latest " + Hours(aResult.Latest));
  for (size_t k = 0; k < aResult.Members.size(); ++k) {
    const TEnsembleMember& m = aResult.Members[k];
    std::string line = std::to_string(k + 1) + " " + m.Name + " ";
    line += m.Reached ? Hours(m.EtaHours) : m.Track.Points.size() < 2 ? "no route" : "not arrived";
    if (static_cast<int>(k) == aResult.BestInMedian) line += "  best in the median";
    lines.push_back(line);
  }
  return lines;
}
