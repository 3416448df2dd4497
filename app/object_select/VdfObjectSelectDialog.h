#pragma once
// VdfObjectSelectDialog: the modal dialog in which the user picks one or
// several calibration objects of the definition: one tab per object list, a
// search field with wildcards (WildcardPatterns), a sort button (definition
// order, ascending, descending), a "Grouped" switch and, when the definition
// has categories, a category tree ("All" and the categories by parent) with
// its "Categories" switch. A selected category shows only its own members
// (not those of its sub-categories). "Select &None" returns nothing as "&Ok".
// The sort, grouping, size and category settings are kept in the user
// settings; the last search text and category for the rest of the run.
//
// The pick functions open it for views and tools, centred on a point, over
// the session's objects of one kind. Each list's rows are read once (names
// folded for the search) and shown in a virtual list, so a search over
// thousands of objects costs one pass over the cached names. Least form:
// grouping is kept as a setting only and the byte selector is not offered.
// Main thread only.
#include "app/object_select/WildcardPatterns.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"

#include <vector>
#include <wx/dialog.h>

class wxButton;
class wxCheckBox;
class wxNotebook;
class wxSplitterWindow;
class wxTextCtrl;
class wxTreeCtrl;
class wxTreeEvent;

namespace vellora {
class Category;
class MetaObject;
class Vdf;
} // namespace vellora

namespace txcore {
class Session;
}

namespace korr {

class AbstractMetaObjectListModel;
class ObjectListView;

class VdfObjectSelectDialog : public wxDialog
{
public:
    VdfObjectSelectDialog(wxWindow* parent, const String& title, vellora::Vdf* definition);
    ~VdfObjectSelectDialog() override;

    void setLists(const std::vector<AbstractMetaObjectListModel*>& lists);
    void setList(AbstractMetaObjectListModel* list) { setLists({list}); }
    void setMultipleSelection(bool multiple);
    void selectObject(vellora::MetaObject* object);
    vellora::MetaObject* selectedObject() const;
    void selectedObjects(std::vector<vellora::MetaObject*>& out) const;

    // The controls, for the program and its tests.
    wxTextCtrl* searchField() const { return search_; }
    void setSearchText(const String& text);
    void clearSearch();
    wxTreeCtrl* categoryTree() const { return tree_; }
    bool hasCategoryTree() const { return tree_ != nullptr; }
    wxCheckBox* categoriesCheck() const { return categoriesCheck_; }
    void selectCategory(vellora::Category* category);
    vellora::Category* selectedCategory() const { return category_; }
    void cycleSort();
    int sortState() const;
    void setGrouped(bool grouped);
    wxNotebook* pages() const { return pages_; }
    // Selects a shown row of the current page (adding to the selection
    // when asked and the dialog takes several).
    void selectRow(int row, bool add = false);
    // The rows the current page shows (display names).
    std::vector<String> shownNames(int page = -1) const;
    wxButton* okButton() const { return ok_; }
    wxButton* noneButton() const { return none_; }
    // "Select &None": the current page's selection cleared, accepted as OK.
    void selectNone();
    void accept();
    int run();

    // Whether a row of the object passes the category and search filters.
    bool accepts(vellora::MetaObject* object) const;
    // Re-reads every page through the filters.
    void applyFilters();

    // The state kept for the rest of the run.
    static String& lastSearchText();
    static String& lastCategoryName();

    // The dialog centred on the point, kept inside the display area.
    static wxPoint placeAtPoint(const wxRect& area, const wxSize& size, const wxPoint& point);
    void placeAt(const wxPoint& point);

private:
    // One row of a list, read once: its object, the name shown and that
    // name folded for the search.
    struct Row
    {
        vellora::MetaObject* object = nullptr;
        String name;
        std::u32string folded;
    };
    struct Page
    {
        AbstractMetaObjectListModel* list = nullptr;
        GuardedPtr<AbstractMetaObjectListModel> alive;
        ObjectListView* box = nullptr;
        // Every row in the list's order (the none row first, when there is
        // one), and the rows shown, in the sort order.
        std::vector<Row> rows;
        std::vector<int> order;
        std::vector<const Row*> shown;
    };

    void fillTree();
    void readRows(Page& page);
    void sortRows(Page& page);
    void fillPage(Page& page);
    void onTreeSelection(wxTreeEvent& event);
    void onSearch();
    void showCategories(bool show);
    void saveState();
    void updateOk();
    const Page* currentPage() const;

    GuardedPtr<vellora::Vdf> definition_;
    bool hasCategories_ = false;
    wxSplitterWindow* splitter_ = nullptr;
    wxTreeCtrl* tree_ = nullptr;
    wxWindow* listPanel_ = nullptr;
    wxButton* sort_ = nullptr;
    wxCheckBox* grouped_ = nullptr;
    wxCheckBox* categoriesCheck_ = nullptr;
    wxTextCtrl* search_ = nullptr;
    wxNotebook* pages_ = nullptr;
    wxButton* none_ = nullptr;
    wxButton* ok_ = nullptr;
    std::vector<Page> lists_;
    WildcardPatterns patterns_;
    vellora::Category* category_ = nullptr;
    bool multiple_ = false;
    bool saved_ = false;
    bool filling_ = false;
};

// The dialog as the view openers show it (their pickers' selectObject): the
// list (null: none) in a dialog titled `title` over the parent, fitted to
// its best size and shown modally; the selected object after "&Ok", else
// null.
vellora::MetaObject* selectObjectInDialog(wxWindow* parent, const String& title,
                                          vellora::Vdf* definition,
                                          AbstractMetaObjectListModel* list);

// The pick functions: null or false without a session or definition; the
// multiple forms empty `out` first and fill it only on "&Ok".
vellora::MetaObject* pickChannel(wxWindow* parent, txcore::Session* session,
                                 vellora::MetaObject* current = nullptr);
bool pickChannels(wxWindow* parent, txcore::Session* session,
                  std::vector<vellora::MetaObject*>& out);
vellora::MetaObject* pickMap(wxWindow* parent, txcore::Session* session,
                             vellora::MetaObject* current = nullptr);
bool pickMaps(wxWindow* parent, txcore::Session* session, std::vector<vellora::MetaObject*>& out);
vellora::MetaObject* pickTable(wxWindow* parent, txcore::Session* session,
                               vellora::MetaObject* current = nullptr);
bool pickTables(wxWindow* parent, txcore::Session* session, std::vector<vellora::MetaObject*>& out);
bool pickChannelTables(wxWindow* parent, txcore::Session* session,
                       std::vector<vellora::MetaObject*>& out);
vellora::MetaObject* pickLogMap(wxWindow* parent, txcore::Session* session,
                                vellora::MetaObject* current = nullptr);
bool pickLogMaps(wxWindow* parent, txcore::Session* session,
                 std::vector<vellora::MetaObject*>& out);
bool pickLogMapTargets(wxWindow* parent, txcore::Session* session,
                       std::vector<vellora::MetaObject*>& out);

} // namespace korr
