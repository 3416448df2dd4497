/*
 * Shows one LayoutFileInfo value in a set of controls that are built once and then refilled. The
 * constructor creates the labels, the notes box and the tree grid, and binds the grid to a model
 * that the panel holds by reference count. setLayoutFileInfo stores the value and pushes it into
 * the controls, and clear sends an empty value down the same path. Static helpers turn the raw
 * time and version into shown text, while addEntries turns the content items into rows by
 * recursion. The grid is detached from the model before the model is cleared, refilled or
 * released.
 */
#include "app/layout_model/LayoutFileInfoPanel.h"

#include "core/runtime/files/Files.h"
#include "core/runtime/time/DateTime.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/grids/GridCellPainter.h"
#include "gui/grids/TreeGridAuto.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/LabelSelectable.h"
#include "gui/widgets/RichTextEdit.h"
#include "gui/widgets/SplitterLayout.h"

#include <algorithm>
#include <ctime>
#include <wx/sizer.h>

namespace txcore {

namespace {

using korr::String;
namespace gw = korr::gui::wx;

using ViewNode = korr::TTreeModelValueNode<LayoutFileInfoPanel::ViewItem>;

// A picture the program does not carry shows as a window.
gw::Icon iconNamed(const char* name)
{
    // The wanted name is tried first and the window picture second. A null name is skipped, and if
    // neither picture is found the caller gets an empty icon, which the two field functions below
    // test for.
    for (const char* candidate : {name, "windows.png"})
        if (candidate && gw::findImageEntry("png", candidate, 100))
            return gw::loadIcon(candidate);
    return gw::Icon();
}

} // namespace

LayoutFileInfoPanel::ViewItemTraits::ViewItemTraits()
{
    Field& field = addField(String());
    field.displayTextFunction = [](const ViewItem& item) { return item.name; };
    // The icon before the name, at the grid's resolution.
    field.drawFunction = [](const ViewItem& item, korr::FieldTraitsDrawParams& params) {
        // The grid information and the renderer come as pointers that may be null, so they are
        // tested before they are dereferenced.
        if (item.icon.isEmpty() || !params.info || !params.renderer)
            return false;
        params.renderer->prepare(*params.info);
        params.renderer->setIcon(*params.info, item.icon);
        return true;
    };
    field.dataFunctions[korr::ImageRole] = [](const ViewItem& item) {
        // An empty icon is answered with an empty variant, so a reader of the role can tell "no
        // picture" from a picture.
        if (item.icon.isEmpty())
            return korr::Variant();
        return korr::Variant(static_cast<const korr::ui::Icon&>(item.icon));
    };
}

LayoutFileInfoPanel::LayoutFileInfoPanel(wxWindow* parent)
    : gw::Panel(parent), model_(new ContentsModel)
{
    // The toolkit's standard spacing at this window's resolution.
    const int border = gw::scaleByDpiValue(this, 5);
    auto* properties = new gw::LabelDivider(this, korr::translate("Properties"));
    ecu_ = new gw::LabelSelectable(this, String());
    date_ = new gw::LabelSelectable(this, String());
    auto* versionLabel =
        new gw::Label(this, String(korr::translate("%0 Version")).arg(String(korr::appName)));
    version_ = new gw::LabelSelectable(this, String());

    // The sizer fills its two columns row by row in the order of the Add calls, so each label must
    // be followed directly by its value. Column 1, the second one, takes the spare width.
    auto* fields = new wxFlexGridSizer(2, border, border);
    fields->AddGrowableCol(1);
    fields->Add(new gw::Label(this, korr::translate("ECU")), 0, wxALIGN_CENTER_VERTICAL);
    fields->Add(ecu_, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    fields->Add(new gw::Label(this, korr::translate("Date Created")), 0, wxALIGN_CENTER_VERTICAL);
    fields->Add(date_, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    fields->Add(versionLabel, 0, wxALIGN_CENTER_VERTICAL);
    fields->Add(version_, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL);

    auto* notesPane = new wxBoxSizer(wxVERTICAL);
    notesPane->Add(new gw::LabelDivider(this, korr::translate("Notes")), 0, wxEXPAND | wxBOTTOM,
                   border);
    notes_ = new gw::RichTextEdit(this, String(), wxTE_MULTILINE | wxTE_READONLY);
    notesPane->Add(notes_, 1, wxEXPAND);

    auto* contentsPane = new wxBoxSizer(wxVERTICAL);
    contentsPane->Add(new gw::LabelDivider(this, korr::translate("Contents")), 0,
                      wxEXPAND | wxTOP | wxBOTTOM, border);
    grid_ = new gw::TreeGridAuto(this, wxVSCROLL | wxHSCROLL | wxBORDER_THEME);
    // The rows take their height from the painter of the core renderers,
    // which the first drawn cell would install only after the height is set.
    gw::installGridCellPainter();
    grid_->setCellRenderer(model_->createRenderer());
    grid_->setModel(model_.get());
    contentsPane->Add(grid_, 1, wxEXPAND);

    splitter_ = new gw::SplitterLayout(this);
    splitter_->split(notesPane, contentsPane, false);
    // The notes keep their height; the contents take the rest.
    splitter_->setPaneSizes(gw::scaleByDpiValue(this, 150), -1);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(properties, 0, wxEXPAND | wxALL, border);
    sizer->Add(fields, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    sizer->Add(splitter_, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    SetSizer(sizer);
}

// model_ is released right after this body, but the child windows live on until the base class
// destructor removes them.
LayoutFileInfoPanel::~LayoutFileInfoPanel()
{
    // The grid dies with the window; it must not read the model after.
    grid_->setModel(nullptr);
}

String LayoutFileInfoPanel::versionText(const String& version)
{
    if (std::count(version.begin(), version.end(), L'.') <= 2)
        return version;
    return version.mid(0, std::ptrdiff_t(version.rfind(L'.')));
}

String LayoutFileInfoPanel::dateText(std::uint64_t fileTime)
{
    if (fileTime == 0)
        return String();
    // File times count steps of 100 ns from 1601, and this is the number of seconds from there to
    // 1970. A file time of 116444736000000000 gives 11644473600 seconds and so a time_t of 0.
    // Anything earlier would wrap around in the unsigned subtraction, hence the test before it.
    constexpr std::uint64_t kUnixEpoch = 11644473600ull;
    const std::uint64_t seconds = fileTime / 10000000ull;
    if (seconds < kUnixEpoch)
        return String();
    const std::time_t t = std::time_t(seconds - kUnixEpoch);
    std::tm local{};
    if (!localtime_r(&t, &local))
        return String();
    // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    const korr::DateTime value =
        korr::makeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                           local.tm_min, local.tm_sec);
    if (value.day == 0)
        return String();
    return korr::formatDateTime(value);
}

void LayoutFileInfoPanel::setLayoutFileInfo(const LayoutFileInfo& info)
{
    info_ = info;
    ecu_->setText(info.ecuDisplayName());
    date_->setText(dateText(info.timestamp));
    version_->setText(versionText(info.version));
    notes_->setText(info.notes);

    // With the model detached, the grid does not follow the single row changes and takes in the
    // finished tree at the second setModel. expandAll has to come after that, when the grid has
    // the rows to expand.
    grid_->setModel(nullptr);
    model_->clear();
    addEntries(model_->topNode(), info.contents);
    grid_->setModel(model_.get());
    grid_->expandAll(true);
    Layout();
}

void LayoutFileInfoPanel::clear()
{
    // The default value has a timestamp of 0, which dateText turns into an empty text, and no
    // contents, so no rows are added. info() returns the empty value afterwards.
    setLayoutFileInfo(LayoutFileInfo());
}

// info_ is left alone, so info().notes still holds the notes of the last setLayoutFileInfo, and
// the next call of that method overwrites this text.
void LayoutFileInfoPanel::setNotesText(const String& text)
{
    notes_->setText(text);
}

String LayoutFileInfoPanel::ecuText() const
{
    return ecu_->text();
}

String LayoutFileInfoPanel::dateText() const
{
    return date_->text();
}

String LayoutFileInfoPanel::versionText() const
{
    return version_->text();
}

void LayoutFileInfoPanel::addEntries(ViewNode* parent,
                                     const std::vector<LayoutContentItem>& entries)
{
    // Pointers are sorted instead of the items, which leaves the caller's list in its order and
    // copies no subtrees.
    std::vector<const LayoutContentItem*> order;
    order.reserve(entries.size());
    for (const LayoutContentItem& entry : entries)
        order.push_back(&entry);
    // The sort must be stable to keep the file's order within each group: window A, tab B, window
    // C, tab D become B, D, A, C.
    std::stable_sort(
        order.begin(), order.end(),
        [](const LayoutContentItem* a, const LayoutContentItem* b) { return !a->leaf && b->leaf; });
    for (const LayoutContentItem* entry : order) {
        if (entry->hidden)
            continue;
        korr::RCPtr<ViewNode> row(new ViewNode(ViewItem{entry->title, iconNamed(entry->iconName)}));
        // The plain pointer is taken before the row is moved into the model, because the recursion
        // needs it as the parent.
        ViewNode* added = row.get();
        model_->appendNode(parent, std::move(row));
        if (!entry->leaf)
            addEntries(added, entry->children);
    }
}

} // namespace txcore
