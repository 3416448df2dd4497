/*
 * Shows object lists as notebook pages, narrowed by a category tree and a wildcard search, and
 * returns what is selected on the current page. For each page, names are read once into `rows`,
 * `order` holds the sorted positions and `shown` points to the rows that pass the filters; the
 * list window draws from `shown`. A change of sorting redoes the last two steps, a change of
 * filter only the last. Sort state, search text and category name are static, so one dialog passes
 * them to the next. The functions at the end build a list for one kind of object and run the
 * dialog over it.
 */
#include "app/object_select/VdfObjectSelectDialog.h"

#include "app/calmodel/AbstractMetaObjectListModel.h"
#include "app/calmodel/VdfObjectModel.h"
#include "app/session/Session.h"
#include "app/settings/UserSettings.h"
#include "core/foundation/base/Exception.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Category.h"
#include "ecu/objects/LogMap.h"
#include "ecu/objects/LogMapTarget.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/MetaObject.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/ParameterTable.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/VdfItem.h"
#include "gui/windows/ModalLoop.h"

#include <algorithm>
#include <functional>
#include <map>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

namespace korr {

namespace {

// Ties a tree item to its category. The tree owns this data and deletes it with the item; the
// category is only pointed to. Null stands for the root, which filters nothing.
class CategoryData : public wxTreeItemData
{
public:
    explicit CategoryData(vellora::Category* category) : category(category) {}
    vellora::Category* category;
};

// Shared by the dialogs of the process: 0 keeps the list's order, 1 sorts ascending, 2 descending.
// The constructor loads it from the user options and saveState writes it back.
int& sortStateValue()
{
    static int state = 1;
    return state;
}

bool& groupedValue()
{
    static bool grouped = false;
    return grouped;
}

const char* sortLabel(int state)
{
    return state == 0 ? "Sort: None" : state == 1 ? "Sort: A-Z" : "Sort: Z-A";
}

UserOptions& options()
{
    return UserSettings::instance().options();
}

} // namespace

// A page's list: a virtual one-column list that asks its page for the text
// of a row, so that showing 20,000 rows costs no more than showing ten.
class ObjectListView : public wxListCtrl
{
public:
    // Single or multiple selection is a window style chosen at creation, which is why the dialog
    // rebuilds its pages to change it.
    ObjectListView(wxWindow* parent, bool multiple)
        : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                     wxLC_REPORT | wxLC_VIRTUAL | wxLC_NO_HEADER | (multiple ? 0 : wxLC_SINGLE_SEL))
    {
        AppendColumn(wxString());
        Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
            // Skip keeps the list's own resize handling; the single column then follows the client
            // width, but never below 20.
            event.Skip();
            SetColumnWidth(0, std::max(GetClientSize().x, 20));
        });
    }
    std::function<String(long)> textOf;
    // The rows come in ascending order, so the first is the topmost selected one.
    std::vector<long> selectedRows() const
    {
        std::vector<long> rows;
        for (long row = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
             row = GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
            rows.push_back(row);
        return rows;
    }
    void clearSelection()
    {
        // Works on a collected copy of the rows, so clearing one does not disturb the search for
        // the next.
        for (long row : selectedRows())
            SetItemState(row, 0, wxLIST_STATE_SELECTED);
    }

protected:
    wxString OnGetItemText(long item, long) const override
    {
        return textOf ? wxString(textOf(item)) : wxString();
    }
};

// Lives as long as the process and is not written to the options; the constructor puts it into the
// next dialog's search field.
String& VdfObjectSelectDialog::lastSearchText()
{
    static String text;
    return text;
}

// A name and not a pointer, because the next dialog may be built on another definition with
// category objects of its own. Empty means no category.
String& VdfObjectSelectDialog::lastCategoryName()
{
    static String name;
    return name;
}

