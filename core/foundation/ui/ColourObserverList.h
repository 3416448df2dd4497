#pragma once
// One observer and the colour sources it registered with, so that the owner
// of many colours (the settings' preference colour table) can observe them
// all and let go of them together. The listed sources must outlive the list
// or its clear. Main thread only.
#include "core/foundation/ui/IColourObserver.h"
#include "core/foundation/ui/IColourSource.h"

#include <vector>

namespace korr::gui::wx {

class ColourObserverList
{
public:
    explicit ColourObserverList(IColourObserver* observer) : observer_(observer) {}
    ColourObserverList(const ColourObserverList&) = delete;
    ColourObserverList& operator=(const ColourObserverList&) = delete;
    // Clears.
    ~ColourObserverList() { clear(); }

    // Registers the observer with the colour and lists the colour.
    void add(IColourSource& colour);
    // Unregisters the observer from every listed colour, in list order, and
    // empties the list.
    void clear();

    std::size_t size() const { return colours_.size(); }

private:
    IColourObserver* observer_;
    std::vector<IColourSource*> colours_;
};

} // namespace korr::gui::wx
