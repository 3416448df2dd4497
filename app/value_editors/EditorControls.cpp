/*
 * Adapts the toolkit's widgets to the editor interfaces that properties work with. A factory call
 * creates a widget and an adapter around it, and the adapter deletes itself at the widget's
 * destroy event. Values go in through the interface's setters and come out through its signals
 * when the widget reports what the user did. Setters raise the setting_ flag where their own
 * change could be reported back, and the handlers that test it stay silent meanwhile.
 * destroyEditor() removes a widget later, from a posted message, and the adapter follows it.
 */
#include "app/value_editors/EditorControls.h"

#include "core/runtime/threads/MessageDelegate.h"
#include "gui/controls/ComboBox.h"
#include "gui/widgets/AbstractFileBrowseEdit.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/DirBrowseEdit.h"
#include "gui/widgets/DoubleEdit.h"
#include "gui/widgets/DoubleValidator.h"
#include "gui/widgets/EditValue.h"
#include "gui/widgets/IntEdit.h"
#include "gui/widgets/IntValidator.h"
#include "gui/widgets/SpinBox.h"
#include "gui/widgets/SpinKnobEdit.h"
#include "gui/widgets/TextEdit.h"
#include "gui/widgets/UIntEdit.h"
#include "gui/widgets/UIntEditWithHexOption.h"
#include "gui/widgets/UIntValidator.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <wx/weakref.h>

namespace korr {

namespace {

// A control that goes when its window goes.
template <class Interface>
class WindowBound : public Interface
{
public:
    wxWindow* window() override { return window_; }

protected:
    // From here on the adapter owns itself. It has to be made with new, since the handler below
    // deletes it, and a pointer to it must not be used once the window has been destroyed.
    explicit WindowBound(wxWindow* window) : window_(window)
    {
        // The event is skipped before the delete so that other handlers still see it, and nothing
        // of the adapter is touched afterwards.
        window->Bind(wxEVT_DESTROY, [this, window](wxWindowDestroyEvent& event) {
            event.Skip();
            // The event travels up from destroyed children too.
            if (event.GetEventObject() == window)
                delete this;
        });
    }

    // Set while code (not the user) changes the window, so that its own
    // reports are not passed on as the user's.
    bool setting_ = false;

    // Raises the flag for one scope and puts back the value it found, not simply false. A setter
    // called from inside another one therefore leaves the flag up until the outer one has
    // finished.
    struct Setting
    {
        explicit Setting(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
        ~Setting() { flag_ = old_; }
        bool& flag_;
        bool old_;
    };

private:
    wxWindow* window_;
};

class ComboControl final : public WindowBound<ui::ComboBoxEditor>
{
public:
    // The public constructor creates the widget and hands it to the private one, because the base
    // class and the member both need the same pointer. Other controls below are built in the same
    // two steps.
    ComboControl(wxWindow* parent, int style)
        : ComboControl(new gui::wx::ComboBox(parent, style | wxCB_READONLY))
    {}

    void setItems(const std::vector<String>& texts) override
    {
        Setting code(setting_);
        combo_->clear();
        combo_->append(texts);
    }
    void setSelection(int index) override
    {
        Setting code(setting_);
        combo_->setSelection(index);
    }
    int selection() const override { return combo_->selection(); }
    void setMultipleValues() override
    {
        Setting code(setting_);
        combo_->setSelection(-1);
        combo_->setHint(translate("{Multiple}"));
    }

private:
    explicit ComboControl(gui::wx::ComboBox* combo) : WindowBound(combo), combo_(combo)
    {
        combo_->selectionChanged.connect(this, [this](int index) {
            // A cleared selection arrives as a negative index and is not a choice, so only 0 and
            // up are passed on.
            if (!setting_ && index >= 0)
                selected(index);
        });
    }

    gui::wx::ComboBox* combo_;
};

class CheckControl final : public WindowBound<ui::CheckBoxEditor>
{
public:
    // The third state is there for code to show Undetermined. wxWidgets lets the user click into
    // it only with wxCHK_ALLOW_3RD_STATE_FOR_USER, which is not added here, so it takes a caller's
    // style to allow that.
    CheckControl(wxWindow* parent, int style)
        : CheckControl(new gui::wx::CheckBox(parent, String(), style | wxCHK_3STATE))
    {}

