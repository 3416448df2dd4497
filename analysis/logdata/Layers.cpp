#include "analysis/logdata/Layers.h"

#include "analysis/logdata/LogFileEvents.h"

#include <algorithm>

namespace lumo {

Layers::Layers() : name_(korr::String(L"Layer Set 0")) {}

Layers::~Layers() = default;

void Layers::addLoadedLayer(Layer* layer)
{
    if (!layer || contains(layer))
        return;
    layers_.emplace_back(layer);
    announce();
}

bool Layers::removeLayer(const Layer* layer)
{
    const std::int64_t index = indexOf(layer);
    if (index < 0)
        return false;
    // The layer may go with its entry: keep it until the listeners are told.
    const LayerPtr keep = layers_[static_cast<std::size_t>(index)];
    layers_.erase(layers_.begin() + index);
    announce();
    return true;
}

Layer* Layers::mainLayer() const
{
    return layer(0);
}

bool Layers::makeMainLayer(const Layer* layer)
{
    const std::int64_t index = indexOf(layer);
    if (index < 0)
        return false;
    if (index == 0)
        return true;
    std::rotate(layers_.begin(), layers_.begin() + index, layers_.begin() + index + 1);
    announce();
    return true;
}

Layer* Layers::layer(std::size_t index) const
{
    return index < layers_.size() ? layers_[index].get() : nullptr;
}

std::int64_t Layers::indexOf(const Layer* layer) const
{
    if (!layer)
        return -1;
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        if (layers_[i].get() == layer)
            return static_cast<std::int64_t>(i);
    }
    return -1;
}

void Layers::notifyConfigChanged(std::int32_t layer)
{
    events_.send(events::LayerConfigChanged{layer});
}

void Layers::announce()
{
    events_.send(events::LayersChanged{});
}

} // namespace lumo
