/*
 * Shows the slots of a telemetry stream as grid rows and edits a slot's channel in place with a
 * ComcodeSelector. The grid is its own editor factory: createEditor builds the selector for a row,
 * and decorateEditor lets the CAN grid add its fixed value button. An edit ends by Enter, by focus
 * moving elsewhere in the same top-level window, or by a change of stream. The row number is the
 * slot number throughout, so an editor must not outlive the stream it was opened on.
 */
#include "app/telemetry/StreamGrids.h"

#include "app/telemetry/ComcodeFixedValueEditor.h"
#include "app/telemetry/ComcodeSelector.h"
#include "app/telemetry/model/TelemetryStream.h"
#include "core/models/model/ModelSelection.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/objects/Option.h"
#include "gui/grids/HeaderViewGridAdapter.h"
#include "gui/grids/axes/GridAxis.h"
#include "gui/widgets/App.h"
#include "gui/widgets/LabelSelectable.h"
#include "gui/widgets/TextEdit.h"
#include "gui/windows/ModalLoop.h"

#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/menu.h>
#include <wx/weakref.h>

namespace korr {

namespace gw = gui::wx;

namespace {

// The code of a fixed byte: high byte 0x7F, the byte below.
constexpr std::uint64_t kFixedByteCode = 0x7F00;
constexpr std::uint8_t kFixedByteWrite = 2;
// Starts above the stock wx ids. A dismissed menu returns wxID_NONE, which matches neither entry.
enum MenuId : int
{
    kCopyMessage = wxID_HIGHEST + 1,
    kPasteMessage
};

// A window counts as inside itself. The walk follows parents across top-level windows too, so a
// popup whose parent chain leads to the container is inside it.
bool isInside(wxWindow* window, wxWindow* container)
{
    for (wxWindow* w = window; w; w = w->GetParent())
        if (w == container)
            return true;
    return false;
}

} // namespace

ComCodeGrid::ComCodeGrid(wxWindow* parent, std::unique_ptr<StreamModelBase> model, long style)
    : ModelGridAuto(parent, style), model_(std::move(model))
{
    model_->setDefaultBackground(RgbaColour::fromWxColour(GetBackgroundColour()));
    setModel(model_.get());
    setEditorFactory(this);
    gw::attachHeaderView(this);
    SetMinSize(wxSize(-1, 120));
    applyColumnWeights();
    // The signal reports focus changes of the whole application, and onFocusMoved sorts out which
    // of them concern this grid.
    if (gw::App* app = gw::App::instance())
        focus_ = app->focusChanged.connect(this,
                                           [this](wxWindow*, wxWindow* now) { onFocusMoved(now); });
}

ComCodeGrid::~ComCodeGrid()
{
    // The order matters. Closing an editor can move the focus, so the handler is cut first; then
    // the editor goes while the model is still there. The model is detached last, because model_
    // is destroyed before the base grid.
    focus_.disconnect();
    closeEditor(CloseEditorAction::Cancel);
    detachModel();
}

std::vector<float> ComCodeGrid::columnWeights(int columns)
{
    // Each set of shares adds up to 1, for example 0.08 + 0.39 + 0.39 + 0.14. Another column count
    // gives an empty vector, and applyColumnWeights then leaves the widths alone.
    switch (columns) {
    case 4:
        return {0.08f, 0.39f, 0.39f, 0.14f};
    case 3:
        return {0.08f, 0.46f, 0.46f};
    case 2:
        return {0.08f, 0.92f};
    default:
        return {};
    }
}

void ComCodeGrid::applyColumnWeights()
{
    const std::vector<float> weights = columnWeights(model_->columnCount());
    if (weights.empty())
        return;
    columnAxis().setRelativeSizes(weights.data(), unsigned(weights.size()));
    relayout();
}

void ComCodeGrid::onModelShapeChanged()
{
    ModelGridAuto::onModelShapeChanged();
    // The columns keep their shares rather than the measured widths.
    applyColumnWeights();
}

void ComCodeGrid::setStream(vellora::ICalibration* calibration, IVdfItemStream* stream)
{
    // Remembered before the close, since editor() is null afterwards. The edit is cancelled and
    // not accepted because it belongs to a slot of the old stream.
    const bool editing = editor() != nullptr;
    closeEditor(CloseEditorAction::Cancel);
    model_->setStream(calibration, stream);
    applyColumnWeights();
    if (editing)
        refresh();
}

ComcodeSelector* ComCodeGrid::selector() const
{
    return dynamic_cast<ComcodeSelector*>(editor());
}

int ComCodeGrid::editedSlot() const
{
    return editor() ? editedRow() : -1;
}

wxWindow* ComCodeGrid::createEditor(wxWindow* parent, Model&, const ModelIndex& index,
                                    const gw::ModelEditorStyle&, ModelEditorHost*)
{
    // Only the channel column of an existing slot with an option can be edited; for any other cell
    // null means that there is no editor.
    IVdfItemStream* stream = model_->stream();
    if (!stream || !index.isValid() || index.column() != StreamModelBase::ChannelColumn ||
        index.row() < 0 || unsigned(index.row()) >= stream->slotCount())
        return nullptr;
    vellora::Option* option = stream->slotObject(unsigned(index.row()));
    if (!option)
        return nullptr;
    auto* selector = new ComcodeSelector(parent, option->vdf(), option, wxBORDER_NONE);
    // The selector has already tried the calibrations of the option and its definition. The
    // model's is only a fallback and does not replace one that was found.
    if (vellora::ICalibration* calibration = model_->calibration())
        if (!selector->calibration())
            selector->setCalibration(calibration);
    selector->SetFont(GetFont());
    decorateEditor(*selector);
    return selector;
}

void ComCodeGrid::decorateEditor(ComcodeSelector&) {}

void ComCodeGrid::onEditorKey(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (!editor()) {
        ModelGridAuto::onEditorKey(event);
        return;
    }
    if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
        // What was typed and not yet applied is applied before the edit
        // closes; an unchanged text writes nothing.
        if (ComcodeSelector* open = selector())
            if (gw::TextEdit* field = open->textField())
                if (vellora::ComType* option = open->option()) {
                    const String typed = String(field->GetValue());
                    if (typed != option->valueText({}, open->calibration()))
                        open->applyText(typed);
                }
        closeEditor(CloseEditorAction::Accept);
        return;
    }
    if (key == WXK_PAGEUP || key == WXK_PAGEDOWN || key == WXK_NUMPAD_PAGEUP ||
        key == WXK_NUMPAD_PAGEDOWN) {
        const bool up = key == WXK_PAGEUP || key == WXK_NUMPAD_PAGEUP;
        const int rows = model_->rowCount();
        if (rows == 0)
            return;
        // The page keys move by a single slot. With 8 rows, page down on row 7 gives 8, clamped
        // back to 7. Without a current row, page up starts at the last slot and page down at the
        // first.
        const int now = currentRow();
        int row = 0;
        if (now < 0)
            row = up ? rows - 1 : 0;
        else
            row = std::clamp(now + (up ? -1 : 1), 0, rows - 1);
        const int column = currentColumn() >= 0 ? currentColumn() : StreamModelBase::ChannelColumn;
        ModelSelection single;
        single.select(makeCellIndex(row, column));
        // Moving the current cell takes the edit.
        setSelection(single);
        return;
    }
    ModelGridAuto::onEditorKey(event);
}

