#include "gui/controls/ByteSelector.h"

#include "core/models/model/ModelSelection.h"
#include "gui/graphics/DcDpi.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/grids/axes/GridAxis.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/ScreenMetrics.h"

#include <wx/sizer.h>

#include <algorithm>
#include <vector>

namespace korr::gui::wx {

namespace {

// Shift ranges: a click selects one byte, Shift extends to a run.
constexpr int kSelectionMode = 3;
constexpr int kCellUnit = 0;
constexpr int kCellFlags = 7;

int cellSide()
{
    return guiFontLineHeight() + 8;
}

} // namespace

ByteSelector::ByteSelector(wxWindow* parent) : Panel(parent)
{
    // Held by value: pinned, so that a counted reference a view takes and
    // drops again never deletes it.
    model_.addRef();

    // The labels keep the selector's font: a smaller one came out a few
    // pixels tall and could not be read.
    msbLabel_ = new Label(this, translate("MSB"));
    lsbLabel_ = new Label(this, translate("LSB"));

    grid_ = new ModelGridAuto(this, wxVSCROLL | wxHSCROLL | wxBORDER_THEME);
    // Single bytes, not the whole row a model grid selects by default.
    grid_->setSelectionUnit(kCellUnit);
    grid_->setSelectionMode(kSelectionMode);
    grid_->setDimSelectionWhenUnfocused(false);
    grid_->invalidateLayout();

    allBytes_ = new CheckBox(this, translate("All Bytes"));
    allBytes_->SetValue(true);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(msbLabel_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, defaultBorder());
    row->Add(grid_, 0, wxEXPAND);
    row->Add(lsbLabel_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, defaultBorder());
    row->Add(allBytes_, 0, wxALIGN_CENTER_VERTICAL);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(row, 1, wxEXPAND | wxALL, defaultBorder());
    SetSizer(outer);

    allBytes_->toggled.connect(this, &ByteSelector::onAllBytesToggled);
    grid_->selectionChanged.connect(this, &ByteSelector::onGridSelectionChanged);

    setSize(1);
}

ByteSelector::~ByteSelector()
{
    // The grid shows the model member: it goes first.
    DestroyChildren();
}

void ByteSelector::setSize(int size)
{
    // A pack has eight bytes at most, and the selector always shows one.
    size = std::clamp(size, kMinimumSize, kMaximumSize);
    if (size == size_)
        return;
    const bool all = allBytes_->GetValue();
    BytePack remembered = selection();
    size_ = size;

    // The old cells go and the new ones come: no selection to report until
    // the cells are selected again below.
    rebuilding_ = true;
    grid_->setModel(nullptr);
    model_.clear();
    model_.setColumnTitles(std::vector<String>(static_cast<std::size_t>(size)));
    auto bytes = makeRC<StandardModelItem>(kCellFlags);
    for (int column = 0; column < size; ++column)
        bytes->addCell(
            makeRC<StandardModelItem>(String::Format("%d", size - column - 1), kCellFlags));
    model_.append(bytes);
    grid_->setModel(&model_);

    const int side = cellSide();
    // The columns share the grid's width by weight: equal weights make
    // equal cells whatever width the grid has while the sizer refits.
    const std::vector<int> sides(static_cast<std::size_t>(size), side);
    grid_->columnAxis().setSizes(sides.data(), static_cast<unsigned>(size));
    grid_->setUniformRowHeight(static_cast<float>(side));
    // The cells plus the grid's border: a window of just the cells' size
    // would give the border's pixels to a scroll bar over the cells.
    const wxSize gridSize = wxSize(size * side, side) + grid_->GetWindowBorderSize();
    grid_->SetMinSize(gridSize);
    grid_->SetMaxSize(gridSize);
    grid_->relayout();
    // The selector's best size follows its row (no fixed minimum): the check
    // box and the labels may grow once their font is in place.
    InvalidateBestSize();
    Layout();
    rebuilding_ = false;

    allBytes_->SetValue(all);
    if (all) {
        selectAll();
    } else {
        remembered.setSize(static_cast<unsigned>(size));
        selectMask(remembered.mask());
    }
}

BytePack ByteSelector::selection() const
{
    unsigned mask = 0;
    for (const ModelIndex& index : grid_->selection()) {
        const int column = index.column();
        if (index.row() == 0 && column >= 0 && column < size_)
            mask |= 1u << (size_ - column - 1);
    }
    return BytePack(static_cast<std::uint8_t>(mask), static_cast<std::uint8_t>(size_));
}

void ByteSelector::setSelection(const BytePack& pack)
{
    setSize(pack.size());
    allBytes_->SetValue(pack.count() == size_);
    selectMask(pack.mask());
}

void ByteSelector::selectMask(unsigned mask)
{
    ModelSelection cells;
    for (int column = 0; column < size_; ++column)
        if (mask & (1u << (size_ - column - 1)))
            cells.add(ModelIndex(0, column));
    grid_->setSelection(cells);
}

void ByteSelector::selectAll()
{
    grid_->setSelection(ModelSelection(ModelIndex(0, 0), ModelIndex(0, size_ - 1)));
}

void ByteSelector::onAllBytesToggled()
{
    if (allBytes_->GetValue())
        selectAll();
}

void ByteSelector::onGridSelectionChanged()
{
    if (rebuilding_)
        return;
    GuardedPtr<ByteSelector> alive(this);
    changed.emit();
    // A receiver may have destroyed the selector.
    if (alive && selection().count() != size_)
        allBytes_->SetValue(false);
}

} // namespace korr::gui::wx
