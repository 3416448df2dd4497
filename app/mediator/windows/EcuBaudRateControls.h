#pragma once
// txcore::EcuBaudRateControls: the row of buttons the progress dialog shows
// when a connection on a serial port asks for them: "Detect Rate" starts the
// ECU's baud-rate detection, "Set Rate..." lets the user choose the rate and
// "Help" explains both. Each goes to the IEcuWindowHost the row is made
// with; without one a click does nothing. "Set Rate..." asks the host just
// after the click (from the main thread's queue), not inside it: the choice
// is modal, and the progress dialog may end under it. Main thread only.
#include "gui/widgets/Panel.h"

namespace korr::gui::wx {
class Button;
}

namespace txcore {

class IEcuWindowHost;

class EcuBaudRateControls : public korr::gui::wx::Panel
{
public:
    // `host` may be null; it outlives the row.
    EcuBaudRateControls(wxWindow* parent, IEcuWindowHost* host);

    korr::gui::wx::Button* detectRateButton() const { return detect_; }
    korr::gui::wx::Button* setRateButton() const { return setRate_; }
    korr::gui::wx::Button* helpButton() const { return help_; }

private:
    korr::gui::wx::Button* detect_;
    korr::gui::wx::Button* setRate_;
    korr::gui::wx::Button* help_;
};

} // namespace txcore
