/*
 * Builds and runs a tool bar that mirrors the view behind it: clicks and menu choices go to the
 * view through IToolBarView, and icons, check marks and the value mode list are read back from it.
 * The constructor only binds events; buildTools has to be called to add the tools, and it ends
 * with the first refresh. onTool and onDropDown turn wx events into clickTool and
 * makeDropDownMenu, which other code can also call directly. The member offered_ ties the rows of
 * the value mode choice to modes, so the two are refilled together.
 */
#include "app/object_views/MetaModelViewToolBar.h"

#include "app/object_views/SelectRangePopup.h"
#include "app/settings/UserSettings.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/graphics/SystemColours.h"

#include <wx/aui/auibar.h>
#include <wx/choice.h>
#include <wx/control.h>
#include <wx/dcmemory.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace korr {

namespace {

// The 0.5 rounds to the nearest percent, since the cast cuts off the fraction. Without a window
// the answer is 100, which means no scaling.
int dpiPercent(const wxWindow* window)
{
    return window ? int(window->GetDPIScaleFactor() * 100.0 + 0.5) : 100;
}

// Multiplies before dividing, so the fraction is lost only at the end: 141 at 125 percent is 17625
// / 100 = 176.
int scaled(const wxWindow* window, int width)
{
    return dpiPercent(window) * width / 100;
}

} // namespace

wxBitmap toolBarBitmap(const char* name, const wxWindow* window)
{
    wxBitmap bitmap = gui::wx::loadIcon(name).bitmap(window);
    if (bitmap.IsOk())
        return bitmap;
    // A stand-in: a framed square with the first letter of the name, in
    // the tool bar's own colours (button face, shadow and text), so that it
    // reads in either theme.
    const int size = scaled(window, 16);
    wxBitmap drawn(size, size);
    wxMemoryDC dc(drawn);
    dc.SetBackground(wxBrush(gui::wx::systemColour(15)));
    dc.Clear();
    dc.SetPen(wxPen(gui::wx::systemColour(16)));
    dc.SetBrush(wxBrush(gui::wx::systemColour(15)));
    dc.DrawRectangle(1, 1, size - 2, size - 2);
    wxFont font(wxFontInfo(size * 0.45).Bold());
    dc.SetFont(font);
    const wxString letter = wxString(name).Left(1).Upper();
    const wxSize text = dc.GetTextExtent(letter);
    dc.SetTextForeground(gui::wx::systemColour(18));
    dc.DrawText(letter, (size - text.x) / 2, (size - text.y) / 2);
    // Frees the bitmap from the dc before it is returned; wx does not allow a bitmap still
    // selected there to be used elsewhere.
    dc.SelectObject(wxNullBitmap);
    return drawn;
}

MetaModelViewToolBar::MetaModelViewToolBar(wxWindow* parent, IToolBarView* view)
    : gui::wx::AuiToolBar(parent, wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_HORZ_LAYOUT), view_(view)
{
    Bind(wxEVT_TOOL, &MetaModelViewToolBar::onTool, this);
    Bind(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, &MetaModelViewToolBar::onDropDown, this);
}

MetaModelViewToolBar::~MetaModelViewToolBar()
{
    if (SelectRangePopup* popup = popup_.get())
        popup->Destroy();
}

// Wraps label and choice in one control, which AddControl can then place as a single item. The new
// choice comes back through the reference, so buildTools passes the member to fill.
wxControl* MetaModelViewToolBar::makeHost(const String& label, const String& tip, wxChoice*& choice)
{
    auto* host = new wxControl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE,
                               wxDefaultValidator, "control");
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    auto* text = new wxStaticText(host, wxID_ANY, label);
    choice = new wxChoice(host, wxID_ANY);
    choice->SetMinSize(wxSize(scaled(this, 120), -1));
    sizer->Add(text, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    sizer->Add(choice, 1, wxALIGN_CENTER_VERTICAL);
    host->SetSizer(sizer);
    const wxSize best = host->GetBestSize();
    // 141 is a lower limit: a long translated label makes best.x larger, and the host widens with
    // it.
    host->SetMinSize(wxSize(std::max(scaled(this, 141), best.x), best.y));
    host->SetToolTip(tip);
    text->SetToolTip(tip);
    choice->SetToolTip(tip);
    return host;
}

