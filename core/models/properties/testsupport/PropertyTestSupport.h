#pragma once
// Stand-ins for the toolkit's editor controls and a small text archive, for
// the property tests.
#include "core/foundation/archive/Archive.h"
#include "core/foundation/ui/PropertyEditors.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace korr::testing {

// Controls without windows: window() is the control's own address, and the
// factory owns every control until destroyEditor.
template <class Interface>
class FakeControl : public Interface
{
public:
    wxWindow* window() override { return reinterpret_cast<wxWindow*>(this); }
    int style = 0;
};

class FakeComboBox : public FakeControl<ui::ComboBoxEditor>
{
public:
    void setItems(const std::vector<String>& t) override { texts = t; }
    void setSelection(int index) override
    {
        current = index;
        multiple = false;
    }
    int selection() const override { return current; }
    void setMultipleValues() override
    {
        current = -1;
        multiple = true;
    }
    std::vector<String> texts;
    int current = -2;
    // Showing "{Multiple}".
    bool multiple = false;
};

class FakeCheckBox : public FakeControl<ui::CheckBoxEditor>
{
public:
    void setLabel(const String& l) override { label = l; }
    void setState(int s) override { current = s; }
    int state() const override { return current; }
    String label;
    int current = -1;
};

class FakeNumberEdit : public FakeControl<ui::NumberEditor>
{
public:
    void setText(const String& t) override { shown = t; }
    void setMultipleValues() override { shown = String(L"{Multiple}"); }
    String text() const override { return shown; }
    void setNumber(double value) override { shown = String(L"#") + toString(value); }
    String shown;
    Kind kind = Real;
};

class FakeIntegerEdit : public FakeControl<ui::IntegerEditor>
{
public:
    void setValue(std::int64_t value) override { shown = String(std::to_string(value).c_str()); }
    void setMultipleValues() override { shown = String(L"{Multiple}"); }
    void setEditable(bool e) override { editable = e; }
    String shown;
    bool editable = true;
    Options options;
};

class FakeTextEdit : public FakeControl<ui::TextEditor>
{
public:
    void setText(const String& t) override
    {
        shown = t;
        ++writes;
    }
    String text() const override { return shown; }
    void setMultipleValues() override { shown = String(L"{Multiple}"); }
    String shown;
    // setText calls.
    int writes = 0;
};

class FakeBrowseEdit : public FakeControl<ui::FileBrowseEditor>
{
public:
    void setText(const String& t) override { shown = t; }
    String text() const override { return shown; }
    String shown;
    Options options;
};

class FakeKnob : public FakeControl<ui::KnobEditor>
{
public:
    void setRange(double l, double s) override
    {
        lowest = l;
        span = s;
    }
    void setValue(double v) override { shown = toString(v); }
    void setText(const String& t) override { shown = t; }
    void setMultipleValues() override { shown = String(L"{Multiple}"); }
    void setTarget(RCPtr<ui::KnobTarget> t) override { target = std::move(t); }
    String shown;
    double lowest = 0.0;
    double span = 0.0;
    RCPtr<ui::KnobTarget> target;
};

class FakeSpinBox : public FakeControl<ui::SpinBoxEditor>
{
public:
    void setValue(int v) override { shown = toString(v); }
    void setText(const String& t) override { shown = t; }
    String shown;
    int minimum = 0;
    int maximum = 0;
};

class FakeEditorFactory : public ui::EditorControlFactory
{
public:
    FakeEditorFactory() : factory_(this) {}

