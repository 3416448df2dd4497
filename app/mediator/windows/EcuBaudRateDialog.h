#pragma once
// txcore::EcuBaudRateDialog: "Change Baud Rate", the choice of the ECU's
// serial baud rate. A borderless grid lists the usual rates (9600 to
// 115200); below it the "Custom Rate" field takes any rate from 0 to
// 2147483647 in decimal. The two follow each other: selecting a row copies
// its rate into the field, and every change of the field selects the row of
// that rate (none when the list lacks it). A double click on a row, or Enter
// in the field, ends the dialog with OK. The rate the dialog stands for is
// the field's (customRate); selectedRate is the selected row's. Main thread
// only.
#include "core/models/model/FieldTraits.h"
#include "core/models/model/RandomAccessModel.h"
#include "gui/widgets/Dialog.h"

#include <cstdint>
#include <memory>

namespace korr::gui::wx {
class Button;
class IconLabel;
class Label;
class ModelGridAuto;
class UIntEditWithHexOption;
} // namespace korr::gui::wx

namespace txcore {

// One column, the rate as a plain decimal number.
struct BaudRateTraits : korr::FieldTraits<unsigned int>
{
    BaudRateTraits();
};
using BaudRateModel = korr::DequeModel<unsigned int, BaudRateTraits>;

class EcuBaudRateDialog : public korr::gui::wx::Dialog
{
public:
    // The rates of the list, in their order.
    static constexpr unsigned int kRates[] = {9600, 14400, 19200, 28800, 38400, 57600, 115200};
    // The highest rate the field takes.
    static constexpr unsigned int kMaximumRate = 2147483647u;

    explicit EcuBaudRateDialog(wxWindow* parent);
    ~EcuBaudRateDialog() override;

    // Selects the row of `rate` (clears the selection when the list lacks
    // it) and shows the rate in the field.
    void setRate(unsigned int rate);
    // The selected row's rate; 0 when no row is selected.
    unsigned int selectedRate() const;
    // The rate in the field; 0 when it holds no number.
    unsigned int customRate() const;

    korr::gui::wx::ModelGridAuto* rateGrid() const { return grid_; }
    korr::gui::wx::UIntEditWithHexOption* customRateEdit() const { return edit_; }
    korr::gui::wx::IconLabel* mainLabel() const { return mainLabel_; }
    korr::gui::wx::Button* okButton() const { return ok_; }
    korr::gui::wx::Button* cancelButton() const { return cancel_; }
    const BaudRateModel& rates() const { return *rates_; }

private:
    // The row of `rate`, -1 when the list lacks it.
    int rowOf(unsigned int rate) const;
    void selectRowOf(unsigned int rate);
    void onRowSelected();
    void onCustomTextChanged();

    std::unique_ptr<BaudRateModel> rates_;
    korr::gui::wx::IconLabel* mainLabel_ = nullptr;
    korr::gui::wx::ModelGridAuto* grid_ = nullptr;
    korr::gui::wx::Label* customLabel_ = nullptr;
    korr::gui::wx::UIntEditWithHexOption* edit_ = nullptr;
    korr::gui::wx::Button* ok_ = nullptr;
    korr::gui::wx::Button* cancel_ = nullptr;
    // Set while one side writes the other, so that neither answers back.
    bool syncing_ = false;
};

} // namespace txcore
