#pragma once
// txcore::LogFileNameFormatDialog, "Log file name format builder": composes a
// log file name pattern from the placeholder table and shows the name the
// pattern gives now ("Example: ..."). Double-clicking a row or "&Insert =>"
// inserts its placeholder at the pattern's insertion point; the button is
// enabled while a row is selected. Its geometry and column widths are kept
// in the user settings ("LogFilenameFormat/geometry", ".../gridcols").
// Modal, main thread only.
#include "app/logging/LogFileNameFormatter.h"
#include "core/models/properties/SettingsProperty.h"
#include "gui/widgets/Dialog.h"

namespace korr {
class ISession;
namespace gui::wx {
class Button;
class Label;
class ModelGridAuto;
class TextEdit;
} // namespace gui::wx
} // namespace korr

namespace txcore {

class LogFileNameFormatDialog : public korr::gui::wx::Dialog
{
public:
    LogFileNameFormatDialog(wxWindow* parent, const korr::ISession* session);
    ~LogFileNameFormatDialog() override;

    void onClose(wxCloseEvent& event) override;

    void setExtension(const korr::String& extension);
    void setPattern(const korr::String& pattern);
    korr::String pattern() const;

    void insertSelected();
    void updateExample();

    korr::gui::wx::ModelGridAuto* grid() const { return grid_; }
    korr::gui::wx::Button* insertButton() const { return insert_; }
    korr::gui::wx::TextEdit* patternEdit() const { return edit_; }
    korr::gui::wx::Label* exampleLabel() const { return example_; }
    LogFileNameFormatter& formatter() { return formatter_; }

private:
    void saveSettings();

    LogFileNameFormatter formatter_;
    const korr::ISession* session_;
    korr::String extension_ = ".qlo";
    korr::gui::wx::ModelGridAuto* grid_ = nullptr;
    korr::gui::wx::Button* insert_ = nullptr;
    korr::gui::wx::TextEdit* edit_ = nullptr;
    korr::gui::wx::Label* example_ = nullptr;
    korr::SettingsPropertyList settings_;
    bool saved_ = false;
};

} // namespace txcore