VdfObjectSelectDialog::VdfObjectSelectDialog(wxWindow* parent, const String& title,
                                             vellora::Vdf* definition)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      definition_(definition)
{
    hasCategories_ = definition && definition->categoryCount() > 0;
    // The stored value is forced into 0 to 2, the states that sorting and the button label know.
    sortStateValue() = std::clamp(int(options().objectSelectSort), 0, 2);
    groupedValue() = options().objectSelectGroup;
    const bool showTree = hasCategories_ && options().objectSelectShowCategories;
    // 300 x 300 at least; the list alone keeps its default width of 250.
    SetMinSize(wxSize(showTree ? 300 : 250, 300));

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    splitter_ = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                     wxSP_LIVE_UPDATE | wxSP_3DSASH);
    splitter_->SetMinimumPaneSize(40);
    if (hasCategories_) {
        tree_ = new wxTreeCtrl(splitter_, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                               wxTR_DEFAULT_STYLE | wxTR_SINGLE);
        // Filled before the handler is bound: a selection event would run the filters and update
        // the OK button, and neither the pages nor that button exist yet.
        fillTree();
        tree_->Bind(wxEVT_TREE_SEL_CHANGED, &VdfObjectSelectDialog::onTreeSelection, this);
    }
    auto* panel = new wxPanel(splitter_);
    listPanel_ = panel;
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    sort_ = new wxButton(panel, wxID_ANY, translate(sortLabel(sortStateValue())), wxDefaultPosition,
                         wxDefaultSize, wxBU_EXACTFIT);
    sort_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { cycleSort(); });
    grouped_ = new wxCheckBox(panel, wxID_ANY, translate("Grouped"));
    grouped_->SetValue(groupedValue());
    grouped_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { setGrouped(grouped_->GetValue()); });
    row->Add(sort_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    row->Add(grouped_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    if (hasCategories_) {
        categoriesCheck_ = new wxCheckBox(panel, wxID_ANY, translate("Categories"));
        categoriesCheck_->SetValue(showTree);
        categoriesCheck_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
            showCategories(categoriesCheck_->GetValue());
        });
        row->Add(categoriesCheck_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    }
    search_ = new wxTextCtrl(panel, wxID_ANY);
    search_->SetHint(translate("Search"));
    search_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { onSearch(); });
    auto* clear = new wxButton(panel, wxID_ANY, translate("Clear"), wxDefaultPosition,
                               wxDefaultSize, wxBU_EXACTFIT);
    clear->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { clearSearch(); });
    // The search gets a row of its own, so that a narrow dialog keeps it
    // usable.
    auto* searchRow = new wxBoxSizer(wxHORIZONTAL);
    searchRow->Add(search_, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 2);
    searchRow->Add(clear, 0, wxALIGN_CENTER_VERTICAL);
    column->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 4);
    column->Add(searchRow, 0, wxEXPAND | wxALL, 4);
    pages_ = new wxNotebook(panel, wxID_ANY);
    // OK depends on the selection of the visible page, so turning the page has to check it again.
    pages_->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& event) {
        event.Skip();
        updateOk();
    });
    column->Add(pages_, 1, wxEXPAND | wxLEFT | wxRIGHT, 4);
    panel->SetSizer(column);
    if (showTree)
        splitter_->SplitVertically(tree_, panel, 150);
    else {
        // The tree exists even when it is not wanted at first, so that showCategories can bring it
        // in later; until then it must be hidden in the splitter.
        if (tree_)
            tree_->Hide();
        splitter_->Initialize(panel);
    }
    sizer->Add(splitter_, 1, wxEXPAND);
    sizer->Add(new wxStaticLine(this), 0, wxEXPAND | wxTOP, 4);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    none_ = new wxButton(this, wxID_ANY, translate("Select &None"));
    none_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { selectNone(); });
    ok_ = new wxButton(this, wxID_OK, translate("&Ok"));
    // Handled here so that the state is saved before the modal loop ends.
    ok_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { accept(); });
    auto* cancel = new wxButton(this, wxID_CANCEL, translate("&Cancel"));
    buttons->Add(none_, 0, wxALL, 4);
    buttons->AddStretchSpacer();
    buttons->Add(ok_, 0, wxALL, 4);
    buttons->Add(cancel, 0, wxALL, 4);
    sizer->Add(buttons, 0, wxEXPAND);
    SetSizer(sizer);

    // The saved width is that of the list alone. With the tree shown, its width and the sash are
    // added: 300 + 160 + 5 = 465, which wins over the default 450. A smaller sum leaves the
    // default.
    wxSize size(showTree ? 450 : 250, 450);
    int savedWidth = options().objectSelectWidth;
    if (showTree && options().objectSelectCategoriesWidth > 0) {
        splitter_->SetSashPosition(options().objectSelectCategoriesWidth);
        savedWidth += options().objectSelectCategoriesWidth + splitter_->GetSashSize();
    }
    size.x = std::max(size.x, savedWidth);
    size.y = std::max(size.y, options().objectSelectHeight);
    SetSize(size);

    // Placed after the buttons are made, since a search ends by updating OK. There are no pages
    // yet; setLists applies the pattern when they come.
    if (!lastSearchText().empty())
        setSearchText(lastSearchText());
    if (tree_ && !lastCategoryName().empty()) {
        // The root's children first, then each child's subtree.
        std::vector<wxTreeItemId> queue{tree_->GetRootItem()};
        for (std::size_t i = 0; i < queue.size(); ++i) {
            wxTreeItemIdValue cookie;
            for (wxTreeItemId child = tree_->GetFirstChild(queue[i], cookie); child.IsOk();
                 child = tree_->GetNextChild(queue[i], cookie)) {
                auto* data = static_cast<CategoryData*>(tree_->GetItemData(child));
                if (data && data->category &&
                    data->category->displayName(nullptr) == lastCategoryName()) {
                    tree_->SelectItem(child);
                    // The emptied queue ends the outer loop as well, and the break leaves before
                    // `queue[i]` is read again.
                    queue.clear();
                    break;
                }
                queue.push_back(child);
            }
        }
    }
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        saveState();
        event.Skip();
    });
}

