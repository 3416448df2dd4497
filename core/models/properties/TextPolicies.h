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
    template <class P, class Edit>
    static wxWindow* follow(P& property, Edit* edit)
    {
        if (!edit)
            return nullptr;
        edit->committed.connect(&property,
                                [&property](const String& text) { property.setValueText(text); });
        property_detail::followProperty(
            property, *edit,
            [](const typename P::PolicyType&, Edit& e, P& p) { e.setText(p.typedValue()); },
            [](Edit& e) { e.setText(String()); });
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

// A file or folder name edited in a browse edit.
struct BrowsePolicyBase : TextPolicyBase
{
    String title;
    String filter;
    int flags = 0;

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
        return follow(property, factory->createFileBrowseEdit(parent, style, options));
    }
};

struct DirPolicy : BrowsePolicyBase
{
    template <class P>
    wxWindow* createEditor(P& property, wxWindow* parent, int style) const
    {
        return createBrowseEdit(property, parent, style, true);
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
