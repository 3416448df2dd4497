#pragma once
// lumo::PaletteDialog ("Colour Palette"): edits the analysis views' palette,
// a grid with a row per channel slot and a column per layer. It sets the
// channel count (1 to 64) and, when the palette comes with a layer set, the
// layer count (1 to 16) and shows the layer configuration panel; edits a
// cell in place with a colour picker; copies and pastes colours ("#RRGGBB",
// "#AARRGGBB" or decimal components) and whole palettes (their XML text)
// through the clipboard; saves and loads palette files ("korrpalette", the
// palette's XML form, written through a temporary file renamed over the
// target); resets the palette to its defaults; and opens the palette
// generator (one per dialog, shown again on later requests).
//
// The palette is held by a guarded reference: once it is gone every
// operation raises "PaletteDialog: palette destroyed.". The dialog is
// modeless and destroys itself when closed. PaletteDialogs, while held,
// makes the log contexts' showPaletteDialog open (or raise) the dialog of
// that context.
//
// Main thread only.
#include "app/analysis_views/LogContextImpl.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/ui/ColourText.h"
#include "core/models/model/ModelEditorFactory.h"
#include "gui/widgets/Dialog.h"

#include <functional>

class wxMenu;

namespace korr {
class ModelProxyHeader;
}

namespace korr::gui::wx {
class Button;
class CheckBox;
class Label;
class ModelGrid;
class SpinBox;
} // namespace korr::gui::wx

namespace lumo {

class LayerConfigPanel;
class Layers;
class Palette;
class PaletteGeneratorDialog;

class PaletteDialog : public korr::gui::wx::Dialog, public korr::ui::ModelEditorFactory
{
public:
    static constexpr int kMaxChannels = 64;
    static constexpr int kMaxLayers = 16;

    // `layers` may be null: no layer spin and no layer panel.
    PaletteDialog(wxWindow* parent, Palette& palette, Layers* layers = nullptr);
    ~PaletteDialog() override;

    // The palette, or std::runtime_error "PaletteDialog: palette destroyed.".
    Palette& palette() const;

    // ---- ModelEditorFactory ----
    wxWindow* createEditor(wxWindow* parent, korr::Model& model, const korr::ModelIndex& index,
                           const korr::ui::ModelEditorStyle& style,
                           korr::ModelEditorHost* host) override;

    // The colour the grid draws for a cell: the layer mode's colour with a
    // layer set, else the stored one.
    korr::RgbaColour cellColour(const korr::ModelIndex& index) const;
    void drawCell(wxDC& dc, const wxRect& cell, const korr::ModelIndex& index) const;

    // ---- Clipboard ----
    // Builds the context menu of a cell (an invalid index: outside the
    // cells) for the clipboard text given.
    wxMenu* contextMenu(const korr::ModelIndex& index, const korr::String& clipboardText);
    void onGridContextMenu(const korr::ModelIndex& index, wxPoint point);
    void copyColour(const korr::ModelIndex& index);
    void pasteColour(const korr::ModelIndex& index);
    void copyPalette();
    void pastePalette();
    void resetToDefaults();

    // ---- Files ----
    void savePalette(const korr::String& path);
    void loadPalette(const korr::String& path);
    void onSave();
    void onLoad();
    // Runs the file dialogs; tests replace it. Returns the chosen path, or
    // an empty text when cancelled.
    using FileChooser = std::function<korr::String(bool save, const korr::String& folder,
                                                   const korr::String& name)>;
    void setFileChooser(FileChooser chooser) { chooser_ = std::move(chooser); }
    // The file dialogs' filter: "Palettes (*.korrpalette)|*.korrpalette".
    static korr::String fileFilter();
    const korr::String& lastPath() const { return lastPath_; }

    // ---- Generator ----
    void onGenerate();
    PaletteGeneratorDialog* generator() const { return generator_.get(); }

    // ---- Counts ----
    void applyCounts();

    korr::gui::wx::ModelGrid& grid() const { return *grid_; }
    korr::gui::wx::ModelGrid& rowHeader() const { return *rowHeader_; }
    korr::gui::wx::ModelGrid& columnHeader() const { return *columnHeader_; }
    korr::gui::wx::SpinBox& channels() const { return *channels_; }
    korr::gui::wx::SpinBox* layersSpin() const { return layersSpin_; }
    LayerConfigPanel* layerPanel() const { return layerPanel_; }
    korr::gui::wx::CheckBox& showBrightness() const { return *showBrightness_; }
    korr::gui::wx::Button& loadButton() const { return *load_; }
    korr::gui::wx::Button& saveButton() const { return *save_; }
    korr::gui::wx::Button& generateButton() const { return *generate_; }
    int defaultColumnWidth() const { return columnWidth_; }
    int defaultRowHeight() const { return rowHeight_; }
    int rowHeaderWidth() const { return rowHeaderWidth_; }
    int columnHeaderHeight() const { return columnHeaderHeight_; }

    // The clipboard's plain text (empty without text) and setting it.
    static korr::String clipboardText();
    static void setClipboardText(const korr::String& text);

    // ---- Opening from a log context ----
    // Creates the context's dialog on the top window, or shows, raises and
    // focuses the one it has.
    static PaletteDialog* showFor(LogContextImpl& context);

private:
    void buildHeaders();
    void setModels();
    void reportError(const std::exception& error);

    korr::GuardedPtr<Palette> palette_;
    Layers* layers_ = nullptr;
    korr::RCPtr<korr::ModelProxyHeader> columnHeaderModel_;
    korr::RCPtr<korr::ModelProxyHeader> rowHeaderModel_;
    korr::gui::wx::Label* channelsLabel_ = nullptr;
    korr::gui::wx::SpinBox* channels_ = nullptr;
    korr::gui::wx::ModelGrid* grid_ = nullptr;
    korr::gui::wx::ModelGrid* rowHeader_ = nullptr;
    korr::gui::wx::ModelGrid* columnHeader_ = nullptr;
    korr::gui::wx::CheckBox* showBrightness_ = nullptr;
    korr::gui::wx::Button* load_ = nullptr;
    korr::gui::wx::Button* save_ = nullptr;
    korr::gui::wx::Button* generate_ = nullptr;
    korr::gui::wx::Label* layersLabel_ = nullptr;
    korr::gui::wx::SpinBox* layersSpin_ = nullptr;
    LayerConfigPanel* layerPanel_ = nullptr;
    korr::GuardedPtr<PaletteGeneratorDialog> generator_;
    korr::String lastPath_;
    FileChooser chooser_;
    int columnWidth_ = 0;
    int rowHeight_ = 0;
    int rowHeaderWidth_ = 0;
    int columnHeaderHeight_ = 0;
};

// While held, the log contexts' showPaletteDialog opens their dialog.
struct PaletteDialogs
{
    PaletteDialogs();
    PaletteDialogHook::Scope hook;
};

} // namespace lumo