// The child windows still exist at this point, as the base class destroys them later, so their
// sizes can still be read.
VdfObjectSelectDialog::~VdfObjectSelectDialog()
{
    saveState();
}

void VdfObjectSelectDialog::fillTree()
{
    tree_->DeleteAllItems();
    const wxTreeItemId root = tree_->AddRoot(translate("All"), -1, -1, new CategoryData(nullptr));
    vellora::Vdf* vdf = definition_.get();
    if (!vdf)
        return;
    // Grouping by parent first makes the definition's order irrelevant: a child may come before
    // its parent. Categories without a parent land under null, the root's key.
    std::map<vellora::Category*, std::vector<vellora::Category*>> children;
    for (int i = 0; i < vdf->categoryCount(); ++i)
        if (vellora::Category* category = vdf->categoryAt(i))
            children[category->parent()].push_back(category);
    // Breadth first from the root.
    std::vector<std::pair<vellora::Category*, wxTreeItemId>> queue{{nullptr, root}};
    for (std::size_t i = 0; i < queue.size() && i < 100000; ++i) {
        // The queue grows inside this loop and may move in memory, so its entries are read by
        // index each time and no reference to one is kept.
        for (vellora::Category* child : children[queue[i].first]) {
            const wxTreeItemId item = tree_->AppendItem(
                queue[i].second, child->displayName(nullptr), -1, -1, new CategoryData(child));
            queue.emplace_back(child, item);
        }
    }
    tree_->Expand(root);
}

// The root carries a null category, so choosing it lifts the category filter.
void VdfObjectSelectDialog::onTreeSelection(wxTreeEvent& event)
{
    auto* data = static_cast<CategoryData*>(tree_->GetItemData(event.GetItem()));
    category_ = data ? data->category : nullptr;
    lastCategoryName() = category_ ? category_->displayName(nullptr) : String();
    applyFilters();
}

// Searches the tree breadth first from the root, so null finds the root itself. A category that is
// not in the tree changes nothing.
void VdfObjectSelectDialog::selectCategory(vellora::Category* category)
{
    if (!tree_)
        return;
    std::vector<wxTreeItemId> queue{tree_->GetRootItem()};
    for (std::size_t i = 0; i < queue.size(); ++i) {
        auto* data = static_cast<CategoryData*>(tree_->GetItemData(queue[i]));
        if (data && data->category == category) {
            tree_->SelectItem(queue[i]);
            // Set here too, so that the filter is right even if the item was selected already and
            // the tree sends no event.
            category_ = category;
            lastCategoryName() = category ? category->displayName(nullptr) : String();
            applyFilters();
            return;
        }
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = tree_->GetFirstChild(queue[i], cookie); child.IsOk();
             child = tree_->GetNextChild(queue[i], cookie))
            queue.push_back(child);
    }
}

