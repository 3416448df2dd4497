/*
 * Ties a gauge's threshold list to the property system. The policy supplies the fixed text and the
 * button edit, whose press runs the modal editor on a copy of the list. Loading and accepted edits
 * both end in writeValue with a complete list, so the owner's setter never sees a half-read one.
 */
#include "app/dashboard/gauges/GaugeThresholdsProperty.h"

#include "app/dashboard/gauges/GaugeThresholdsPanel.h"
#include "core/foundation/archive/Archive.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/ButtonEdit.h"

#include <wx/app.h>

namespace txcore {

GaugeThresholdsPropertyPolicy::GaugeThresholdsPropertyPolicy()
    : displayText(korr::translate("{values}"))
{
    // An empty list counts as default, yet it has to be stored as well.
    saveMode = korr::SaveAlways;
}

wxWindow* GaugeThresholdsPropertyPolicy::createButtonEdit(wxWindow* parent,
                                                          const korr::String& text,
                                                          std::function<void()> pressed)
{
    auto* edit = new korr::gui::wx::ButtonEdit(parent, text, korr::String("..."), wxBORDER_NONE);
    edit->button()->clicked.connect(edit, std::move(pressed));
    return edit;
}

bool GaugeThresholdsPropertyPolicy::runThresholdsEditor(GaugeThresholdList& list)
{
    // Without an application object the dialog simply gets no parent.
    return GaugeThresholdsEditor::edit(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, list);
}

GaugeThresholdsProperty::GaugeThresholdsProperty(GaugeThresholdsGetter getter,
                                                 GaugeThresholdsSetter setter)
    : Base(GaugeThresholdsPropertyPolicy(),
           korr::describeProperty(korr::String("threshold_markers"),
                                  korr::translate("Threshold Markers"),
                                  korr::translate("Colored threshold ranges around the dial.")),
           std::move(getter), std::move(setter))
{}

void GaugeThresholdsProperty::serialize(korr::Archive& archive)
{
    if (archive.loading()) {
        // Read into a local list first: if reading throws, writeValue is not reached and the
        // property keeps its value.
        GaugeThresholdList list;
        serializeThresholds(archive, list);
        writeValue(list);
        return;
    }
    // Serializing takes a list it may modify, so saving works on a copy.
    GaugeThresholdList list = typedValue();
    serializeThresholds(archive, list);
}

} // namespace txcore
