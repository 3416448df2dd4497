/*
 * Turns typing, keys, wheel turns and clicks on a text edit and a button into one smart gradient,
 * and shows it in a swatch and by name. A choice from the completion list or the dialog ends in
 * setGradient, which stores it, records it as recent, refreshes the control and emits the signal
 * last. Typed text feeds the completion list and never becomes a gradient by itself. The picker
 * observes its own gradient_ from construction to destruction, so a change inside the gradient
 * repaints the control without setGradient.
 */
#include "gui/controls/GradientPicker.h"

#include "gui/controls/AutoCompleteHandler.h"
#include "gui/controls/ComboSearch.h"
#include "gui/controls/GradientEditorDialog.h"
#include "gui/controls/PickerKeys.h"
#include "gui/graphics/DrawGradient.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/ScreenMetrics.h"
#include "gui/widgets/TextEdit.h"

#include <wx/dc.h>
#include <wx/settings.h>
#include <wx/sizer.h>

namespace korr::gui::wx {

wxSize& GradientPicker::lastDialogSize()
{
    static wxSize size(-1, -1);
    return size;
}

GradientPicker::GradientPicker(wxWindow* parent)
    : Panel(parent, wxWANTS_CHARS | wxBORDER_NONE), model_(new GradientModel),
      completionModel_(new GradientModelAutoComplete),
      renderer_(new GradientGridCellRenderer(gradientCompletionCellInfo))
{
    // The picker's "Custom..." entries open the gradient editor.
    installGradientEditorRunner();
    setBackgroundSmartColour(SmartColour(int(wxSYS_COLOUR_WINDOW)));

    const int h = guiFontLineHeight();
    swatch_ = new Panel(this);
    swatch_->setPaintCallback(&GradientPicker::paintSwatch, this);
    edit_ = new TextEdit(this, String(), wxWANTS_CHARS | wxBORDER_NONE);
    button_ = new Button(this, String("..."), wxBU_EXACTFIT | wxWANTS_CHARS);
    swatch_->SetMinSize(wxSize(h + 2, h + 2));
    swatch_->SetSize(wxSize(h + 2, h + 2));
    button_->SetMinSize(wxSize(h + 2, h + 2));
    button_->SetSize(wxSize(h + 2, h + 2));
    edit_->SetMinSize(wxSize(-1, h + 2));

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(swatch_, 0, wxALL | wxEXPAND, 2);
    row->Add(edit_, 1, wxTOP | wxRIGHT | wxEXPAND, 2);
    row->Add(button_, 0, wxEXPAND | wxALL, 2);
    SetSizer(row);

    completion_ = std::make_unique<AutoCompleteHandler>(edit_);
    completion_->setModel(completionModel_);
    completion_->setCellRenderer(renderer_.get());
    // The Recent rows repeat entries of the groups below them.
    completion_->setSkipFilter([this](const ModelIndex& index) {
        int inner = 0;
        const GradientModelGroup* group = completionModel_->locate(index.row(), inner);
        return !group || group->isRecent();
    });
    completion_->accepted.connect(this,
                                  [this](const ModelIndex& index) { onCompletionAccepted(index); });

    button_->clicked.connect(this, [this] { openDialog(); });
    edit_->editingFinished.connect(this, [this](const String&) { onEditingFinished(); });
    edit_->textEdited.connect(this, [this](const String& text) { onTextEdited(text); });
    // A key event goes to the window that has the focus and does not climb to its parent, so the
    // edit and the button need the handler as well as the picker.
    for (wxWindow* window : {static_cast<wxWindow*>(edit_), static_cast<wxWindow*>(button_),
                             static_cast<wxWindow*>(this)})
        window->Bind(wxEVT_KEY_DOWN, &GradientPicker::onKeyDown, this);

    edit_->Bind(wxEVT_MOUSEWHEEL, &GradientPicker::onWheel, this);

    gradient_.addObserver(this);
    // With a font line of 16 pixels this is 220 by 22: the swatch and the button are 18 high, with
    // a 2 pixel border above and below.
    SetSize(wxSize(10 * (h + 6), h + 6));
    refreshText();
}

GradientPicker::~GradientPicker()
{
    gradient_.removeObserver(this);
    // The child windows are destroyed later, by the base class, so the handler goes while the edit
    // it was built on still exists.
    completion_.reset();
}

void GradientPicker::setGradient(const SmartGradient& value)
{
    // An equal value still rewrites the text, which is how Escape throws away what was typed; it
    // adds no recent entry and emits nothing.
    if (value == gradient_) {
        refreshText();
        Refresh();
        return;
    }
    gradient_ = value;
    model_->addRecent(gradient_);
    refreshText();
    Refresh();
    gradientChanged(gradient_);
}

void GradientPicker::setGradientAndDefault(const SmartGradient& value)
{
    setGradient(value);
    // setGradient may have returned early for an equal value, so the default is taken over here in
    // both cases.
    adoptDefault(gradient_, value);
    edit_->SelectAll();
}

void GradientPicker::setText(const String& text)
{
    edit_->setText(text);
}

void GradientPicker::refreshText()
{
    setText(gradient_.name());
}

void GradientPicker::paintSwatch(void* self, wxDC& dc)
{
    auto* picker = static_cast<GradientPicker*>(self);
    const wxRect rect(wxPoint(0, 0), picker->swatch_->GetClientSize());
    if (!picker->gradient_.isSet()) {
        dc.SetPen(*wxBLACK_PEN);
        dc.SetBrush(*wxBLACK_BRUSH);
        dc.DrawRectangle(rect);
        return;
    }
    drawGradientSwatch(picker->gradient_.gradient(), *wxBLACK, dc, rect);
}

void GradientPicker::onEditingFinished()
{
    // Typed text names no gradient: it is put back as it is, and the
    // gradient stays.
    setText(edit_->text());
}

void GradientPicker::onTextEdited(const String& text)
{
    // The caret is read before the list opens and the focus is set, and put back afterwards, so
    // that typing goes on at the same place.
    const long insertion = edit_->GetInsertionPoint();
    completion_->show(text, GetScreenRect());
    edit_->SetFocus();
    edit_->SetInsertionPoint(insertion);
}

void GradientPicker::onCompletionAccepted(const ModelIndex& index)
{
    const SmartGradient chosen = completionModel_->gradientAt(index);
    if (chosen.isSet())
        setGradient(chosen);
}

void GradientPicker::onKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (key == WXK_ESCAPE) {
        GuardedPtr<GradientPicker> self(this);
        completion_->hide();
        const SmartGradient current(gradient_);
        setGradient(current);
        if (self)
            edit_->SelectAll();
        return;
    }
    if (completion_->isShown() && completion_->onKeyDown(event))
        return;
    if (pickerKeyOpensDialog(event, tabNavigation))
        openDialog();
}

