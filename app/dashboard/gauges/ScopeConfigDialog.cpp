/*
 * Builds the scope's configuration dialog and applies its settings to the scope panel while the
 * user edits. Channels and options are loaded from the view before the change signals are
 * connected; after that, an edit in the table or an option control leads to apply(), which writes
 * the channels, the options and the panel properties to the view. `loading_` keeps values being
 * loaded from being applied back. The view may disappear while the dialog is open: `view_` is then
 * cleared, the table emptied and the dialog destroyed. New channels get the palette colour used
 * least so far.
 */
#include "app/dashboard/gauges/ScopeConfigDialog.h"

#include "app/dashboard/gauges/Scope.h"
#include "app/dashboard/gauges/ScopePanel.h"
#include "app/graphs/TxPanelPropertyEditor.h"
#include "app/help/HelpIdRegistry.h"
#include "app/object_select/VdfObjectSelectDialog.h"
#include "app/session/Session.h"
#include "core/models/properties/ChoicePolicies.h"
#include "ecu/objects/Parameter.h"
#include "gui/controls/DataBoundComboBox.h"
#include "gui/controls/GenericModelEditor.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/grids/AbstractModelGrid.h"
#include "gui/grids/GridCellRenderInfo.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/DivBoxSizer.h"
#include "gui/widgets/DoubleEdit.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/SpinBox.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace txcore {

namespace gw = korr::gui::wx;
using korr::String;
using korr::translate;

namespace {

// Splits 0xRRGGBB into opaque channels; each cast keeps the low eight bits. 0x1E90FF gives red
// 0x1E (30), green 0x90 (144) and blue 0xFF (255).
constexpr korr::ColourRgba rgb(unsigned value)
{
    return korr::ColourRgba{static_cast<std::uint8_t>(value >> 16),
                            static_cast<std::uint8_t>(value >> 8),
                            static_cast<std::uint8_t>(value), 255};
}

gw::Icon iconOrNone(const char* name)
{
    return gw::loadIconOrNone(name);
}

// The channel grid's cells: the colour column by the table's own drawing
// (its swatch), every other one, the axis check boxes among them, by the
// grid's plain renderer.
class ChannelCellRenderer : public korr::ui::IGridCellRenderer
{
public:
    ChannelCellRenderer(korr::RCPtr<korr::ui::IGridCellRenderer> colour,
                        korr::RCPtr<korr::ui::IGridCellRenderer> plain)
        : colour_(std::move(colour)), plain_(std::move(plain))
    {}

    void draw(korr::ui::GridCellRenderInfo& info) override { pick(info).draw(info); }
    // No cell is given here, so there is no column to choose by and the plain renderer answers. It
    // must therefore never be null, while the colour renderer may be.
    int bestHeight(wxWindow* window) override { return plain_->bestHeight(window); }
    int bestWidth(korr::ui::GridCellRenderInfo& info) override { return pick(info).bestWidth(info); }
    korr::ui::Rect cellRect(korr::ui::GridCellRenderInfo& info) override
    {
        return pick(info).cellRect(info);
    }
    korr::ui::Size measure(korr::ui::GridCellRenderInfo& info) override
    {
        return pick(info).measure(info);
    }
    void drawContent(korr::ui::GridCellRenderInfo& info, int parts) override
    {
        pick(info).drawContent(info, parts);
    }
    korr::ui::Rect checkBoxRect(const korr::ui::Rect& cell, int alignment,
                                wxWindow* window) override
    {
        return plain_->checkBoxRect(cell, alignment, window);
    }
    void prepare(korr::ui::GridCellRenderInfo& info) override { pick(info).prepare(info); }

private:
    korr::ui::IGridCellRenderer& pick(korr::ui::GridCellRenderInfo& info)
    {
        // The cast is unchecked: the renderer may be used only in a grid that passes the wx render
        // info, which carries the cell's index.
        const int column = static_cast<gw::GridCellRenderInfo&>(info).index().column();
        // The condition covers both the column and the pointer, so without a colour renderer the
        // colour column is drawn plainly too.
        return column == ScopeChannelTraits::ColourColumn && colour_ ? *colour_ : *plain_;
    }

