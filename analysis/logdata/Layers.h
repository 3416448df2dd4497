#pragma once
// The layer sets of the analysis: the layers shown over each other, the
// first of them the main layer, on which the distance axis and the lap
// ranges of the others are aligned. Changes are announced to the listeners
// of the sets' event sender as lumo::events::LayersChanged, a changed layer
// configuration as lumo::events::LayerConfigChanged.
//
// Threads: the main thread.
#include "analysis/logdata/Layer.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/EventHandler.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumo {

class Layers : public korr::GuardedObject
{
public:
    // Named "Layer Set 0", without layers.
    Layers();
    Layers(const Layers&) = delete;
    Layers& operator=(const Layers&) = delete;
    ~Layers() override;

    const korr::String& name() const { return name_; }

    // Appends a loaded layer and announces the change; a layer already in
    // the sets, or null, changes nothing.
    void addLoadedLayer(Layer* layer);
    // Takes the layer out and announces the change; false when it was not
    // there.
    bool removeLayer(const Layer* layer);
    // The first layer; null without layers.
    Layer* mainLayer() const;
    // Moves the layer to the front and announces the change; false when it
    // is not in the sets. The main layer stays where it is, unannounced.
    bool makeMainLayer(const Layer* layer);

    std::size_t count() const { return layers_.size(); }
    // Null at or beyond the count.
    Layer* layer(std::size_t index) const;
    // -1 when absent.
    std::int64_t indexOf(const Layer* layer) const;
    bool contains(const Layer* layer) const { return indexOf(layer) >= 0; }
    const std::vector<LayerPtr>& all() const { return layers_; }

    // Announces a change of a layer's configuration (-1: every layer).
    void notifyConfigChanged(std::int32_t layer);

    // Where the announcements go.
    korr::EventSender& events() { return events_; }

private:
    void announce();

    korr::String name_;
    std::vector<LayerPtr> layers_;
    korr::EventSender events_;
};

} // namespace lumo
