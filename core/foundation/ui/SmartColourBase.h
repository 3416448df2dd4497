#pragma once
// The observer list every colour source of the toolkit keeps, with the rules
// of SourceObserverList: the observer added last is at the front and is told
// first; one added twice is held (and told) twice; removeObserver takes out
// every registration of it. While the observers are being told, observers
// may register and unregister: one added meanwhile is told from the next
// change on, one removed meanwhile is not told any more. A change goes
// through the list once, in time linear in its length.
//
// A concrete source's destructor calls handOver with its replacement before
// anything else, so that every observer is told onColourSourceReplaced.
//
// Main thread only.
#include "core/foundation/ui/IColourObserver.h"
#include "core/foundation/ui/IColourSource.h"
#include "core/foundation/ui/SourceObserverList.h"

#include <cstddef>

namespace korr::gui::wx {

class SmartColourBase : public IColourSource
{
public:
    void addObserver(IColourObserver* observer) override;
    void removeObserver(IColourObserver* observer) override;

    bool hasObserver(const IColourObserver* observer) const;
    // The registrations held (an observer added twice counts twice).
    std::size_t observerCount() const;

protected:
    SmartColourBase() = default;
    // A copy starts without observers.
    SmartColourBase(const SmartColourBase&) : IColourSource() {}
    SmartColourBase& operator=(const SmartColourBase&) { return *this; }
    ~SmartColourBase() override = default;

    // onColourChanged(this) on every observer, from the front.
    void notifyObservers();
    // onColourSourceReplaced(this, replacement) on every observer, from the
    // front; then the list is empty.
    void handOver(IColourSource* replacement);
    // True while the observers are being told.
    bool isNotifying() const { return observers_.isTelling(); }

private:
    SourceObserverList<IColourObserver> observers_;
};

} // namespace korr::gui::wx
