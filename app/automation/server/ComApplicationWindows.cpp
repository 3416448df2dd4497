// The application object's members on windows: the window tree and help
// catalogue, screenshots, closing and focusing windows, and the properties
// of views and the state of single controls.
#include "app/automation/AutomationArguments.h"
#include "app/automation/AutomationCall.h"
#include "app/automation/Designations.h"
#include "app/automation/server/AutomationTarget.h"
#include "app/automation/server/ComApplication.h"
#include "app/automation/server/ViewPropertiesJson.h"
#include "app/automation/server/WindowCapture.h"
#include "app/calibration_tools/CalBrowser.h"
#include "app/docking/DockedWindowPanel.h"
#include "app/docking/model/DockedWindow.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/MainDocumentPanel.h"
#include "app/frame/UiDescription.h"
#include "app/installation/windows/InstalledEcuPicker.h"
#include "app/mediator/EcuMediator.h"
#include "app/preferences/PreferencesDialog.h"
#include "app/settings/UserSettings.h"
#include "app/value_editors/KnobDialog.h"
#include "app/views/AppView.h"
#include "app/workspace/WorkPage.h"
#include "core/models/properties/PropertyModel.h"
#include "core/runtime/files/Files.h"
#include "ecu/definition/EcuIdentity.h"
#include "gui/controls/ComboBox.h"
#include "gui/graphics/DcDpi.h"
#include "gui/grids/AbstractGrid.h"
#include "gui/grids/AbstractModelGrid.h"
#include "gui/widgets/AbstractFileBrowseEdit.h"
#include "gui/widgets/Dialog.h"
#include "gui/widgets/NativeWidgets.h"
#include "gui/widgets/SpinBox.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/windows/PageContainer.h"
#include "gui/windows/TabControl.h"
#include "platform/cursor/CursorImage.h"

#include <wx/app.h>
#include <wx/caret.h>
#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/textentry.h>
#include <wx/toplevel.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace korr {
namespace automation {

// Finds the window a client's options designate, trying lastCreatedView, id, label and name in
// that order. The two empty answers differ: nullopt means that nothing was designated, so a caller
// may use its default, while a contained null pointer means that a designation was given but
// matched no window.
std::optional<wxWindow*> automationTarget(const Variant& options)
{
    // When no view was created last, or it has no window, the other designations are still tried.
    if (readBoolOption(options, L"lastCreatedView", false))
        if (txcore::AppView* view = txcore::AppView::lastCreated())
            if (wxWindow* window = view->window())
                return window;
    korr::Variant id;
    // An id that is null, empty or an empty text counts as not given. Any other id settles the
    // search: if it yields no number or no window, label and name are not consulted.
    if (readValueOption(options, L"id", id) && !id.isNull() && !id.isEmpty()) {
        if (isNumberKind(id)) {
            bool ok = false;
            const std::int32_t number = id.toInt(&ok);
            return ok ? wxWindow::FindWindowById(number) : nullptr;
        }
        const String text = id.toString();
        if (!text.empty()) {
            const std::optional<std::int32_t> number = automation::windowIdOfText(text);
            return number ? wxWindow::FindWindowById(*number) : nullptr;
        }
    }
    const String label = readTextOption(options, L"label");
    if (!label.empty())
        return wxWindow::FindWindowByLabel(label);
    const String name = readTextOption(options, L"name");
    if (!name.empty())
        return wxWindow::FindWindowByName(name);
    return std::nullopt;
}

} // namespace automation

