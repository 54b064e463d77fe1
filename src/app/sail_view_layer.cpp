#include "app/sail_view_layer.h"

void TSailViewLayers::Add(std::unique_ptr<TSailViewLayer> layer) {
  if (layer) fLayers.push_back(std::move(layer));
}

void TSailViewLayers::Paint(const TSailViewFrame& frame) {
  for (const auto& layer : fLayers)
    if (layer->Visible(frame)) layer->Paint(frame);
}

std::vector<std::string> TSailViewLayers::Names() const {
  std::vector<std::string> names;
  names.reserve(fLayers.size());
  for (const auto& layer : fLayers) names.push_back(layer->Name());
  return names;
}
