#pragma once
// Value policies of text properties: plain texts, read-only texts, and file and
// folder paths edited with a browse button.
#include "core/models/properties/PropertyPolicy.h"

namespace korr {

// ---------------------------------------------------------------------------
// Texts
// ---------------------------------------------------------------------------

struct TextPolicyBase : PropertyPolicy
{
    using ValueType = String;

    static String toText(const String& value) { return value; }
    static bool fromText(const String& text, String& out)
    {
        out = text;
        return true;
    }
    static Variant toVariant(const String& value) { return Variant(value); }
    static bool fromVariant(const Variant& v, String& out)
    {
        bool ok = false;
        out = v.toString(&ok);
        return ok;
    }

protected:
    // Commits write the property; the edit follows the property's changes
    // (an edit already showing the text is left alone, keeping its caret).
    // `marked`: objects that differ empty the edit with its hint.
    template <class P, class Edit>
    static wxWindow* follow(P& property, Edit* edit, bool marked = true)
    {
        if (!edit)
            return nullptr;
        edit->committed.connect(&property,
                                [&property](const String& text) { property.setValueText(text); });
        const auto show = [](const typename P::PolicyType&, Edit& e, P& p) {
            const String text = p.valueText();
            if (e.text() != text)
                e.setText(text);
        };
        if (marked)
            property_detail::followProperty(property, *edit, show,
                                            [](Edit& e) { e.setMultipleValues(); });
        else
            property_detail::followProperty(property, *edit, show, nullptr);
        return edit->window();
    }
};

// A text edited in a text edit.
struct StringPropertyPolicy : TextPolicyBase, PolicyDefault<String>
{
    template <class P>
    wxWindow* createEditor(P& property, wxWindow* parent, int style) const
    {
        auto* factory = ui::editorControls();
        return factory ? follow(property, factory->createTextEdit(parent, style)) : nullptr;
    }
};

// A text that is shown but not edited.
struct ReadOnlyStringPolicy : TextPolicyBase
{
    static bool isDefault(const String&) { return false; }

    template <class P>
    wxWindow* createEditor(P&, wxWindow*, int) const
    {
        return nullptr;
    }
};

// A file or folder name edited in a browse edit. `defaultPath` is where
// the chooser starts while the text is empty.
struct BrowsePolicyBase : TextPolicyBase
{
    String title;
    String filter;
    int flags = 0;
    String defaultPath;

    static bool isDefault(const String&) { return false; }

protected:
    template <class P>
    wxWindow* createBrowseEdit(P& property, wxWindow* parent, int style, bool folder) const
    {
        auto* factory = ui::editorControls();
        if (!factory)
            return nullptr;
        ui::FileBrowseEditor::Options options;
        options.folder = folder;
        options.title = title;
        options.filter = filter;
        options.flags = flags;
        options.defaultPath = defaultPath;
        // A folder edit shows the first object's folder, unmarked.
        return follow(property, factory->createFileBrowseEdit(parent, style, options), !folder);
    }
};

// A folder, browsed for in the grid's editor. Editor hosts of their own
// (createEditor with a request) get a plain text edit.
struct DirPolicy : BrowsePolicyBase
{
    template <class P>
    wxWindow* createEditor(P& property, wxWindow* parent, int style) const
    {
        return createBrowseEdit(property, parent, style, true);
    }
    template <class P>
    wxWindow* createRequestedEditor(P& property, wxWindow* parent, int style) const
    {
        auto* factory = ui::editorControls();
        return factory ? follow(property, factory->createTextEdit(parent, style)) : nullptr;
    }
};

struct FilenamePolicy : BrowsePolicyBase
{
    template <class P>
    wxWindow* createEditor(P& property, wxWindow* parent, int style) const
    {
        return createBrowseEdit(property, parent, style, false);
    }
};

} // namespace korr
