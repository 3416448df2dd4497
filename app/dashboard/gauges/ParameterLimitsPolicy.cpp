/*
 * Edits the alarm limits of one or more gauges in a modal dialog that writes straight into the
 * gauges' own entries. The property made here hands out an entry by pointer; on OK the dialog
 * saves into it, and the property's setter then only announces the change. Entries are raw
 * pointers, so liveness is asked again once the modal loop has ended.
 */
#include "app/dashboard/gauges/ParameterLimitsPolicy.h"

#include "app/calmodel/ParamEntry.h"
#include "app/item_lists/LimitsDialog.h"
#include "core/models/properties/PropertyModel.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/ButtonEdit.h"
#include "gui/windows/ModalLoop.h"

#include <wx/toplevel.h>

#include <algorithm>

namespace txcore {

ParameterLimitsPolicy::ParameterLimitsPolicy()
    : displayText(korr::translate(korr::String("{limits}")))
{
    saveMode = korr::SaveNever;
}

wxWindow* ParameterLimitsPolicy::createButtonEdit(wxWindow* parent, const korr::String& text,
                                                  std::function<void()> pressed)
{
    auto* edit = new korr::gui::wx::ButtonEdit(parent, text, korr::String("..."), wxBORDER_NONE);
    edit->button()->clicked.connect(edit, std::move(pressed));
    return edit;
}

bool ParameterLimitsPolicy::runLimitsDialog(wxWindow* parent,
                                            const std::vector<korr::ParamEntry*>& entries,
                                            const std::function<bool()>& alive)
{
    std::vector<korr::ParamEntry*> shown;
    // Null entries, entries without an object and repeats drop out with the order kept: {A, null,
    // A, B} becomes {A, B}, and A's flags then configure the dialog.
    for (korr::ParamEntry* entry : entries)
        if (entry && entry->object && std::find(shown.begin(), shown.end(), entry) == shown.end())
            shown.push_back(entry);
    if (shown.empty())
        return false;
    wxWindow* owner = parent ? wxGetTopLevelParent(parent) : nullptr;
    korr::LimitsDialog dialog(owner ? owner : parent, shown.front()->flags);
    if (shown.size() == 1)
        dialog.loadEntry(*shown.front());
    else
        dialog.loadEntries(shown);
    const int answer =
        korr::gui::wx::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); });
    // Events run during the modal loop, so a gauge and its entry can vanish meanwhile; this test
    // must come before the saves. An empty alive function counts as alive.
    if (answer != korr::LimitsDialog::kOkId || (alive && !alive()))
        return false;
    if (shown.size() == 1)
        dialog.saveEntry(*shown.front());
    else
        dialog.saveEntries(shown);
    return true;
}

void addLimitsProperty(korr::PropertyModel& model, korr::GuardedObject& owner,
                       korr::ParamEntry& entry, std::function<void()> changed)
{
    // A bare entry pointer cannot show that it is stale, so the guard watches the owner; the entry
    // must live as long as the owner does.
    korr::GuardedPtr<korr::GuardedObject> alive(&owner);
    korr::ParamEntry* held = &entry;
    model.add(korr::makeProperty(
                  ParameterLimitsPolicy(),
                  korr::describeProperty(
                      korr::String("limits"), korr::translate(korr::String("Limits")),
                      korr::translate(korr::String("Set up alarm limits for this gauge."))),
                  [alive, held]() -> korr::ParamEntry* { return alive ? held : nullptr; },
                  [alive, changed = std::move(changed)](korr::ParamEntry*) {
                      if (alive && changed)
                          changed();
                  })
                  .get());
}

} // namespace txcore
