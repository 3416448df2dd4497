#pragma once
// The two questions of an ECU log download:
//
// TransferRateSwitchDialog asks whether to raise the comms link's transfer
// rate for the download. Its rate edit starts from the rate last chosen for
// the definition ("TransferRateSwitchDialog/<definition>/rate"), else from
// the rate object's current value; an enumeration of two or more texts gives
// a combo box, anything else a number edit that offers nothing below the
// rate the link runs at. "Switch" and "Don't Switch" end it with OK (the
// latter with rate 0); with "Remember this choice ..." ticked the answer is
// kept for the definition until the program ends (rememberedTransferRate)
// and no dialog is shown again. Every end stores the rate it ended with, so
// after Cancel or "Don't Switch" the next dialog starts from the object's
// value again.
//
// LogDownloadEraseDialog asks whether to erase the log in the ECU after the
// read: eraseActionFor maps its end to keep (0), erase (1) or cancel (2).
//
// Both are modal and run through the toolkit's modal loop (ModalLoop.h).
// Main thread only.
#include "core/foundation/base/String.h"
#include "ecu/transactions/EcuDownloadLog.h"
#include "gui/widgets/Dialog.h"
#include "gui/widgets/EditValue.h"
#include "gui/windows/TaskDialog.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vellora {
class Ecu;
class EcuObject;
} // namespace vellora

namespace korr::gui::wx {
class Button;
class CheckBox;
class SpinBox;
} // namespace korr::gui::wx
class wxComboBox;

namespace txcore {

// The question's request: the rate object ("TXBaudEx"), the rate the link
// runs at (the edit's floor) and the answer written back.
using TransferRateRequest = vellora::EcuDownloadLog::RateChoice;

// The answer kept for a definition name until the program ends; none when
// the user did not ask to keep one.
std::optional<std::int32_t> rememberedTransferRate(const korr::String& definitionName);
void forgetRememberedTransferRates();

// The rate object's range and value for the number edit: the minimum is
// raised to the base rate when that lies inside the range.
class BaudRateEditorTarget : public korr::gui::wx::EditValue
{
public:
    BaudRateEditorTarget(vellora::EcuObject* rateObject, std::int32_t baseRate,
                         vellora::Ecu* ecu = nullptr);

    void setText(const korr::String& text) override;
    void setPosition(double position) override;
    void setValue(double value) override;
    korr::String text() const override;
    double position() const override;
    double value() const override { return value_; }
    void step(int n) override;
    korr::gui::wx::BuddyRange range() const override { return {minimum_, maximum_, 1.0}; }

    double minimum() const { return minimum_; }
    double maximum() const { return maximum_; }

private:
    vellora::EcuObject* object_;
    vellora::Ecu* ecu_;
    double minimum_ = 0;
    double maximum_ = 0;
    double value_ = 0;
};

class TransferRateSwitchDialog : public korr::gui::wx::Dialog
{
public:
    // Throws korr::Exception "No rate channel provided." without a rate
    // object.
    TransferRateSwitchDialog(wxWindow* parent, const TransferRateRequest& request,
                             vellora::Ecu* ecu);
    ~TransferRateSwitchDialog() override;

    // Through the toolkit's modal loop.
    int ShowModal() override;

    // The answer once the dialog ended: 0 = do not switch.
    std::int32_t rate() const { return rate_; }
    // The definition's remembered answer.
    static std::optional<std::int32_t> rememberedRate(vellora::Ecu* ecu);
    // The stored last rate of the definition, 0 when absent or no number.
    static std::int32_t lastRate(const korr::String& definitionName);

    void onSwitch();
    void onDontSwitch();

    // Null when the other kind of edit is shown.
    wxComboBox* rateCombo() const { return combo_; }
    korr::gui::wx::SpinBox* rateEdit() const { return edit_; }
    korr::gui::wx::CheckBox* rememberBox() const { return remember_; }
    korr::gui::wx::Button* switchButton() const { return switch_; }
    korr::gui::wx::Button* dontSwitchButton() const { return dontSwitch_; }
    std::int32_t initialRate() const { return initialRate_; }

private:
    void rememberChoice();

    TransferRateRequest request_;
    korr::String name_;
    std::int32_t rate_ = 0;
    std::int32_t initialRate_ = 0;
    korr::RCPtr<BaudRateEditorTarget> target_;
    wxComboBox* combo_ = nullptr;
    korr::gui::wx::SpinBox* edit_ = nullptr;
    korr::gui::wx::CheckBox* remember_ = nullptr;
    korr::gui::wx::Button* switch_ = nullptr;
    korr::gui::wx::Button* dontSwitch_ = nullptr;
};

// "Erase Log?": "Don't Erase" (wxID_DEFAULT, the focus), "Erase ECU"
// (wxID_DELETE) and Cancel.
class LogDownloadEraseDialog : public korr::gui::wx::TaskDialog
{
public:
    explicit LogDownloadEraseDialog(wxWindow* parent);
};

// wxID_DELETE 1 (erase), wxID_DEFAULT 0 (keep), anything else 2 (cancel).
int eraseActionFor(int endId);

} // namespace txcore