    korr::RCPtr<korr::ui::IGridCellRenderer> colour_;
    korr::RCPtr<korr::ui::IGridCellRenderer> plain_;
};

} // namespace

// The order matters: leastUsedScopeColour() prefers earlier entries on a tie, so new channels take
// the colours in this sequence. The array is static, so the returned reference stays valid.
const std::array<korr::ColourRgba, 26>& scopeChannelPalette()
{
    static constexpr std::array<korr::ColourRgba, 26> palette = {
        rgb(0x1E90FF), rgb(0xB22222), rgb(0x228B22), rgb(0xB8860B), rgb(0x696969),
        rgb(0x008080), rgb(0x6495ED), rgb(0x32CD32), rgb(0xD8BFD8), rgb(0xDEB887),
        rgb(0xFF4500), rgb(0x191970), rgb(0x87CEFA), rgb(0xFF69B4), rgb(0xA52A2A),
        rgb(0x5F9EA0), rgb(0xDC143C), rgb(0x556B2F), rgb(0x8FBC8B), rgb(0x00CED1),
        rgb(0xDAA520), rgb(0xC71585), rgb(0xCD5C5C), rgb(0x6B8E23), rgb(0x8B4513),
        rgb(0xBC8F8F)};
    return palette;
}

korr::ColourRgba leastUsedScopeColour(const std::vector<korr::ColourRgba>& used)
{
    const auto& palette = scopeChannelPalette();
    std::size_t best = 0;
    // Starts at the largest value so that the first colour always replaces it, even when it is in
    // use.
    std::size_t fewest = static_cast<std::size_t>(-1);
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const std::size_t uses = static_cast<std::size_t>(
            std::count(used.begin(), used.end(), palette[i]));
        // The strict comparison keeps the earliest of equally used colours. With nothing used the
        // first entry wins; with the first two used once each, the third does; when all 26 are
        // used once, it starts again at the first.
        if (uses < fewest) {
            fewest = uses;
            best = i;
        }
    }
    return palette[best];
}

// The channel table's editor: its add and remove buttons are the dialog's,
// and a move applies the new order.
class ScopeConfigDialog::ChannelEditor : public gw::GenericModelEditor
{
public:
    // Only the reference is stored, because the dialog is still being constructed when it creates
    // this editor.
    explicit ChannelEditor(ScopeConfigDialog& dialog) : dialog_(dialog) {}

    void onAdd() override
    {
        GenericModelEditor::onAdd();
        ScopePanel* view = dialog_.view();
        // Without a view, or with a session of another type, this is null and the picker is not
        // opened.
        auto* session = dynamic_cast<Session*>(view ? view->session() : nullptr);
        std::vector<vellora::MetaObject*> picked;
        if (session && korr::pickChannels(&dialog_, session, picked))
            dialog_.addChannels(picked);
    }
    void onRemove() override
    {
        GenericModelEditor::onRemove();
        dialog_.removeCurrent();
    }
    void onUp() override
    {
        // Moving rows in the table does not emit `edited`, so the new order has to be applied here
        // and in onDown().
        GenericModelEditor::onUp();
        dialog_.apply();
    }
    void onDown() override
    {
        GenericModelEditor::onDown();
        dialog_.apply();
    }

private:
    ScopeConfigDialog& dialog_;
};

