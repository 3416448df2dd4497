#include "gui/controls/ColourPicker.h"

#include "core/foundation/ui/ColourScheme.h"
#include "core/foundation/ui/ColourText.h"
#include "gui/controls/AutoCompleteHandler.h"
#include "gui/controls/ColourGridCellRenderers.h"
#include "gui/controls/ColourModels.h"
#include "gui/controls/ComboSearch.h"
#include "gui/controls/PickerKeys.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/ScreenMetrics.h"
#include "gui/widgets/TextEdit.h"

#include <wx/dc.h>
#include <wx/pen.h>
#include <wx/sizer.h>
#include <wx/tooltip.h>

namespace korr::gui::wx {

namespace {

// The System group's "Window" entry.
constexpr int kWindowColourIndex = 5;

} // namespace

wxSize& ColourPicker::lastDialogSize()
{
    static wxSize size(-1, -1);
    return size;
}

ColourPicker::ColourPicker(wxWindow* parent, long style) : Panel(parent, style | wxTAB_TRAVERSAL)
{
    setTrackFocus();
    setFocusWithin();
    setBackgroundSmartColour(SmartColour(kWindowColourIndex));

    model_ = RCPtr<ColourModel>(new ColourModel());
    completionModel_ = RCPtr<ColourModelAutoComplete>(new ColourModelAutoComplete());
    swatch_ = new Panel(this, wxBORDER_NONE);
    swatch_->setPaintCallback(&ColourPicker::paintSwatch, this);
    edit_ = new TextEdit(this, String(), wxWANTS_CHARS | wxBORDER_NONE);
    button_ = new Button(this, String("..."), wxBU_EXACTFIT);

    const int h = guiFontLineHeight();
    swatch_->SetMinSize(wxSize(h + 2, h + 2));
    swatch_->SetSize(wxSize(h + 2, h + 2));
    button_->SetMinSize(wxSize(h + 2, h + 2));
    button_->SetSize(wxSize(h + 2, h + 2));
    edit_->SetMinSize(wxSize(wxDefaultCoord, h + 2));

    layoutControl();

    renderer_ = RCPtr<ColourGridCellRenderer>(new ColourGridCellRenderer(&colourCompletionCellInfo));
    completion_ = std::make_unique<AutoCompleteHandler>(edit_, this);
    completion_->setModel(RCPtr<Model>(completionModel_));
    completion_->setCellRenderer(renderer_.get());
    completion_->setSkipFilter(
        [this](const ModelIndex& index) { return skipsCompletionRow(index); });

    button_->clicked.connect(this, [this] { openDialog(); });
    edit_->editingFinished.connect(this, [this] { onEditingFinished(); });
    edit_->textEdited.connect(this, [this] { onTextEdited(); });
    completion_->accepted.connect(
        this, [this](const ModelIndex& index) { onCompletionChosen(index); });
    edit_->Bind(wxEVT_KEY_DOWN, &ColourPicker::onKey, this);
    Bind(wxEVT_KEY_DOWN, &ColourPicker::onKey, this);
    edit_->Bind(wxEVT_MOUSEWHEEL, &ColourPicker::onWheel, this);

    colour_.addObserver(this);
    SetSize(wxSize(10 * (h + 6), h + 6));
}

ColourPicker::~ColourPicker()
{
    colour_.removeObserver(this);
    // The handler's list holds the renderer and a filter over this picker.
    completion_.reset();
}

void ColourPicker::layoutControl()
{
    // The children leave the old sizer before a new one takes them.
    SetSizer(nullptr, true);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    if (showText_) {
        sizer->Add(swatch_, 0, wxALL | wxEXPAND, 1);
        sizer->Add(edit_, 1, wxTOP | wxRIGHT | wxEXPAND, 1);
    } else {
        edit_->Hide();
        sizer->Add(swatch_, 1, wxALL | wxEXPAND, 1);
    }
    sizer->Add(button_, 0, wxEXPAND, 0);
    SetSizer(sizer);
    Layout();
    Refresh();
}

void ColourPicker::setText(const String& text)
{
    edit_->setText(text);
}

void ColourPicker::refreshText()
{
    String text;
    if (colour_.isSet())
        text = literalText_ ? colourHexText(colour_.colour()) : colour_.name();
    setText(text);
}

void ColourPicker::setColour(const SmartColour& value)
{
    SmartColour copy(value);
    if (!copy.source()) {
        // The unset source answers "none".
        IColourSource* named = namedColourFor(copy.colour());
        if (named && named != &InvalidColourSource::instance())
            copy.setSource(named);
    }
    if (copy == colour_) {
        refreshText();
        Refresh();
        swatch_->Refresh();
        return;
    }
    colour_ = copy;
    model_->addRecent(colour_);
    refreshText();
    Refresh();
    swatch_->Refresh();
    colourChanged.emit(colour_);
}

void ColourPicker::setColourAndDefault(const SmartColour& value)
{
    GuardedPtr<ColourPicker> self(this);
    setColour(value);
    if (!self)
        return;
    adoptDefault(colour_, value);
    edit_->SelectAll();
}

void ColourPicker::hideText()
{
    if (!showText_)
        return;
    showText_ = false;
    layoutControl();
}

void ColourPicker::setHint(const String& text)
{
    edit_->SetHint(text);
}

void ColourPicker::setMultipleValues(bool on)
{
    setHint(on ? multipleValuesText() : String());
}

void ColourPicker::setLiteralText(bool on)
{
    literalText_ = on;
    refreshText();
}

wxBrush ColourPicker::swatchBrush() const
{
    if (!colour_.isSet())
        return *wxTRANSPARENT_BRUSH;
    return wxBrush(colour_.toWxColour(), wxBRUSHSTYLE_SOLID);
}

void ColourPicker::paintSwatch(void* data, wxDC& dc)
{
    auto* picker = static_cast<ColourPicker*>(data);
    dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(picker->swatchBrush());
    dc.DrawRectangle(wxPoint(0, 0), picker->swatch_->GetClientSize());
}

bool ColourPicker::skipsCompletionRow(const ModelIndex& index) const
{
    int inner = 0;
    const ColourModelGroup* group = completionModel_->locate(index.row(), inner);
    return !group || group->isRecent();
}

void ColourPicker::onEditingFinished()
{
    SmartColour parsed;
    // A text that reads as nothing leaves `parsed` unset.
    parsed.parse(edit_->text());
    setColour(parsed);
}

void ColourPicker::onTextEdited()
{
    const long caret = edit_->GetInsertionPoint();
    GuardedPtr<ColourPicker> self(this);
    completion_->show(edit_->text(), GetScreenRect());
    if (!self)
        return;
    edit_->SetFocus();
    edit_->SetInsertionPoint(caret);
}

void ColourPicker::onCompletionChosen(const ModelIndex& index)
{
    const SmartColour chosen = completionModel_->colourAt(index);
    if (chosen.isSet())
        setColour(chosen);
}

void ColourPicker::onKey(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (key == WXK_ESCAPE) {
        GuardedPtr<ColourPicker> self(this);
        completion_->hide();
        const SmartColour current(colour_);
        setColour(current);
        if (self)
            edit_->SelectAll();
        return;
    }
    if (completion_->isShown()) {
        completion_->onKeyDown(event);
        return;
    }
    if (pickerKeyOpensDialog(event, tabNavigation_))
        openDialog();
}

void ColourPicker::onWheel(wxMouseEvent& event)
{
    const int delta = event.GetWheelDelta() > 0 ? event.GetWheelDelta() : 120;
    const int steps = wheelSteps(wheelSum_, event.GetWheelRotation(), delta);
    if (steps != 0 && completion_->isShown())
        completion_->moveSelection(-steps);
}

void ColourPicker::openDialog()
{
    // A copy of the runner: the dialog may end guards while it runs.
    const DialogRunner runner = DialogRunnerHook::get();
    if (!runner)
        return;
    // A copy, so that the dialog's "Reset to Default" has the default too.
    DialogRequest request{this,
                          dialogTitle_.empty() ? translate(String("Pick Colour")) : dialogTitle_,
                          colour_, lastDialogSize()};
    GuardedPtr<ColourPicker> self(this);
    const int result = runner(request);
    if (!self || result != wxID_OK)
        return;
    setColour(request.colour);
    lastDialogSize() = request.size;
}

void ColourPicker::onColourChanged(IColourSource* source)
{
    Panel::onColourChanged(source);
    Refresh();
    if (swatch_)
        swatch_->Refresh();
}

void ColourPicker::DoSetToolTip(wxToolTip* tip)
{
    const wxString text = tip ? tip->GetTip() : wxString();
    Panel::DoSetToolTip(tip);
    if (edit_)
        edit_->SetToolTip(text);
    if (swatch_)
        swatch_->SetToolTip(text);
}

} // namespace korr::gui::wx