// Replaces the pages and reads the new lists from scratch. Any selection is lost, so selectObject
// has to come after this call.
void VdfObjectSelectDialog::setLists(const std::vector<AbstractMetaObjectListModel*>& lists)
{
    // The list windows go first, because their text functions point into `lists_`.
    pages_->DeleteAllPages();
    lists_.clear();
    lists_.reserve(lists.size());
    for (AbstractMetaObjectListModel* list : lists) {
        if (!list)
            continue;
        lists_.emplace_back();
        Page& page = lists_.back();
        page.list = list;
        page.alive = list;
        readRows(page);
        sortRows(page);
    }
    // A second loop, because each list window keeps the address of its page: no page may be added
    // to `lists_` after that.
    for (Page& page : lists_) {
        page.box = new ObjectListView(pages_, multiple_);
        const Page* self = &page;
        page.box->textOf = [self](long row) {
            // A row number beyond the filtered rows gives an empty text instead of reading past
            // the end.
            return row >= 0 && std::size_t(row) < self->shown.size()
                       ? self->shown[std::size_t(row)]->name
                       : String();
        };
        page.box->SetToolTip(translate("Double Click for Quick Selection"));
        page.box->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { updateOk(); });
        page.box->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent&) { updateOk(); });
        // A double click or Enter accepts at once, provided a row is selected.
        page.box->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) {
            const Page* current = currentPage();
            if (current && !current->box->selectedRows().empty())
                accept();
        });
        const String title = page.list->title();
        pages_->AddPage(page.box, title.empty() ? translate("Objects") : title);
    }
    applyFilters();
}

// Copies the names, so that sorting and searching need not ask the model again. A row without an
// object stays in as the none row, with an empty name. `shown` points into these rows, so fillPage
// must run after this and before the list is drawn.
void VdfObjectSelectDialog::readRows(Page& page)
{
    page.rows.clear();
    AbstractMetaObjectListModel* list = page.alive.get();
    if (!list)
        return;
    const int count = list->rowCount();
    page.rows.reserve(std::size_t(std::max(count, 0)));
    for (int row = 0; row < count; ++row) {
        Row entry;
        entry.object = list->objectForRow(list->index(row, 0));
        if (entry.object) {
            entry.name = entry.object->displayName(nullptr);
            // The folded name serves both the comparison in sortRows and the search in fillPage.
            entry.folded = WildcardPatterns::fold(entry.name);
        }
        page.rows.push_back(std::move(entry));
    }
}

void VdfObjectSelectDialog::sortRows(Page& page)
{
    // The order starts afresh from the list's own on each call, so that state 0 can restore it
    // after a sort.
    page.order.resize(page.rows.size());
    for (std::size_t i = 0; i < page.rows.size(); ++i)
        page.order[i] = int(i);
    const int sort = sortStateValue();
    if (sort == 0)
        return;
    const std::vector<Row>& rows = page.rows;
    // The none row first, then the names ignoring case.
    std::stable_sort(page.order.begin(), page.order.end(), [&rows, sort](int a, int b) {
        const Row& x = rows[std::size_t(a)];
        const Row& y = rows[std::size_t(b)];
        // Comes before the direction is considered, so none rows lead in both. For the names b and
        // A beside a none row, ascending gives none, A, b and descending none, b, A. Two none rows
        // compare as equal, as the sort requires.
        if (!x.object || !y.object)
            return !x.object && y.object;
        const int c = x.folded.compare(y.folded);
        return sort == 1 ? c < 0 : c > 0;
    });
}

void VdfObjectSelectDialog::setMultipleSelection(bool multiple)
{
    if (multiple_ == multiple)
        return;
    multiple_ = multiple;
    // The lists are copied out first, because setLists empties `lists_` before it reads them.
    std::vector<AbstractMetaObjectListModel*> lists;
    for (const Page& page : lists_)
        lists.push_back(page.list);
    setLists(lists);
}

