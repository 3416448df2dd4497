#pragma once
// ApplyCorrectionsDialog: the modeless "Apply Corrections" dialog of a log
// map's calibration view. It edits the view's correction settings (the log
// map model's CorrectionSettings, or one shared default set for a view
// without model) in a property form, shows the corrected base map as the
// base map model's preview while it is shown and "Preview" is ticked, and
// "Apply" writes the corrections of the view's selection into the base map
// as one undo step. "Defaults" resets the settings for the view's object.
//
// One dialog serves a view: opening it again shows and raises the open one.
// It follows the view's model, selection and closing, the settings and both
// models' changes; hiding it, and its end, take the preview off the base
// map. Its geometry is kept under "ApplyCorrectionsDialog/geometry".
// Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/properties/SettingsProperty.h"
#include "gui/widgets/Dialog.h"

#include <map>

class wxButton;

namespace korr {

class CorrectionSettings;
class IMetaObjectModel;
class MetaModelView;

namespace gui::wx {
class PropertyForm;
}

class ApplyCorrectionsDialog : public gui::wx::Dialog
{
public:
    // Shows and raises the view's dialog, made when it has none; null when
    // the view's model offers no corrections.
    static ApplyCorrectionsDialog* open(MetaModelView& view);
    // The view's open dialog, or null.
    static ApplyCorrectionsDialog* dialogOf(const MetaModelView* view);
    // Whether the view's model can be corrected.
    static bool canOpen(const MetaModelView& view);

    explicit ApplyCorrectionsDialog(MetaModelView* view);
    ~ApplyCorrectionsDialog() override;

    // The settings shown: the view's model's, else the shared default set.
    CorrectionSettings& settings() const;
    // Applies the corrections to the view's selection (one undo step);
    // false when they cannot be applied.
    bool applyCorrections();
    void restoreDefaults();
    // Takes the view's model and its base map's model again and brings the
    // preview up to date.
    void refresh();

    bool previewShown() const { return previewShown_; }
    IMetaObjectModel* baseModel() const { return baseModel_.get(); }
    gui::wx::PropertyForm* form() const { return form_; }
    wxButton* defaultsButton() const { return defaults_; }
    wxButton* applyButton() const { return apply_; }

    bool Show(bool show = true) override;

private:
    void onViewClosed();
    void setPreviewShown(bool on);
    void connectSettings();

    MetaModelView* view_ = nullptr;
    gui::wx::PropertyForm* form_ = nullptr;
    wxButton* defaults_ = nullptr;
    wxButton* apply_ = nullptr;
    GuardedPtr<IMetaObjectModel> model_;
    GuardedPtr<IMetaObjectModel> baseModel_;
    CorrectionSettings* shownSettings_ = nullptr;
    bool previewShown_ = false;
    bool busy_ = false;
    bool modelSeen_ = false;
    SignalConnectionTemporary modelConnection_;
    SignalConnectionTemporary baseConnection_;
    SignalConnectionTemporary settingsConnection_;
    SignalConnectionTemporary viewConnections_[3];
    SettingsPropertyList geometry_;
};

// Opens the view's corrections dialog (the opener of the corrections tool).
bool openCorrections(MetaModelView& view);

} // namespace korr
