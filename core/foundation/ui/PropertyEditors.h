#pragma once
// The editor controls that properties open for their values, as core code
// drives them.
//
// The controls themselves are windows of the GUI toolkit, which core code
// does not link. The toolkit implements these interfaces and installs a
// factory at start-up; windows travel as opaque pointers. Without a factory
// no editor is created (createEditor answers null).
//
// Every control reports the user's changes through its signal; the property
// connects its write path to it. A control is a guarded object, so code that
// keeps a pointer to it learns when its window was destroyed.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "platform/hooks/GlobalHook.h"

#include <cstdint>
#include <vector>

class wxWindow;

namespace korr::ui {

// Window styles of editors: no border inside a grid cell, the themed border
// anywhere else (the GUI library's style bits).
inline constexpr int kEditorStyleInCell = 0x200000;
inline constexpr int kEditorStyleThemed = 0x10000000;

class EditorControl : public GuardedObject
{
public:
    ~EditorControl() override = default;

    // The control's window.
    virtual wxWindow* window() = 0;
};

// A drop-down list of texts.
class ComboBoxEditor : public EditorControl
{
public:
    virtual void setItems(const std::vector<String>& texts) = 0;
    // -1 selects nothing.
    virtual void setSelection(int index) = 0;
    virtual int selection() const = 0;
    // Selects nothing and shows that the edited objects differ. Default:
    // setSelection(-1).
    virtual void setMultipleValues() { setSelection(-1); }

    // The user chose the item at this index.
    Signal<int> selected;
};

// A check box with three states.
class CheckBoxEditor : public EditorControl
{
public:
    enum State
    {
        Unchecked = 0,
        Checked = 1,
        // Shown for objects that differ; never reported by a click.
        Undetermined = 2,
    };
    virtual void setLabel(const String& label) = 0;
    virtual void setState(int state) = 0;
    virtual int state() const = 0;

    // A click: whether the box became checked.
    Signal<bool> clicked;
};

// A one-line text edit.
class TextEditor : public EditorControl
{
public:
    virtual void setText(const String& text) = 0;
    virtual String text() const = 0;
    // Empties the edit and shows that the edited objects differ. Default:
    // setText of the empty text.
    virtual void setMultipleValues() { setText(String()); }

    // The user committed this text.
    Signal<String> committed;
};

// A text edit that takes numbers.
class NumberEditor : public TextEditor
{
public:
    enum Kind
    {
        Real,
        Signed,
        Unsigned,
    };
    virtual void setNumber(double value) = 0;
    // A real edit rounds what is typed to `decimals` (-1: no rounding) and,
    // with `emptyIsNaN`, takes the empty text. Default: ignored.
    virtual void setRealFormat(int decimals, bool emptyIsNaN)
    {
        (void)decimals;
        (void)emptyIsNaN;
    }
};

// An edit of whole numbers in a radix that reports values, not texts: an
// unsigned edit (base 16 shows hexadecimal digits without prefix, any other
// radix decimal ones), the same with a "hex" check box that switches the
// display, or a signed edit. Values outside minimum .. maximum are not
// reported.
class IntegerEditor : public EditorControl
{
public:
    struct Options
    {
        bool isSigned = false;
        int radix = 10;
        // Unsigned only: the edit with the "hex" check box.
        bool hexOption = false;
        std::int64_t minimum = 0;
        std::int64_t maximum = 0xFFFFFFFF;
    };
    virtual void setValue(std::int64_t value) = 0;
    // Empties the edit with the hint "{Multiple}": the edited objects differ.
    virtual void setMultipleValues() = 0;
    // A property that cannot be changed shows a disabled edit.
    virtual void setEditable(bool editable) = 0;

    // The user committed this value.
    Signal<std::int64_t> changed;
};

// The value a knob edit turns, when it is not a plain number: the edit reads
// and writes the value, its text and its position (0 to 1 over the knob's
// range) through it, and its arrows step it.
class KnobTarget : public RCObject
{
public:
    // A text that does not parse changes nothing.
    virtual void setText(const String& text) = 0;
    virtual void setPosition(double position) = 0;
    virtual void setValue(double value) = 0;
    virtual String text() const = 0;
    virtual double position() const = 0;
    virtual double value() const = 0;
    // Moves by n steps of the arrows.
    virtual void step(int n) = 0;
};

// A knob that turns a number.
class KnobEditor : public EditorControl
{
public:
    // The knob turns from `lowest` to `lowest + span`.
    virtual void setRange(double lowest, double span) = 0;
    virtual void setValue(double value) = 0;
    // Empty text shows that the edited objects differ.
    virtual void setText(const String& text) = 0;
    // Empties the text and shows that the edited objects differ, without
    // writing anything. Default: setText of the empty text.
    virtual void setMultipleValues() { setText(String()); }
    // Reads and writes the value through `target` from now on. Default:
    // ignored, the knob stays a plain number.
    virtual void setTarget(RCPtr<KnobTarget> target) { (void)target; }

    // The user turned the knob to this value.
    Signal<double> changed;
};

// A spin box limited to its bounds.
class SpinBoxEditor : public EditorControl
{
public:
    virtual void setValue(int value) = 0;
    // Empty text shows that the edited objects differ.
    virtual void setText(const String& text) = 0;

    Signal<int> changed;
};

// A text edit with a "..." button that browses for a file or a folder.
class FileBrowseEditor : public TextEditor
{
public:
    struct Options
    {
        bool folder = false;
        String title;
        // The file dialog's wildcard, or a second text for folder browsing.
        String filter;
        int flags = 0;
        // Where the chooser starts while the text is empty.
        String defaultPath;
    };
};

class EditorControlFactory
{
public:
    virtual ~EditorControlFactory() = default;

    // Each creates the control as a child of `parent` with the window style.
    virtual ComboBoxEditor* createComboBox(wxWindow* parent, int style) = 0;
    virtual CheckBoxEditor* createCheckBox(wxWindow* parent, int style) = 0;
    virtual TextEditor* createTextEdit(wxWindow* parent, int style) = 0;
    virtual NumberEditor* createNumberEdit(wxWindow* parent, int style,
                                           NumberEditor::Kind kind) = 0;
    virtual IntegerEditor* createIntegerEdit(wxWindow* parent, int style,
                                             const IntegerEditor::Options& options) = 0;
    virtual KnobEditor* createKnobEdit(wxWindow* parent, int style) = 0;
    virtual SpinBoxEditor* createSpinBox(wxWindow* parent, int style, int minimum, int maximum) = 0;
    virtual FileBrowseEditor* createFileBrowseEdit(wxWindow* parent, int style,
                                                   const FileBrowseEditor::Options& options) = 0;
    // Destroys an editor window made by one of the above.
    virtual void destroyEditor(wxWindow* editor) = 0;
};

// The factory (not owned) while a guard of the hook holds one.
struct EditorControlFactoryTag;
using EditorControlFactoryHook = GlobalHook<EditorControlFactoryTag, EditorControlFactory*>;
// The installed factory, or null.
EditorControlFactory* editorControls();

} // namespace korr::ui