// The same rule as in fillPage, which tests the stored folded names instead; a change to one
// belongs in the other.
bool VdfObjectSelectDialog::accepts(vellora::MetaObject* object) const
{
    if (!object)
        return true;
    if (category_) {
        vellora::VdfItem* item = object->asVdfItem();
        if (!item || !item->isInCategory(category_))
            return false;
    }
    return patterns_.isEmpty() || patterns_.matches(object->displayName(nullptr));
}

// Rebuilds the visible rows from `order`, so sortRows must have run before. A row has to pass both
// the category and the search.
void VdfObjectSelectDialog::fillPage(Page& page)
{
    page.shown.clear();
    page.shown.reserve(page.order.size());
    const bool searching = !patterns_.isEmpty();
    for (int at : page.order) {
        const Row& row = page.rows[std::size_t(at)];
        // None rows skip both filters and so stay available whatever is searched for.
        if (row.object) {
            if (category_) {
                vellora::VdfItem* item = row.object->asVdfItem();
                if (!item || !item->isInCategory(category_))
                    continue;
            }
            if (searching && !patterns_.matchesFolded(row.folded))
                continue;
        }
        page.shown.push_back(&row);
    }
    if (page.box) {
        // The list remembers its selection by row number, and after filtering the same number may
        // stand for another object. So the selection is dropped rather than carried over.
        page.box->clearSelection();
        page.box->SetItemCount(long(page.shown.size()));
        page.box->Refresh();
    }
}

// Filters the hidden pages too, so that turning to one needs no further work. OK is checked last
// because filling a page clears its selection.
void VdfObjectSelectDialog::applyFilters()
{
    for (Page& page : lists_)
        fillPage(page);
    updateOk();
}

void VdfObjectSelectDialog::setSearchText(const String& text)
{
    // ChangeValue sends no text event, so the search is started by hand and runs once.
    search_->ChangeValue(text);
    onSearch();
}

void VdfObjectSelectDialog::onSearch()
{
    const String text(search_->GetValue());
    lastSearchText() = text;
    patterns_ = WildcardPatterns::fromSearchText(text);
    applyFilters();
}

void VdfObjectSelectDialog::clearSearch()
{
    lastSearchText().clear();
    // Sends no event either; the pattern is therefore cleared directly.
    search_->ChangeValue(wxString());
    patterns_.clear();
    applyFilters();
}

void VdfObjectSelectDialog::cycleSort()
{
    // Runs 0, 1, 2 and back to 0, since (2 + 1) % 3 = 0. The pages are sorted before they are
    // filtered, as fillPage follows `order`.
    sortStateValue() = (sortStateValue() + 1) % 3;
    sort_->SetLabel(translate(sortLabel(sortStateValue())));
    for (Page& page : lists_)
        sortRows(page);
    applyFilters();
}

int VdfObjectSelectDialog::sortState() const
{
    return sortStateValue();
}

void VdfObjectSelectDialog::setGrouped(bool grouped)
{
    groupedValue() = grouped;
    grouped_->SetValue(grouped);
}

// Makes room for the tree on the left so that the list keeps its place on the screen. Nothing
// moves if the splitter is already in the wanted state.
void VdfObjectSelectDialog::showCategories(bool show)
{
    if (!tree_)
        return;
    Freeze();
    options().objectSelectShowCategories = show;
    const wxPoint at = GetPosition();
    const wxSize size = GetSize();
    if (show && !splitter_->IsSplit()) {
        // With no saved width the result is 155. A dialog at x = 500 and 300 wide goes to x = 345
        // and 455 wide, so its right edge stays at 800; the tree gets 150 of that.
        const int width = std::max(options().objectSelectCategoriesWidth, 150) + 5;
        tree_->Show();
        splitter_->SplitVertically(tree_, listPanel_, width - 5);
        SetSize(at.x - width, at.y, size.x + width, size.y);
    } else if (!show && splitter_->IsSplit()) {
        // Read before Unsplit, while the sash still has its position.
        options().objectSelectCategoriesWidth = splitter_->GetSashPosition();
        const int listWidth = listPanel_->GetSize().x;
        splitter_->Unsplit(tree_);
        // The right edge stays put here as well: at x = 345 and 455 wide with a list of 300, the
        // dialog goes to 345 + 455 - 300 = 500.
        if (options().objectSelectWidth > 0 || listWidth > 0)
            SetSize(at.x + size.x - listWidth, at.y, listWidth, size.y);
    }
    Thaw();
}

