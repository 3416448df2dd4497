#pragma once
// The gauges' choice properties.
//
// Orientation, the direction of a bar gauge: 0 "Vertical" (the default of
// the name table, which an unknown name reads as) and 1 "Horizontal". Its
// property ("orientation") shows the registered name ("" for a value
// without one), reads a name or, from a Variant that is not a text, the
// number, and stores it only when it differs. The editor is a combo box of
// the names in value order.
//
// AlignmentPolicy, the text alignments of the number gauge: the GUI
// library's alignment flags by name, horizontal ("Left" 0, "Center" 256,
// "Right" 512) or vertical ("Top" 0, "VCenter" 2048, "Bottom" 1024), an
// unknown name reading as 0. The two lists are made once, on first use.
//
// Both editors are disabled while the property is read-only. Main thread
// only (the name table and the lists are filled once, on first use).
#include "core/models/properties/ChoicePolicies.h"

#include <algorithm>

namespace txcore {

namespace gauge_detail {
void disableEditor(wxWindow* editor);
} // namespace gauge_detail

enum class Orientation : int
{
    Vertical = 0,
    Horizontal = 1,
};

void registerEnum(korr::EnumRegistry<Orientation>& registry);

// An enumeration's property whose editor lists its names in the order of
// their values, translated; disabled while the property is read-only.
template <class E>
struct GaugeEnumPolicy : korr::EnumPolicy<E>
{
    template <class P>
    wxWindow* createEditor(P& property, wxWindow* parent, int style) const
    {
        std::vector<std::pair<korr::String, E>> entries = korr::EnumRegistry<E>::instance().entries();
        std::stable_sort(entries.begin(), entries.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
        std::vector<korr::String> texts;
        std::vector<E> values;
        for (const auto& [name, value] : entries) {
            texts.push_back(korr::translate(name));
            values.push_back(value);
        }
        wxWindow* editor = korr::property_detail::createChoiceCombo(property, parent, style, texts,
                                                                    std::move(values));
        if (editor && property.isReadOnly())
            gauge_detail::disableEditor(editor);
        return editor;
    }
};

struct OrientationPolicy : GaugeEnumPolicy<Orientation>
{};

struct AlignmentPolicy : korr::ChoicePolicy<int>
{
    // "Left", "Center", "Right".
    static AlignmentPolicy horizontal();
    // "Top", "VCenter", "Bottom".
    static AlignmentPolicy vertical();

    template <class P>
    wxWindow* createEditor(P& property, wxWindow* parent, int style) const
    {
        wxWindow* editor = korr::ChoicePolicy<int>::createEditor(property, parent, style);
        if (editor && property.isReadOnly())
            gauge_detail::disableEditor(editor);
        return editor;
    }
};

} // namespace txcore