void ComCodeGrid::onFocusMoved(wxWindow* gained)
{
    if (!gained || !IsShown())
        return;
    // Focus within the grid does not end the edit here. When no cell is current, the first slot's
    // channel becomes current, so the keyboard has a place to start from.
    if (isInside(gained, this)) {
        if (!currentIndex().isValid() && model_->rowCount() > 0) {
            ModelSelection single;
            single.select(makeCellIndex(0, StreamModelBase::ChannelColumn));
            setSelection(single);
        }
        return;
    }
    // A popup of the editor (its list) is a window of its own: focus there
    // stays within the edit.
    if (wxWindow* open = editor())
        if (!isInside(gained, open) && wxGetTopLevelParent(gained) == wxGetTopLevelParent(this))
            closeEditor(CloseEditorAction::Accept);
}

// Lets the user enter a constant byte for the edited slot and writes it as a code. It works only
// while a slot is being edited. The dialog is a separate top-level window, so onFocusMoved does
// not close that edit when the dialog takes the focus.
void ComCodeGrid::editFixedValue()
{
    const int row = editedSlot();
    IVdfItemStream* stream = model_->stream();
    if (row < 0 || !stream)
        return;
    vellora::Option* option = stream->slotObject(unsigned(row));
    if (!option)
        return;
    std::uint8_t initial = 0;
    if (!stream->fixedByte(unsigned(row), initial))
        initial = 0;
    // The dialog is a child of the top-level window and can be destroyed with it while the modal
    // loop runs. The weak reference is then null, and the method returns without touching the grid
    // again.
    wxWeakRef<ComcodeFixedValueEditor> dialog(
        new ComcodeFixedValueEditor(wxGetTopLevelParent(this), initial));
    ComcodeFixedValueEditor* shown = dialog.get();
    const int answer = gw::runModalLoop(*shown, [shown] { return shown->ShowModal(); });
    if (!dialog)
        return;
    const std::uint8_t byte = dialog->value();
    dialog->Destroy();
    if (answer != wxID_OK)
        return;
    vellora::ICalibration* calibration = model_->calibration();
    const std::uint32_t type = option->rawType(calibration);
    // The byte fills the low half: 0x2A gives 0x7F2A. At most 0xFF is added, so nothing carries
    // into the high byte, and UInt16 is wide enough when the option reports no raw type.
    option->writeRaw(vellora::Var(kFixedByteCode + byte, type ? type : vellora::VarType::UInt16),
                     {}, kFixedByteWrite, calibration);
    // The write went straight to the option, past the selector, so an editor still open is told to
    // show the new code.
    if (ComcodeSelector* open = selector())
        open->refresh();
}

