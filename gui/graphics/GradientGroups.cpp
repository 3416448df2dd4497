/*
 * Looks up named gradients in groups, and groups in a registry, by index or by name without regard
 * to case. A search walks the entries from the start, so the first match wins, and -1 stands for
 * none. The preferences group is a static object of its own that the registry shows at index 0,
 * ahead of the groups added to it.
 */
#include "gui/graphics/GradientGroups.h"

#include "core/foundation/base/Exception.h"

namespace korr::gui::wx {

namespace {

bool sameName(const String& a, const String& b)
{
    return a.length() == b.length() && a.CmpNoCase(b) == 0;
}

} // namespace

// --- entries ----------------------------------------------------------------

GradientSourceCustom::GradientSourceCustom(const SmartGradient& gradient, String name,
                                           const GradientGroup* owner)
    : GradientSourceCustomBase(gradient, std::move(name)), owner_(owner)
{}

GradientSourceCustom::~GradientSourceCustom() = default;

String GradientSourceCustom::qualifiedName() const
{
    // The owner is asked at each call, so the result follows its current name; without an owner
    // the bare name is returned.
    return owner_ ? owner_->qualifiedName(*this) : name();
}

GradientSourcePreference::GradientSourcePreference(IGradientSource* source, String name)
    : GradientSourceCustomBase(source, std::move(name))
{}

GradientSourcePreference::~GradientSourcePreference() = default;

String GradientSourcePreference::qualifiedName() const
{
    return GradientGroupPreferences::instance().qualifiedName(*this);
}

// --- groups -----------------------------------------------------------------

String GradientGroup::qualifiedName(const IGradientSource& source) const
{
    return name_ + L"/" + source.name();
}

int GradientGroup::indexOfGradient(const Gradient& gradient) const
{
    // Content counts here, not identity: an entry whose gradient compares equal matches even when
    // it is a separate object.
    for (int i = 0, n = count(); i < n; ++i)
        if (entry(i)->gradient() == gradient)
            return i;
    return -1;
}

int GradientGroup::indexOfName(const String& name) const
{
    for (int i = 0, n = count(); i < n; ++i)
        if (sameName(entry(i)->name(), name))
            return i;
    return -1;
}

GradientGroupCustomBase::~GradientGroupCustomBase()
{
    // Entries are let go one at a time, from the last to the first.
    while (!entries_.empty())
        entries_.pop_back();
}

IGradientSource* GradientGroupCustomBase::entry(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return entries_[std::size_t(index)].get();
}

void GradientGroupCustomBase::push_back(IGradientSource* source)
{
    // Null is refused here because the searches call through entry(i) without testing it.
    if (!source)
        throw Exception(String("Null pointer in 'push_back()'"));
    entries_.emplace_back(source);
}

void GradientGroupCustomBase::remove(const IGradientSource* source)
{
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->get() == source) {
            // Erasing makes the iterator invalid, so the loop must end here; a source that is not
            // in the group changes nothing.
            entries_.erase(it);
            return;
        }
    }
}

GradientGroupPreferences& GradientGroupPreferences::instance()
{
    static GradientGroupPreferences group;
    return group;
}

// --- registry ---------------------------------------------------------------

GradientGroupRegistry& GradientGroupRegistry::instance()
{
    static GradientGroupRegistry registry;
    return registry;
}

GradientGroup* GradientGroupRegistry::group(int index) const
{
    if (index == 0)
        return &GradientGroupPreferences::instance();
    if (index < 0 || index >= count())
        return nullptr;
    // The added groups are shifted by one: index 2 is added_[1].
    return added_[std::size_t(index - 1)].get();
}

int GradientGroupRegistry::indexOf(const String& name) const
{
    for (int i = 0, n = count(); i < n; ++i)
        if (sameName(group(i)->name(), name))
            return i;
    return -1;
}

int GradientGroupRegistry::addGroup(const String& name)
{
    // With case ignored, "Ramps" is refused while "ramps" exists, and the registry stays as it
    // was.
    if (indexOf(name) >= 0)
        return -1;
    added_.push_back(std::make_unique<GradientGroupCustom>(name));
    return static_cast<int>(added_.size()) - 1;
}

} // namespace korr::gui::wx