    ui::ComboBoxEditor* createComboBox(wxWindow*, int style) override
    {
        return make<FakeComboBox>(style);
    }
    ui::CheckBoxEditor* createCheckBox(wxWindow*, int style) override
    {
        return make<FakeCheckBox>(style);
    }
    ui::TextEditor* createTextEdit(wxWindow*, int style) override
    {
        return make<FakeTextEdit>(style);
    }
    ui::NumberEditor* createNumberEdit(wxWindow*, int style, ui::NumberEditor::Kind kind) override
    {
        auto* edit = make<FakeNumberEdit>(style);
        edit->kind = kind;
        return edit;
    }
    ui::IntegerEditor* createIntegerEdit(wxWindow*, int style,
                                         const ui::IntegerEditor::Options& options) override
    {
        auto* edit = make<FakeIntegerEdit>(style);
        edit->options = options;
        return edit;
    }
    ui::KnobEditor* createKnobEdit(wxWindow*, int style) override { return make<FakeKnob>(style); }
    ui::SpinBoxEditor* createSpinBox(wxWindow*, int style, int minimum, int maximum) override
    {
        auto* spin = make<FakeSpinBox>(style);
        spin->minimum = minimum;
        spin->maximum = maximum;
        return spin;
    }
    ui::FileBrowseEditor*
    createFileBrowseEdit(wxWindow*, int style,
                         const ui::FileBrowseEditor::Options& options) override
    {
        auto* edit = make<FakeBrowseEdit>(style);
        edit->options = options;
        return edit;
    }
    void destroyEditor(wxWindow* editor) override
    {
        controls_.erase(reinterpret_cast<ui::EditorControl*>(editor));
    }

    // The control behind an editor window, as its fake type.
    template <class T>
    T* control(wxWindow* editor) const
    {
        auto it = controls_.find(reinterpret_cast<ui::EditorControl*>(editor));
        return it == controls_.end() ? nullptr : dynamic_cast<T*>(it->second.get());
    }
    std::size_t count() const { return controls_.size(); }

private:
    template <class T>
    T* make(int style)
    {
        auto control = std::make_unique<T>();
        control->style = style;
        T* raw = control.get();
        // The key is the address the window pointer carries.
        controls_[reinterpret_cast<ui::EditorControl*>(raw->window())] = std::move(control);
        return raw;
    }

    std::map<ui::EditorControl*, std::unique_ptr<ui::EditorControl>> controls_;
    // Installed last, taken out first.
    ui::EditorControlFactoryHook::Scope factory_;
};

// An element of the in-memory archive, with its attributes and its text.
struct ArchiveNode
{
    String name;
    String text;
    std::map<String, String> attributes;
    std::vector<std::unique_ptr<ArchiveNode>> children;

    const ArchiveNode* child(const String& childName) const
    {
        for (const auto& c : children)
            if (c->name == childName)
                return c.get();
        return nullptr;
    }
};

// A text archive over a tree of elements with attributes: saving builds the
// tree under `root`, loading reads it (each element once, in order).
class TreeArchive : public Archive
{
public:
    explicit TreeArchive(ArchiveNode& root, bool loading)
        : Archive(ArchiveText | (loading ? ArchiveRead : ArchiveWrite))
    {
        path_.push_back(&root);
    }

    bool isText() const override { return true; }
    bool beginElement(const wchar_t* name) override
    {
        ArchiveNode* parent = path_.back();
        const String n(name ? name : L"");
        if (!loading()) {
            parent->children.push_back(std::make_unique<ArchiveNode>());
            parent->children.back()->name = n;
            path_.push_back(parent->children.back().get());
            return true;
        }
        for (const auto& c : parent->children) {
            if (c->name == n && !visited_[c.get()]) {
                visited_[c.get()] = true;
                path_.push_back(c.get());
                return true;
            }
        }
        // A refused element is ended by its scope; keep the level balanced.
        path_.push_back(nullptr);
        return false;
    }
    void endElement() override
    {
        if (path_.size() > 1)
            path_.pop_back();
    }
    bool beginAttribute(const wchar_t* name) override
    {
        ArchiveNode* node = path_.back();
        attribute_ = String(name ? name : L"");
        if (!node)
            return false;
        inAttribute_ = !loading() || node->attributes.count(attribute_) > 0;
        return inAttribute_;
    }
    bool inAttribute() const override { return inAttribute_; }
    void endAttribute() override { inAttribute_ = false; }
    void readText(String& text) override
    {
        text = inAttribute_ ? path_.back()->attributes[attribute_] : path_.back()->text;
    }
    void writeText(const String& text) override
    {
        (inAttribute_ ? path_.back()->attributes[attribute_] : path_.back()->text) = text;
    }

private:
    std::vector<ArchiveNode*> path_;
    std::map<const ArchiveNode*, bool> visited_;
    String attribute_;
    bool inAttribute_ = false;
};

} // namespace korr::testing
