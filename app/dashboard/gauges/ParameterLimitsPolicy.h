#pragma once
// The alarm limits of a gauge as one property ("limits"): its value is the
// view's own ParamEntry, which the property never copies but edits in
// place. Its text is always "{limits}"; typed text and Variants change
// nothing, and it is never stored (the view stores its entry itself). Two
// limits properties are the same only when they name the same entry, so
// those of two views differ even with equal limits.
//
// The editor is an edit field with a "..." button. The button opens the
// limits dialog, modally, for the entry (the entry's flags choose its
// sections) when the entry has a parameter; several gauges selected at once
// share the dialog. OK writes the dialog's limits into the entry (each
// entry) and then calls the property's setter with that same entry, so the
// view and every listener learn of the change; Cancel changes nothing and
// announces nothing. Main thread only.
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyPolicy.h"

#include <algorithm>
#include <functional>
#include <vector>

class wxWindow;

namespace korr {
class GuardedObject;
class PropertyModel;
struct ParamEntry;
} // namespace korr

namespace txcore {

struct ParameterLimitsPolicy : korr::PropertyPolicy
{
    using ValueType = korr::ParamEntry*;

    ParameterLimitsPolicy();

    korr::String displayText;

    korr::String toText(const ValueType&) const { return displayText; }
    static bool fromText(const korr::String&, ValueType&) { return false; }
    korr::Variant toVariant(const ValueType&) const { return korr::Variant(displayText); }
    static bool fromVariant(const korr::Variant&, ValueType&) { return false; }
    static bool isDefault(const ValueType&) { return true; }
    static bool same(const ValueType& a, const ValueType& b) { return a == b; }

    template <class P>
    wxWindow* createEditor(P& property, wxWindow* parent, int) const
    {
        korr::GuardedPtr<P> guard(&property);
        return createButtonEdit(parent, displayText, [guard, parent] {
            P* p = guard.get();
            if (!p || p->isReadOnly())
                return;
            // The property of several gauges edits each gauge's entry.
            std::vector<korr::GuardedPtr<P>> members;
            if (auto* multi = dynamic_cast<korr::MultiProperty<P>*>(p)) {
                for (const auto& member : multi->members())
                    if (member && !member->isExpired())
                        members.emplace_back(member.get());
            } else {
                members.emplace_back(p);
            }
            std::vector<korr::ParamEntry*> entries;
            for (const auto& member : members)
                entries.push_back(member->typedValue());
            // The gauges may go while the dialog runs: their entries with them.
            const auto alive = [&members] {
                return std::all_of(members.begin(), members.end(),
                                   [](const auto& m) { return m && !m->isExpired(); });
            };
            if (!runLimitsDialog(parent, entries, alive))
                return;
            for (std::size_t i = 0; i < members.size(); ++i) {
                P* m = members[i].get();
                if (!m || m->isExpired())
                    continue;
                try {
                    m->setTypedValue(entries[i]);
                } catch (const std::exception& e) {
                    korr::ui::reportException(e);
                }
                if (members[i])
                    members[i]->valueChanged();
            }
        });
    }

    static wxWindow* createButtonEdit(wxWindow* parent, const korr::String& text,
                                      std::function<void()> pressed);
    // The limits dialog over the entries (null ones and those without a
    // parameter are left out; nothing opens without any); true when it
    // ended with OK and `alive` still held, its limits then written into
    // the entries.
    static bool runLimitsDialog(wxWindow* parent, const std::vector<korr::ParamEntry*>& entries,
                                const std::function<bool()>& alive);
};

// Adds a gauge's "limits" property ("Limits", "Set up alarm limits for this
// gauge.") over `entry`, which `owner` holds: once the owner is gone the
// property names no entry and its editor opens nothing. `changed` runs
// (while the owner lives) after the dialog's limits went into the entry.
void addLimitsProperty(korr::PropertyModel& model, korr::GuardedObject& owner,
                       korr::ParamEntry& entry, std::function<void()> changed);

} // namespace txcore
