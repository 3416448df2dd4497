/*
 * Draws a folder path as a row of clickable crumbs and lets the user change it by crumb, by folder
 * menu, by a drop-down list or by typing. Mouse events are resolved to a part of the bar, which
 * navigates, opens a menu or starts the edit; the ways of choosing a folder meet in setPath, which
 * rebuilds the crumbs and then emits pathChanged. Two worker threads fill the drop-down and
 * completion lists; each request gets an id, and an answer whose id is not the latest is dropped.
 * Menus, the drop window and deferred calls refer to each other through guarded pointers, because
 * a slot or a close can destroy their target.
 */
#include "gui/windows/FileAddressBar.h"

#include "core/foundation/paths/Paths.h"
#include "core/foundation/ui/BusyCursor.h"
#include "core/models/model/RandomAccessModel.h"
#include "gui/controls/AutoCompleteHandler.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/SystemColours.h"
#include "gui/grids/GridCellRenderInfo.h"
#include "gui/grids/ModelGrid.h"
#include "gui/widgets/DropDownPlacement.h"
#include "gui/widgets/EventTypeLists.h"
#include "gui/widgets/LayoutHelpers.h"
#include "gui/widgets/TextEdit.h"
#include "gui/widgets/TransientWindow.h"
#include "gui/windows/FileAddressBarDropWindow.h"
#include "gui/windows/FileAddressBarThread.h"
#include "gui/windows/ScrolledMenu.h"

#include <algorithm>
#include <wx/dcbuffer.h>
#include <wx/eventfilter.h>
#include <wx/dcclient.h>
#include <wx/dcscreen.h>
#include <wx/settings.h>

namespace korr::gui::wx {

namespace {

constexpr int kCrumbsStart = FileAddressBar::iconWidth + FileAddressBar::rootArrowWidth;

wxColour arrowColour()
{
    return isDarkTheme() ? wxColour(241, 241, 241) : wxColour(0, 0, 0);
}

// A triangle pointing right (4 x 7: columns of 7, 5, 3 and 1 pixels) or
// down (7 x 4: rows of 7, 5, 3 and 1 pixels) with its top left at (x, y).
void drawArrow(wxDC& dc, int x, int y, bool down)
{
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(arrowColour()));
    for (int i = 0; i < 4; ++i) {
        const int length = 7 - 2 * i;
        if (down)
            dc.DrawRectangle(x + i, y + i, length, 1);
        else
            dc.DrawRectangle(x + i, y + i, 1, length);
    }
}

void fillGradient(wxDC& dc, const wxRect& r, const wxColour& bottom, const wxColour& top)
{
    // The rectangles come from deflating and halving, so a low or narrow bar can leave them empty
    // or negative; those are skipped.
    if (r.width > 0 && r.height > 0)
        dc.GradientFillLinear(r, bottom, top, wxNORTH);
}

// The hot or pressed look of a part: two vertical border lines and two
// layers of gradients, each colour mixed from the background by the larger
// of the two values (the active one when it is set).
void drawHighlight(wxDC& dc, const wxRect& rect, double hot, double active)
{
    if (hot == 0.0 && active == 0.0)
        return;
    const double factor = active != 0.0 ? active : hot;
    const bool dark = isDarkTheme();
    // The colours are mixed from the background brush of the DC, so the caller must have called
    // SetBackground first, as render does.
    const wxColour base = dc.GetBackground().GetColour();
    auto mix = [&](int r, int g, int b) {
        return mixColours(base, dark ? wxColour(51, 51, 52) : wxColour(r, g, b), factor);
    };
    const wxColour border =
        mixColours(base, dark ? wxColour(105, 105, 114) : wxColour(60, 127, 177), factor);
    dc.SetPen(wxPen(border, 1));
    dc.DrawLine(rect.x, 0, rect.x, rect.height + 1);
    dc.DrawLine(rect.x + rect.width - 1, 0, rect.x + rect.width - 1, rect.height + 1);

    wxRect r = rect;
    r.Deflate(1, 0);
    const int h = r.height;
    // The lower half takes the odd pixel: a height of 21 gives 10 above and 11 below. Below, a
    // second gradient is laid one pixel further in, which leaves the first one visible as a thin
    // inner frame.
    wxRect lower(r.x, r.y + h / 2, r.width, h - h / 2);
    wxRect upper(r.x, r.y, r.width, h / 2);
    fillGradient(dc, lower, mix(232, 245, 252), mix(238, 249, 254));
    fillGradient(dc, upper, mix(245, 251, 254), mix(250, 253, 254));
    lower.Deflate(1, 0);
    upper.Deflate(1, 0);
    upper.y += 1;
    upper.height -= 1;
    lower.height -= 1;
    fillGradient(dc, lower, mix(166, 217, 244), mix(189, 230, 253));
    fillGradient(dc, upper, mix(215, 239, 252), mix(234, 246, 253));
}

// The drop-down list shows the address-bar names, indented by depth.
struct FileAddressBarItemTraits : FieldTraits<FileAddressBarItem>
{
    FileAddressBarItemTraits()
    {
        Field& field = addField(String());
        field.displayTextFunction = [](const FileAddressBarItem& item) {
            return displayPathText(item.addressBarName());
        };
        field.dataFunctions[ImageRole] = [](const FileAddressBarItem& item) {
            return Variant(item.bitmap());
        };
        field.showsIcon = true;
    }
    int compare(const FileAddressBarItem& a, const FileAddressBarItem& b, int) const
    {
        // The list has a single field, so the column argument plays no part in the order.
        return a.addressBarName().CmpNoCase(b.addressBarName());
    }
};

// The completion list shows the file-system paths (or the display names of
// folders without one).
struct FileAddressBarItemAutocompleteTraits : FieldTraits<FileAddressBarItem>
{
    FileAddressBarItemAutocompleteTraits()
    {
        Field& field = addField(String());
        field.displayTextFunction = [](const FileAddressBarItem& item) {
            return displayPathText(item.completionText());
        };
        field.dataFunctions[ImageRole] = [](const FileAddressBarItem& item) {
            return Variant(item.bitmap());
        };
        field.showsIcon = true;
    }
    int compare(const FileAddressBarItem& a, const FileAddressBarItem& b, int) const
    {
        return a.completionText().CmpNoCase(b.completionText());
    }
};

using DropModel = DequeModel<FileAddressBarItem, FileAddressBarItemTraits>;
using CompletionModel = DequeModel<FileAddressBarItem, FileAddressBarItemAutocompleteTraits>;

// Draws a drop-down row moved right by 12 pixels for every level below the
// desktop.
class IndentingRenderer : public ModelTraitsRenderer<DropModel>
{
public:
    static constexpr int kIndent = 12;

