/*
 * Mixes two colour sources into one cached colour and passes changes on. A change in either source
 * arrives at onColourChanged, and recompute mixes again and notifies only if the result differs.
 * Followers keep the object alive through addObserver and removeObserver, so it may lose its last
 * follower in the middle of its own notification; telling_ and released_ put the deletion off
 * until that is over.
 */
#include "core/foundation/ui/ColourSourceTint.h"

#include "core/foundation/ui/ColourContrast.h"

namespace korr::gui::wx {

ColourSourceTint::ColourSourceTint(float factor, IColourSource* a, IColourSource* b,
                                   double leastContrast)
    : a_(a), b_(b), factor_(factor), leastContrast_(leastContrast)
{
    if (a_)
        a_->addObserver(this);
    if (b_)
        b_->addObserver(this);
    // Mixed once up front, so colour() is right before the first change arrives.
    colour_ = mixed();
}

ColourRgba ColourSourceTint::mixed() const
{
    const ColourRgba first = a_ ? a_->colour() : ColourRgba{};
    const ColourRgba second = b_ ? b_->colour() : ColourRgba{};
    if (leastContrast_ > 1.0)
        return ui::mixWithContrast(first, second, double(factor_), leastContrast_);
    return ColourRgba::mix(first, second, double(factor_));
}

ColourSourceTint::~ColourSourceTint()
{
    if (a_)
        a_->removeObserver(this);
    if (b_ && b_ != a_)
        b_->removeObserver(this);
}

void ColourSourceTint::addObserver(IColourObserver* observer)
{
    ++useCount_;
    SmartColourBase::addObserver(observer);
}

void ColourSourceTint::removeObserver(IColourObserver* observer)
{
    SmartColourBase::removeObserver(observer);
    // Only a count of exactly 0 ends the tint; a new tint starts at 0 without being deleted, and
    // lives until a first use is added and taken off.
    if (--useCount_ != 0)
        return;
    // While observers are being told, the object is still in use further up the call stack, so the
    // deletion is left to recompute.
    if (telling_)
        released_ = true;
    else
        delete this;
}

String ColourSourceTint::name() const
{
    return String("tint(%0, %1, %2)")
        .arg(a_ ? a_->name() : String())
        .arg(b_ ? b_->name() : String())
        .arg(double(factor_), 'f', 2);
}

String ColourSourceTint::qualifiedName() const
{
    return String("tint(%0, %1, %2)")
        .arg(a_ ? a_->qualifiedName() : String())
        .arg(b_ ? b_->qualifiedName() : String())
        .arg(double(factor_), 'f', 2);
}

bool ColourSourceTint::refersTo(const IColourSource* other) const
{
    // Searches both branches to the bottom, so a source nested inside another tint is found too.
    return other == this || (a_ && a_->refersTo(other)) || (b_ && b_->refersTo(other));
}

void ColourSourceTint::recompute()
{
    const ColourRgba now = mixed();
    if (now == colour_)
        return;
    // Stored before notifying, so observers that ask for the colour get the new one.
    colour_ = now;
    // An observer can set off a nested recompute. Only the outermost call clears telling_ and
    // deletes, since the outer frames still use the object.
    const bool outer = !telling_;
    telling_ = true;
    try {
        notifyObservers();
    } catch (...) {
        if (outer)
            telling_ = false;
        throw;
    }
    if (!outer)
        return;
    telling_ = false;
    if (released_)
        delete this;
}

void ColourSourceTint::onColourChanged(IColourSource*)
{
    recompute();
}

void ColourSourceTint::onColourSourceReplaced(IColourSource* old, IColourSource* replacement)
{
    if (old == a_) {
        // When both sides are the same source, this call moves only a_ and keeps the registration
        // for b_. A second call with the same old source then moves b_, and does not register
        // again with a replacement that a_ already follows.
        if (a_ != b_)
            a_->removeObserver(this);
        a_ = replacement;
        if (replacement && replacement != b_)
            replacement->addObserver(this);
    } else if (old == b_) {
        if (b_ != a_)
            b_->removeObserver(this);
        b_ = replacement;
        if (replacement && replacement != a_)
            replacement->addObserver(this);
    }
}

} // namespace korr::gui::wx