    void setLabel(const String& label) override { box_->SetLabel(label); }
    void setState(int state) override
    {
        Setting code(setting_);
        const wxCheckBoxState shown = state == Checked        ? wxCHK_CHECKED
                                      : state == Undetermined ? wxCHK_UNDETERMINED
                                                              : wxCHK_UNCHECKED;
        box_->Set3StateValue(shown);
    }
    int state() const override
    {
        switch (box_->Get3StateValue()) {
        case wxCHK_CHECKED:
            return Checked;
        case wxCHK_UNDETERMINED:
            return Undetermined;
        default:
            return Unchecked;
        }
    }

private:
    explicit CheckControl(gui::wx::CheckBox* box) : WindowBound(box), box_(box)
    {
        box_->toggled.connect(this, [this](bool checked) {
            if (!setting_)
                clicked(checked);
        });
    }

    gui::wx::CheckBox* box_;
};

// The text field of text and number editors: what the user commits (Enter
// or leaving a changed field) is reported.
template <class Interface>
class FieldControl : public WindowBound<Interface>
{
    using Base = WindowBound<Interface>;

public:
    void setText(const String& text) override
    {
        typename Base::Setting code(this->setting_);
        edit_->setText(text);
    }
    String text() const override { return edit_->text(); }
    void setMultipleValues() override
    {
        typename Base::Setting code(this->setting_);
        edit_->setMultipleValues();
    }

protected:
    explicit FieldControl(gui::wx::TextEdit* edit) : Base(edit), edit_(edit)
    {
        edit_->editingFinished.connect(this, [this](const String& text) {
            if (!this->setting_)
                this->committed(text);
        });
    }

    gui::wx::TextEdit* edit_;
};

class TextControl final : public FieldControl<ui::TextEditor>
{
public:
    // Without wxTE_PROCESS_ENTER wxWidgets sends no text-enter event, and Enter may press the
    // dialog's default button instead of committing the text.
    TextControl(wxWindow* parent, int style)
        : FieldControl(new gui::wx::TextEdit(parent, String(), style | wxTE_PROCESS_ENTER))
    {}
};

// Reals in the toolkit's real edit (its validator takes numbers only),
// other numbers in a text edit. The property parses what is committed.
class NumberControl final : public FieldControl<ui::NumberEditor>
{
public:
    NumberControl(wxWindow* parent, int style, Kind kind)
        : FieldControl(kind == Real
                           ? new gui::wx::DoubleEdit(parent, style | wxTE_PROCESS_ENTER)
                           : new gui::wx::TextEdit(parent, String(), style | wxTE_PROCESS_ENTER)),
          kind_(kind)
    {
        // Borderless in a grid cell: the text lines up with the cell's.
        edit_->updateMargins();
    }

    // Kinds other than Real show a whole number, rounded with halves away from zero: 2.5 becomes
    // "3" and -2.5 becomes "-3". NaN and the infinities have no whole-number form, and llround()
    // gives no defined result for them, so they go through toString(). The flag is raised inside
    // setText().
    void setNumber(double value) override
    {
        if (kind_ == Real || !std::isfinite(value))
            setText(toString(value));
        else
            setText(String(std::to_string(std::llround(value)).c_str()));
    }
    void setRealFormat(int decimals, bool emptyIsNaN) override
    {
        // Only the real edit has this format; for the other kinds the cast gives null and the call
        // changes nothing.
        auto* edit = dynamic_cast<gui::wx::DoubleEdit*>(edit_);
        if (!edit)
            return;
        Setting code(setting_);
        edit->setRoundingDecimals(decimals);
        edit->setAllowEmpty(emptyIsNaN);
        // The edit and its validator each have their own setting for the empty text, so both are
        // given the same answer. A validator of another type is left alone.
        if (auto* validator = dynamic_cast<gui::wx::DoubleValidator*>(edit->validator().get()))
            validator->setAllowEmpty(emptyIsNaN);
    }

private:
    Kind kind_;
};

// Whole numbers: the toolkit's unsigned edit (hexadecimal digits in radix
// 16, decimal in any other), the unsigned edit with its "hex" check box, or
// the signed edit. The validators keep what is typed within the range.
class IntegerControl final : public WindowBound<ui::IntegerEditor>
{
public:
    IntegerControl(wxWindow* parent, int style, const Options& options)
        : IntegerControl(make(parent, style, options), options)
    {}