    using ModelTraitsRenderer<DropModel>::ModelTraitsRenderer;

    void draw(ui::GridCellRenderInfo& info) override
    {
        const int shift = indentOf(info);
        GridCellRenderInfo& cell = GridCellRenderInfo::of(info);
        // The rectangles are moved in the render info itself before the base class draws, so the
        // icon and the text shift together; an item of depth 3 starts 36 pixels further right. The
        // width shrinks by the same amount to keep the right edge in place.
        cell.cellRect.x += shift;
        cell.cellRect.width -= shift;
        cell.contentRect.x += shift;
        cell.contentRect.width -= shift;
        ModelTraitsRenderer<DropModel>::draw(info);
    }
    int bestWidth(ui::GridCellRenderInfo& info) override
    {
        // The indent is added here as well, or a column sized to its content would cut off the
        // deepest rows.
        return ModelTraitsRenderer<DropModel>::bestWidth(info) + indentOf(info);
    }

private:
    int indentOf(ui::GridCellRenderInfo& info)
    {
        DropModel* m = model();
        if (!m)
            return 0;
        const Model* grid = gridModel(info);
        // The grid may show a model that stands in front of the drop model, so the row is mapped
        // to the drop model before it is used as an index there.
        const ModelIndex index = grid ? grid->mapIndexTo(cellIndex(info), m) : cellIndex(info);
        if (!m->isValidRow(index.row()))
            return 0;
        // Asking for the depth can throw for a path that is too deep; such a row is drawn without
        // an indent instead of letting the exception escape from painting.
        try {
            return m->at(index.row()).depth() * kIndent;
        } catch (const ShellException&) {
            return 0;
        }
    }
};

// The address-bar form of a path; empty for a path deeper than the walk goes.
String addressBarPath(const ShellPath& path)
{
    try {
        return path.getDisplayPathAddressBar();
    } catch (const ShellException&) {
        return String();
    }
}

} // namespace

// The state behind the bar: both lists with their renderers and threads, the open popups and the
// bookkeeping of the edit. The member order matters: the renderers and the completion handler
// refer to the models, so the models are declared first and destroyed last.
class FileAddressBarPrivate
{
public:
    // The completion handler is built on the bar's edit, which therefore has to exist before this
    // object.
    explicit FileAddressBarPrivate(FileAddressBar* bar) : completion(bar->edit(), bar)
    {
        dropRenderer = RCPtr<ui::IGridCellRenderer>(new IndentingRenderer(&dropModel));
        completionRenderer = completionModel.createRenderer();
        completion.setSourceModel(&completionModel);
        completion.setCellRenderer(completionRenderer.get());
        // The signals are connected before the threads start, so no finished request can go
        // unheard.
        dropThread.finished.connect(bar, &FileAddressBar::onDropListReady);
        completionThread.finished.connect(bar, &FileAddressBar::onCompletionReady);
        dropThread.start();
        completionThread.start();
    }
    ~FileAddressBarPrivate()
    {
        // The threads are stopped while the models and the rest of the members still exist.
        dropThread.stop();
        completionThread.stop();
    }