namespace {

using AVariant = automation::Variant;
using txcore::AppMainFrame;

// Runs one member's work on the main frame inside automationCall, which also receives the file
// options word where a member reads one. Without a main frame the work is not run and the client
// gets E_POINTER.
template <class Work>
HRESULT onFrame(Work&& work, std::optional<unsigned> fileOptions = std::nullopt)
{
    return automation::automationCall(
        nullptr,
        [&] {
            AppMainFrame* frame = AppMainFrame::instance();
            if (!frame)
                return E_POINTER;
            return work(*frame);
        },
        fileOptions, automation::OwnExceptions::Fail);
}

// Passing true makes a nested call return quietly when a yield is already running. Event handlers
// run in here and may destroy windows, so callers keep a wxWeakRef across the call and test it
// afterwards.
void yieldToEvents()
{
    if (wxAppConsole* app = wxAppConsole::GetInstance())
        app->Yield(true);
}

std::optional<korr::Variant> optionValue(const AVariant& options, const wchar_t* name)
{
    korr::Variant value;
    if (!automation::readValueOption(options, name, value))
        return std::nullopt;
    return value;
}

// The fallback serves both a missing option and a value toInt cannot convert; ok stays false in
// either case.
int intOptionOr(const AVariant& options, const wchar_t* name, int fallback)
{
    const std::optional<korr::Variant> value = optionValue(options, name);
    bool ok = false;
    const int number = value ? value->toInt(&ok) : 0;
    return ok ? number : fallback;
}

// The view of a window: the window itself when it is a view; the view shown
// in a docked window panel's docked window; otherwise none.
txcore::AppView* viewOf(wxWindow* window)
{
    if (!window)
        return nullptr;
    if (auto* view = dynamic_cast<txcore::AppView*>(window))
        return view;
    // Every link may be missing: a panel without a docked window, without an active tab, or whose
    // tab shows something other than a view has no view.
    if (auto* panel = dynamic_cast<txcore::DockedWindowPanel*>(window))
        if (txcore::DockedWindow* docked = panel->owner())
            if (txcore::DockedWindowInfo* tab = docked->tabs().activeTab())
                return dynamic_cast<txcore::AppView*>(tab->window());
    return nullptr;
}

// The view's property model, or null.
std::shared_ptr<PropertyModel> propertiesOf(txcore::AppView* view)
{
    // A missing view and a view without properties both give null, so callers need one test for
    // the two cases.
    return view && view->hasProperties() ? view->propertyModel() : nullptr;
}

// The first property below the node whose key is `key`, depth first.
Property* propertyWithKey(const PropertyNode& node, const String& key)
{
    for (const auto& child : node.children) {
        if (!child)
            continue;
        Property* property = child->property.get();
        // A category whose id equals the key is passed over, but its children are still searched
        // below. A node is tested before its children, and those before its next sibling, so with
        // duplicate keys the first in that order wins.
        if (property && !property->isCategory() && property->id() == key)
            return property;
        if (Property* inner = propertyWithKey(*child, key))
            return inner;
    }
    return nullptr;
}

// A view's property by its key (what archives and scripts name it by; the
// display name is translated).
Property* namedProperty(txcore::AppView* view, const String& key)
{
    const std::shared_ptr<PropertyModel> model = propertiesOf(view);
    // The returned pointer owns nothing. The shared pointer held here ends with the call, so the
    // property is usable only while something else keeps the model alive.
    return model && model->root() ? propertyWithKey(*model->root(), key) : nullptr;
}

// Hides the text carets of the window and of everything inside it while
// the window is captured: the library's carets through their caret objects,
// each shown again as often as it was hidden when the capture ends. The
// platform's own text fields draw their cursors themselves; nothing reaches
// those.
class HiddenCarets
{
public:
    // Copying is ruled out because each copy's destructor would show the carets again and upset
    // the balance of hides and shows.
    HiddenCarets() = default;
    HiddenCarets(const HiddenCarets&) = delete;
    HiddenCarets& operator=(const HiddenCarets&) = delete;
    ~HiddenCarets()
    {
        // The window may have been destroyed or given another caret since. The weak reference and
        // the comparison are tested before the stored caret pointer is used, so a replaced caret
        // is not touched.
        for (const auto& [owner, caret] : hidden_)
            if (owner && owner->GetCaret() == caret)
                caret->Show();
    }
    void hide(wxWindow* window)
    {
        if (!window)
            return;
        // wxCaret counts its hides and shows. Calling hide twice for one window therefore adds two
        // entries, and the destructor's two Show calls bring the count back to where it was.
        if (wxCaret* caret = window->GetCaret()) {
            caret->Hide();
            hidden_.emplace_back(window, caret);
        }
        for (wxWindow* child : window->GetChildren())
            hide(child);
    }

private:
    std::vector<std::pair<wxWeakRef<wxWindow>, wxCaret*>> hidden_;
};

void refreshAndUpdate(wxWindow* window)
{
    // Refresh merely marks the window as needing paint; Update then paints it at once, without
    // waiting for the event loop. A capture needs both.
    window->Refresh();
    window->Update();
}

// The screen's pixels in `rect` in a bitmap of that depth cleared white first.
wxImage screenImage(const wxRect& rect, int depth)
{
    wxBitmap bitmap(rect.GetSize(), depth);
    {
        // The inner scope ends the memory DC before the conversion, because a bitmap should not be
        // read while it is still selected into a DC.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        gui::wx::copyFromScreen(dc, wxPoint(0, 0), rect);
    }
    wxImage image = bitmap.ConvertToImage();
    // The screen has no transparency: the capture itself is opaque.
    if (image.HasAlpha())
        image.ClearAlpha();
    return image;
}

// The rectangle grown by `expand` at the window's resolution. A client's
// value is held to the size of the largest display, which no capture
// needs to pass and which keeps the bitmap's size within reason.
wxRect expanded(wxRect rect, int expand, const wxWindow* scaledBy)
{
    if (expand == 0)
        return rect;
    // Starting at 1 keeps the clamp range valid, -1 to 1, even when no display is reported.
    int limit = 1;
    for (unsigned i = 0; i < wxDisplay::GetCount(); ++i) {
        const wxRect display = wxDisplay(i).GetGeometry();
        limit = std::max({limit, display.width, display.height});
    }
    // The product is formed in 64 bits, so a huge expand is clamped rather than overflowing. An
    // expand of 10 at 150 percent gives 15 pixels on each side, turning 100 by 50 into 130 by 80.
    // A negative value shrinks the rectangle, possibly to nothing, which captureWindow tests for.
    const long long grow = std::clamp<long long>(
        static_cast<long long>(expand) * gui::wx::dpiPercent(scaledBy) / 100, -limit, limit);
    rect.Inflate(static_cast<int>(grow));
    return rect;
}

// The matte behind a captured top-level window, destroyed on every way out
// of the capture unless its parent took it first.
class Matte
{
public:
    explicit Matte(wxFrame* frame) : frame_(frame) {}
    Matte(const Matte&) = delete;
    Matte& operator=(const Matte&) = delete;
    ~Matte()
    {
        if (frame_)
            frame_->Destroy();
    }
    wxFrame* get() const { return frame_.get(); }

private:
    // Empties itself when the frame is destroyed elsewhere, for example along with its parent, so
    // that neither the destructor nor captureWindow touches a dead frame.
    wxWeakRef<wxFrame> frame_;
};

// The window captured from the screen: the steps that settle it, then one
// capture, or two over a white and a black matte for a top-level window.
// `area` becomes the screen rectangle the picture shows.
wxImage captureWindow(wxWindow* window, const AVariant& options, wxRect& area)
{
    const bool focus = automation::readBoolOption(options, L"focus", true);
    const bool print = automation::readBoolOption(options, L"print", false);
    const int expand = intOptionOr(options, L"expand", 0);
    // Each yield below can run a handler that closes the window, so live is tested after it and
    // before the window is used again. An empty image tells the caller that there was nothing to
    // capture.
    const wxWeakRef<wxWindow> live(window);
    if (focus) {
        window->SetFocus();
        window->Raise();
        yieldToEvents();
        if (!live)
            return wxImage();
    }
    // Paints the current state and lets pending events settle before the carets are hidden and the
    // final rectangle is read.
    refreshAndUpdate(window);
    yieldToEvents();
    if (!live)
        return wxImage();
    window->Update();
    // Created before the later returns, so that the carets come back on each of them. The repaint
    // after hide brings the window to the screen without them.
    HiddenCarets carets;
    carets.hide(window);
    refreshAndUpdate(window);
    const wxRect own = window->GetScreenRect();
    // Set here for the print path, which returns early and ignores expand; the screen path
    // replaces it with the grown rectangle.
    area = own;

    // The window is rendered into a 24-bit bitmap instead of being copied from the screen, so this
    // path needs no matte.
    if (print) {
        wxBitmap bitmap;
        gui::wx::renderWindowToBitmap(window, bitmap, 24);
        return bitmap.IsOk() ? bitmap.ConvertToImage() : wxImage();
    }

    const wxRect rect = expanded(own, expand, window);
    if (rect.width < 1 || rect.height < 1)
        return wxImage();
    area = rect;
    // Stays empty for a child window, which is captured once in 24 bits. Being a local, the matte
    // is destroyed on each return.
    std::optional<Matte> matte;
    // A top-level window can have see-through parts, such as rounded corners or a shadow.
    // Photographed over white and then over black, a pixel that stays the same is opaque, while
    // one that goes from 255 to 0 shows nothing but matte.
    if (window->IsTopLevel()) {
        wxWindow* parent = window->GetParent();
        long style = wxBORDER_NONE | wxCLIP_CHILDREN | wxFRAME_NO_TASKBAR;
        // This style requires a parent, so it is added only when there is one.
        if (parent)
            style |= wxFRAME_FLOAT_ON_PARENT;
        matte.emplace(new wxFrame(parent, wxID_ANY, wxString(), rect.GetPosition(), rect.GetSize(),
                                  style, "matte"));
        matte->get()->SetBackgroundColour(*wxWHITE);
        matte->get()->Show();
        matte->get()->Raise();
        yieldToEvents();
        // Raising the matte put it in front of the window, so the window has to be brought forward
        // again before the picture is taken.
        if (live) {
            window->Raise();
            window->SetFocus();
        }
        yieldToEvents();
        // Ten rounds of a 1 ms sleep and a yield give the window system at least about 10 ms to
        // restack and paint both windows.
        for (int i = 0; i < 10; ++i) {
            wxMilliSleep(1);
            yieldToEvents();
        }
    }
    wxImage image;
    // The yields may have closed the window, or destroyed the matte together with its parent. The
    // image then stays empty, and the caller recognises this by IsOk.
    if (live && (!matte || matte->get())) {
        // Carets may have come back when the window regained the focus. This second round of hides
        // is recorded as well, so the destructor undoes both.
        carets.hide(window);
        refreshAndUpdate(window);
        image = screenImage(rect, matte ? 32 : 24);
    }
    // No events are processed between the two pictures, so the window has little chance to change
    // and the pixels can be compared one by one. The black picture is passed on even though only
    // image was tested.
    if (matte && matte->get() && live && image.IsOk()) {
        matte->get()->SetBackgroundColour(*wxBLACK);
        refreshAndUpdate(matte->get());
        const wxImage black = screenImage(rect, 32);
        // Gives the window's place inside the picture: a window at (100, 80) captured from (85,
        // 65) lies at (15, 15).
        automation::recoverMatte(image, black,
                                 wxRect(own.GetPosition() - rect.GetPosition(), own.GetSize()));
    }
    return image;
}

// The main frame's DPI as a percentage of 96 DPI.
int framePercent(AppMainFrame& frame)
{
    return gui::wx::dpiPercent(&frame);
}

// Writes a description to the file the options name, or into `result`.
template <class Text, class File>
HRESULT describe(const AVariant& options, String* result, AppMainFrame& frame, Text&& text,
                 File&& file)
{
    // The file takes precedence: with outputFile given, result is neither needed nor written.
    // Without it, a null result is refused before the text is built.
    const String path = automation::readTextOption(options, L"outputFile");
    if (!path.empty()) {
        file(frame, path);
        return S_OK;
    }
    if (!result)
        return E_INVALIDARG;
    *result = String::fromUtf8(text(frame));
    return S_OK;
}

// Selects the row `row` of the grid's model, the first column.
void selectGridRow(gui::wx::AbstractGrid& grid, int row)
{
    // A model grid has its own way to select a row and bring it into view. Any other grid gets a
    // selection built from the row's first cell and is scrolled to that cell.
    if (auto* modelGrid = dynamic_cast<gui::wx::AbstractModelGrid*>(&grid)) {
        modelGrid->selectRow(row);
        modelGrid->ensureCurrentVisible();
        return;
    }
    const ModelIndex index = grid.makeCellIndex(row, 0);
    grid.setSelection(ModelSelection(index));
    grid.scrollToIndex(index);
}

// The first model row whose cell in any column shows `text`, or -1.
int gridRowShowing(gui::wx::AbstractGrid& grid, const String& text)
{
    Model* model = grid.model();
    if (!model)
        return -1;
    const int rows = model->rowCount();
    const int columns = model->columnCount();
    // Goes row by row, so a match in the last column of row 1 comes before one in the first column
    // of row 2. The whole cell text must be equal, not just its beginning.
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            if (model->text(model->index(row, column), DisplayRole) == text)
                return row;
    return -1;
}

// The window of that id inside `root`, or null.
wxWindow* childWithId(wxWindow& root, const korr::Variant& value)
{
    bool ok = false;
    const int id = value.toInt(&ok);
    // Searching from root keeps a window with the same id elsewhere in the program from being
    // taken.
    return ok ? wxWindow::FindWindowById(id, &root) : nullptr;
}

// The geometry names of SetProperty: size and position, scaled or in pixels.
bool setGeometry(wxWindow& window, const std::wstring& name, const korr::Variant& value)
{
    // The order carries meaning: indexes 0 to 3 are sizes and 4 to 7 positions, and an even index
    // is horizontal, an odd one vertical. So pos_y_px, index 7, sets position.y. A new name must
    // keep this pattern.
    static const wchar_t* const kNames[] = {L"width_dp", L"height_dp", L"width_px", L"height_px",
                                            L"pos_x_dp", L"pos_y_dp",  L"pos_x_px", L"pos_y_px"};
    int which = -1;
    for (int i = 0; i < 8; ++i)
        if (name == kNames[i])
            which = i;
    if (which < 0)
        return false;
    const bool scaled = name.find(L"_dp") != std::wstring::npos;
    int amount = value.toInt();
    // The _dp names are scaled by the window's resolution: 200 at 150 percent becomes 300 pixels.
    // The _px names are used as given.
    if (scaled)
        amount = amount * gui::wx::dpiPercent(&window) / 100;
    auto* panel = dynamic_cast<txcore::DockedWindowPanel*>(&window);
    if (which < 4) {
        wxSize size = window.GetSize();
        (which % 2 == 0 ? size.x : size.y) = amount;
        // A docked window panel takes its size through its own setter; other windows are sized
        // directly and then need Layout to arrange their children.
        if (panel) {
            panel->setWindowSize(size);
        } else {
            window.SetSize(size);
            window.Layout();
        }
    } else {
        wxPoint position = window.GetPosition();
        (which % 2 == 0 ? position.x : position.y) = amount;
        if (panel) {
            panel->setWindowPosition(position);
        } else {
            window.Move(position);
            window.Layout();
        }
    }
    return true;
}

// SetProperty on a control (no view property of that name).
HRESULT setControlState(AppMainFrame& frame, wxWindow& target, const String& name,
                        const korr::Variant& value)
{
    // The names are tested one after another and the first match decides. For a control of the
    // wrong type the answer depends on the name: pinned, expand_all, float, identity and path
    // report S_OK and do nothing, whereas text, checked, maximized, selection and value report
    // E_INVALIDARG.
    const std::wstring key = name.ToStdWstring();
    if (key == L"pinned") {
        if (auto* panel = dynamic_cast<txcore::DockedWindowPanel*>(&target))
            if (txcore::DockedWindow* docked = panel->owner())
                docked->onPinToggled(value.toBool());
        return S_OK;
    }
    if (key == L"selection") {
        if (auto* grid = dynamic_cast<gui::wx::AbstractGrid*>(&target)) {
            using Kind = korr::Variant::Kind;
            // A whole number or a Bool is taken as the row itself; anything else, a floating-point
            // number included, is searched for as cell text. The number 3 thus selects row 3, but
            // the text "3" selects the first row with a cell showing 3.
            const bool whole = value.kind() == Kind::Bool || value.kind() == Kind::Int32 ||
                               value.kind() == Kind::UInt32 || value.kind() == Kind::Int64 ||
                               value.kind() == Kind::UInt64;
            const int row = whole ? value.toInt() : gridRowShowing(*grid, value.toString());
            // Catches both a negative row number and a text that no cell shows.
            if (row < 0)
                return E_INVALIDARG;
            selectGridRow(*grid, row);
            return S_OK;
        }
        if (auto* combo = dynamic_cast<gui::wx::ComboBox*>(&target)) {
            if (!automation::isNumberKind(value))
                return E_INVALIDARG;
            combo->setSelection(value.toInt());
            return S_OK;
        }
        return E_INVALIDARG;
    }
    if (key == L"expand_all") {
        if (auto* tree = dynamic_cast<gui::wx::AbstractModelGrid*>(&target))
            tree->expandAll(value.toBool());
        return S_OK;
    }
    if (key == L"scroll_x" || key == L"scroll_y") {
        const bool horizontal = key == L"scroll_x";
        if (auto* grid = dynamic_cast<gui::wx::AbstractGrid*>(&target)) {
            // For a grid the value is a column or row index, not a pixel distance; the cell's
            // rectangle turns it into pixels.
            const wxRect cell =
                horizontal ? grid->cellRect(0, value.toInt()) : grid->cellRect(value.toInt(), 0);
            int x = 0;
            int y = 0;
            // Scroll sets both axes, so the current start is read first and the axis that was not
            // asked for keeps its place.
            grid->GetViewStart(&x, &y);
            int unitX = 1;
            int unitY = 1;
            // View starts are counted in scroll units: a cell at pixel 340 with a unit of 20
            // becomes 17. An axis with unit 0 would divide by zero, so its pixel value is used
            // unchanged.
            grid->GetScrollPixelsPerUnit(&unitX, &unitY);
            if (horizontal)
                x = unitX > 0 ? cell.x / unitX : cell.x;
            else
                y = unitY > 0 ? cell.y / unitY : cell.y;
            grid->Scroll(x, y);
        } else {
            // Other windows get the value directly as the position of their scroll bar.
            target.SetScrollPos(horizontal ? wxHORIZONTAL : wxVERTICAL, value.toInt());
        }
        refreshAndUpdate(&target);
        return S_OK;
    }
    if (key == L"text") {
        auto* entry = dynamic_cast<wxTextEntry*>(&target);
        if (!entry)
            return E_INVALIDARG;
        // SetValue sends a text event, so handlers react as they do to typed input.
        entry->SetValue(value.toString());
        return S_OK;
    }
    if (key == L"checked") {
        auto* box = dynamic_cast<wxCheckBox*>(&target);
        if (!box)
            return E_INVALIDARG;
        // Unlike a click, SetValue on a wxCheckBox sends no event, so the handlers of the box do
        // not run.
        box->SetValue(value.toBool());
        return S_OK;
    }
    if (key == L"maximized") {
        auto* top = dynamic_cast<wxTopLevelWindow*>(&target);
        if (!top)
            return E_INVALIDARG;
        // A false value restores the window.
        top->Maximize(value.toBool());
        return S_OK;
    }
    // Stands in the middle of the chain: a false answer means that the name is none of the eight
    // geometry names, and the tests go on.
    if (setGeometry(target, key, value))
        return S_OK;
    if (key == L"float") {
        // The view can only be toggled, so the wanted state is first compared with the present
        // one, a float frame meaning floating. Asking twice for the same state changes nothing the
        // second time.
        if (auto* panel = dynamic_cast<txcore::DockedWindowPanel*>(&target))
            if (txcore::DockedWindow* docked = panel->owner())
                if (txcore::AppView* view = viewOf(panel))
                    if ((docked->floatFrame() != nullptr) != value.toBool())
                        view->toggleFloating();
        return S_OK;
    }
    if (key == L"identity") {
        // Takes the identity as JSON text, the form in which GetProperty returns it.
        if (auto* picker = dynamic_cast<txcore::InstalledEcuPicker*>(&target))
            picker->setIdentity(vellora::EcuIdentity::fromJson(value.toString().utf8_string()));
        return S_OK;
    }
    if (key == L"current_tab_id") {
        if (auto* tabs = dynamic_cast<gui::wx::TabControl*>(&target)) {
            // The page is named by its window id and has to lie inside this control; otherwise the
            // request is refused and the current page stays.
            wxWindow* page = childWithId(*tabs, value);
            if (!page)
                return E_INVALIDARG;
            tabs->selectPage(page);
            return S_OK;
        }
        if (auto* pages = dynamic_cast<gui::wx::PageContainer*>(&target)) {
            wxWindow* page = childWithId(*pages, value);
            if (!page)
                return E_INVALIDARG;
            pages->setCurrentPage(page);
            return S_OK;
        }
        return E_INVALIDARG;
    }
    if (key == L"path") {
        if (auto* browser = dynamic_cast<txcore::CalBrowser*>(&target)) {
            const String folder = value.toString();
            // A refused folder leaves a translated message naming it, in addition to the error
            // code.
            if (!browser->setFolder(folder)) {
                String message(translate(String("The folder \"%1\" does not exist.")));
                message.Replace("%1", folder);
                setLastMessage(message);
                return E_INVALIDARG;
            }
            return S_OK;
        }
        if (auto* edit = dynamic_cast<gui::wx::AbstractFileBrowseEdit*>(&target)) {
            const String path = value.toString();
            edit->setFileName(path);
            // The signal is emitted here with the new path so that its listeners learn of the
            // change made by the script.
            edit->changed.emit(path);
        }
        return S_OK;
    }
    if (key == L"file_name" || key == L"name_filter" || key == L"version_filter") {
        // The three names share one branch because they apply to the same kind of window; any
        // other target reports S_OK unchanged.
        if (auto* browser = dynamic_cast<txcore::CalBrowser*>(&target)) {
            const String text = value.toString();
            if (key == L"file_name")
                browser->setFileName(text);
            else if (key == L"name_filter")
                browser->setEcuName(text);
            else
                browser->setEcuVersion(text);
        }
        return S_OK;
    }
    // This name and the three settings names below act on the mediator or the user settings and do
    // not look at the target. Since SetProperty falls back to the main frame, a client can set
    // them without designating a window.
    if (key == L"ecu_reset_supress_popup") {
        if (::EcuMediator* mediator = frame.mediator())
            mediator->setSuppressResetPrompt(value.toBool());
        return S_OK;
    }
    if (key == L"useDefaultSettings") {
        // The standard file, or the one in the user's data folder (made
        // when missing); the settings are then read again from it.
        const String file = value.toBool()
                                ? Settings::defaultPath()
                                : combinePath(programFolder(1, true), L"user_settings.xml");
        frame.userSettings().reloadFrom(file);
        return S_OK;
    }
    if (key == L"suppress_status_popup") {
        frame.userSettings().setSuppressStatusPopup(value.toBool());
        return S_OK;
    }
    if (key == L"show_status_in_default_workspace") {
        frame.userSettings().setShowStatusInDefaultWorkspace(value.toBool());
        return S_OK;
    }
    if (key == L"preferences_page_id") {
        auto* preferences = dynamic_cast<txcore::PreferencesDialog*>(&target);
        if (!preferences)
            return E_INVALIDARG;
        // Only a page found inside the dialog is selected, so an id belonging to another window is
        // refused.
        wxWindow* page = childWithId(*preferences, value);
        if (!page)
            return E_INVALIDARG;
        preferences->selectPageWindow(page);
        return S_OK;
    }
    if (key == L"value") {
        // A spin box takes the value as an integer, while the knob dialog takes a double and so
        // receives the fraction too.
        if (auto* spin = dynamic_cast<gui::wx::SpinBox*>(&target)) {
            spin->setValue(value.toInt());
            return S_OK;
        }
        if (auto* knob = dynamic_cast<KnobDialog*>(&target)) {
            knob->setValue(value.toDouble());
            return S_OK;
        }
        return E_INVALIDARG;
    }
    return E_INVALIDARG;
}

} // namespace

