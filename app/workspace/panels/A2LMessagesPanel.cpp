/*
 * Shows a model of A2L load messages in a grid and opens the source at an activated row. The panel
 * shares ownership of the model while the editor gets a plain pointer, so the editor is detached
 * before the panel lets a model go. Column widths are saved before a change of model and loaded
 * after it.
 */
#include "app/workspace/panels/A2LMessagesPanel.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/base/Exception.h"
#include "core/models/properties/SettingsProperty.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/DcDpi.h"
#include "gui/grids/AbstractModelGrid.h"
#include "gui/grids/BitmapGridCellRenderer.h"
#include "gui/grids/GridColumnWidths.h"
#include "gui/grids/axes/GridAxis.h"
#include "gui/windows/ParserScriptDialog.h"

#include <algorithm>
#include <wx/app.h>
#include <wx/sizer.h>

namespace txcore {

namespace gw = korr::gui::wx;

A2LMessagesPanel::A2LMessagesPanel(wxWindow* parent) : AppViewPanel(parent, "A2LMessagesPanel")
{
    // The columns' titles above the rows.
    wxBoxSizer* grid = editor_.createControls(this, gw::GenericModelEditor::kHeaderView);
    // Each message's picture before its text.
    editor_.grid()->setCellRenderer(
        new gw::BitmapGridCellRenderer(gw::dpiPercent(this) * 16 / 100));
    editor_.grid()->activated.connect(this,
                                      [this](korr::ModelIndex index) { openMessage(index.row()); });
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 1, wxEXPAND);
    SetSizer(sizer);
}

// Members are destroyed in reverse order, messages_ before editor_, so the editor has to drop its
// pointer here. The widths are saved first, while the model is still attached.
A2LMessagesPanel::~A2LMessagesPanel()
{
    saveGridSettings();
    editor_.setModel(nullptr);
}

void A2LMessagesPanel::serialize(korr::Archive& archive)
{
    AppView::serialize(archive);
}

void A2LMessagesPanel::loadGridSettings()
{
    korr::SettingsPropertyList settings;
    settings.push_back(gw::GridColumnsSetting(*editor_.grid(), kGridKey));
    try {
        settings.loadFromApp();
    } catch (const korr::Exception&) {
        // Without the application's settings the grid keeps its columns.
    }
}

void A2LMessagesPanel::saveGridSettings()
{
    // Before the first model there is no layout worth keeping, so the stored one is not
    // overwritten.
    if (!messages_ || !editor_.grid())
        return;
    korr::SettingsPropertyList settings;
    settings.push_back(gw::GridColumnsSetting(*editor_.grid(), kGridKey));
    try {
        settings.saveToApp();
    } catch (const korr::Exception&) {
    }
}

void A2LMessagesPanel::setMessages(korr::RCPtr<A2LMessageModel> messages)
{
    // The order matters: save the old layout, detach, replace the model, attach, fit the Line
    // column, then load the stored widths over that fit.
    saveGridSettings();
    editor_.setModel(nullptr);
    messages_ = messages ? std::move(messages) : korr::makeRC<A2LMessageModel>();
    editor_.setModel(messages_.get());
    fitLineColumn();
    loadGridSettings();
}

// Example: cells of 200, 200 and 100 in an extent of 500, with a Line width of 80, leave 420 for
// the others. Each of them has 200/400 of that, so the sizes become 210, 210 and 80.
void A2LMessagesPanel::fitLineColumn()
{
    korr::gui::GridAxis& columns = editor_.grid()->columnAxis();
    const int line = A2LMessageModelTraits::lineColumn;
    if (columns.isFixed() || columns.count() <= line)
        return;
    // The columns share the grid's width by weight: the Line column's weight
    // is its width, the others share what is left as they did.
    const float width = float(gw::scaleByDpiValue(this, 80));
    const std::size_t count = static_cast<std::size_t>(columns.count());
    float others = 0;
    for (int c = 0; c < columns.count(); ++c)
        if (c != line)
            others += columns.cellSize(c);
    const float rest = std::max(float(columns.extent()) - width, 1.0f);
    std::vector<int> sizes(count);
    for (int c = 0; c < columns.count(); ++c) {
        // If the other columns have no width at all, they share equally. The lower bounds of 1
        // keep the sizes positive in a grid narrower than the Line column.
        const float share = others > 0 ? columns.cellSize(c) / others : 1.0f / float(count - 1);
        sizes[static_cast<std::size_t>(c)] =
            c == line ? int(width) : std::max(1, int(share * rest + 0.5f));
    }
    columns.setSizes(sizes.data(), unsigned(count));
    editor_.grid()->Refresh();
}

void A2LMessagesPanel::openMessage(int row)
{
    if (!messages_ || !messages_->isValidRow(row))
        return;
    // A copy, so that the position used below does not depend on the row still being there once
    // the viewer is open.
    const A2LMessage message = messages_->at(row);
    gw::A2LScriptDialog* viewer = gw::A2LScriptDialog::openScript(
        wxTheApp ? wxTheApp->GetTopWindow() : nullptr, message.file);
    viewer->moveTo(message.line, message.column);
}

// An empty list leaves the earlier messages on display. A null panel fails the cast and is
// ignored.
void showA2LLoadMessages(const std::vector<A2LMessage>& messages, wxWindow* panel)
{
    auto* shown = dynamic_cast<A2LMessagesPanel*>(panel);
    if (!shown || messages.empty())
        return;
    auto model = korr::makeRC<A2LMessageModel>();
    for (const A2LMessage& message : messages)
        model->append(message);
    shown->setMessages(model);
}

} // namespace txcore
