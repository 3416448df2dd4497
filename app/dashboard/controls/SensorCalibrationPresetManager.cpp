/*
 * Lists the view's named presets and passes add, remove and rename requests on to the view, which
 * owns the presets. The dialog keeps no copy beyond the names in the list box, so each action
 * changes the view first and then calls reload to show the outcome. Presets are addressed by name,
 * never by row. The view is looked up again for each action, and without one the actions do
 * nothing.
 */
#include "app/dashboard/controls/SensorCalibrationPresetManager.h"

#include "app/dashboard/controls/SensorCalibrationView.h"
#include "core/runtime/settings/Settings.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/GeometrySetting.h"
#include "gui/widgets/LayoutHelpers.h"
#include "gui/windows/AppMessageBox.h"

#include <vector>

#include <wx/listbox.h>
#include <wx/sizer.h>

namespace txcore {

using korr::String;
using korr::translate;
namespace gw = korr::gui::wx;

SensorCalibrationPresetManager::SensorCalibrationPresetManager(SensorCalibrationView* owner)
    : gw::Dialog(owner, translate("Sensor Calibration Presets"),
                 wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      view_(owner)
{
    // Extended selection lets several presets be removed at once; renaming takes just one of them.
    list_ =
        new wxListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_EXTENDED);
    auto* add = new gw::Button(this, gw::loadIconOrNone("plus.png"), translate("Add"));
    auto* remove = new gw::Button(this, gw::loadIconOrNone("delete.png"), translate("Remove"));
    auto* rename = new gw::Button(this, gw::loadIconOrNone("rename.png"), translate("Rename"));
    add->clicked.connect(this, [this] {
        if (SensorCalibrationView* v = view())
            v->addPresetToLayout();
        // Runs even without a view, in which case it leaves the list empty.
        reload();
    });
    remove->clicked.connect(this, [this] { removeSelected(); });
    rename->clicked.connect(this, [this] { renameCurrent(); });
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    for (gw::Button* button : {add, remove, rename})
        buttons->Add(button, 0, wxRIGHT, gw::defaultBorder());
    auto* column = new wxBoxSizer(wxVERTICAL);
    // Only the list has a stretch factor, so it takes all the extra height when the dialog is
    // resized.
    column->Add(list_, 1, wxEXPAND | wxALL, gw::defaultBorder());
    column->Add(buttons, 0, wxLEFT | wxRIGHT | wxBOTTOM, gw::defaultBorder());
    SetSizer(column);
    // The default size has to be set before the settings are loaded below, or it would override
    // the stored geometry.
    SetSize(gw::scaleByDpi(this, 500, 500));
    // The setting must be in the list before load, which only reaches registered entries; the
    // destructor saves the same list.
    settings_.push_back(
        gw::GeometrySetting(String("SensorCalibrationPresetManager/geometry"), this));
    if (korr::ISettings* user = korr::installedUserSettings())
        settings_.load(*user);
    reload();
}

SensorCalibrationPresetManager::~SensorCalibrationPresetManager()
{
    // Saving in the destructor body works because the base window still exists at this point, so
    // its geometry can still be read.
    if (korr::ISettings* user = korr::installedUserSettings())
        settings_.save(*user);
}

SensorCalibrationView* SensorCalibrationPresetManager::view() const
{
    // The guarded pointer is held as a Panel, so the cast gets back to the view type. It gives
    // null for a null pointer, and callers must check for that.
    return dynamic_cast<SensorCalibrationView*>(view_.get());
}

void SensorCalibrationPresetManager::reload()
{
    list_->Clear();
    if (SensorCalibrationView* v = view())
        for (const SensorCalibrationPresetPtr& preset : v->presets())
            if (!preset->name.empty())
                list_->Append(wxString(preset->name));
}

void SensorCalibrationPresetManager::removeSelected()
{
    SensorCalibrationView* v = view();
    if (!v)
        return;
    wxArrayInt selected;
    list_->GetSelections(selected);
    // The names are collected before anything is removed, because the rows are only valid until
    // the list is refilled.
    std::vector<String> names;
    for (int row : selected)
        names.push_back(String(list_->GetString(unsigned(row))));
    v->removePresets(names);
    reload();
}

void SensorCalibrationPresetManager::renameCurrent(const String* answer)
{
    SensorCalibrationView* v = view();
    wxArrayInt selected;
    list_->GetSelections(selected);
    if (!v || selected.IsEmpty())
        return;
    // With several rows selected, the first one reported is renamed and the others are left alone.
    const int row = selected[0];
    const String current(list_->GetString(unsigned(row)));
    // A given answer skips the prompt but goes through the same checks as typed text.
    const String name =
        answer ? *answer
               : gw::msgbox::AppGetTextFromUser(wxString(translate("Enter a name for the preset")),
                                                wxString(translate("Rename Preset")),
                                                gw::loadIconOrNone("rename.png"), this, current);
    if (name.empty() || name == current)
        return;
    // The view finds the preset by its old name, which is why current was copied out of the list.
    v->renamePreset(current, name);
    // Refilling the list also clears the selection, so another rename needs a new one.
    reload();
}

} // namespace txcore
