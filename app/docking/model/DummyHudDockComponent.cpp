/*
 * Copies the given geometry into the component's own record on construction.
 */
#include "app/docking/model/DummyHudDockComponent.h"

namespace txcore {

DummyHudDockComponent::DummyHudDockComponent(const ComponentGeometry& geometry)
{
    this->geometry() = geometry;
}

} // namespace txcore
