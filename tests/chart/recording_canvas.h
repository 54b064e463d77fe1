#pragma once
// A canvas that keeps what was drawn on it, for the chart tests.

#include <string>
#include <vector>

#include "chart/chart_canvas.h"

struct TDrawnItem {
  enum TKind { Line, Polygon, Ellipse, Text, Icon } kind = Line;
  std::vector<chart::TScreenPoint> points;  // line: 2; ellipse: box corners; text/icon: 1
  uint32_t stroke = 0, fill = 0;
  float thickness = 0;
  bool filled = false, outlined = false;
  std::string text;
  float fontSize = 0;  // text: the size set last
  int icon = -1;
};

class TRecordingCanvas : public chart::IChtCanvas {
 public:
  TRecordingCanvas(int w = 800, int h = 600) : fW(w), fH(h) {}
  std::vector<TDrawnItem> Items;

  int Width() const override { return fW; }
  int Height() const override { return fH; }
  void SetStroke(uint32_t c, float t) override { fStroke = c; fThickness = t; }
  void SetFill(uint32_t c) override { fFill = c; }
  void SetFont(float size, bool) override { fFontSize = size; }
  void DrawLine(float x1, float y1, float x2, float y2, float) override {
    Add(TDrawnItem::Line, {{x1, y1}, {x2, y2}});
  }
  void DrawPolygon(const std::vector<chart::TScreenPoint>& p, bool f, bool o, float,
                   float) override {
    Add(TDrawnItem::Polygon, p).filled = f;
    Items.back().outlined = o;
  }
  void DrawEllipse(float l, float t, float r, float b, bool f, bool o, float) override {
    Add(TDrawnItem::Ellipse, {{l, t}, {r, b}}).filled = f;
    Items.back().outlined = o;
  }
  void DrawText(float l, float t, float, float, const std::string& s, uint32_t c) override {
    Add(TDrawnItem::Text, {{l, t}}).text = s;
    Items.back().stroke = c;
    Items.back().fontSize = fFontSize;
  }
  float TextWidth(const std::string& s) const override { return 6.f * float(s.size()); }
  float TextHeight(const std::string&) const override { return 12; }
  void DrawIcon(int i, float cx, float cy) override { Add(TDrawnItem::Icon, {{cx, cy}}).icon = i; }

  size_t Count(TDrawnItem::TKind k) const {
    size_t n = 0;
    for (const auto& i : Items) n += i.kind == k;
    return n;
  }
  std::vector<TDrawnItem> Of(TDrawnItem::TKind k) const {
    std::vector<TDrawnItem> v;
    for (const auto& i : Items)
      if (i.kind == k) v.push_back(i);
    return v;
  }

 private:
  TDrawnItem& Add(TDrawnItem::TKind k, std::vector<chart::TScreenPoint> p) {
    TDrawnItem it;
    it.kind = k;
    it.points = std::move(p);
    it.stroke = fStroke;
    it.fill = fFill;
    it.thickness = fThickness;
    Items.push_back(std::move(it));
    return Items.back();
  }
  int fW, fH;
  uint32_t fStroke = 0, fFill = 0;
  float fThickness = 1;
  float fFontSize = 0;
};