    DropModel dropModel;
    CompletionModel completionModel;
    RCPtr<ui::IGridCellRenderer> dropRenderer;
    RCPtr<ui::IGridCellRenderer> completionRenderer;
    AutoCompleteHandler completion;
    // The id of the latest request for the list, -1 before the first one. completionRequest works
    // the same way for its own thread.
    int dropRequest = -1;
    FileAddressBarThread dropThread;
    int completionRequest = -1;
    FileAddressBarThread completionThread;
    // The icon of the current folder, drawn in the icon area.
    FileAddressBarItem current;
    GuardedPtr<ScrolledMenu> openMenu;
    // The crumb whose menu was opened last, -1 for the root arrow. It keeps its value after the
    // menu closes, so it means something only while the bar has an active part.
    int openCrumb = -1;
    GuardedPtr<FileAddressBarDropWindow> dropWindow;
    // Set while the bar itself puts a suggestion into the edit.
    bool settingText = false;
    // The path whose shown form the edit was given: the typed text is read
    // against it, so that bytes shown as U+FFFD keep what they stand for.
    String editedFrom;
};

FileAddressBar::FileAddressBar(wxWindow* parent)
{
    Bind(wxEVT_PAINT, &FileAddressBar::onPaint, this);
    Bind(wxEVT_SIZE, &FileAddressBar::onSize, this);
    for (const wxEventTypeTag<wxMouseEvent>& type : mouseEventTypes())
        Bind(type, &FileAddressBar::onMouse, this);
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE | wxTAB_TRAVERSAL,
           "panel");
    edit_ = new TextEdit(this, String(), wxTE_PROCESS_ENTER | wxBORDER_NONE);
    edit_->Hide();
    // Made after the edit, which its completion handler takes, and before the signals below are
    // connected, since their slots use it.
    d_ = std::make_unique<FileAddressBarPrivate>(this);
    edit_->returnPressed.connect(this, &FileAddressBar::onEditEntered);
    edit_->textChanged.connect(this, &FileAddressBar::onEditTextChanged);
    d_->completion.accepted.connect(this, &FileAddressBar::onCompletionAccepted);
    d_->completion.highlightChanged.connect(this, &FileAddressBar::onCompletionHighlight);
    // The keys of the edit and of the bar drive the suggestions while shown.
    const auto completionKeys = [this](wxKeyEvent& event) {
        // A key the suggestions consume is not skipped and so never reaches the edit; any other
        // key goes on as usual.
        if (!d_->completion.isShown() || !d_->completion.onKeyDown(event))
            event.Skip();
    };
    edit_->Bind(wxEVT_KEY_DOWN, completionKeys);
    Bind(wxEVT_KEY_DOWN, completionKeys);
}

FileAddressBar::~FileAddressBar()
{
    // The filter holds a plain pointer to the bar and sees every event of the application, so it
    // has to leave the list first.
    setPressFilter(false);
    // Their closing reaches the bar no more.
    ScrolledMenu* menu = d_->openMenu.get();
    // The pointer is cleared before the menu is destroyed, so onMenuClosed no longer recognises it
    // and leaves the bar alone.
    d_->openMenu = GuardedPtr<ScrolledMenu>();
    if (menu)
        menu->Destroy();
    if (FileAddressBarDropWindow* window = d_->dropWindow.get()) {
        d_->dropWindow = GuardedPtr<FileAddressBarDropWindow>();
        window->Destroy();
    }
    d_.reset();
}

// The signal comes last, when the crumbs already show the new path, and it is emitted even if the
// path is the same as before; navigateTo is the one that filters out an unchanged path.
void FileAddressBar::setPath(const ShellPath& path)
{
    applyPath(path);
    pathChanged(path_);
}

// Takes over a path without telling anyone. The walk delivers the deepest folder first, so it is
// read backwards to get crumbs_ from the root down to the current folder.
void FileAddressBar::applyPath(const ShellPath& path)
{
    path_ = path;
    d_->current = path.isValid() ? FileAddressBarItem(path, 0) : FileAddressBarItem();
    std::vector<ShellPath> reversed;
    try {
        path.getBreadCrumbsReversed(reversed);
    } catch (const ShellException&) {
        // Deeper than the walk goes: the crumbs it reached, the deepest ones,
        // are the ones that would show.
    }
    crumbs_.clear();
    for (auto it = reversed.rbegin(); it != reversed.rend(); ++it) {
        Crumb crumb;
        crumb.path = *it;
        crumb.name = displayPathText(it->node().displayName(shellNameInFolder));
        crumbs_.push_back(std::move(crumb));
    }
    // The parts carry indices into the old crumbs and would point at the wrong ones, or past the
    // end, after the rebuild.
    hot_ = pressed_ = active_ = Part();
    measureCrumbs();
    Refresh();
    endEditing();
}

