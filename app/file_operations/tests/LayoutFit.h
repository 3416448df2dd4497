#pragma once
// What a user of a scaled display checks by eye in a dialog: every shown
// text-bearing control (static text, check box, radio button, button) inside
// `root` gets at least its own best size (its text is not cut; a static
// text, which the toolkit wraps at its words when it is given less than
// its text's width, is as high as its lines, those its line breaks make
// at its end left out, and no word is wider than it), lies inside its
// parent's client area and inside `root`'s client area, and overlaps no
// other shown control of the same parent. Each failure names the control
// by its label.
#include <gtest/gtest.h>
#include <wx/anybutton.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/window.h>

#include <algorithm>
#include <string>
#include <vector>

namespace fitcheck {

inline bool bearsText(const wxWindow* window)
{
    return dynamic_cast<const wxStaticText*>(window) ||
           dynamic_cast<const wxCheckBox*>(window) ||
           dynamic_cast<const wxRadioButton*>(window) ||
           dynamic_cast<const wxAnyButton*>(window);
}

inline std::string nameOf(const wxWindow* window)
{
    const std::string label = window->GetLabel().ToStdString();
    return "\"" + (label.empty() ? wxString(window->GetClassInfo()->GetClassName()).ToStdString() : label) +
           "\"";
}

inline wxRect clientOnScreen(const wxWindow* window)
{
    return wxRect(window->ClientToScreen(wxPoint(0, 0)), window->GetClientSize());
}

inline void collectShown(wxWindow* parent, std::vector<wxWindow*>& out)
{
    for (wxWindow* child : parent->GetChildren()) {
        if (!child->IsShown() || child->IsTopLevel())
            continue;
        out.push_back(child);
        collectShown(child, out);
    }
}

// The size of the static text's text wrapped at its words to `width`, as
// the toolkit wraps a label given less than its text's width.
inline wxSize wrappedExtent(wxStaticText* label, int width)
{
    wxClientDC dc(label);
    dc.SetFont(label->GetFont());
    const int lineHeight = dc.GetTextExtent("Ag").y;
    int lines = 0;
    int widest = 0;
    // Line breaks at the end draw nothing: what they leave out is no text.
    wxString text = label->GetLabelText();
    while (text.EndsWith("\n"))
        text.RemoveLast();
    for (const wxString& paragraph : wxSplit(text, '\n', '\0')) {
        wxString line;
        for (const wxString& word : wxSplit(paragraph, ' ', '\0')) {
            if (word.empty())
                continue;
            const wxString longer = line.empty() ? word : line + " " + word;
            if (line.empty() || dc.GetTextExtent(longer).x <= width) {
                line = longer;
                continue;
            }
            widest = std::max(widest, dc.GetTextExtent(line).x);
            ++lines;
            line = word;
        }
        widest = std::max(widest, dc.GetTextExtent(line).x);
        ++lines;
    }
    return wxSize(widest, lines * lineHeight);
}

inline void expectTextsFit(wxWindow* root, const std::string& where)
{
    SCOPED_TRACE(where);
    std::vector<wxWindow*> shown;
    collectShown(root, shown);
    const wxRect area = clientOnScreen(root);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        wxWindow* w = shown[i];
        if (!bearsText(w) || w->GetLabel().empty())
            continue;
        const wxRect rect = w->GetScreenRect();
        const auto* text = dynamic_cast<wxStaticText*>(w);
        const wxSize best = text ? wrappedExtent(const_cast<wxStaticText*>(text), rect.width)
                                 : w->GetBestSize();
        EXPECT_GE(rect.width, best.x) << nameOf(w) << " is cut: " << rect.width << " of "
                                      << best.x << " pixels wide";
        EXPECT_GE(rect.height, best.y) << nameOf(w) << " is cut: " << rect.height << " of "
                                       << best.y << " pixels high";
        EXPECT_TRUE(area.Contains(rect)) << nameOf(w) << " reaches past the window's edge";
        EXPECT_TRUE(clientOnScreen(w->GetParent()).Contains(rect))
            << nameOf(w) << " reaches past its parent's edge";
        for (std::size_t j = 0; j < shown.size(); ++j)
            if (j != i && shown[j]->GetParent() == w->GetParent() &&
                (j > i || !bearsText(shown[j])))
                EXPECT_FALSE(rect.Intersects(shown[j]->GetScreenRect()))
                    << nameOf(w) << " overlaps " << nameOf(shown[j]);
    }
}

} // namespace fitcheck
