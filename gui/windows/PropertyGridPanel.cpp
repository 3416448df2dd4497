#include "gui/windows/PropertyGridPanel.h"

#include "core/models/model/Model.h"
#include "core/models/model/ModelSelection.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/ReadableColour.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/RichTextEdit.h"
#include "gui/widgets/Splitter.h"
#include "gui/windows/PropertyGrid.h"

#include <wx/settings.h>
#include <wx/sizer.h>

namespace korr::gui::wx {

namespace {

constexpr long kBorderMask = 0x1f200000;

} // namespace

DescriptionColours descriptionColours(bool darkTheme,
                                      const std::function<wxColour(int entry)>& system)
{
    // Not the tool tip pair: GTK's is light text on a near-black ground, a
    // black pane under a light grid.
    DescriptionColours colours;
    colours.background = system(darkTheme ? wxSYS_COLOUR_BTNFACE : wxSYS_COLOUR_WINDOW);
    const wxColour text = system(darkTheme ? wxSYS_COLOUR_BTNTEXT : wxSYS_COLOUR_WINDOWTEXT);
    colours.text = readableColourOn(colours.background, text, text);
    return colours;
}

long PropertyGridPanel::panelStyle(long style, bool customTheme)
{
    style |= wxTAB_TRAVERSAL;
    if (customTheme && (style & kBorderMask) == wxBORDER_THEME)
        style = (style & ~kBorderMask) | wxBORDER_SIMPLE;
    return style;
}

PropertyGridPanel::PropertyGridPanel(wxWindow* parent, long style)
    : Panel(parent, panelStyle(style, isCustomTheme()))
{
    splitter_ = new Splitter(this);
    grid_ = new PropertyGrid(splitter_, wxVSCROLL | wxHSCROLL);
    description_ = new RichTextEdit(splitter_, String(), wxTE_READONLY | wxBORDER_NONE);
    const DescriptionColours colours =
        descriptionColours(isDarkTheme(), [](int entry) { return systemColour(entry); });
    description_->SetBackgroundColour(colours.background);
    description_->SetForegroundColour(colours.text);

    grid_->selectionChanged.connect(this, [this](const ModelSelection&) { updateDescription(); });
    grid_->expandedChanged.connect(this, [this](const ModelIndex& index, bool expanded) {
        rememberExpansion(index, expanded);
    });
    grid_->enableCellToolTips();

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(splitter_, 1, wxEXPAND);
    SetSizer(sizer);
    // The text field asks for six lines, more than its pane is given.
    description_->SetMinSize(wxDefaultSize);
    splitter_->setWindows(grid_, description_, false);
    splitter_->setPaneSizes(-1, scaleByDpiValue(this, kDescriptionHeight));
}

PropertyGridPanel::~PropertyGridPanel() = default;

void PropertyGridPanel::SetFocusFromKbd()
{
    if (grid_)
        grid_->SetFocusFromKbd();
    else
        Panel::SetFocusFromKbd();
}

void PropertyGridPanel::updateDescription()
{
    Model* model = grid_->model();
    const ModelSelection& selection = grid_->selection();
    if (!model || selection.isEmpty()) {
        description_->Clear();
        return;
    }
    const int row = selection.first().row();
    const ModelIndex cell = grid_->makeCellIndex(row, 0);
    const String name = model->text(cell, DisplayRole) + L"\n";
    const String identifier = model->text(cell, IdentifierTextRole) + L"\n";
    const String hint = String(L"\n") + model->text(cell, HintRole);

    description_->Freeze();
    description_->SetValue(name + identifier + hint);
    const long nameEnd = static_cast<long>(name.length());
    const long identifierEnd = nameEnd + static_cast<long>(identifier.length());
    wxTextAttr bold;
    bold.SetFontWeight(wxFONTWEIGHT_BOLD);
    description_->SetStyle(0, nameEnd, bold);
    wxTextAttr small;
    small.SetFontPointSize(7);
    description_->SetStyle(nameEnd, identifierEnd, small);
    description_->Thaw();
}

void PropertyGridPanel::rememberExpansion(const ModelIndex& index, bool expanded)
{
    Model* model = grid_->model();
    if (!model || !index.isValid() || index.column() != 0 || grid_->depthOf(index) != 0)
        return;
    expansionByName_[model->text(index, DisplayRole)] = expanded;
}

void PropertyGridPanel::restoreExpansion()
{
    Model* source = grid_->model() ? grid_->model()->rootModel() : nullptr;
    if (!source)
        return;
    const int rows = source->rowCount(ModelIndex::root());
    for (int row = 0; row < rows; ++row) {
        const ModelIndex index = source->index(row, 0, ModelIndex::root());
        const auto found = expansionByName_.find(source->text(index, DisplayRole));
        if (found != expansionByName_.end())
            grid_->setExpandedRoot(index, found->second);
    }
}

} // namespace korr::gui::wx