    void setValue(std::int64_t value) override
    {
        Setting code(setting_);
        if (signed_)
            signed_->setValue(value);
        else if (hex_)
            hex_->setValue(static_cast<std::uint64_t>(value));
        else
            unsigned_->setValue(static_cast<std::uint64_t>(value));
    }
    void setMultipleValues() override
    {
        Setting code(setting_);
        field()->setMultipleValues();
    }
    // Acts on the outer window, so with the hex option the check box is disabled together with the
    // field.
    void setEditable(bool editable) override { window()->Enable(editable); }

private:
    // make() fills window and exactly one of the edit pointers; the other two stay null. The rest
    // of the class picks its path by testing signed_, then hex_, with unsigned_ as what remains.
    struct Made
    {
        wxWindow* window;
        gui::wx::IntEdit* signedEdit = nullptr;
        gui::wx::UIntEdit* unsignedEdit = nullptr;
        gui::wx::UIntEditWithHexOption* hexEdit = nullptr;
    };

    static int editBase(int radix) { return radix == 16 ? 16 : 10; }

    // Static because it runs while the constructor's arguments are being put together, before
    // there is an object. A signed value wins over the hex option when both are set.
    static Made make(wxWindow* parent, int style, const Options& options)
    {
        Made made;
        if (options.isSigned) {
            made.signedEdit = new gui::wx::IntEdit(parent, 0, editBase(options.radix),
                                                   style | wxTE_PROCESS_ENTER);
            auto* validator = new gui::wx::IntValidator(editBase(options.radix));
            // Signed values are 32 bits at most.
            validator->setRange(static_cast<int>(std::max<std::int64_t>(options.minimum, INT_MIN)),
                                static_cast<int>(std::min<std::int64_t>(options.maximum, INT_MAX)));
            made.signedEdit->setValidator(RCPtr<gui::wx::Validator>(validator));
            made.window = made.signedEdit;
        } else if (options.hexOption) {
            made.hexEdit = new gui::wx::UIntEditWithHexOption(parent, 0, style);
            // This widget brings its own field and validator, so only the maximum is changed on
            // it. With a validator of another type no limit is set here, but the adapter still
            // drops values above the maximum.
            if (auto* validator =
                    dynamic_cast<gui::wx::UIntValidator*>(made.hexEdit->edit()->validator().get()))
                validator->setMaximum(static_cast<std::uint64_t>(options.maximum));
            made.window = made.hexEdit;
        } else {
            made.unsignedEdit = new gui::wx::UIntEdit(parent, 0, editBase(options.radix),
                                                      style | wxTE_PROCESS_ENTER);
            // The unsigned validator is given no minimum; report() enforces that. With a range of
            // 5 to 100, a typed 3 is within the validator's limit and yet is not reported.
            made.unsignedEdit->setValidator(RCPtr<gui::wx::Validator>(new gui::wx::UIntValidator(
                static_cast<std::uint64_t>(options.maximum), editBase(options.radix))));
            made.window = made.unsignedEdit;
        }
        return made;
    }

    IntegerControl(const Made& made, const Options& options)
        : WindowBound(made.window), signed_(made.signedEdit), unsigned_(made.unsignedEdit),
          hex_(made.hexEdit), minimum_(options.minimum), maximum_(options.maximum)
    {
        if (signed_) {
            signed_->valueChanged.connect(this, [this](std::int64_t v) { report(v); });
        } else {
            // The comparison is made unsigned and before the cast: with a maximum of 255, the
            // value 18446744073709551615 is dropped here rather than turned into -1.
            auto onValue = [this](std::uint64_t v) {
                if (v <= static_cast<std::uint64_t>(maximum_))
                    report(static_cast<std::int64_t>(v));
            };
            if (hex_)
                hex_->valueChanged.connect(this, onValue);
            else
                unsigned_->valueChanged.connect(this, onValue);
        }
        gui::wx::TextEdit* text = field();
        // Borderless in a grid cell: the text lines up with the cell's.
        text->updateMargins();
        text->SelectAll();
    }

    gui::wx::TextEdit* field() const
    {
        if (signed_)
            return signed_;
        if (hex_)
            return hex_->edit();
        return unsigned_;
    }