// setLists adds one notebook page per entry in the same order, so the page number is also the
// index into `lists_`. Without pages the selection is negative and the result null.
const VdfObjectSelectDialog::Page* VdfObjectSelectDialog::currentPage() const
{
    const int at = pages_->GetSelection();
    return at >= 0 && std::size_t(at) < lists_.size() ? &lists_[std::size_t(at)] : nullptr;
}

void VdfObjectSelectDialog::updateOk()
{
    const Page* page = currentPage();
    // A selected none row counts too and can be accepted.
    ok_->Enable(page && page->box && !page->box->selectedRows().empty());
}

// A negative number means the current page. None rows are left out, so a position in this result
// can differ from the row number that selectRow takes.
std::vector<String> VdfObjectSelectDialog::shownNames(int at) const
{
    if (at < 0)
        at = pages_->GetSelection();
    std::vector<String> out;
    if (at < 0 || std::size_t(at) >= lists_.size())
        return out;
    for (const Row* row : lists_[std::size_t(at)].shown)
        if (row->object)
            out.push_back(row->name);
    return out;
}

// `row` counts the rows left by the filters on the current page; one outside them is ignored.
// Adding to the selection works only in multiple mode.
void VdfObjectSelectDialog::selectRow(int row, bool add)
{
    const Page* page = currentPage();
    if (!page || row < 0 || std::size_t(row) >= page->shown.size())
        return;
    if (!add || !multiple_)
        page->box->clearSelection();
    page->box->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                            wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    page->box->EnsureVisible(row);
    updateOk();
}

// Takes the first page that shows the object. An object hidden by the search or the category is
// not found, and the selection then stays as it was; null changes nothing.
void VdfObjectSelectDialog::selectObject(vellora::MetaObject* object)
{
    if (!object)
        return;
    for (std::size_t i = 0; i < lists_.size(); ++i) {
        const std::vector<const Row*>& shown = lists_[i].shown;
        const auto found = std::find_if(shown.begin(), shown.end(),
                                        [object](const Row* row) { return row->object == object; });
        if (found == shown.end())
            continue;
        // The page is turned first, because selectRow works on the current one.
        pages_->SetSelection(int(i));
        selectRow(int(found - shown.begin()));
        break;
    }
    updateOk();
}

// The topmost of several selected objects, or null if only a none row or nothing is selected.
vellora::MetaObject* VdfObjectSelectDialog::selectedObject() const
{
    std::vector<vellora::MetaObject*> objects;
    selectedObjects(objects);
    return objects.empty() ? nullptr : objects.front();
}

// Only the current page counts; selections on other pages are left out, as are none rows.
void VdfObjectSelectDialog::selectedObjects(std::vector<vellora::MetaObject*>& out) const
{
    out.clear();
    const Page* page = currentPage();
    if (!page || !page->box)
        return;
    for (long row : page->box->selectedRows())
        if (row >= 0 && std::size_t(row) < page->shown.size() &&
            page->shown[std::size_t(row)]->object)
            out.push_back(page->shown[std::size_t(row)]->object);
}

// Ends with OK and an empty selection, which callers can tell from Cancel by the return code.
void VdfObjectSelectDialog::selectNone()
{
    if (const Page* page = currentPage())
        page->box->clearSelection();
    accept();
}

void VdfObjectSelectDialog::accept()
{
    saveState();
    // EndModal is allowed only inside a modal loop; otherwise the answer is just recorded.
    if (IsModal())
        EndModal(wxID_OK);
    else
        SetReturnCode(wxID_OK);
}

int VdfObjectSelectDialog::run()
{
    // Postponed until events are processed, when the dialog is on its way to being shown.
    // Selecting the whole text lets the first key typed replace the search carried over from the
    // last dialog.
    CallAfter([this] {
        search_->SetFocus();
        search_->SelectAll();
    });
    return gui::wx::runModalLoop(*this, [this] { return ShowModal(); });
}

