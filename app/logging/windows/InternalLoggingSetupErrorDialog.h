#pragma once
// "Log Setup Errors": the slots a logging setup import rejected, in a grid
// of their own ("Row", "Entry", "Error" at 120, 300 and 300 pixels, scaled
// with the screen) above a "Close" button. The window keeps its own copy of
// the errors; the caller shows it modeless and it destroys itself when
// closed. Main thread only.
#include "app/logging/InternalLoggingSetupFile.h"
#include "gui/widgets/Dialog.h"

#include <memory>

namespace korr::gui::wx {
class Button;
class ModelGrid;
} // namespace korr::gui::wx

namespace txcore {

class InternalLoggingSetupErrorDialog : public korr::gui::wx::Dialog
{
public:
    InternalLoggingSetupErrorDialog(wxWindow* parent, const LogSetupChannelErrorModel& errors);
    ~InternalLoggingSetupErrorDialog() override;

    const LogSetupChannelErrorModel& errors() const { return *errors_; }
    korr::gui::wx::ModelGrid* grid() const { return grid_; }
    korr::gui::wx::Button* closeButton() const { return close_; }

private:
    std::unique_ptr<LogSetupChannelErrorModel> errors_;
    korr::gui::wx::ModelGrid* grid_;
    korr::gui::wx::Button* close_;
};

} // namespace txcore