String FileAddressBar::addressText() const
{
    return crumbs_.empty() ? String() : addressBarPath(path_);
}

// Gives each crumb its width, decides which ones show and places those from the left. Room is
// handed out from the deepest crumb upwards, so it is the outer folders that disappear. With text
// widths 30, 40 and 50 the crumbs are 50, 60 and 70 wide; if 140 pixels are free, the last two
// take 130 and show, and the first would need 180 and is hidden.
void FileAddressBar::layoutCrumbs(std::vector<Crumb>& crumbs, int width)
{
    const int limit = width - kCrumbsStart - dropButtonWidth;
    int edge = kCrumbsStart;
    bool fits = true;
    for (auto it = crumbs.rbegin(); it != crumbs.rend(); ++it) {
        // 20 pixels beside the text: 8 of margin that belong to the text half and 12 for the arrow
        // half. hitTest and render use the same split and must change together with it.
        it->width = it->textWidth + 20;
        // After the first crumb that does not fit the rest are hidden too, even narrow ones, so
        // the visible crumbs are an unbroken run ending at the current folder.
        if (fits) {
            edge += it->width;
            fits = edge <= limit;
        }
        it->visible = fits;
    }
    // The current folder shows even when it is wider than the bar.
    if (!crumbs.empty() && !crumbs.back().visible)
        crumbs.back().visible = true;
    int x = kCrumbsStart;
    for (Crumb& crumb : crumbs) {
        if (!crumb.visible) {
            crumb.x = -1;
            continue;
        }
        crumb.x = x;
        x += crumb.width;
    }
}

// Finds the part under a point by its x alone; the height plays no role. It relies on the
// positions set by layoutCrumbs, so the crumbs must have been laid out for the same width.
FileAddressBar::Part FileAddressBar::hitTest(const std::vector<Crumb>& crumbs, const wxPoint& point,
                                             const wxSize& size)
{
    const int x = point.x;
    // Tested before the crumbs, so the drop button wins where an overlong last crumb runs beneath
    // it.
    if (x >= size.x - dropButtonWidth && x < size.x)
        return {dropButton, -1};
    if (x >= 0 && x < iconWidth - 1)
        return {folderIcon, -1};
    if (x >= iconWidth && x < kCrumbsStart)
        return {rootArrow, -1};
    for (std::size_t i = 0; i < crumbs.size(); ++i) {
        const Crumb& c = crumbs[i];
        if (!c.visible)
            continue;
        // For a crumb at x = 50 with a text width of 30, the text half covers 50 to 87 and the
        // arrow half 88 to 99.
        if (x >= c.x && x < c.x + c.textWidth + 8)
            return {crumbText, static_cast<int>(i)};
        if (x >= c.x + c.textWidth + 8 && x < c.x + c.textWidth + 20)
            return {crumbArrow, static_cast<int>(i)};
    }
    return {};
}

FileAddressBar::Part FileAddressBar::hitTest(const wxPoint& point) const
{
    return hitTest(crumbs_, point, GetClientSize());
}

// Measures outside of painting, so that hit tests are right as soon as the path or the size
// changes and not only after the next paint.
void FileAddressBar::measureCrumbs()
{
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    for (Crumb& crumb : crumbs_)
        crumb.textWidth = dc.GetTextExtent(crumb.name).x;
    layoutCrumbs(crumbs_, GetClientSize().x);
}

// Shows the edit over the crumbs with the file-system path selected, so that typing replaces it at
// once.
void FileAddressBar::startEditing()
{
    placeEdit();
    edit_->Show();
    edit_->SetFocus();
    // Setting the text raises textChanged; the flag keeps onEditTextChanged from taking it for
    // typing and asking for completions.
    d_->settingText = true;
    // Remembered before the text is set, because what the user types is later read back against
    // this path.
    d_->editedFrom = path_.fileSystemPath();
    edit_->setText(displayPathText(d_->editedFrom));
    d_->settingText = false;
    edit_->SetInsertionPointEnd();
    edit_->SelectAll();
    // Filters run in the order last added first, so taking the filter out and adding it again puts
    // it ahead of those added in the meantime.
    setPressFilter(false);
    setPressFilter(true);
}

// May be called at any time: without a visible edit only the filter is removed, if there is one.
void FileAddressBar::endEditing()
{
    if (edit_->IsShown()) {
        d_->completion.hide();
        edit_->Hide();
        edit_->Update();
        Refresh();
    }
    setPressFilter(false);
}

