#pragma once
// korr::PinSelectorDialog: the pin selector's browse dialog. A search field
// filters the pins by name (the trimmed text in "*" as wildcard patterns,
// ";" between several), the grid lists them sorted by the header, the code
// field holds the chosen pin's code (within the model's lowest and highest
// code) and, where the model has negative codes, the "Invert" toggle chooses
// the inverted code. The value display shows the chosen pin's live state:
// "ON" or "OFF" for a pin with a live-value object and a bit mask, the
// object's value for one without a mask (0 and 1 swapped for an inverted
// pin), else the pin's own text. OK writes the code to the object as a
// signed 32-bit value with write flags 2.
//
// The geometry is kept under "PinSelectorDialog/geometery" in the user
// settings. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/base/WildcardList.h"
#include "core/foundation/signals/Signal.h"
#include "ecu/objects/MetaObject.h"
#include "gui/widgets/Dialog.h"

#include <cstdint>
#include <memory>

class wxStaticBitmap;
class wxStaticText;
class wxToggleButton;
class wxButton;

namespace vellora {
class ICalibration;
class PinModel;
} // namespace vellora

namespace korr {

class ModelProxyHide;
class ModelProxySort;

namespace gui::wx {
class AbstractModelGrid;
class BitmapButton;
class GridKbdFindController;
class IntEdit;
class TextEdit;
} // namespace gui::wx

// The patterns the dialog's search text stands for: the trimmed text with a
// "*" on either side (runs of "*" made one), parts between ";" each a
// pattern; an empty text gives none.
WildcardList pinSearchPatterns(const String& typed);

class PinSelectorDialog : public gui::wx::Dialog
{
public:
    PinSelectorDialog(wxWindow* parent, vellora::PinModel& model, vellora::MetaObject* object,
                      const vellora::SiteIndex& sites, vellora::ICalibration* calibration,
                      const String& title);
    ~PinSelectorDialog() override;

    // Writes the code field's value, then ends the dialog.
    void accept() override;

    // Takes the object's value into the code field, the toggle and the grid.
    void takeObjectValue();
    void setSearchText(const String& text);
    void clearSearch();
    // The grid's row of the model's row chosen (a model row).
    void chooseRow(int modelRow);
    void setCode(std::int32_t code);
    void setInverted(bool pressed);

    std::int32_t code() const;
    bool inverted() const;
    const std::vector<String>& patterns() const { return patterns_.patterns(); }
    // The model rows the grid shows, in the grid's order.
    std::vector<int> shownRows() const;
    // The model row selected in the grid, or -1.
    int selectedRow() const;
    String valueText() const;

    gui::wx::TextEdit* searchField() const { return search_; }
    gui::wx::IntEdit* codeField() const { return code_; }
    wxToggleButton* invertButton() const { return invert_; }
    gui::wx::AbstractModelGrid* grid() const { return grid_; }

private:
    void onSearchChanged(const String& text);
    void refilter();
    void onGridSelection();
    void onCodeChanged();
    void onInvertToggled();
    void styleInvert();
    void refreshValue();
    void watch(vellora::MetaObject* live);

    GuardedPtr<vellora::PinModel> model_;
    RCPtr<ModelProxyHide> filter_;
    RCPtr<ModelProxySort> sort_;
    WildcardList patterns_;
    GuardedPtr<vellora::MetaObject> object_;
    vellora::SiteIndex sites_;
    vellora::ICalibration* calibration_ = nullptr;
    std::unique_ptr<gui::wx::GridKbdFindController> find_;

    wxStaticBitmap* searchIcon_ = nullptr;
    gui::wx::TextEdit* search_ = nullptr;
    gui::wx::BitmapButton* clear_ = nullptr;
    gui::wx::AbstractModelGrid* grid_ = nullptr;
    wxStaticText* codeLabel_ = nullptr;
    gui::wx::IntEdit* code_ = nullptr;
    wxToggleButton* invert_ = nullptr;
    wxStaticText* valueLabel_ = nullptr;
    wxStaticText* value_ = nullptr;
    wxButton* ok_ = nullptr;
    wxButton* cancel_ = nullptr;

    std::uint64_t bitmask_ = 0;
    bool pinInverted_ = false;
    String pinText_;
    GuardedPtr<vellora::MetaObject> live_;
    SignalConnectionTemporary liveChanges_;
    bool updating_ = false;
};

} // namespace korr
