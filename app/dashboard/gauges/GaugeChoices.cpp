/*
 * Supplies the name tables behind the gauges' choice properties: one fills the enum registry for
 * the bar direction, two build policies for text alignment from lists of translated names and wx
 * flags.
 */
#include "app/dashboard/gauges/GaugeChoices.h"

#include <wx/window.h>

namespace txcore {

namespace gauge_detail {

// Kept out of the header, whose templates then need wxWindow only as a declared type.
void disableEditor(wxWindow* editor)
{
    editor->Enable(false);
}

} // namespace gauge_detail

namespace {

using Choices = std::vector<std::pair<korr::String, int>>;

AlignmentPolicy policyOf(const Choices& choices)
{
    AlignmentPolicy policy;
    policy.choices = choices;
    policy.fallback = 0;
    return policy;
}

} // namespace

void registerEnum(korr::EnumRegistry<Orientation>& registry)
{
    registry.setDefault(Orientation::Vertical);
    registry.add(Orientation::Vertical, korr::String("Vertical"));
    registry.add(Orientation::Horizontal, korr::String("Horizontal"));
}

AlignmentPolicy AlignmentPolicy::horizontal()
{
    // Built on the first call, so the names stay in the language active then. Each policy gets its
    // own copy of the list.
    static const Choices choices = {
        {korr::translate(korr::String("Left")), wxALIGN_LEFT},
        {korr::translate(korr::String("Center")), wxALIGN_CENTER_HORIZONTAL},
        {korr::translate(korr::String("Right")), wxALIGN_RIGHT},
    };
    return policyOf(choices);
}

AlignmentPolicy AlignmentPolicy::vertical()
{
    static const Choices choices = {
        {korr::translate(korr::String("Top")), wxALIGN_TOP},
        {korr::translate(korr::String("VCenter")), wxALIGN_CENTER_VERTICAL},
        {korr::translate(korr::String("Bottom")), wxALIGN_BOTTOM},
    };
    return policyOf(choices);
}

} // namespace txcore