// Gives describe both forms of the window tree, the text and the one written to a file, and lets
// the options choose between them.
HRESULT ComApplication::EnumerateWindows(const AVariant& options, String* result)
{
    return onFrame(
        [&](AppMainFrame& frame) {
            return describe(options, result, frame, txcore::enumerateWindows,
                            txcore::enumerateWindowsFile);
        },
        automation::readFileOptionsWord(options));
}

HRESULT ComApplication::GenerateHelpInfo(const AVariant& options, String* result)
{
    return onFrame(
        [&](AppMainFrame& frame) {
            return describe(options, result, frame, txcore::generateHelpInfo,
                            txcore::generateHelpInfoFile);
        },
        automation::readFileOptionsWord(options));
}

// Takes the picture of either an open native menu or a designated window, by default the main
// frame. The picture then goes to the clipboard or to a file, not to both.
HRESULT ComApplication::TakeScreenShot(const AVariant& options)
{
    return onFrame(
        [&](AppMainFrame& frame) {
            wxImage image;
            if (automation::readBoolOption(options, L"menu", false)) {
                const std::vector<gui::wx::NativeMenu> menus = gui::wx::shownNativeMenus();
                if (menus.empty())
                    return E_INVALIDARG;
                // With several menus open, the first in the list is the one captured.
                wxRect rect = menus.front().screen;
                if (rect.width < 1 || rect.height < 1)
                    return E_INVALIDARG;
                const int expand = intOptionOr(options, L"expand", 0);
                // The growth uses the main frame's resolution and drops the fraction: 10 at 125
                // percent gives 12 pixels on each side.
                if (expand != 0)
                    rect.Inflate(expand * framePercent(frame) / 100);
                image = screenImage(rect, 24);
            } else {
                wxWindow* window = automation::automationTargetOr(options, &frame);
                if (!window)
                    return E_INVALIDARG;
                // Tells where the picture lies on the screen, which places the cursor: a pointer
                // at x 500 with its hot spot at 4, in a picture starting at 300, is drawn at 196.
                wxRect area;
                image = captureWindow(window, options, area);
                // The cursor the pointer shows, where it shows it; a display
                // that cannot tell leaves the picture without it.
                if (image.IsOk() && automation::readBoolOption(options, L"cursor", false))
                    if (const std::optional<platform::CursorImage> cursor =
                            platform::currentCursorImage())
                        automation::drawCursor(image, cursor->argb, cursor->width, cursor->height,
                                               wxPoint(cursor->pointerX - cursor->hotX - area.x,
                                                       cursor->pointerY - cursor->hotY - area.y));
            }
            // The clipboard option is tested first, so outputFile is then neither read nor
            // required.
            if (automation::readBoolOption(options, L"clipboard", false)) {
                if (image.IsOk() && wxTheClipboard->Open()) {
                    // The clipboard takes ownership of the data object, so it must not be deleted
                    // here.
                    wxTheClipboard->SetData(new wxBitmapDataObject(wxBitmap(image)));
                    wxTheClipboard->Close();
                }
                return S_OK;
            }
            const String path = automation::readTextOption(options, L"outputFile");
            if (path.empty())
                return E_INVALIDARG;
            // S_FALSE is a success code: a client that tests only for failure does not notice that
            // no file was written.
            return automation::saveImageFile(image, path) ? S_OK : S_FALSE;
        },
        automation::readFileOptionsWord(options));
}

