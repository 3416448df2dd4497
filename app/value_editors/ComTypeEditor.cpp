#include "app/value_editors/ComTypeEditor.h"

#include "ecu/objects/Enumeration.h"
#include "ecu/objects/MetaObject.h"
#include "gui/controls/ComboBox.h"

namespace korr {

wxWindow* CreateComTypeEditor(wxWindow* parent, vellora::MetaObject& object,
                              vellora::ICalibration* calibration, const String& current,
                              std::function<void(const String& text)> chosen)
{
    vellora::Enumeration* enumeration = object.enumeration(calibration);
    if (!enumeration)
        return nullptr;
    auto* combo = new gui::wx::ComboBox(parent, wxCB_READONLY | wxBORDER_NONE);
    combo->append(enumeration->names());
    combo->setValue(current);
    combo->selectionChanged.connect([combo, chosen = std::move(chosen)](int index) {
        if (index >= 0 && chosen)
            chosen(combo->itemText(index));
    });
    return combo;
}

} // namespace korr