// Runs on accepting, on closing and in the destructor, which also covers Cancel. The options in
// memory are updated on each run, but the file is written only on the first.
void VdfObjectSelectDialog::saveState()
{
    UserOptions& o = options();
    o.objectSelectSort = ModelSortMode(sortStateValue());
    o.objectSelectGroup = groupedValue();
    const wxSize size = GetSize();
    if (splitter_->IsSplit()) {
        // With the tree shown only the list's part is stored as the width; the constructor adds
        // the tree and the sash again.
        o.objectSelectWidth = listPanel_->GetSize().x;
        o.objectSelectHeight = size.y;
        o.objectSelectCategoriesWidth = splitter_->GetSashPosition();
    } else {
        o.objectSelectWidth = size.x;
        o.objectSelectHeight = size.y;
    }
    if (categoriesCheck_)
        o.objectSelectShowCategories = categoriesCheck_->GetValue();
    if (!saved_) {
        saved_ = true;
        // A settings file that cannot be written keeps the values in memory
        // for the next save; the dialog goes on.
        try {
            UserSettings::instance().save();
        } catch (const Exception&) {
        }
    }
}

// Centres the dialog on the point and then pushes it into the area. For an area from 0 to 1919, a
// width of 400 and a point at 1900, the left edge would be 1700 and the right 2100, so it becomes
// 1919 - 400 - 1 = 1518.
wxPoint VdfObjectSelectDialog::placeAtPoint(const wxRect& area, const wxSize& size,
                                            const wxPoint& point)
{
    wxPoint at(point.x - size.x / 2, point.y - size.y / 2);
    if (at.x + size.x > area.GetRight())
        at.x = area.GetRight() - size.x - 1;
    if (at.y + size.y > area.GetBottom())
        at.y = area.GetBottom() - size.y - 1;
    // Comes last, so that a dialog larger than the area keeps its top left corner visible.
    at.x = std::max(at.x, area.GetLeft());
    at.y = std::max(at.y, area.GetTop());
    return at;
}

void VdfObjectSelectDialog::placeAt(const wxPoint& point)
{
    const int index = wxDisplay::GetFromPoint(point);
    // A point on no display leaves the dialog where it is.
    if (index == wxNOT_FOUND)
        return;
    Move(placeAtPoint(wxDisplay(unsigned(index)).GetClientArea(), GetSize(), point));
}

// ---- Pick functions ----

namespace {

// Runs the dialog over the definition's objects of kind T. `ok` separates an accepted empty choice
// from Cancel; without a session or a definition no dialog appears and it stays false.
template <class T>
std::vector<vellora::MetaObject*> pick(wxWindow* parent, txcore::Session* session,
                                       const char* title, const char* listTitle, bool multiple,
                                       vellora::MetaObject* current, bool& ok)
{
    ok = false;
    vellora::Vdf* vdf = session ? session->vdf() : nullptr;
    if (!vdf)
        return {};
    // Declared before the dialog, so it is released after the dialog that reads from it.
    RCPtr<VdfObjectModel<T>> list(new VdfObjectModel<T>(vdf));
    list->setTitle(translate(listTitle));
    VdfObjectSelectDialog dialog(parent, translate(title), vdf);
    // Set before the list is given, which saves building the pages twice; the current object can
    // be selected only once the rows are there.
    dialog.setMultipleSelection(multiple);
    dialog.setList(list.get());
    dialog.selectObject(current);
    dialog.placeAt(wxGetMousePosition());
    std::vector<vellora::MetaObject*> objects;
    if (dialog.run() != wxID_OK)
        return objects;
    ok = true;
    dialog.selectedObjects(objects);
    // Only objects of the list's kind.
    objects.erase(std::remove_if(objects.begin(), objects.end(),
                                 [](vellora::MetaObject* o) { return !dynamic_cast<T*>(o); }),
                  objects.end());
    return objects;
}

// Null covers both Cancel and Select None, so a caller cannot tell them apart.
template <class T>
vellora::MetaObject* pickOne(wxWindow* parent, txcore::Session* session, const char* title,
                             const char* listTitle, vellora::MetaObject* current)
{
    bool ok = false;
    std::vector<vellora::MetaObject*> objects =
        pick<T>(parent, session, title, listTitle, false, current, ok);
    return ok && !objects.empty() ? objects.front() : nullptr;
}

// `out` is emptied even when the user cancels. True with an empty `out` means that nothing was
// chosen on purpose.
template <class T>
bool pickMany(wxWindow* parent, txcore::Session* session, const char* title, const char* listTitle,
              std::vector<vellora::MetaObject*>& out)
{
    out.clear();
    bool ok = false;
    std::vector<vellora::MetaObject*> objects =
        pick<T>(parent, session, title, listTitle, true, nullptr, ok);
    if (ok)
        out = std::move(objects);
    return ok;
}

} // namespace