ScopeConfigDialog::ScopeConfigDialog(ScopePanel* view)
    // Parented to the main window: a dialog inside the view's window would
    // count as focus inside its docked window, which raises that window's
    // frame over the dialog. The dialog goes with the view (below).
    : gw::Dialog(view ? wxGetTopLevelParent(view) : nullptr,
                 translate(String("Scope Configuration")),
                 wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      view_(view), editor_(std::make_unique<ChannelEditor>(*this))
{
    SetName("ScopeConfigDialog");
    destroyOnClose = true;
    // Channels added by a multiple choice in the table get their colours by the same rule as those
    // from the add button.
    table_.nextColour = [this] { return nextColour(); };
    if (view) {
        table_.setCandidates(view->parameterChoices());
        // The view can outlive the dialog, so its handler holds the dialog by a guarded pointer.
        korr::GuardedPtr<ScopeConfigDialog> self(this);
        viewGone_ = view->destroyed().connect([self](AppView*) {
            if (!self)
                return;
            // Cleared first, so that an apply() triggered by the steps below finds no view and
            // returns.
            self->view_ = nullptr;
            self->table_.setChannels({});
            self->Destroy();
        });
    }

    properties_ = new korr::TxPanelPropertyEditor(this, view);
    drawAxes_ = new gw::CheckBox(this, translate(String("Draw Axes")));
    drawLegend_ = new gw::CheckBox(this, translate(String("Draw Legend")));
    scopeType_ = new gw::DataBoundComboBox<ScopeType>(this);
    std::vector<std::pair<String, ScopeType>> types =
        korr::EnumRegistry<ScopeType>::instance().entries();
    // Lists the types in the order of their enum values, whatever order the registry returns.
    std::stable_sort(types.begin(), types.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    for (const auto& [name, value] : types)
        scopeType_->append(translate(name), value);
    axisFontSize_ = new gw::SpinBox(this, 4, 100, 8);
    msPerDiv_ = new gw::DoubleEdit(this);
    okButton_ = gw::makeOkButton(this);

    const auto& ids = korr::helpIdRegistry.ScopeConfigDialog;
    korr::AssignHelpId(*ids.properties, properties_);
    korr::AssignHelpId(*ids.drawAxes, drawAxes_);
    korr::AssignHelpId(*ids.drawLegend, drawLegend_);
    korr::AssignHelpId(*ids.scopeType, scopeType_);
    korr::AssignHelpId(*ids.axisFontSize, axisFontSize_);
    korr::AssignHelpId(*ids.msPerDiv, msPerDiv_);

    editor_->setIcons(iconOrNone("plus.png"), iconOrNone("delete.png"));
    editor_->setMoveIcons(iconOrNone("arrow-up.png"), iconOrNone("arrow-down.png"));
    wxBoxSizer* channelsSizer = editor_->createControls(
        this, gw::GenericModelEditor::kAdd | gw::GenericModelEditor::kRemove |
                  gw::GenericModelEditor::kUp | gw::GenericModelEditor::kDown |
                  gw::GenericModelEditor::kHeaderView | gw::GenericModelEditor::kButtonsAbove);
    // The grid exists only after createControls(), so everything set on it has to follow that
    // call.
    gw::AbstractModelGrid* grid = editor_->grid();
    grid->setEditorFactory(&table_);
    editor_->setModel(&table_);
    // The colour swatches and the axis check boxes.
    grid->setCellRenderer(korr::RCPtr<korr::ui::IGridCellRenderer>(new ChannelCellRenderer(
        table_.createRenderer(), korr::RCPtr<korr::ui::IGridCellRenderer>(&grid->cellRenderer()))));

    const int border = gw::defaultBorder();
    auto* column = new wxBoxSizer(wxVERTICAL);
    // The panel's properties and the options side by side, the channels
    // below them taking the rest of the height.
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(properties_, 1, wxEXPAND | wxRIGHT, border);
    auto* options = new gw::DivBoxSizer(this, translate(String("Options")));
    auto* boxes = new wxBoxSizer(wxHORIZONTAL);
    boxes->Add(drawAxes_, 0, wxRIGHT, 2 * border);
    boxes->Add(drawLegend_, 0);
    options->Add(boxes, 0, wxBOTTOM, border);
    auto* rows = new wxFlexGridSizer(2, border, border);
    rows->AddGrowableCol(1, 1);
    // Adds a label and its control, which together fill one row of the two-column grid. Only the
    // control's column grows with the dialog.
    const auto row = [&](const char* label, wxWindow* control) {
        rows->Add(new wxStaticText(this, wxID_ANY, translate(String(label))), 0,
                  wxALIGN_CENTER_VERTICAL);
        rows->Add(control, 1, wxEXPAND);
    };
    row("Scope Type", scopeType_);
    row("Axis Font Size", axisFontSize_);
    row("Time/Division [ms]", msPerDiv_);
    options->Add(rows, 0, wxEXPAND);
    top->Add(options, 1, wxEXPAND);
    column->Add(top, 0, wxEXPAND | wxALL, border);
    auto* channels = new gw::DivBoxSizer(this, translate(String("Channels")));
    channels->Add(channelsSizer, 1, wxEXPAND);
    // Room for a few channels at least.
    grid->SetMinSize(wxSize(-1, gw::scaleByDpiValue(this, 96)));
    column->Add(channels, 1, wxEXPAND | wxLEFT | wxRIGHT, border);
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->AddStretchSpacer(1);
    bottom->Add(okButton_, 0);
    column->Add(bottom, 0, wxEXPAND | wxALL, border);
    SetSizer(column);

    // Loading comes before the connections below, so the initial values do not trigger an apply to
    // the view they came from.
    loadChannels();
    loadOptions();
    table_.edited.connect(this, [this] { apply(); });
    connectOptions();
    okButton_->clicked.connect(this, [this] { accept(); });
    // 500 by 400, or what the controls need where that is more.
    wxSize size = gw::scaleByDpi(this, 500, 400);
    size.IncTo(GetBestSize());
    SetSize(size);
}

gw::GenericModelEditor& ScopeConfigDialog::channelEditor()
{
    return *editor_;
}

ScopeConfigDialog::~ScopeConfigDialog()
{
    viewGone_.disconnect();
    // The table is a member and is destroyed before the base class destroys the child windows.
    // Detaching it keeps the grid from holding a model that no longer exists.
    if (gw::AbstractModelGrid* grid = editor_->grid())
        grid->setModel(nullptr);
}

// Every option control leads to the same full apply(), so a change to one writes them all. Changes
// made by loadOptions() are skipped through `loading_`.
void ScopeConfigDialog::connectOptions()
{
    const auto applyIfUser = [this] {
        if (!loading_)
            apply();
    };
    drawAxes_->changed.connect(this, [applyIfUser](bool) { applyIfUser(); });
    drawLegend_->changed.connect(this, [applyIfUser](bool) { applyIfUser(); });
    scopeType_->selectionChanged.connect(this, [applyIfUser](const ScopeType&) { applyIfUser(); });
    axisFontSize_->valueChanged.connect(this, [applyIfUser](int) { applyIfUser(); });
    msPerDiv_->valueChanged.connect(this, [applyIfUser](double) { applyIfUser(); });
}

void ScopeConfigDialog::loadChannels()
{
    ScopePanel* view = view_.get();
    // Without a view the table becomes empty. setChannels() does not emit `edited`, so nothing is
    // applied in either case.
    table_.setChannels(view ? view->channels() : std::vector<ScopeChannelInfo>{});
}

void ScopeConfigDialog::loadOptions()
{
    ScopePanel* view = view_.get();
    if (!view)
        return;
    // Stays set until the last control is filled. Otherwise the first change signal would apply a
    // mixture of new and old values to the view.
    loading_ = true;
    drawAxes_->SetValue(view->drawAxes());
    drawLegend_->SetValue(view->drawLegend());
    // Selects only when the type differs, which leaves a matching selection undisturbed.
    if (scopeType_->currentValue() != view->scopeType())
        scopeType_->selectData(view->scopeType());
    axisFontSize_->setValue(static_cast<int>(view->axisFontSize()));
    msPerDiv_->setValue(view->timePerDivision());
    properties_->load();
    loading_ = false;
}

// Writes the whole dialog state to the view: channels first, then the options, then the panel's
// properties. Does nothing without a view or during loading, so a reload caused by the view cannot
// start another apply.
void ScopeConfigDialog::apply()
{
    korr::GuardedPtr<ScopeConfigDialog> self(this);
    ScopePanel* view = view_.get();
    if (!view || loading_)
        return;
    // The view's notifications reload the options: what is read here first
    // is what gets set.
    const bool axes = drawAxes_->GetValue();
    const bool legend = drawLegend_->GetValue();
    const std::optional<ScopeType> type = scopeType_->currentValue();
    const int fontSize = axisFontSize_->value();
    const double msPerDiv = msPerDiv_->value();
    view->setChannels(table_.channels());
    // Handlers of the channel change may have closed the dialog or destroyed the view, so both are
    // checked before going on.
    if (!self || !view_)
        return;
    view->setDrawAxes(axes);
    view->setDrawLegend(legend);
    // Without a selected type the view keeps the one it has.
    if (type)
        view->setScopeType(*type);
    if (fontSize > 0)
        view->setAxisFontSize(static_cast<unsigned>(fontSize));
    // Infinity would pass the test for a positive value, hence the separate finite check. With 0,
    // a negative number or NaN the view keeps its time per division.
    if (std::isfinite(msPerDiv) && msPerDiv > 0)
        view->setTimePerDivision(msPerDiv);
    if (self && view_)
        properties_->apply();
}

void ScopeConfigDialog::accept()
{
    // Applied before the base class closes the dialog, while the controls can still be read.
    apply();
    gw::Dialog::accept();
}

// Counts the colours in the table rather than the view's, so channels that have been added but not
// yet applied are included. Reads only, and gives the same colour again until a row changes.
gw::SmartColour ScopeConfigDialog::nextColour() const
{
    std::vector<korr::ColourRgba> used;
    for (const ScopeChannelInfo& channel : table_.items())
        used.push_back(channel.colour.value());
    return gw::SmartColour(leastUsedScopeColour(used));
}

void ScopeConfigDialog::addChannels(const std::vector<vellora::MetaObject*>& objects)
{
    bool added = false;
    for (vellora::MetaObject* object : objects) {
        // Objects of other types, and null ones, are skipped; if no parameter is left, nothing is
        // applied.
        auto* parameter = dynamic_cast<vellora::Parameter*>(object);
        if (!parameter)
            continue;
        ScopeChannelInfo channel;
        channel.param = korr::TMetaObjectID<vellora::Parameter>::fromObject(parameter);
        ScopeChannelInfo::ownRange(parameter, channel.min, channel.max);
        // Each channel is appended before the next colour is chosen, so that colour counts as
        // used. Three parameters added to an empty table get 0x1E90FF, 0xB22222 and 0x228B22.
        channel.colour = nextColour();
        table_.append(channel);
        added = true;
    }
    // One apply for the whole choice, so the view receives the new channels together.
    if (added)
        apply();
}

void ScopeConfigDialog::removeCurrent()
{
    gw::AbstractModelGrid* grid = editor_->grid();
    const int row = grid ? grid->currentRow() : -1;
    // The upper bound excludes the grid's append row, whose number equals the channel count. With
    // no current row, -1 removes nothing.
    if (row >= 0 && row < table_.count())
        table_.removeRow(row);
    // The view always keeps a channel: an empty one stands in for the last.
    if (table_.count() == 0)
        table_.append(ScopeChannelInfo());
    // Comes after the empty channel has been added, so the view is never handed an empty list from
    // here.
    apply();
}

} // namespace txcore