HRESULT ComApplication::CloseWindow(const AVariant& options, AVariant* closed)
{
    return onFrame(
        [&](AppMainFrame& frame) {
            if (automation::readBoolOption(options, L"menu", false))
                return gui::wx::popDownNativeMenu() ? S_OK : E_INVALIDARG;
            // No default is given here, unlike for a screenshot: a call that designates nothing is
            // refused instead of closing the main frame.
            wxWindow* window = automation::automationTargetOr(options, nullptr);
            if (!window)
                return E_INVALIDARG;
            // Only a dialog uses the code. A missing or non-numeric code leaves wxID_OK, so the
            // dialog ends as if confirmed.
            long code = wxID_OK;
            const String given = automation::readTextOption(options, L"code");
            if (!given.empty()) {
                long parsed = 0;
                if (given.ToLong(&parsed, 10))
                    code = parsed;
            }
            bool done = true;
            // Tested ahead of the general top-level case, so that a dialog ends its modal loop
            // with the code instead of just being asked to close.
            if (auto* dialog = dynamic_cast<gui::wx::Dialog*>(window)) {
                dialog->endModal(int(code));
            } else if (dynamic_cast<txcore::WorkPage*>(window)) {
                // A work page is closed through the document panel, by way of its tab. Without
                // that panel nothing is closed, and closed reports false.
                txcore::MainDocumentPanel* documents = frame.documentPanel();
                if (documents)
                    documents->closePage(gui::wx::TabPage::ofWindow(window));
                done = documents != nullptr;
            } else if (auto* view = dynamic_cast<txcore::AppView*>(window)) {
                view->closeWindow();
            } else if (window->IsTopLevel()) {
                // Passing false lets the window's close handler refuse. A true in closed therefore
                // means that closing was requested, not that the window is gone.
                window->Close(false);
            } else {
                done = false;
            }
            // The out value is optional. A window of no closable kind still gives S_OK, so this is
            // where a client sees the difference.
            if (closed)
                *closed = AVariant::ofBool(done);
            return S_OK;
        },
        automation::readFileOptionsWord(options));
}