StreamGridSerial::StreamGridSerial(wxWindow* parent, long style)
    : ComCodeGrid(parent, std::make_unique<StreamModelSerial>(), style)
{}

StreamGridCAN::StreamGridCAN(wxWindow* parent, long style)
    : ComCodeGrid(parent, std::make_unique<StreamModelCAN>(), style)
{
    contextMenuRequestedAt.connect(this, [this](ModelIndex, wxPoint at) { showContextMenu(at); });
}

void StreamGridCAN::decorateEditor(ComcodeSelector& selector)
{
    // Runs for each editor that is opened, so the button appears or not according to the stream
    // shown at that time.
    IVdfItemStream* stream = streamModel()->stream();
    if (!stream || !stream->fixedValuesEnabled())
        return;
    wxButton* button = selector.addButton(String("#"));
    // fixedValueButton finds the button by this name, so the two strings must stay equal.
    button->SetName("fixedValue");
    button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { editFixedValue(); });
}

wxButton* StreamGridCAN::fixedValueButton() const
{
    ComcodeSelector* open = selector();
    if (!open)
        return nullptr;
    return dynamic_cast<wxButton*>(open->FindWindow("fixedValue"));
}

void StreamGridCAN::copyMessage()
{
    if (IVdfItemStream* stream = streamModel()->stream())
        gw::copyTextToClipboard(stream->messageText());
}

void StreamGridCAN::pasteMessage()
{
    IVdfItemStream* stream = streamModel()->stream();
    // The stream is tested first, so the clipboard is not opened when there is nothing to paste
    // into.
    if (!stream || !wxTheClipboard->Open())
        return;
    wxTextDataObject data;
    const bool text =
        wxTheClipboard->IsSupported(wxDF_UNICODETEXT) && wxTheClipboard->GetData(data);
    // Closed whether or not text was read, and before the text is applied, so that the clipboard
    // is not held during the writes.
    wxTheClipboard->Close();
    if (text)
        stream->applyMessageText(String(data.GetText()));
}

void StreamGridCAN::showContextMenu(wxPoint at)
{
    wxMenu menu;
    menu.Append(kCopyMessage, translate("Copy Message"));
    menu.Append(kPasteMessage, translate("Paste Message"));
    // The position arrives in screen coordinates and the menu wants client ones. wxDefaultPosition
    // is passed on unchanged, because converting it would turn the marker for "at the pointer"
    // into an ordinary point.
    const int chosen = GetPopupMenuSelectionFromUser(
        menu, at == wxDefaultPosition ? wxDefaultPosition : ScreenToClient(at));
    if (chosen == kCopyMessage)
        copyMessage();
    else if (chosen == kPasteMessage)
        pasteMessage();
}

} // namespace korr