// Sees every event of the application while the bar edits. The GUI library
// walks its filters by their links, so the filter never leaves the list
// while it runs: a press outside the bar ends editing after the event.
class FileAddressBarPressFilter : public wxEventFilter
{
public:
    explicit FileAddressBarPressFilter(FileAddressBar* bar) : bar_(bar) {}
    int FilterEvent(wxEvent& event) override { return bar_->filterPress(event); }

private:
    FileAddressBar* bar_;
};

// The pointer itself records whether the filter is installed, so it is never added twice or
// removed without having been added. It leaves the application's list before it is deleted.
void FileAddressBar::setPressFilter(bool on)
{
    if (on == (pressFilter_ != nullptr))
        return;
    if (on) {
        pressFilter_ = std::make_unique<FileAddressBarPressFilter>(this);
        wxEvtHandler::AddFilter(pressFilter_.get());
    } else {
        wxEvtHandler::RemoveFilter(pressFilter_.get());
        pressFilter_.reset();
    }
}

int FileAddressBar::filterPress(wxEvent& event)
{
    const wxEventType type = event.GetEventType();
    // Presses are all that matter here. Returning -1 lets every event, also the press that ends
    // editing, take its normal course.
    if (type != wxEVT_LEFT_DOWN && type != wxEVT_RIGHT_DOWN && type != wxEVT_MIDDLE_DOWN &&
        type != wxEVT_AUX1_DOWN && type != wxEVT_AUX2_DOWN)
        return -1;
    // An event whose source is not a window gives null and does not end editing.
    auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
    // The completion list belongs to the edit although it is a window of
    // its own.
    const wxWindow* popup = d_->completion.popup();
    if (window && !isSameOrInside(this, window) && !(popup && isSameOrInside(popup, window))) {
        // The bar may be gone by the time the deferred call runs, hence the guarded pointer.
        CallAfter([self = GuardedPtr<FileAddressBar>(this)] {
            if (FileAddressBar* bar = self.get())
                bar->endEditing();
        });
    }
    return -1;
}

void FileAddressBar::onEditTextChanged()
{
    // Text set by the bar itself and changes made while the edit is hidden ask for nothing.
    if (d_->settingText || !edit_->IsShown())
        return;
    const String text = edit_->GetValue();
    const String typed = pathFromEditedText(d_->editedFrom, text);
    // The text the edit started with, or the address itself: nothing to
    // complete.
    if (typed == path_.fileSystemPath() ||
        (path_.isValid() && text == displayPathText(addressBarPath(path_))))
        return;
    // The new id makes the answers to earlier keystrokes stale. The list is shown at once with the
    // items it still has; onCompletionReady replaces them when the thread is done.
    d_->completionRequest = d_->completionThread.requestCompletion(typed);
    d_->completion.show(text, GetScreenRect());
}

void FileAddressBar::onCompletionReady(int id)
{
    // An answer for text that has been typed over since; the newer request will bring its own.
    if (id != d_->completionRequest)
        return;
    std::vector<FileAddressBarItem> items;
    if (!d_->completionThread.takeResults(id, items))
        return;
    d_->completionModel.items().assign(items.begin(), items.end());
    d_->completionModel.emitReset();
    // The user may have left the edit while the thread was working; the items are kept but no list
    // pops up.
    if (edit_->IsShown())
        d_->completion.show(edit_->GetValue(), GetScreenRect());
}

// Previews the highlighted suggestion in the edit without navigating. The flag stops the preview
// from starting a new completion, which would replace the very list the user is moving through.
void FileAddressBar::onCompletionHighlight()
{
    const ModelIndex index = d_->completion.currentItem();
    if (!d_->completionModel.isValidRow(index.row()))
        return;
    d_->settingText = true;
    // The base for reading the text back moves to the suggestion, so pressing Enter now yields its
    // exact path even if some bytes cannot be shown.
    d_->editedFrom = d_->completionModel.at(index.row()).completionText();
    edit_->setText(displayPathText(d_->editedFrom));
    d_->settingText = false;
    edit_->SetInsertionPointEnd();
}

void FileAddressBar::onCompletionAccepted(const ModelIndex& index)
{
    if (d_->completionModel.isValidRow(index.row())) {
        // Taken as a copy, since the model may be refilled while the bar navigates.
        const ShellPath target = d_->completionModel.at(index.row()).path();
        navigateTo(target);
    } else {
        // No valid row is chosen, so the text counts as if Enter had been pressed in the edit.
        onEditEntered(edit_->GetValue());
    }
}

int FileAddressBar::pendingCompletion() const
{
    return d_->completionRequest;
}

Model* FileAddressBar::completionModel() const
{
    return &d_->completionModel;
}

Model* FileAddressBar::dropModel() const
{
    return &d_->dropModel;
}