HRESULT ComApplication::FocusWindow(const AVariant& options)
{
    return onFrame([&](AppMainFrame& frame) {
        wxWindow* window = automation::automationTargetOr(options, &frame);
        if (!window)
            return E_INVALIDARG;
        // A minimised main frame is restored first, as it could not usefully be focused or raised
        // otherwise.
        if (window == &frame && frame.IsIconized())
            frame.Iconize(false);
        const wxWeakRef<wxWindow> live(window);
        window->SetFocus();
        window->Raise();
        yieldToEvents();
        // If an event handler destroyed the window during the yield, focusing still counts as done
        // and the move is skipped.
        if (!live)
            return S_OK;
        const std::optional<korr::Variant> x = optionValue(options, L"movex");
        const std::optional<korr::Variant> y = optionValue(options, L"movey");
        // A coordinate that is not given keeps its present value: movex 50 for a window at (10,
        // 20) moves it to (50, 20).
        if (x || y) {
            wxPoint position = window->GetPosition();
            if (x)
                position.x = x->toInt();
            if (y)
                position.y = y->toInt();
            window->Move(position);
        }
        return S_OK;
    });
}

// Looks up the names in stages: values of the whole program first, which need no target, then the
// target's own, where a view property precedes the parentViewID and grid names. The order decides
// which value a client gets when a name would fit more than one stage.
HRESULT ComApplication::GetProperty(const AVariant& options, const String& name, AVariant* result)
{
    return onFrame([&](AppMainFrame& frame) {
        if (!result)
            return E_INVALIDARG;
        const std::wstring key = name.ToStdWstring();
        if (key == L"applicationDpiPercent") {
            *result = AVariant::ofI8(framePercent(frame));
            return S_OK;
        }
        // With no active view the name is not answered here and falls through to the later stages,
        // as does currentWorkPageID without a current page.
        if (key == L"focusedViewID")
            if (txcore::AppView* view = txcore::AppView::activeView())
                if (wxWindow* window = view->window()) {
                    *result = AVariant::ofI8(window->GetId());
                    return S_OK;
                }
        if (key == L"currentWorkPageID")
            if (txcore::MainDocumentPanel* documents = frame.documentPanel())
                if (auto* page = dynamic_cast<wxWindow*>(documents->currentWorkPage())) {
                    *result = AVariant::ofI8(page->GetId());
                    return S_OK;
                }
        // The value -1 marks a name that is no folder, so the test below lets it pass on to the
        // next stage.
        const int folderKind = key == L"userDocsPath"        ? 4
                               : key == L"userAppDataPath"   ? 1
                               : key == L"commonAppDataPath" ? 3
                                                             : -1;
        if (folderKind >= 0) {
            *result = AVariant::ofBstr(programFolder(folderKind, true));
            return S_OK;
        }
        if (key == L"applicationTitle") {
            *result = AVariant::ofBstr(frame.GetTitle());
            return S_OK;
        }
        // From here on a window must be designated; there is no fallback to the main frame.
        wxWindow* target = automation::automationTargetOr(options, nullptr);
        if (!target)
            return E_INVALIDARG;
        if (key == L"identity")
            if (auto* picker = dynamic_cast<txcore::InstalledEcuPicker*>(target)) {
                *result = AVariant::ofBstr(String::fromUtf8(picker->identity().toJson()));
                return S_OK;
            }
        // A view property is matched by its key and returned in the client's variant form.
        if (Property* property = namedProperty(viewOf(target), name)) {
            *result = automation::toAutomationVariant(property->value());
            return S_OK;
        }
        if (key == L"parentViewID")
            if (txcore::AppView* view = txcore::AppView::fromWindow(target)) {
                if (wxWindow* window = view->window())
                    *result = AVariant::ofI8(window->GetId());
                return S_OK;
            }
        if (auto* grid = dynamic_cast<gui::wx::AbstractGrid*>(target)) {
            // Both default to 0, so without them the cell names describe the first cell, and
            // gridFindText is given row 0 and column 0.
            const int row = intOptionOr(options, L"row", 0);
            const int column = intOptionOr(options, L"col", 0);
            const wxRect cell = grid->cellRect(row, column);
            const int part = key == L"cell_x"   ? cell.x
                             : key == L"cell_y" ? cell.y
                             : key == L"cell_w" ? cell.width
                             : key == L"cell_h" ? cell.height
                                                : -1;
            // Compares the name again instead of testing part for -1, because a cell's x or y can
            // itself be -1.
            if (key == L"cell_x" || key == L"cell_y" || key == L"cell_w" || key == L"cell_h") {
                *result = AVariant::ofI8(part);
                return S_OK;
            }
            if (key == L"gridFindText") {
                const String text = automation::readTextOption(options, L"text");
                // The result is a row, and the cell's text in the searched column is returned. A
                // search without a match gives S_OK with an empty text, not an error.
                const int found = grid->findPrefix(text, column, row);
                String shown;
                if (Model* model = grid->model(); model && found >= 0)
                    shown = model->text(grid->makeCellIndex(found, column), DisplayRole);
                *result = AVariant::ofBstr(shown);
                return S_OK;
            }
        }
        return E_INVALIDARG;
    });
}

