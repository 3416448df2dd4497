#include "core/foundation/ui/SmartColour.h"

#include "core/foundation/ui/SystemColour.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace korr::gui::wx {

namespace {

PreferenceColourSource& installedSource()
{
    static PreferenceColourSource source;
    return source;
}

// The colours that follow system colour entries, read again by
// refreshSystemColours.
std::vector<SmartColour*>& systemFollowers()
{
    // Never destroyed: colours with static storage may leave it at exit.
    static auto* followers = new std::vector<SmartColour*>;
    return *followers;
}

std::uint8_t blendByte(std::uint8_t first, std::uint8_t second, double fraction)
{
    const double v = first + (double(second) - double(first)) * fraction;
    if (!(v > 0.0))
        return 0;
    return v >= 255.0 ? 255 : static_cast<std::uint8_t>(v);
}

} // namespace

PreferenceColourSource setPreferenceColourSource(PreferenceColourSource source)
{
    return std::exchange(installedSource(), std::move(source));
}

std::optional<ColourWord> preferenceColour(const String& key)
{
    const PreferenceColourSource& source = installedSource();
    if (!source)
        return std::nullopt;
    return source(key);
}

ColourWord blendColourWords(ColourWord first, ColourWord second, double fraction)
{
    return colourWord(blendByte(redOf(first), redOf(second), fraction),
                      blendByte(greenOf(first), greenOf(second), fraction),
                      blendByte(blueOf(first), blueOf(second), fraction),
                      blendByte(alphaOf(first), alphaOf(second), fraction));
}

SmartColour::SmartColour(const String& preferenceKey)
{
    if (const std::optional<ColourWord> stored = preferenceColour(preferenceKey)) {
        value_ = *stored;
        set_ = true;
        kind_ = Kind::Fixed;
    }
}

SmartColour SmartColour::system(int entry)
{
    SmartColour colour;
    colour.followSystemColour(entry);
    return colour;
}

SmartColour SmartColour::blend(int firstEntry, int secondEntry, double fraction)
{
    SmartColour colour;
    colour.followBlend(firstEntry, secondEntry, fraction);
    return colour;
}

SmartColour::SmartColour(const SmartColour& other)
    : IColourObserver(), value_(other.value_), set_(other.set_)
{
    attachLike(other);
}

SmartColour& SmartColour::operator=(const SmartColour& other)
{
    if (this == &other)
        return *this;
    if (other.kind_ == Kind::Colour) {
        followColour(*other.followed_);
        return *this;
    }
    detach();
    attachLike(other);
    update(other.value_, other.set_);
    return *this;
}

SmartColour::~SmartColour()
{
    detach();
    // Told from a copy: an observer may unregister while it is told.
    const std::vector<IColourObserver*> observers = std::move(observers_);
    observers_.clear();
    for (IColourObserver* observer : observers)
        observer->colourSourceReplaced();
}

void SmartColour::setValue(ColourWord value)
{
    detach();
    kind_ = Kind::Fixed;
    update(value, true);
}

void SmartColour::followSystemColour(int entry)
{
    detach();
    attachSystem(Kind::System, entry, entry, 0.0);
    refresh();
}

void SmartColour::followBlend(int firstEntry, int secondEntry, double fraction)
{
    detach();
    attachSystem(Kind::Blend, firstEntry, secondEntry, fraction);
    refresh();
}

void SmartColour::followColour(const SmartColour& other)
{
    for (const SmartColour* c = &other; c; c = c->followed())
        if (c == this)
            throw CircularReferenceError();
    if (kind_ == Kind::Colour && followed_ == &other)
        return;
    detach();
    kind_ = Kind::Colour;
    followed_ = const_cast<SmartColour*>(&other);
    followed_->addObserver(this);
    refresh();
}

void SmartColour::addObserver(IColourObserver* observer)
{
    if (observer)
        observers_.insert(observers_.begin(), observer);
}

void SmartColour::removeObserver(const IColourObserver* observer)
{
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

bool SmartColour::hasObserver(const IColourObserver* observer) const
{
    return std::find(observers_.begin(), observers_.end(), observer) != observers_.end();
}

void SmartColour::colourChanged()
{
    refresh();
}

void SmartColour::colourSourceReplaced()
{
    // The followed colour tells its observers so when it goes (it has let
    // them go first); it may also pass on a replacement of its own source.
    if (kind_ != Kind::Colour)
        return;
    if (followed_->hasObserver(this)) {
        refresh();
        return;
    }
    followed_ = nullptr;
    kind_ = set_ ? Kind::Fixed : Kind::None;
    notify(true);
}

void SmartColour::detach()
{
    switch (kind_) {
    case Kind::System:
    case Kind::Blend: {
        auto& followers = systemFollowers();
        followers.erase(std::remove(followers.begin(), followers.end(), this), followers.end());
        break;
    }
    case Kind::Colour:
        followed_->removeObserver(this);
        followed_ = nullptr;
        break;
    case Kind::None:
    case Kind::Fixed:
        break;
    }
    kind_ = set_ ? Kind::Fixed : Kind::None;
}

void SmartColour::attachLike(const SmartColour& other)
{
    switch (other.kind_) {
    case Kind::System:
    case Kind::Blend:
        attachSystem(other.kind_, other.entries_[0], other.entries_[1], other.fraction_);
        break;
    case Kind::Colour:
        kind_ = Kind::Colour;
        followed_ = other.followed_;
        followed_->addObserver(this);
        break;
    case Kind::None:
    case Kind::Fixed:
        kind_ = other.kind_;
        break;
    }
}

void SmartColour::attachSystem(Kind kind, int first, int second, double fraction)
{
    kind_ = kind;
    entries_[0] = first;
    entries_[1] = second;
    fraction_ = fraction;
    systemFollowers().push_back(this);
}

void SmartColour::refresh()
{
    switch (kind_) {
    case Kind::System:
        update(colourWord(ui::systemColour(entries_[0])), true);
        break;
    case Kind::Blend:
        update(blendColourWords(colourWord(ui::systemColour(entries_[0])),
                                colourWord(ui::systemColour(entries_[1])), fraction_),
               true);
        break;
    case Kind::Colour:
        update(followed_->value_, followed_->set_);
        break;
    case Kind::None:
    case Kind::Fixed:
        break;
    }
}

void SmartColour::update(ColourWord value, bool set)
{
    if (!set)
        value = kOpaqueBlack;
    if (set == set_ && (!set || value == value_))
        return;
    value_ = value;
    set_ = set;
    if (kind_ == Kind::Fixed && !set)
        kind_ = Kind::None;
    notify(false);
}

void SmartColour::notify(bool sourceReplaced)
{
    // The list may change while the observers are told: each entry of the
    // list as it was is told only while its observer is still registered.
    const std::vector<IColourObserver*> observers = observers_;
    for (std::size_t i = 0; i < observers.size(); ++i) {
        if (!hasObserver(observers[i]))
            continue;
        if (sourceReplaced)
            observers[i]->colourSourceReplaced();
        else
            observers[i]->colourChanged();
    }
}

void refreshSystemColours()
{
    // A colour told may make or drop others that follow system colours.
    const std::vector<SmartColour*> followers = systemFollowers();
    for (SmartColour* colour : followers) {
        const auto& now = systemFollowers();
        if (std::find(now.begin(), now.end(), colour) != now.end())
            colour->refresh();
    }
}

} // namespace korr::gui::wx
