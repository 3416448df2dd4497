#include "gui/windows/PropertyGrid.h"

#include "core/models/model/ModelIndex.h"
#include "core/models/model/ModelSelection.h"
#include "core/models/properties/PropertyModel.h"
#include "core/models/proxies/ModelProxyHide.h"
#include "core/models/proxies/ModelProxyTree.h"
#include "core/runtime/threads/MainThreadQueue.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/SystemColours.h"
#include "gui/grids/GridCellRenderInfo.h"
#include "gui/grids/GridViewport.h"
#include "gui/widgets/App.h"

#include <algorithm>
#include <functional>
#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/pen.h>

namespace korr::gui::wx {

PropertyGrid::PropertyGrid(wxWindow* parent, long windowStyle)
    : TreeGrid(parent, windowStyle), hide_(new ModelProxyHide)
{
    setEllipsize(true);
    setStretchColumn(1);
    setColumnCount(2);
    updateRowHeightFromRenderer();
    nameWidth_ = kNameColumnWidth * dpiPercent(this) / 100;
    setColWidth(0, nameWidth_);
    setCellSpacing(1);
    setSelectionUnit(1);
    setFlags(0x11);
    setCloseEditorOnFocusLoss(true);
    setBackDeleteDeletes(false);
    // A click on a value's check box toggles it once; the second click of a
    // double click does not toggle it back.
    toggleCheckByDoubleClick = false;
    toggleCheckByKey = false;
    if (GridViewport* content = viewport()) {
        content->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
            selectFirstRow();
            event.Skip();
        });
    }
    commitRequested.connect(this, &PropertyGrid::onCommitRequested);
    columnResized.connect(this, [this](int column, int width) {
        if (column == 0 && width > 0)
            nameWidth_ = width;
    });
}

void PropertyGrid::setNameWidth(int width)
{
    if (width <= 0)
        return;
    nameWidth_ = width;
    if (columnCount() > 0)
        setColWidth(0, width);
}

int PropertyGrid::fittedNameWidth(const Model& model, int maximum)
{
    const int percent = dpiPercent(this);
    const int indent = 16 * percent / 100;
    const int padding = 12 * percent / 100;
    int widest = 0;
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    // Names of the top rows and of their children, as the tree shows them.
    const std::function<void(const ModelIndex&, int)> walk = [&](const ModelIndex& parent,
                                                                  int depth) {
        const int rows = model.rowCount(parent);
        for (int row = 0; row < rows && depth < 8; ++row) {
            const ModelIndex index = model.index(row, 0, parent);
            const wxString name = wxString(model.text(index, DisplayRole));
            widest = std::max(widest, dc.GetTextExtent(name).x + indent * (depth + 1) + padding);
            if (model.hasChildren(index))
                walk(index, depth + 1);
        }
    };
    walk(ModelIndex::root(), 0);
    const int least = kNameColumnWidth * percent / 100;
    return std::clamp(widest, least, std::max(least, maximum));
}

void PropertyGrid::onModelShapeChanged()
{
    if (columnCount() > 0 && columnWidth(0) != nameWidth_) {
        const int width = nameWidth_;
        setColWidth(0, width);
        nameWidth_ = width;
    }
    TreeGrid::onModelShapeChanged();
}

PropertyGrid::~PropertyGrid()
{
    removeKeyFilter();
    if (ownFactory_)
        setEditorFactory(nullptr);
    hide_->setSourceModel(nullptr);
}

void PropertyGrid::setModel(Model* model)
{
    if (ownFactory_ || !editorFactory()) {
        auto* factory = dynamic_cast<PropertyModel*>(model);
        setEditorFactory(factory);
        ownFactory_ = factory != nullptr;
    }
    TreeGrid::setModel(model);
}

void PropertyGrid::setRowEnabled(RowEnabled rule)
{
    rowEnabled_ = std::move(rule);
    Refresh();
}

bool PropertyGrid::isRowEnabled(int row)
{
    if (!rowEnabled_)
        return true;
    const Model* source = tree().sourceModel();
    if (!source)
        return true;
    return rowEnabled_(*source, rootIndexOf(row, 0));
}

int PropertyGrid::cellState(int row, int column)
{
    int state = TreeGrid::cellState(row, column);
    if (!isRowEnabled(row))
        state |= kStateGrayed;
    return state;
}

void PropertyGrid::cellColours(const GridCellRenderInfo& info, wxColour& background,
                               wxColour& text)
{
    TreeGrid::cellColours(info, background, text);
    if (!info.isSelected() && !isRowEnabled(info.row))
        text = colour(kDimmedText).toWxColour();
}

void PropertyGrid::selectFirstRow()
{
    if (selection().isEmpty() && rowCount() > 0)
        selectRow(0);
}

void PropertyGrid::SetFocusFromKbd()
{
    selectFirstRow();
    TreeGrid::SetFocusFromKbd();
}

bool PropertyGrid::isCheckBoxRow(int row)
{
    const Model* shown = model();
    if (!shown || row < 0 || columnCount() < 2)
        return false;
    const ModelIndex cell = makeCellIndex(row, 1);
    return cell.isValid() && shown->flags(cell).test(ModelFlag::Checkable);
}

