#include "core/foundation/ui/ColourSources.h"

#include "core/foundation/ui/SystemColour.h"

namespace korr::gui::wx {

ColourSourceStatic::~ColourSourceStatic()
{
    handOver(nullptr);
}

String ColourSourceStatic::qualifiedName() const
{
    return String("Named/") + name_;
}

ColourSourceSystem::~ColourSourceSystem()
{
    handOver(nullptr);
}

ColourRgba ColourSourceSystem::colour() const
{
    return ui::systemColour(index_);
}

String ColourSourceSystem::qualifiedName() const
{
    return String("System/") + name_;
}

ColourSourceCustomBase::ColourSourceCustomBase(IColourSource* source, String name)
    : inner_(source), name_(std::move(name))
{
    inner_.addObserver(this);
}

ColourSourceCustomBase::~ColourSourceCustomBase()
{
    inner_.removeObserver(this);
    handOver(nullptr);
}

bool ColourSourceCustomBase::refersTo(const IColourSource* other) const
{
    return other == this || inner_.refersTo(other);
}

void ColourSourceCustomBase::onColourChanged(IColourSource* source)
{
    if (source == &inner_)
        notifyObservers();
}

String ColourSourcePreference::qualifiedName() const
{
    return String("Preferences/") + name();
}

} // namespace korr::gui::wx
