/*
 * Shows a script's texts in a read-only drop-down and reports row changes back to the script.
 * setItems puts the texts into the model that the combo box displays; a user's choice returns
 * through the combo's currentChanged signal to onSelectionChanged and on to fireChange. Selections
 * made from code run with selecting_ set, which drops that signal, and setCurrentRow then raises
 * the event itself.
 */
#include "app/dashboard/controls/ComboBoxView.h"

#include "core/foundation/base/Exception.h"
#include "gui/controls/ModelComboBox.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"

#include <wx/sizer.h>

namespace txcore {

using korr::String;
using korr::translate;
namespace gw = korr::gui::wx;

// ---- the model -------------------------------------------------------------------------------

void ComboBoxViewModel::setTexts(std::vector<String> texts)
{
    // The two announcements bracket the swap: the first goes out while the old rows still stand,
    // the second once rowCount answers for the new ones.
    emitAboutToReset();
    texts_ = std::move(texts);
    emitStructureReset();
}

int ComboBoxViewModel::rowCount(const korr::ModelIndex& parent) const
{
    // Only the root has rows, which keeps the list flat: an entry asked for its own children
    // answers 0.
    return parent.isRoot() ? int(texts_.size()) : 0;
}

int ComboBoxViewModel::columnCount(const korr::ModelIndex&) const
{
    return 1;
}

String ComboBoxViewModel::text(const korr::ModelIndex& index, int role) const
{
    // The row is checked while still signed, because -1 cast to size_t would become a huge index.
    if (role != korr::DisplayRole || index.row() < 0 || index.row() >= int(texts_.size()))
        return String();
    return texts_[std::size_t(index.row())];
}

// ---- the view --------------------------------------------------------------------------------

ComboBoxView::ComboBoxView(wxWindow* parent)
    : AppViewPanel(parent, "ComboBoxView"), model_(new ComboBoxViewModel)
{
    setBestSize(gw::scaleByDpi(this, 120, 30));
    comboBox_ = new gw::ModelComboBox(this, wxCB_READONLY);
    comboBox_->SetMinSize(wxSize(20, -1));
    comboBox_->setModel(model_.get());
    // An invalid index, meaning that nothing is selected, travels on as row -1.
    comboBox_->currentChanged.connect(comboBox_, [this](const korr::ModelIndex& index) {
        onSelectionChanged(index.isValid() ? index.row() : -1);
    });
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(comboBox_, 0, wxEXPAND | wxALL, gw::scaleByDpiValue(this, 5));
    SetSizer(sizer);
    // Reads the combo's best and minimum size, so it has to follow the combo's creation and
    // SetMinSize.
    updateLayoutHints();
    // The title handler reaches the view through a guarded pointer and a cast; when either yields
    // null, the title change is ignored.
    korr::GuardedPtr<gw::Panel> self(this);
    titleConnection_ = titleChanged().connect([self](const String& title) {
        if (auto* view = dynamic_cast<ComboBoxView*>(self.get()))
            view->comboBox_->SetToolTip(title);
    });
}

ComboBoxView::~ComboBoxView()
{
    // Members such as model_ are released before the base class destroys its child windows, so the
    // combo is detached from the model here, while both still exist.
    titleConnection_.disconnect();
    if (comboBox_)
        comboBox_->setModel(nullptr);
}

void ComboBoxView::updateLayoutHints()
{
    gw::StyleSheet& style = defaultStyleSheet();
    const auto pixels = [](int n) { return std::to_string(n) + "px"; };
    const wxSize best = comboBox_->GetBestSize();
    const wxSize minimum = comboBox_->GetMinSize();
    style.set("layout_shrink_y", "0");
    style.set("layout_grow_y", "0");
    style.set("best_height", pixels(best.y));
    style.set("best_width", pixels(best.x));
    // The constructor leaves the minimum height at -1, the wxWidgets mark for unspecified, which
    // is clamped to "0px" here.
    style.set("min_height", pixels(std::max(minimum.y, 0)));
    style.set("min_width", pixels(minimum.x));
}

int ComboBoxView::currentRow()
{
    const korr::ModelIndex index = comboBox_->currentIndex();
    return index.isValid() ? index.row() : -1;
}

void ComboBoxView::setCurrentRow(int row)
{
    if (row == currentRow())
        return;
    selecting_ = true;
    // A row outside the list clears the selection. With 3 rows and row 1 selected, writing 7
    // leaves nothing selected, and the event below still carries 7.
    comboBox_->setCurrentIndex(row >= 0 && row < model_->rowCount() ? model_->index(row, 0)
                                                                    : korr::ModelIndex());
    selecting_ = false;
    // One "change" for the write, with the row asked for.
    fireChange(row);
}

void ComboBoxView::onSelectionChanged(int row)
{
    if (!selecting_)
        fireChange(row);
}

void ComboBoxView::fireChange(int row)
{
    if (!itemsGiven_)
        return;
    // The script side puts the row's element in place of the second
    // argument (undefined for a row that does not exist).
    const ViewScriptArgument arguments[2] = {ViewScriptArgument(row), ViewScriptArgument()};
    fireScriptEvent("change", arguments, 2);
}

void ComboBoxView::setItems(const std::vector<String>& texts)
{
    itemsGiven_ = true;
    // The selection is cleared before the rows are replaced, so the combo keeps no index into the
    // old list, and the flag keeps that clearing from raising a "change".
    selecting_ = true;
    comboBox_->setCurrentIndex(korr::ModelIndex());
    model_->setTexts(texts);
    comboBox_->refreshText();
    selecting_ = false;
}

String ComboBoxView::itemText(int row)
{
    const auto& texts = model_->texts();
    // A row outside the list gives the same empty text as an entry that is itself empty.
    return row >= 0 && row < int(texts.size()) ? texts[std::size_t(row)] : String();
}

IViewScriptTemplate* ComboBoxView::scriptTemplate(IViewScriptContext& context)
{
    return context.kindTemplate(ViewScriptKind::ComboBox);
}

void ComboBoxView::serialize(korr::Archive& archive)
{
    // The entries are not kept: a script gives them again.
    AppViewPanel::serialize(archive);
}

gw::Icon ComboBoxView::icon()
{
    // A failed load leaves the view with an empty icon instead of passing the exception to the
    // caller.
    try {
        return gw::loadIcon("drop-down.png");
    } catch (const korr::Exception&) {
        return {};
    }
}

String ComboBoxView::defaultTitle()
{
    return translate(String("ComboBox"));
}

} // namespace txcore