void MetaModelViewToolBar::buildTools()
{
    if (built_)
        return;
    // Set first because refreshTools, called at the end, returns at once while built_ is false. A
    // second call stops above, so no tool is added twice.
    built_ = true;
    AddTool(FollowTool, translate("Follow ECU"), toolBarBitmap("follow-off.png", this),
            translate("Follow ECU"));
    SetToolDropDown(FollowTool, true);
    AddTool(SoftRangeTool, translate("Soft Selection Range"),
            toolBarBitmap("soft-select.png", this), translate("Soft Selection Range"));
    AddTool(TrailsTool, translate("Trails"), toolBarBitmap("trails.png", this),
            translate("Trails"));
    SetToolDropDown(TrailsTool, true);
    if (view_ && view_->toolHasRotateMode()) {
        AddSeparator();
        // One of the two is down (check tools set by the view's mode).
        AddTool(SelectionModeTool, translate("Selection Mode"),
                toolBarBitmap("select-mode.png", this), translate("Selection Mode"), wxITEM_CHECK);
        AddTool(RotationModeTool, translate("Rotation Mode"),
                toolBarBitmap("rotate-mode.png", this), translate("Rotation Mode"), wxITEM_CHECK);
    }
    AddSeparator();
    overlayHost_ = makeHost(translate("Overlay"), translate("Colour Overlay"), overlay_);
    overlay_->Append(translate("Select Colour Overlay Object"));
    overlay_->SetSelection(0);
    // Colour overlays come with the overlay objects of the session.
    overlay_->Enable(false);
    AddControl(overlayHost_, translate("Overlay"));
    valueModeHost_ = makeHost(translate("View"), translate("View (value mode)"), valueModes_);
    // Rows are indexes into offered_; the check drops wxNOT_FOUND, which is -1. Filling the choice
    // from code sends no wxEVT_CHOICE, so refreshValueModes does not come back through here.
    valueModes_->Bind(wxEVT_CHOICE, [this](wxCommandEvent& event) {
        const int at = event.GetSelection();
        if (at >= 0 && std::size_t(at) < offered_.size())
            onValueMode(offered_[std::size_t(at)]);
    });
    AddControl(valueModeHost_, translate("View"));
    Realize();
    refreshValueModes();
    refreshTools();
}

void MetaModelViewToolBar::refreshTools()
{
    if (!built_ || !view_)
        return;
    const FollowMode mode = view_->toolFollowMode();
    followIcon_ = mode == FollowMode::Hard   ? "follow-hard.png"
                  : mode == FollowMode::Soft ? "follow-soft.png"
                                             : "follow-off.png";
    SetToolBitmap(FollowTool, toolBarBitmap(followIcon_, this));
    trailsHighlighted_ = view_->toolTrailsShown();
    gui::wx::Icon trails = gui::wx::loadIcon("trails.png");
    wxBitmap trailsBitmap = toolBarBitmap("trails.png", this);
    if (trailsHighlighted_ && trails.bitmap(this).IsOk())
        trailsBitmap = trails.highlighted().bitmap(this);
    SetToolBitmap(TrailsTool, trailsBitmap);
    ToggleTool(TrailsTool, trailsHighlighted_);
    if (FindTool(RotationModeTool)) {
        const bool rotate = view_->toolRotateMode();
        // wx flips a check tool itself on a click, so clicking the one already down would leave
        // both up. Setting both from the view leaves exactly one down.
        ToggleTool(SelectionModeTool, !rotate);
        ToggleTool(RotationModeTool, rotate);
    }
    Refresh();
}

void MetaModelViewToolBar::refreshValueModes()
{
    if (!valueModes_)
        return;
    AbstractMetaObjectModelProxy* proxy = view_ ? view_->toolProxy() : nullptr;
    // No proxy and an empty answer both end as the single Value mode, so row 0 always exists for
    // SetSelection.
    offered_ = proxy ? proxy->availableValueModes() : std::vector<ValueMode>{ValueMode::Value};
    if (offered_.empty())
        offered_.push_back(ValueMode::Value);
    valueModes_->Clear();
    int current = 0;
    for (std::size_t i = 0; i < offered_.size(); ++i) {
        // The enum's number is the index here, so valueModeNames() has to keep the order of
        // ValueMode.
        valueModes_->Append(translate(String(valueModeNames()[std::size_t(offered_[i])])));
        if (proxy && offered_[i] == proxy->valueMode())
            current = int(i);
    }
    valueModes_->SetSelection(offered_.size() == 1 ? 0 : current);
    valueModes_->Enable(offered_.size() >= 2);
}

void MetaModelViewToolBar::onValueMode(ValueMode mode)
{
    AbstractMetaObjectModelProxy* proxy = view_ ? view_->toolProxy() : nullptr;
    if (proxy && proxy->valueMode() != mode)
        view_->setToolValueMode(mode);
    for (std::size_t i = 0; i < offered_.size(); ++i)
        if (offered_[i] == mode && valueModes_->GetSelection() != int(i))
            valueModes_->SetSelection(int(i));
}

