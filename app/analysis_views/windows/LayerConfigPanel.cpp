/*
 * Edits the display settings of a set of layers: a grid lists the layers, and the editors below
 * show the selected one. Selecting a row loads the editors from Layers; changing an editor writes
 * straight back to Layers, with no separate apply step. loading_ keeps the first direction from
 * triggering the second. A LayerConfigChanged event refreshes both grid and editors, and the
 * dialog is a frame around the panel that saves its geometry on closing.
 */
#include "app/analysis_views/windows/LayerConfigPanel.h"

#include "analysis/logdata/Layers.h"
#include "core/foundation/values/Variant.h"
#include "core/runtime/settings/Settings.h"
#include "gui/controls/ColourPicker.h"
#include "gui/graphics/DcDpi.h"
#include "gui/grids/BitmapGridCellRenderer.h"
#include "gui/grids/GridCellRenderInfo.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/GeometrySetting.h"
#include "gui/widgets/ImageWidget.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/SpinBox.h"

#include <wx/sizer.h>

#include <algorithm>

namespace lumo {

namespace {

constexpr int kLayerGap = 5;

// Supplies both the combo entries, translated there, and the list given out by
// layerColourModeNames, so a new mode needs a row here to be selectable.
const LayerColourModeName kModeNames[] = {
    {int(LayerColourMode::Fixed), "Fixed"},
    {int(LayerColourMode::MainLayer), "MainLayer"},
    {int(LayerColourMode::Palette), "Palette"},
};

} // namespace

const LayerColourModeName* layerColourModeNames(std::size_t& count)
{
    count = std::size(kModeNames);
    return kModeNames;
}

// ---- LayerSetupModel ----

LayerSetupModel::LayerSetupModel(Layers& layers)
    : layers_(layers), rows_(std::max<int>(kMinimumRows, int(layers.count())))
{}

// A flat list: an index has no children, so a valid parent gives 0. rows_ is set at construction
// to the larger of kMinimumRows and the layer count, so it can exceed the number of layers.
int LayerSetupModel::rowCount(const korr::ModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_;
}

int LayerSetupModel::columnCount(const korr::ModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

korr::String LayerSetupModel::text(const korr::ModelIndex& index, int role) const
{
    if (role != korr::DisplayRole || !index.isValid() || index.row() >= rows_)
        return korr::String();
    // Rows count from 0, labels from 1: row 0 reads "Layer 1".
    return korr::String(korr::translate("Layer %1")).arg(index.row() + 1);
}

korr::Variant LayerSetupModel::data(const korr::ModelIndex& index, int role) const
{
    if (role == korr::ImageRole && index.isValid() && index.row() < rows_)
        return korr::Variant(layers_.layerIcon(index.row()));
    return korr::Model::data(index, role);
}

// ---- LayerConfigPanel ----

LayerConfigPanel::LayerConfigPanel(wxWindow* parent, Layers& layers)
    : korr::gui::wx::Panel(parent, wxTAB_TRAVERSAL | wxBORDER_NONE), layers_(layers)
{
    model_ = korr::RCPtr<LayerSetupModel>(new LayerSetupModel(layers));
    grid_ = new korr::gui::wx::ModelGridAuto(this, wxVSCROLL | wxBORDER_THEME);
    // A percentage in whole numbers: 125 gives the renderer a size of 125*16/100 + 125*2/100 = 20
    // + 2 = 22 pixels, the second term rounding down from 2.5.
    const int dpi = korr::gui::wx::dpiPercent(this);
    // The icons are made at the window's scale; drawn as they are where the
    // window system does not scale bitmaps itself (a scale that comes from
    // the fonts' dpi), they would shrink back to 16 pixels.
    grid_->setCellRenderer(new korr::gui::wx::BitmapGridCellRenderer(
        [this](korr::gui::wx::GridCellRenderInfo& info, wxBitmap& bitmap) {
            korr::gui::wx::BitmapGridCellRenderer::modelBitmap(info, bitmap);
            if (bitmap.IsOk())
                bitmap.SetScaleFactor(GetContentScaleFactor());
        },
        dpi * 16 / 100 + dpi * 2 / 100));
    grid_->setModel(model_.get());
    // Room for the eight rows every set lists.
    grid_->SetMinSize(wxSize(FromDIP(150), LayerSetupModel::kMinimumRows *
                                               (dpi * 16 / 100 + dpi * 2 / 100 + FromDIP(6))));

    auto* properties = new wxFlexGridSizer(2, kLayerGap, kLayerGap);
    properties->AddGrowableCol(1);
    // Every row gets a unit label at least this wide, blank where there is no unit, so that the
    // editors end at the same right edge.
    const int unitWidth = GetTextExtent("px").GetWidth();
    auto addRow = [&](const char* label, wxWindow* editor, const char* unit) {
        properties->Add(new korr::gui::wx::Label(this, korr::translate(label)), 0,
                        wxALIGN_CENTER_VERTICAL);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(editor, 1, wxALIGN_CENTER_VERTICAL);
        auto* unitLabel =
            new korr::gui::wx::Label(this, unit ? korr::String(unit) : korr::String());
        unitLabel->SetMinSize(wxSize(unitWidth, -1));
        row->Add(unitLabel, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, kLayerGap);
        properties->Add(row, 1, wxEXPAND);
    };
    auto spin = [&](int low, int high, int initial) {
        auto* edit = new korr::gui::wx::SpinBox(this, low, high, initial);
        // The handler passes its own spin box, and applyNumber compares that pointer with the
        // members to find the setting.
        edit->valueChanged.connect([this, edit](int) { applyNumber(edit); });
        return edit;
    };
    colour_ = new korr::gui::wx::ColourPicker(this);
    colour_->SetMinSize(wxSize(FromDIP(170), -1));
    mode_ = new ModeCombo(this);
    for (const LayerColourModeName& entry : kModeNames)
        mode_->append(korr::translate(entry.name), LayerColourMode(entry.mode));
    // Done before selectionChanged is connected, so this initial choice is not written to the
    // layers.
    mode_->selectData(LayerColourMode::Fixed);
    opacity_ = spin(0, 100, 100);
    hue_ = spin(-360, 360, 0);
    saturation_ = spin(0, 200, 100);
    value_ = spin(0, 200, 100);
    lineWidth_ = spin(1, 8, 1);
    addRow("Colour", colour_, nullptr);
    addRow("Colour Mode", mode_, nullptr);
    addRow("Opacity", opacity_, "%");
    addRow("Hue", hue_, "\xc2\xb0");
    addRow("Saturation", saturation_, "%");
    addRow("Value", value_, "%");
    addRow("Line Width", lineWidth_, "px");

    image_ = new korr::gui::wx::ImageWidget(this, korr::gui::wx::Icon());
    auto* heading = new wxBoxSizer(wxHORIZONTAL);
    heading->Add(new korr::gui::wx::LabelDivider(this, korr::translate("Layer Properties")), 1,
                 wxALIGN_CENTER_VERTICAL);
    heading->Add(image_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, kLayerGap);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid_, 1, wxEXPAND | wxBOTTOM, kLayerGap);
    sizer->Add(heading, 0, wxEXPAND | wxBOTTOM, kLayerGap);
    sizer->Add(properties, 0, wxEXPAND);
    SetSizer(sizer);

    colour_->colourChanged.connect([this](const korr::gui::wx::SmartColour&) { applyColour(); });
    mode_->selectionChanged.connect([this](const LayerColourMode&) { applyColourMode(); });
    grid_->selectionChanged.connect([this](const korr::ModelSelection&) { reloadEditors(); });
    // Comes after all editors are created, because reloadEditors dereferences them; it fills them
    // with the first layer's values in place of the initial ones above.
    selectLayer(0);
    layers_.events().addListener(this);
}

LayerConfigPanel::~LayerConfigPanel()
{
    // Detached first, so that no event reaches the panel while its children are being destroyed.
    layers_.events().removeListener(this);
    // The grid draws the model: it goes first.
    DestroyChildren();
    grid_ = nullptr;
}

// Returns the first selected row, or -1 for none; the callers treat -1 as nothing to load or
// write.
int LayerConfigPanel::selectedLayer() const
{
    const korr::ModelSelection& selection = grid_->selection();
    if (selection.isEmpty())
        return -1;
    return selection.first().row();
}

void LayerConfigPanel::selectLayer(int row)
{
    grid_->selectRow(row);
    reloadEditors();
}

void LayerConfigPanel::reloadEditors()
{
    const int row = selectedLayer();
    if (row < 0)
        return;
    // Setting an editor can raise its change signal, which would write the rounded value back: an
    // opacity of 0.553 shows as 55 and would be stored as 0.55. The apply methods return while
    // this is set.
    loading_ = true;
    const LayerDisplaySettings& settings = layers_.displaySettings(row);
    colour_->setColour(layers_.layerColour(row));
    opacity_->setValue(int(std::lround(settings.opacity * 100)));
    saturation_->setValue(int(std::lround(settings.saturation * 100)));
    value_->setValue(int(std::lround(settings.value * 100)));
    hue_->setValue(int(std::lround(settings.hueShift)));
    lineWidth_->setValue(int(std::lround(settings.lineWidth)));
    mode_->selectData(settings.colourMode);
    image_->setIcon(korr::gui::wx::Icon(layers_.layerIcon(row)));
    loading_ = false;
}

void LayerConfigPanel::applyColour()
{
    const int row = selectedLayer();
    if (loading_ || row < 0)
        return;
    const korr::RgbaColour chosen = colour_->colour().colour();
    if (layers_.layerColour(row).colour() == chosen)
        return;
    layers_.setLayerColour(row, korr::gui::wx::colourWord(chosen));
    resetModel();
}

void LayerConfigPanel::applyColourMode()
{
    const int row = selectedLayer();
    const std::optional<LayerColourMode> mode = mode_->currentValue();
    // mode is empty when the combo has no selection, and must not be dereferenced then.
    if (loading_ || row < 0 || !mode)
        return;
    layers_.setColourMode(row, *mode);
}

void LayerConfigPanel::applyNumber(korr::gui::wx::SpinBox* editor)
{
    const int row = selectedLayer();
    if (loading_ || row < 0)
        return;
    // Percentages become factors, 75 giving 0.75, while hue and line width pass unscaled.
    // reloadEditors applies the inverse, so the two must be changed together.
    const double value = double(editor->value());
    if (editor == opacity_)
        layers_.setOpacity(value / 100, row);
    else if (editor == saturation_)
        layers_.setSaturation(value / 100, row);
    else if (editor == value_)
        layers_.setValue(value / 100, row);
    else if (editor == hue_)
        layers_.setHueShift(value, row);
    else if (editor == lineWidth_)
        layers_.setLineWidth(value, row);
}

// Tells the grid that its contents changed, so that it asks data() for the layer icons again.
void LayerConfigPanel::resetModel()
{
    model_->emitReset();
}

// The editors are reloaded under loading_, so a change made elsewhere is displayed without being
// written back.
void LayerConfigPanel::handleEvent(const events::LayerConfigChanged&)
{
    resetModel();
    reloadEditors();
}

// ---- LayerConfigDialog ----

LayerConfigDialog::LayerConfigDialog(wxWindow* parent, Layers& layers)
    : korr::gui::wx::Dialog(parent, korr::translate("Layer Configuration"),
                            wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    panel_ = new LayerConfigPanel(this, layers);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(panel_, 1, wxEXPAND | wxALL, kLayerGap);
    // Also makes the fitted size the dialog's minimum.
    SetSizerAndFit(sizer);
}

void LayerConfigDialog::onClose(wxCloseEvent& event)
{
    // Saved before the base class handles the close, while the window still exists; without
    // installed user settings nothing is saved.
    if (korr::ISettings* settings = korr::installedUserSettings())
        korr::gui::wx::saveGeometry(*this, *settings, korr::String(kGeometryKey));
    korr::gui::wx::Dialog::onClose(event);
}

} // namespace lumo