    // The last check before the signal. Values outside minimum_ to maximum_, both ends included,
    // are dropped without a message, so the property is not told about them.
    void report(std::int64_t value)
    {
        if (!setting_ && value >= minimum_ && value <= maximum_)
            changed(value);
    }

    gui::wx::IntEdit* signed_;
    gui::wx::UIntEdit* unsigned_;
    gui::wx::UIntEditWithHexOption* hex_;
    std::int64_t minimum_;
    std::int64_t maximum_;
};

// The knob's view of a KnobTarget.
class KnobTargetValue final : public gui::wx::EditValue
{
public:
    // Shares ownership of the target, which therefore lives as long as the knob holds this mapper.
    // It keeps no copy of the value: what the knob reads is what the target has at that moment.
    explicit KnobTargetValue(RCPtr<ui::KnobTarget> target) : target_(std::move(target)) {}

    void setText(const String& text) override { target_->setText(text); }
    void setPosition(double position) override { target_->setPosition(position); }
    void setValue(double value) override { target_->setValue(value); }
    String text() const override { return target_->text(); }
    double position() const override { return target_->position(); }
    double value() const override { return target_->value(); }
    void step(int n) override { target_->step(n); }

private:
    RCPtr<ui::KnobTarget> target_;
};

class KnobControl final : public WindowBound<ui::KnobEditor>
{
public:
    KnobControl(wxWindow* parent, int style) : KnobControl(new gui::wx::SpinKnobEdit(parent, style))
    {}

    // The second number is the width of the range, not its upper end: a knob from 10 to 50 is set
    // with 10 and 40.
    void setRange(double lowest, double span) override
    {
        knob_->setOffset(lowest);
        knob_->setScale(span);
    }
    void setValue(double value) override
    {
        Setting code(setting_);
        // The target holds the value already: show it.
        if (knob_->mapper())
            knob_->refreshFromMapper();
        else
            knob_->setValue(value);
    }
    void setText(const String& text) override
    {
        Setting code(setting_);
        knob_->setText(text);
    }
    // Only the field shows it: the target is not given the empty text.
    void setMultipleValues() override
    {
        Setting code(setting_);
        knob_->field()->setMultipleValues();
    }
    void setTarget(RCPtr<ui::KnobTarget> target) override
    {
        Setting code(setting_);
        if (!target) {
            // Removing the target leaves the validator in place; from then on setValue() writes to
            // the knob itself.
            knob_->setMapper(nullptr);
            return;
        }
        knob_->setValidator(RCPtr<gui::wx::Validator>(new gui::wx::DoubleValidator()));
        knob_->setMapper(RCPtr<gui::wx::EditValue>(new KnobTargetValue(std::move(target))));
    }

private:
    explicit KnobControl(gui::wx::SpinKnobEdit* knob) : WindowBound(knob), knob_(knob)
    {
        knob_->valueChanged.connect(this, [this](double value) {
            if (!setting_)
                changed(value);
        });
    }

    gui::wx::SpinKnobEdit* knob_;
};

class SpinControl final : public WindowBound<ui::SpinBoxEditor>
{
public:
    SpinControl(wxWindow* parent, int style, int minimum, int maximum)
        : SpinControl(new gui::wx::SpinBox(parent, minimum, maximum, minimum, style))
    {}

    void setValue(int value) override
    {
        Setting code(setting_);
        spin_->setValue(value);
    }
    // An empty text (the edited objects differ) empties the edit with the
    // hint "?" and keeps the value: the spin box would read the text as a
    // number, and its validator takes digits only.
    void setText(const String& text) override
    {
        Setting code(setting_);
        if (text.empty()) {
            spin_->edit()->clearValue();
            spin_->edit()->SetHint(wxString("?"));
        } else {
            spin_->setText(text);
        }
    }

private:
    explicit SpinControl(gui::wx::SpinBox* spin) : WindowBound(spin), spin_(spin)
    {
        spin_->valueChanged.connect(this, [this](int value) {
            if (!setting_)
                changed(value);
        });
    }

    gui::wx::SpinBox* spin_;
};

const wchar_t* const kBrowseLabel = L"...";

class FileControl final : public WindowBound<ui::FileBrowseEditor>
{
public:
    FileControl(wxWindow* parent, const Options& options)
        : FileControl(new gui::wx::FileBrowseEdit(parent, String(kBrowseLabel)), options)
    {}

