/*
 * Registers one observer with many colours and unregisters it from them all in one call.
 */
#include "core/foundation/ui/ColourObserverList.h"

#include <utility>

namespace korr::gui::wx {

void ColourObserverList::add(IColourSource& colour)
{
    colour.addObserver(observer_);
    colours_.push_back(&colour);
}

void ColourObserverList::clear()
{
    // Emptied before the calls, so a nested clear finds nothing to unregister twice.
    const std::vector<IColourSource*> colours = std::exchange(colours_, {});
    for (IColourSource* colour : colours)
        colour->removeObserver(observer_);
}

} // namespace korr::gui::wx
