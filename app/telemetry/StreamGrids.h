#pragma once
// The grids of a telemetry stream: korr::ComCodeGrid, a model grid over a
// stream model whose "Channel" cells edit in place with a comcode selector,
// and its two forms, StreamGridSerial and StreamGridCAN.
//
// setStream closes an open editor without taking it, shows the stream and
// shares the width among the columns: 0.08/0.39/0.39/0.14 with the "LSB"
// column, else 0.08/0.46/0.46. In the editor Enter (keypad too) takes the
// edit, Page Up and Page Down take it and move the current cell a row (from
// none: Page Up the last row, Page Down the first). Focus coming into the grid without
// a current cell makes the first slot's "Channel" cell current; focus
// leaving for a window outside while an editor is open takes the edit.
//
// The CAN grid's editor has a "#" button, when the stream offers fixed
// bytes, that opens the fixed-value dialog (editFixedValue); its context
// menu copies and pastes the message as text. Main thread only.
#include "app/telemetry/StreamModels.h"
#include "core/foundation/signals/Signal.h"
#include "gui/grids/ModelEditorFactory.h"
#include "gui/grids/ModelGridAuto.h"

#include <memory>

class wxButton;

namespace korr {

class ComcodeSelector;

class ComCodeGrid : public gui::wx::ModelGridAuto, public gui::wx::ModelEditorFactory
{
public:
    // The grid owns the model.
    ComCodeGrid(wxWindow* parent, std::unique_ptr<StreamModelBase> model, long style = 0);
    ~ComCodeGrid() override;

    void setStream(vellora::ICalibration* calibration, IVdfItemStream* stream);
    StreamModelBase* streamModel() const { return model_.get(); }
    // The open editor's selector, or null.
    ComcodeSelector* selector() const;
    // Runs the fixed-value dialog for the slot being edited; OK writes the
    // byte as the slot's fixed-byte code.
    void editFixedValue();

    // The relative widths for a column count.
    static std::vector<float> columnWeights(int columns);

    // ModelEditorFactory
    bool useRootModel() override { return false; }
    wxWindow* createEditor(wxWindow* parent, Model& model, const ModelIndex& index,
                           const gui::wx::ModelEditorStyle& style, ModelEditorHost* host) override;

protected:
    // Adds what a grid's editor has beyond the selector.
    virtual void decorateEditor(ComcodeSelector& selector);
    void onModelShapeChanged() override;
    void onEditorKey(wxKeyEvent& event) override;

private:
    void applyColumnWeights();
    void onFocusMoved(wxWindow* gained);
    // The row the open editor edits, or -1.
    int editedSlot() const;

    std::unique_ptr<StreamModelBase> model_;
    SignalConnectionTemporary focus_;
};

class StreamGridSerial : public ComCodeGrid
{
public:
    explicit StreamGridSerial(wxWindow* parent, long style = 0);
};

class StreamGridCAN : public ComCodeGrid
{
public:
    explicit StreamGridCAN(wxWindow* parent, long style = 0);

    // The context menu's commands.
    void copyMessage();
    void pasteMessage();
    // The "#" button of the open editor, or null.
    wxButton* fixedValueButton() const;

protected:
    void decorateEditor(ComcodeSelector& selector) override;

private:
    void showContextMenu(wxPoint at);
};

} // namespace korr