    void setText(const String& text) override { edit_->setFileName(text); }
    String text() const override { return edit_->value(); }

private:
    FileControl(gui::wx::FileBrowseEdit* edit, const Options& options)
        : WindowBound(edit), edit_(edit)
    {
        edit_->setMessage(options.title);
        edit_->setDirectory(options.defaultPath);
        if (!options.filter.empty())
            edit_->setWildcard(options.filter);
        edit_->setStyle(options.flags);
        edit_->changed.connect(this, [this](const String& path) { committed(path); });
    }

    gui::wx::FileBrowseEdit* edit_;
};

class FolderControl final : public WindowBound<ui::FileBrowseEditor>
{
public:
    FolderControl(wxWindow* parent, const Options& options)
        : FolderControl(new gui::wx::DirBrowseEdit(parent, String(kBrowseLabel)), options)
    {}

    void setText(const String& text) override
    {
        Setting code(setting_);
        edit_->setValue(text);
    }
    String text() const override { return edit_->text(); }

private:
    FolderControl(gui::wx::DirBrowseEdit* edit, const Options& options)
        : WindowBound(edit), edit_(edit)
    {
        edit_->setMessage(options.title);
        edit_->setDefaultPath(options.defaultPath);
        edit_->setStyle(options.flags);
        // Listens to the inner text field, so a typed folder counts once it is committed, not at
        // every key.
        edit_->textEdit()->editingFinished.connect(this, [this](const String& text) {
            if (!setting_)
                committed(text);
        });
    }

    gui::wx::DirBrowseEdit* edit_;
};

} // namespace

// The caller gets a pointer it must not delete: the adapter goes with its window, which the parent
// destroys as its child. Without a parent nothing is created and the result is null, as in the
// other create functions.
ui::ComboBoxEditor* ToolkitEditorControls::createComboBox(wxWindow* parent, int style)
{
    return parent ? new ComboControl(parent, style) : nullptr;
}

ui::CheckBoxEditor* ToolkitEditorControls::createCheckBox(wxWindow* parent, int style)
{
    return parent ? new CheckControl(parent, style) : nullptr;
}

ui::TextEditor* ToolkitEditorControls::createTextEdit(wxWindow* parent, int style)
{
    return parent ? new TextControl(parent, style) : nullptr;
}

ui::NumberEditor* ToolkitEditorControls::createNumberEdit(wxWindow* parent, int style,
                                                          ui::NumberEditor::Kind kind)
{
    return parent ? new NumberControl(parent, style, kind) : nullptr;
}

ui::IntegerEditor*
ToolkitEditorControls::createIntegerEdit(wxWindow* parent, int style,
                                         const ui::IntegerEditor::Options& options)
{
    return parent ? new IntegerControl(parent, style, options) : nullptr;
}

ui::KnobEditor* ToolkitEditorControls::createKnobEdit(wxWindow* parent, int style)
{
    return parent ? new KnobControl(parent, style) : nullptr;
}

ui::SpinBoxEditor* ToolkitEditorControls::createSpinBox(wxWindow* parent, int style, int minimum,
                                                        int maximum)
{
    return parent ? new SpinControl(parent, style, minimum, maximum) : nullptr;
}

// The style argument is unnamed and unused, because these fields take their style from
// options.flags. options.folder picks between the two adapters, which share one interface.
ui::FileBrowseEditor*
ToolkitEditorControls::createFileBrowseEdit(wxWindow* parent, int,
                                            const ui::FileBrowseEditor::Options& options)
{
    if (!parent)
        return nullptr;
    if (options.folder)
        return new FolderControl(parent, options);
    return new FileControl(parent, options);
}

void ToolkitEditorControls::destroyEditor(wxWindow* editor)
{
    if (!editor)
        return;
    // The editor may be closing from one of its own handlers: it goes once
    // that handling is done, out of sight now.
    editor->Hide();
    // The parent may destroy the window before the message is handled. The weak reference is then
    // null and the message does nothing; otherwise Destroy() leads to the destroy event that also
    // deletes the adapter.
    wxWeakRef<wxWindow> target(editor);
    MessageDelegateServer::instance().post(makeMessageDelegate([target] {
        if (target)
            target->Destroy();
    }));
}

} // namespace korr
