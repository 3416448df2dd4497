/*
 * Maps class names to creation functions in one shared instance, built on the first call of
 * instance.
 */
#include "gui/widgets/WindowFactory.h"

namespace korr {

WindowFactory& WindowFactory::instance()
{
    static WindowFactory factory;
    return factory;
}

void WindowFactory::registerClass(const String& name, Creator creator)
{
    creators_[name] = std::move(creator);
}

bool WindowFactory::isRegistered(const String& name) const
{
    return creators_.count(name) != 0;
}

wxWindow* WindowFactory::create(const String& name, wxWindow* parent) const
{
    const auto found = creators_.find(name);
    // A name registered with an empty function also gives null, since calling that function would
    // throw; isRegistered still answers true for it.
    return found == creators_.end() || !found->second ? nullptr : found->second(parent);
}

std::vector<String> WindowFactory::names() const
{
    std::vector<String> names;
    for (const auto& [name, creator] : creators_)
        names.push_back(name);
    return names;
}

} // namespace korr
