#pragma once
// txcore::CommsFailureDialog: "Comms Failures", the one window of the process
// that lists the ECU reads and writes the comms engine gave up on, so that
// the user sees them while working and can verify the calibration
// afterwards. A tool frame floating on its parent, made on first need over
// the application's top window (instance) and never shown by its
// constructor.
//
// Each failure adds a row and shows the window unless "Don't show again" is
// ticked (the row is added all the same). OK and the close box only hide the
// window, which keeps its rows; a close that cannot be vetoed destroys it.
// "Clear Messages" empties the list; "Verify ECU" runs the verify command of
// the window's IEcuWindowHost (the one the last call of instance handed in).
// Main thread only.
#include "core/foundation/base/String.h"
#include "core/models/model/FieldTraits.h"
#include "core/models/model/RandomAccessModel.h"
#include "gui/windows/Frame.h"

#include <cstdint>
#include <memory>
#include <vector>

class wxCloseEvent;

namespace korr::gui::wx {
class Button;
class CheckBox;
class IconLabel;
class ModelGridAuto;
} // namespace korr::gui::wx

namespace txcore {

class IEcuWindowHost;

struct CommsFailureTraits : korr::FieldTraits<korr::String>
{
    CommsFailureTraits();
};
using CommsFailureModel = korr::DequeModel<korr::String, CommsFailureTraits>;

// The kind of ECU request that failed.
enum class CommsFailureKind
{
    Write,
    Read,
    Command,
};

class CommsFailureDialog : public korr::gui::wx::Frame
{
public:
    // `host` may be null; it outlives the window.
    CommsFailureDialog(wxWindow* parent, IEcuWindowHost* host);
    ~CommsFailureDialog() override;

    // The window of the process, made over the application's top window on
    // the first call; its "Verify ECU" goes to `host` from now on.
    static CommsFailureDialog* instance(IEcuWindowHost* host);
    // The window when it exists, else null.
    static CommsFailureDialog* existing();

    // "Failed <write|read|command> at address 0x<hex>, size <size>", the hex
    // digits 2 below 0x100, 4 below 0x10000, else 8; then ": " and the names
    // of the calibration objects at that address joined by ", ", when there
    // are any.
    static korr::String failureText(CommsFailureKind kind, std::uint32_t address,
                                    std::uint32_t size, const std::vector<korr::String>& names);
    // Records a failed request in the window of the process (instance(host)).
    static void addFailure(CommsFailureKind kind, std::uint32_t address, std::uint32_t size,
                           const std::vector<korr::String>& names, IEcuWindowHost* host);

    // Appends the row, then showIfWanted.
    void addMessage(const korr::String& text);
    // Shows the window unless "Don't show again" is ticked.
    void showIfWanted();

    CommsFailureModel& messages() const { return *messages_; }
    korr::gui::wx::IconLabel* warningLabel() const { return warning_; }
    korr::gui::wx::ModelGridAuto* messagesList() const { return list_; }
    korr::gui::wx::CheckBox* dontShowAgainCheck() const { return dontShowAgain_; }
    korr::gui::wx::Button* verifyButton() const { return verify_; }
    korr::gui::wx::Button* clearButton() const { return clear_; }
    korr::gui::wx::Button* okButton() const { return ok_; }

private:
    void onClose(wxCloseEvent& event);

    IEcuWindowHost* host_;
    std::unique_ptr<CommsFailureModel> messages_;
    korr::gui::wx::IconLabel* warning_;
    korr::gui::wx::ModelGridAuto* list_;
    korr::gui::wx::CheckBox* dontShowAgain_;
    korr::gui::wx::Button* verify_;
    korr::gui::wx::Button* clear_;
    korr::gui::wx::Button* ok_;
};

} // namespace txcore