SelectRangePopup* MetaModelViewToolBar::rangePopup() const
{
    return popup_.get();
}

// Needs a view, which clickTool has checked before it calls. An earlier pop-up is destroyed, so
// popup_ names just the newest.
SelectRangePopup* MetaModelViewToolBar::openRangePopup()
{
    if (SelectRangePopup* old = popup_.get())
        old->Destroy();
    auto* popup = new SelectRangePopup(this);
    popup_ = popup;
    // Set before rangeChanged is connected, so the starting value is not written back to the view.
    popup->setRange(view_->toolSoftRange());
    GuardedPtr<MetaModelViewToolBar> self(this);
    popup->rangeChanged.connect(this, [this, self](double range) {
        if (self && view_)
            view_->setToolSoftRange(range);
    });
    const wxRect tool = GetToolRect(SoftRangeTool);
    popup->Move(ClientToScreen(wxPoint(tool.GetLeft(), tool.GetBottom())));
    popup->Show();
    return popup;
}

void MetaModelViewToolBar::clickTool(int id)
{
    if (!view_)
        return;
    switch (id) {
    case FollowTool: {
        // The cycle needs FollowMode numbered Off 0, Hard 1, Soft 2: from Soft, (2 + 1) % 3 wraps
        // to 0, Off.
        const int next = (int(view_->toolFollowMode()) + 1) % 3;
        view_->setToolFollowMode(FollowMode(next));
        break;
    }
    case SoftRangeTool:
        openRangePopup();
        break;
    case TrailsTool:
        view_->setToolTrailMode(view_->toolTrailsShown() ? TrailMode::Disabled
                                                         : TrailMode::Enabled);
        break;
    case SelectionModeTool:
    case RotationModeTool:
        if (view_->toolHasRotateMode())
            view_->setToolRotateMode(id == RotationModeTool);
        break;
    default:
        return;
    }
    refreshTools();
}

// The caller owns the menu and must keep it while it is shown. Each action tests self first,
// because reading view_ goes through this and the tool bar may be gone by the time an item runs.
std::unique_ptr<gui::wx::MenuPopup> MetaModelViewToolBar::makeDropDownMenu(int id)
{
    GuardedPtr<MetaModelViewToolBar> self(this);
    if (id == FollowTool) {
        auto menu = std::make_unique<gui::wx::MenuPopup>(translate("Follow ECU"));
        const auto item = [&](const char* label, const char* icon, FollowMode mode) {
            menu->appendItemWithIcon(translate(label), gui::wx::loadIcon(icon), [this, self, mode] {
                if (self && view_) {
                    view_->setToolFollowMode(mode);
                    refreshTools();
                }
            });
        };
        item("Off [Manual Selection]", "follow-off.png", FollowMode::Off);
        item("Hard Selection", "follow-hard.png", FollowMode::Hard);
        item("Soft Selection", "follow-soft.png", FollowMode::Soft);
        return menu;
    }
    if (id == TrailsTool) {
        auto menu = std::make_unique<gui::wx::MenuPopup>(translate("Trails"));
        menu->appendItem(translate("Configure Trails..."), [this, self] {
            if (self && view_)
                view_->toolConfigureTrails();
        });
        menu->appendItem(translate("Reset Trails"), [this, self] {
            if (self && view_)
                view_->toolResetTrails();
        });
        menu->appendItem(translate("Toggle Trails"), [this, self] {
            if (self)
                clickTool(TrailsTool);
        });
        return menu;
    }
    return nullptr;
}

void MetaModelViewToolBar::onTool(wxCommandEvent& event)
{
    // wxEVT_TOOL is the same event type as wxEVT_MENU, so commands of menus shown on this window
    // arrive here too; ids that are not the bar's own are passed on.
    const int id = event.GetId();
    if (id == FollowTool || id == SoftRangeTool || id == TrailsTool || id == SelectionModeTool ||
        id == RotationModeTool)
        clickTool(id);
    else
        event.Skip();
}

void MetaModelViewToolBar::onDropDown(wxAuiToolBarEvent& event)
{
    const int id = event.GetId();
    // wx sends this event for a press on the tool's body as well; skipping it lets the ordinary
    // click go on to onTool.
    if (!event.IsDropDownClicked()) {
        event.Skip();
        return;
    }
    std::unique_ptr<gui::wx::MenuPopup> menu = makeDropDownMenu(id);
    if (!menu) {
        event.Skip();
        return;
    }
    const wxRect tool = GetToolRect(id);
    PopupMenu(menu.get(), wxPoint(tool.GetLeft(), tool.GetBottom()));
    // Configure Trails and Reset Trails do not refresh by themselves, so the bar is brought up to
    // date here, once the menu has closed.
    refreshTools();
}

} // namespace korr