void GradientPicker::onWheel(wxMouseEvent& event)
{
    // wheelSum_ carries part turns over to the next event: with a delta of 120, two rotations of
    // 60 make one step. A turn away from the user is positive, hence the minus sign to go up.
    const int steps = wheelSteps(wheelSum_, event.GetWheelRotation(), event.GetWheelDelta());
    if (steps != 0)
        completion_->moveSelection(-steps);
}

void GradientPicker::openDialog()
{
    // A copy of the runner: the dialog may end guards while it runs.
    const DialogRunner runner = DialogRunnerHook::get();
    if (!runner)
        return;
    const String title = dialogTitle.IsEmpty() ? translate(String("Pick Gradient")) : dialogTitle;
    // The dialog works on copies, so leaving it without OK keeps both the gradient and the
    // remembered size.
    SmartGradient chosen(gradient_);
    wxSize size = lastDialogSize();
    GuardedPtr<GradientPicker> self(this);
    const int result = runner(*this, title, chosen, size);
    // The picker may be destroyed while the dialog runs, so self is tested before any member is
    // used again.
    if (!self || result != wxID_OK)
        return;
    lastDialogSize() = size;
    setGradient(chosen);
}

void GradientPicker::onGradientChanged(IGradientSource*)
{
    Refresh();
    swatch_->Refresh();
}

void GradientPicker::onGradientSourceReplaced(IGradientSource*, IGradientSource*)
{
    Refresh();
}

void GradientPicker::onFocusChanged(wxWindow*, wxWindow*) {}

} // namespace korr::gui::wx