void FileAddressBar::onEditEntered(const String& text)
{
    navigateTo(ShellPath::fromPath(pathFromEditedText(d_->editedFrom, text)));
}

// Goes to a typed or completed path while trying to stay in the current branch of the folder tree.
// An invalid path, or the one already shown, just ends editing and emits no pathChanged.
void FileAddressBar::navigateTo(const ShellPath& path)
{
    // File-system paths compare exactly: on Linux names that differ in case
    // are folders of their own.
    if (!path.isValid() || path.fileSystemPath() == path_.fileSystemPath()) {
        endEditing();
        return;
    }
    ShellPath chosen;
    try {
        chosen = path.rebase(path_);
    } catch (const ShellException&) {
        // A path deeper than the walk goes has no place in this branch.
    }
    if (!chosen.isValid()) {
        chosen = path;
        int steps = 0;
        // Without a place from rebase, the parents of the current folder are searched for the same
        // file-system path. At /a/b/c, entering /a passes /a/b and then takes the existing parent
        // /a, which keeps the way the user came. The desktop and the depth limit end the walk;
        // without a match the path is used as given.
        for (ShellPath p = path_.parent();
             p.isValid() && !p.isDesktop() && steps < ShellPath::kMaxDepth;
             p = p.parent(), ++steps) {
            if (p.fileSystemPath() == path.fileSystemPath()) {
                chosen = p;
                break;
            }
        }
    }
    // A slot of pathChanged may destroy the bar.
    GuardedPtr<FileAddressBar> self(this);
    setPath(chosen);
    if (self)
        endEditing();
}

bool FileAddressBar::isEditing() const
{
    return edit_->IsShown();
}

void FileAddressBar::placeEdit()
{
    const int percent = dpiPercent(this);
    // Whole-number scaling cuts off fractions: at 150 percent 2 becomes 3 and 15 becomes 22.
    auto scaled = [percent](int n) { return n * percent / 100; };
    const wxSize client = GetClientSize();
    // A bar narrower than its icon and arrow (while the window is still
    // being laid out) gives the edit no room rather than a negative size.
    edit_->SetSize(scaled(iconWidth), scaled(2),
                   std::max(0, client.x - scaled(15) - scaled(iconWidth)),
                   std::max(0, client.y - scaled(2)), wxSIZE_AUTO);
}

wxSize FileAddressBar::DoGetBestSize() const
{
    // A screen DC is enough to measure the default font and needs no drawing on the bar. At 150
    // percent the width is 225; a character height of 15 gives a height of 23.
    wxScreenDC dc;
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    return wxSize(150 * dpiPercent(this) / 100, dc.GetCharHeight() + 8);
}

// Paints the whole bar. The crumbs are measured and laid out again with the DC that draws them, so
// their positions match the text on the screen and the next hit test.
void FileAddressBar::render(wxDC& dc)
{
    dc.SetFont(GetFont());
    for (Crumb& crumb : crumbs_)
        crumb.textWidth = dc.GetTextExtent(crumb.name).x;
    const wxSize size = GetClientSize();
    layoutCrumbs(crumbs_, size.x);
    const int w = size.x;
    const int h = size.y;

    // Set before anything is highlighted, because drawHighlight reads its base colour from this
    // brush; Clear fills the bar with it.
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
    dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
    dc.Clear();
    const int textY = (h - dc.GetTextExtent("0").y) / 2;
    const int rightArrowY = (h - 7) / 2;

    // Without a folder the current item holds no id list, and it is not asked for an icon.
    if (d_->current.idList().holdsList()) {
        const wxBitmap& icon = d_->current.bitmap();
        if (icon.IsOk())
            dc.DrawBitmap(icon, 0, (h - icon.GetLogicalHeight()) / 2, true);
    }

    drawHighlight(dc, wxRect(w - dropButtonWidth, 0, dropButtonWidth, h),
                  hot_.kind == dropButton ? 1.0 : 0.0, active_.kind == dropButton ? 1.0 : 0.0);
    drawArrow(dc, w - 11, (h - 4) / 2, true);
    drawHighlight(dc, wxRect(iconWidth, 0, rootArrowWidth, h), hot_.kind == rootArrow ? 1.0 : 0.0,
                  active_.kind == rootArrow ? 1.0 : 0.0);
    drawArrow(dc, iconWidth + 4, rightArrowY, false);

    for (std::size_t i = 0; i < crumbs_.size(); ++i) {
        const Crumb& c = crumbs_[i];
        if (!c.visible)
            continue;
        const int index = static_cast<int>(i);
        // A crumb lights both its halves when the pointer is over either.
        const double hot = hot_.index == index ? 1.0 : 0.0;
        const bool isActive =
            (active_.kind == crumbText || active_.kind == crumbArrow) && active_.index == index;
        const double active = isActive ? 1.0 : 0.0;
        drawHighlight(dc, wxRect(c.x, 0, c.textWidth + 8, h), hot, active);
        // Starts one pixel inside the text half, so the right border of the one and the left
        // border of the other fall on the same column and form a single line.
        drawHighlight(dc, wxRect(c.x + c.textWidth + 7, 0, c.width - c.textWidth - 7, h), hot,
                      active);
        dc.DrawText(c.name, c.x + 4, textY);
        // The arrow is 4 pixels wide and sits in the middle of the 12 pixels of its half, with 4
        // free on each side.
        drawArrow(dc, c.x + c.textWidth + 12, rightArrowY, false);
    }
}

