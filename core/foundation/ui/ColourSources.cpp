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

String ColourSourcePreference::qualifiedName() const
{
    return String("Preferences/") + name();
}

} // namespace korr::gui::wx