vellora::MetaObject* selectObjectInDialog(wxWindow* parent, const String& title,
                                          vellora::Vdf* definition,
                                          AbstractMetaObjectListModel* list)
{
    VdfObjectSelectDialog dialog(parent, title, definition);
    // A null list gives a dialog without pages, where OK stays disabled and the result is null.
    dialog.setLists(list ? std::vector<AbstractMetaObjectListModel*>{list}
                         : std::vector<AbstractMetaObjectListModel*>{});
    dialog.Fit();
    if (dialog.run() != wxID_OK)
        return nullptr;
    return dialog.selectedObject();
}

vellora::MetaObject* pickChannel(wxWindow* parent, txcore::Session* session,
                                 vellora::MetaObject* current)
{
    return pickOne<vellora::Parameter>(parent, session, "Pick Channel", "Channels", current);
}

// Unlike pickChannel, starts with no object selected, as pickMany passes no current one.
bool pickChannels(wxWindow* parent, txcore::Session* session,
                  std::vector<vellora::MetaObject*>& out)
{
    return pickMany<vellora::Parameter>(parent, session, "Pick Channel(s)", "Channels", out);
}

vellora::MetaObject* pickMap(wxWindow* parent, txcore::Session* session,
                             vellora::MetaObject* current)
{
    return pickOne<vellora::Map>(parent, session, "Pick Map", "Maps", current);
}

bool pickMaps(wxWindow* parent, txcore::Session* session, std::vector<vellora::MetaObject*>& out)
{
    return pickMany<vellora::Map>(parent, session, "Pick Map(s)", "Maps", out);
}

vellora::MetaObject* pickTable(wxWindow* parent, txcore::Session* session,
                               vellora::MetaObject* current)
{
    return pickOne<vellora::Table>(parent, session, "Pick Table", "Tables", current);
}

bool pickTables(wxWindow* parent, txcore::Session* session, std::vector<vellora::MetaObject*>& out)
{
    return pickMany<vellora::Table>(parent, session, "Pick Table(s)", "Tables", out);
}

// ParameterTable is the kind listed here, while pickTables lists Table; the final cast in pick
// holds the result to that kind.
bool pickChannelTables(wxWindow* parent, txcore::Session* session,
                       std::vector<vellora::MetaObject*>& out)
{
    return pickMany<vellora::ParameterTable>(parent, session, "Pick Channel Table(s)",
                                             "Channel Tables", out);
}

vellora::MetaObject* pickLogMap(wxWindow* parent, txcore::Session* session,
                                vellora::MetaObject* current)
{
    return pickOne<vellora::LogMap>(parent, session, "Pick Log Map", "Log Maps", current);
}

bool pickLogMaps(wxWindow* parent, txcore::Session* session, std::vector<vellora::MetaObject*>& out)
{
    return pickMany<vellora::LogMap>(parent, session, "Pick Log Map(s)", "Log Maps", out);
}

// As with the other multiple pickers, the result tells whether the dialog was accepted, not
// whether `out` holds anything.
bool pickLogMapTargets(wxWindow* parent, txcore::Session* session,
                       std::vector<vellora::MetaObject*>& out)
{
    return pickMany<vellora::LogMapTarget>(parent, session, "Pick Log Map Target(s)",
                                           "Log Map Targets", out);
}

} // namespace korr