// Marks the part whose menu is open. Clearing the part leaves openCrumb as it was, which is why
// onMouse checks for an active part before it looks at the crumb.
void FileAddressBar::setActive(Part part)
{
    if (part == active_)
        return;
    if (part.kind == rootArrow)
        d_->openCrumb = -1;
    else if (part.kind == crumbText || part.kind == crumbArrow)
        d_->openCrumb = part.index;
    active_ = part;
    Refresh();
}

int FileAddressBar::openCrumb() const
{
    return d_->openCrumb;
}

ScrolledMenu* FileAddressBar::openMenu() const
{
    return d_->openMenu.get();
}

// Opens the menu of a crumb below its left edge. A hidden crumb has no position to open at and is
// refused, and openCrumb changes only once the menu is really up.
bool FileAddressBar::openCrumbMenu(int crumb)
{
    if (crumb < 0 || crumb >= static_cast<int>(crumbs_.size()))
        return false;
    const Crumb& c = crumbs_[static_cast<std::size_t>(crumb)];
    if (!c.visible)
        return false;
    const ShellIdList id = c.path.absoluteIdCopy();
    if (!showFolderMenu(&id, wxPoint(c.x, GetClientSize().y)))
        return false;
    d_->openCrumb = crumb;
    return true;
}

// Lists the folder and shows its items as a menu; null leaves the request at its default folder,
// which is what the root arrow uses. The listing runs on the calling thread under a busy cursor,
// unlike the drop-down list. Returns false, with the bar's state untouched, when there is nothing
// to show.
bool FileAddressBar::showFolderMenu(const ShellIdList* folder, const wxPoint& at)
{
    auto* menu = new ScrolledMenu(this);
    std::vector<FileAddressBarItem> items;
    bool listed = false;
    {
        ui::BusyCursor busy;
        FileAddressBarRequest request;
        if (folder)
            request.folder = ItemIdListHolder(*folder);
        try {
            listed = listAddressItems(request, items);
        } catch (const ShellException&) {
            listed = false;
        }
        sortAddressItems(items);
        // Each entry holds its own copy of the path and a guarded pointer, so choosing it after
        // the bar is gone does nothing.
        GuardedPtr<FileAddressBar> self(this);
        for (const FileAddressBarItem& item : items) {
            const ShellPath target = item.path();
            menu->addEntry(displayPathText(item.name()), item.bitmap(), [self, target] {
                if (FileAddressBar* bar = self.get())
                    bar->setPath(target);
            });
        }
    }
    // Nothing to offer: the menu open before, if any, stays.
    if (!listed || menu->panel()->entries().empty()) {
        menu->Destroy();
        return false;
    }
    ScrolledMenu* previous = d_->openMenu.get();
    // The new menu is registered before the previous one is destroyed; otherwise the closing of
    // the old one would pass the check in onMenuClosed and clear the active part.
    d_->openMenu = GuardedPtr<ScrolledMenu>(menu);
    menu->closed.connect(this, &FileAddressBar::onMenuClosed);
    if (previous)
        previous->Destroy();
    menu->setDestroyOnClose();
    const int percent = dpiPercent(this);
    const wxPoint screen = ClientToScreen(at);
    // The anchor is the strip of the bar above the given point. With the bar's top at 200 on the
    // screen and a height of 24, the point lies at 224 and the anchor covers 200 to 224.
    const wxRect anchor(screen.x, screen.y - GetClientSize().y, menuWidth * percent / 100,
                        GetClientSize().y);
    menu->popupAt(anchor, 100, 100);
    menu->Show();
    return true;
}

void FileAddressBar::onMenuClosed(TransientFrame* menu)
{
    // The late closing of a menu that has already been replaced is ignored.
    if (menu && menu == static_cast<TransientFrame*>(d_->openMenu.get())) {
        d_->openMenu = GuardedPtr<ScrolledMenu>();
        setActive(Part());
    }
}

FileAddressBarDropWindow* FileAddressBar::dropWindow() const
{
    return d_->dropWindow.get();
}