HRESULT ComApplication::SetProperty(const AVariant& options, const String& name,
                                    const AVariant& value)
{
    return onFrame(
        [&](AppMainFrame& frame) {
            wxWindow* target = automation::automationTargetOr(options, &frame);
            if (!target)
                return E_INVALIDARG;
            const korr::Variant converted = automation::toKorrVariant(value);
            // A view's own property comes before the control names: a view with a property keyed
            // "value" gets that one set, and setControlState is not reached.
            if (Property* property = namedProperty(viewOf(target), name)) {
                property->setValue(converted);
                return S_OK;
            }
            return setControlState(frame, *target, name, converted);
        },
        automation::readFileOptionsWord(options));
}

HRESULT ComApplication::GetProperties(const AVariant& options, AVariant* result)
{
    return onFrame([&](AppMainFrame&) {
        txcore::AppView* view = viewOf(automation::automationTargetOr(options, nullptr));
        if (!view || !result)
            return E_INVALIDARG;
        const std::shared_ptr<PropertyModel> model = propertiesOf(view);
        // A view without a property model yields an empty JSON object, so clients can parse the
        // answer in either case; only a missing view or result is an error.
        const std::string json = model ? automation::viewPropertiesJson(*model) : std::string("{}");
        *result = AVariant::ofBstr(String::fromUtf8(json));
        return S_OK;
    });
}

HRESULT ComApplication::SetProperties(const AVariant& options, const AVariant& props)
{
    return onFrame([&](AppMainFrame&) {
        txcore::AppView* view = viewOf(automation::automationTargetOr(options, nullptr));
        if (!view)
            return E_INVALIDARG;
        const std::shared_ptr<PropertyModel> model = propertiesOf(view);
        // A view without properties has nothing to set, which counts as success.
        if (!model)
            return S_OK;
        // Walks the view's properties and looks each one up in props, not the other way round. A
        // name in props that the view does not have is therefore passed over without an error.
        automation::forEachViewProperty(*model, [&](Property& property) {
            korr::Variant value;
            if (!automation::readValueOption(props, property.id().wc_str(), value))
                return;
            // A null or empty value leaves the property as it is: with A given as 5 and B as null,
            // A is set and B keeps its value.
            if (value.isEmpty() || value.isNull())
                return;
            property.setValue(value);
        });
        return S_OK;
    });
}

} // namespace korr
