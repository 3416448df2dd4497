#pragma once
// txcore::WxConversionPrompts: what finding and choosing conversion
// templates asks, as windows: the application settings' last folders, the
// message boxes of unreadable templates and scanning errors, and the
// template picker (PickConversionDialog) under the application's top
// window, destroyed before the choice is returned. Main thread.
#include "app/conversion/ConversionTemplate.h"

#include <memory>

class wxWindow;

namespace vellora {
class Calibration;
}

namespace txcore {

class WxConversionPrompts : public ConversionPrompts
{
public:
    // `parent`: the picker's parent; null for the application's top window.
    explicit WxConversionPrompts(wxWindow* parent = nullptr) : parent_(parent) {}

    korr::String lastFolder(const korr::String& key) override;
    void showMessage(const korr::String& text) override;
    void showError(const korr::String& text) override;
    std::optional<std::size_t> pickTemplate(const ConversionTemplateList& candidates) override;

private:
    wxWindow* parent_;
};

// Converts the calibration for the target identity by the templates of the
// template folders: the single fitting one, or the one the user picks under
// `parent` (null: the application's top window). Definitions come from the
// installed-definition store, the embedded definitions' key from the user
// settings. Null when none fits, the user cancels or the template does not
// load.
std::shared_ptr<vellora::Calibration> chooseAndApplyConversion(vellora::Calibration& calibration,
                                                               const vellora::EcuIdentity& target,
                                                               wxWindow* parent = nullptr);

} // namespace txcore