// The window is made on first use and kept for later. It is placed on every call, since the height
// it asks for and the position of the bar may have changed.
void FileAddressBar::showDropWindow()
{
    setActive(Part());
    FileAddressBarDropWindow* window = d_->dropWindow.get();
    if (!window) {
        window = new FileAddressBarDropWindow(this);
        window->setModel(&d_->dropModel, d_->dropRenderer.get());
        window->activated.connect(this, &FileAddressBar::onDropItemChosen);
        d_->dropWindow = GuardedPtr<FileAddressBarDropWindow>(window);
    }
    placeDropDown(window, window->preferredHeight(), GetScreenRect());
    window->Show();
}

void FileAddressBar::requestDropList()
{
    // The old rows go at once, so folders of a previous path cannot be chosen while the thread is
    // listing.
    d_->dropModel.clear();
    d_->dropRequest = d_->dropThread.requestList(path_.absoluteIdCopy());
}

void FileAddressBar::onDropListReady(int id)
{
    if (id != d_->dropRequest)
        return;
    std::vector<FileAddressBarItem> items;
    if (!d_->dropThread.takeResults(id, items))
        return;
    d_->dropModel.items().assign(items.begin(), items.end());
    d_->dropModel.emitReset();
    // Called again for a window that is normally already open, to fit its place to the rows that
    // have arrived.
    showDropWindow();
}

void FileAddressBar::onDropItemChosen(const ModelIndex& index)
{
    if (!d_->dropModel.isValidRow(index.row()))
        return;
    // Copied out of the model first, as slots of pathChanged run during setPath and may have the
    // list refilled.
    const ShellPath target = d_->dropModel.at(index.row()).path();
    setPath(target);
}

void FileAddressBar::onPaint(wxPaintEvent&)
{
    // Buffered, and with the paint background style set in the constructor nothing is erased
    // beforehand; render has to cover the whole area.
    wxBufferedPaintDC dc(this);
    render(dc);
}

void FileAddressBar::onSize(wxSizeEvent& event)
{
    Refresh();
    measureCrumbs();
    placeEdit();
    event.Skip();
}

// Updates the hot and pressed parts first and then acts on the part under the pointer. Crumb
// texts, the root arrow and the drop button react to a full click, crumb arrows already to the
// press.
void FileAddressBar::onMouse(wxMouseEvent& event)
{
    const Part hit = hitTest(event.GetPosition());
    const wxEventType type = event.GetEventType();
    bool click = false;
    if (type == wxEVT_LEFT_DOWN) {
        pressed_ = hit;
    } else if (type == wxEVT_LEFT_UP) {
        // A release counts as a click when it falls on the part remembered from the press;
        // pressing one crumb and letting go over another does not navigate.
        click = pressed_ == hit;
        pressed_ = Part();
    } else if (type == wxEVT_MOTION && !event.ButtonIsDown(wxMOUSE_BTN_ANY)) {
        hot_ = hit;
    } else if (type == wxEVT_LEAVE_WINDOW) {
        hot_ = Part();
    }

    // While a menu is open, reaching another crumb (or the root arrow from
    // a crumb's menu) switches to that menu.
    const bool activeSet = active_.kind != emptyArea;
    const int open = openCrumb();
    const bool down = type == wxEVT_LEFT_DOWN;
    switch (hit.kind) {
    case emptyArea:
    case folderIcon:
        if (click) {
            startEditing();
            setActive(Part());
        }
        break;
    case rootArrow:
        // With the root menu itself open, openCrumb is -1, so moving over the root arrow does not
        // open it again and again.
        if (click || (activeSet && open >= 0)) {
            // The part becomes active only if a menu came up; an empty folder leaves the menu and
            // highlight from before.
            if (showFolderMenu(nullptr, wxPoint(iconWidth, GetClientSize().y)))
                setActive({rootArrow, -1});
        }
        break;
    case crumbText:
        if (click) {
            if (hit.index >= 0 && hit.index < static_cast<int>(crumbs_.size())) {
                // A copy: setPath rebuilds the crumbs.
                const ShellPath target = crumbs_[static_cast<std::size_t>(hit.index)].path;
                // A slot of pathChanged may destroy the bar.
                GuardedPtr<FileAddressBar> self(this);
                setPath(target);
                if (!self)
                    return;
            }
        } else if (activeSet && hit.index != open) {
            if (openCrumbMenu(hit.index))
                setActive(hit);
        }
        break;
    case crumbArrow:
        // The comparison with the open crumb keeps each mouse move over the same arrow from
        // listing the folder anew.
        if (down || (activeSet && hit.index != open)) {
            if (openCrumbMenu(hit.index))
                setActive(hit);
        }
        break;
    case dropButton:
        if (click) {
            // The window appears at once and the request follows; the rows come later through
            // onDropListReady.
            showDropWindow();
            requestDropList();
        }
        break;
    default:
        break;
    }
    Refresh();
}

} // namespace korr::gui::wx