void PropertyGrid::toggleCheck(const ModelIndex& index)
{
    const Model* shown = model();
    const Model* source = tree().sourceModel();
    if (rowEnabled_ && shown && source && index.isValid()) {
        const ModelIndex root = shown->mapToRoot(index);
        if (root.isValid() && !rowEnabled_(*source, source->index(root.row(), 0, source->parent(root))))
            return;
    }
    TreeGrid::toggleCheck(index);
}

wxWindow* PropertyGrid::editorFor(int row, int column, bool focus)
{
    if (column == 0 && columnCount() > 1)
        column = 1;
    // A check box is toggled in its cell, never edited there.
    if (!isRowEnabled(row) || isCheckBoxRow(row))
        return nullptr;
    const bool wasOpen = editor() != nullptr && editedRow() == row && editedColumn() == column;
    wxWindow* window = TreeGrid::editorFor(row, column, focus);
    if (window && focus && !wasOpen) {
        window->SetFocus();
        installKeyFilter();
    }
    return window;
}

void PropertyGrid::destroyEditor(wxWindow* editor, int row, int column)
{
    removeKeyFilter();
    TreeGrid::destroyEditor(editor, row, column);
}

void PropertyGrid::stepAndEdit(int rows)
{
    GuardedPtr<PropertyGrid> self(this);
    moveSelection(0, rows);
    if (!self)
        return;
    if (GridViewport* content = viewport())
        content->SetFocus();
    else
        SetFocus();
    editCurrent(true);
}

void PropertyGrid::onKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (key == WXK_SPACE || key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
        const ModelIndex first = selection().first();
        if (first.isValid() && !editor() && isCheckBoxRow(first.row())) {
            if (isRowEnabled(first.row()))
                toggleCheck(makeCellIndex(first.row(), 1));
            return;
        }
    }
    switch (key) {
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP:
        stepAndEdit(-1);
        return;
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN:
        stepAndEdit(1);
        return;
    default:
        TreeGrid::onKeyDown(event);
    }
}

void PropertyGrid::onTab(wxNavigationKeyEvent& event)
{
    if (event.IsFromTab()) {
        if (event.GetDirection() && !editor()) {
            editCurrent(true);
            if (editor())
                return;
        } else if (!event.GetDirection() && editor()) {
            closeEditor(CloseEditorAction::Accept);
            if (GridViewport* content = viewport())
                content->SetFocus();
            return;
        }
    }
    event.Skip();
}

void PropertyGrid::onCommitRequested()
{
    if (editor())
        closeEditor(CloseEditorAction::Accept);
    if (GridViewport* content = viewport())
        content->SetFocus();
    else
        SetFocus();
}

void PropertyGrid::fillIndent(GridCellRenderInfo& info, const wxRect& rect)
{
    info.dc->SetPen(*wxTRANSPARENT_PEN);
    info.dc->SetBrush(wxBrush(info.background));
    info.dc->DrawRectangle(rect);
    info.dc->SetBrush(wxBrush(toColour(colour(kGridLines))));
    info.dc->DrawRectangle(wxRect(rect.x, rect.y, rect.height, rect.height));
}

void PropertyGrid::setFilter(Filter filter)
{
    if (filter) {
        filter_ = std::move(filter);
        hide_->setFilter([this](const Model& source, int row) {
            const ModelIndex treeIndex = source.index(row, 0, ModelIndex::root());
            const ModelIndex propertyIndex = tree().mapToSource(treeIndex);
            return !filter_(propertyIndex);
        });
        if (viewModel() != hide_.get())
            setViewModel(hide_.get());
        hide_->refresh();
        return;
    }
    if (!filter_)
        return;
    filter_ = Filter();
    setViewModel(nullptr);
    hide_->setSourceModel(nullptr);
    hide_->setFilter(ModelProxyHide::Filter());
}

// -- the editor key filter

namespace {

EventFilterEntry keyFilterEntry(PropertyGrid* grid)
{
    return EventFilterEntry{grid, [](void* object, wxEvent& event) {
                                return static_cast<PropertyGrid*>(object)->filterKeysFor(event);
                            }};
}

} // namespace

void PropertyGrid::installKeyFilter()
{
    if (App* app = App::instance()) {
        app->addEventFilter(keyFilterEntry(this));
        keyFilterInstalled_ = true;
    }
}

void PropertyGrid::removeKeyFilter()
{
    if (!keyFilterInstalled_)
        return;
    keyFilterInstalled_ = false;
    if (App* app = App::instance())
        app->removeEventFilter(keyFilterEntry(this));
}

bool PropertyGrid::focusInsideEditor() const
{
    wxWindow* open = editor();
    for (wxWindow* w = wxWindow::FindFocus(); w && open; w = w->GetParent()) {
        if (w == open)
            return true;
        if (w->IsTopLevel())
            break;
    }
    return false;
}

int PropertyGrid::filterKeysFor(wxEvent& event)
{
    if (event.GetEventType() != wxEVT_KEY_DOWN || !editor() || !focusInsideEditor())
        return -1;
    switch (static_cast<wxKeyEvent&>(event).GetKeyCode()) {
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP:
        stepAndEdit(-1);
        return 1;
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN:
        stepAndEdit(1);
        return 1;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        postSignalToMainThread(commitRequested);
        return -1;
    default:
        return -1;
    }
}

} // namespace korr::gui::wx
