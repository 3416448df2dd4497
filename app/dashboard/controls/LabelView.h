#pragma once
// LabelView: the dashboard's text label (kind "LabelView", script class
// "Label"): a caption, a heading with divider lines, units, or a text its
// value script gives (the script's onGetValue result becomes the text).
//
// The text is stored as typed (real line feeds and tabs, at most
// kMaxLabelTextLength characters) and shown with its placeholders expanded
// (LabelText.h): "$[name]" shows the display units of the first object of the
// session's ECU definition whose display name is the name, letter case
// ignored, as the user's unit preferences give them; a change of the units
// (of the definition or of the session's unit preferences) shows at once.
// With word wrap on the shown text is wrapped to the text area's width,
// again on every resize.
//
// Painted by the view itself, buffered, on its background colour: the text
// in the window's foreground colour (the grey-text system colour while
// disabled), in the window's font at the label's point size (the GUI font's
// when 0 or less, raised to the user's minimum font size), bold or normal;
// an optional icon at the top left of the padded area; optional divider lines
// beside the text (LabelLayout.h), 10 scaled pixels from it. The layout
// hints (best and minimum size, "layout_grow_y", "layout_shrink_y") follow
// the text, the paddings, the icon, the font and word wrap.
//
// A non-empty drag target (a view's script id on the label's work page)
// gives the label a drag controller whose target is that view's window when
// it takes drags; it is looked up again whenever the page changes. A left
// press also reaches the docked window, which may start moving.
//
// Context menu: "Edit Label..." and "Edit Script...", each run later on the
// main thread and only while the view lives. Layouts keep the properties and
// the element "label" with the value script as "script". Main thread only.
#include "app/dashboard/controls/LabelAlignment.h"
#include "app/dashboard/controls/LabelLayout.h"
#include "app/dashboard/controls/LabelProperties.h"
#include "app/scripting/ValueScript.h"
#include "app/scripting/ViewKindScripting.h"
#include "app/views/AppViewPanel.h"
#include "app/workspace/ViewKinds.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "gui/graphics/Icon.h"

#include <memory>

class wxEraseEvent;
class wxMouseEvent;
class wxPaintEvent;
class wxSizeEvent;

namespace korr::gui::wx {
class DragValueController;
}

namespace vellora {
class Vdf;
}

namespace txcore {

class LabelView : public AppViewPanel,
                  public IValueScript,
                  public ILabelScriptView,
                  public ILabelledView,
                  public ILabelProperties
{
public:
    // The text a new value script starts with.
    static const wchar_t* const kDefaultScript;

    explicit LabelView(wxWindow* parent);
    ~LabelView() override;

    // ---- text ----------------------------------------------------------------
    const korr::String& text() const { return text_; }
    // Stores the text as given (bounded) and shows it again.
    void setText(const korr::String& text);
    // The property's form of the text (escapes for line feeds, tabs and
    // backslashes), and its reverse.
    korr::String escapedText() const override;
    void setEscapedText(const korr::String& escaped) override;
    const korr::String& displayText() const { return displayText_; }
    const korr::String& wrappedText() const { return wrappedText_; }
    // Expands and wraps the text again, updates the layout hints, repaints.
    void updateText();

    // ---- appearance ------------------------------------------------------------
    unsigned paddingX() const override { return paddingX_; }
    unsigned paddingY() const override { return paddingY_; }
    void setPaddingX(unsigned pixels) override;
    void setPaddingY(unsigned pixels) override;
    UserTextAlign textAlign() const override { return textAlign_; }
    UserTextVAlign textVAlign() const override { return textVAlign_; }
    void setTextAlign(UserTextAlign align) override;
    void setTextVAlign(UserTextVAlign align) override;
    // The stored size: 0 or less stands for the GUI font's.
    double fontSize() const override { return fontSize_; }
    void setFontSize(double points) override;
    // The point size the text is drawn at.
    double shownFontSize() const;
    bool bold() const override { return bold_; }
    void setBold(bool on) override;
    bool wordWrap() const override { return wordWrap_; }
    void setWordWrap(bool on) override;
    bool dividerLine() const override { return dividerLine_; }
    void setDividerLine(bool on) override;
    const korr::gui::wx::Icon& labelIcon() const override { return icon_; }
    void setLabelIcon(const korr::gui::wx::Icon& icon) override;

    // ---- drag target ---------------------------------------------------------------
    const korr::String& dragTarget() const override { return dragTarget_; }
    void setDragTarget(const korr::String& scriptId) override;
    korr::gui::wx::DragValueController* dragController() const { return drag_.get(); }

    // ---- geometry, in the window's pixels -----------------------------------------
    LabelGeometry geometry() const;
    // Where the shown (wrapped) text is drawn.
    wxRect textBox() const;
    LabelDividers dividers() const;

    // ---- commands ------------------------------------------------------------------
    // "Enter label text:" with the escaped text; OK stores the entry.
    void editLabel();
    // Makes the value script (the default one) when there is none and opens
    // its editor.
    void editScript();
    ValueScript* valueScript() const { return valueScript_.get(); }

    // AppView
    void defineProperties(korr::PropertyModel& model) override;
    IViewScriptTemplate* scriptTemplate(IViewScriptContext& context) override;
    void setSession(IViewSession* session) override;
    void serialize(korr::Archive& archive) override;
    void collectObjects(ViewObjectList&) override {}
    void setPageBackground(const wxColour&) override {}
    void onSettingsChanged(wxEvent& event) override;
    korr::gui::wx::Icon icon() override;
    void addContextMenuItems(korr::gui::wx::MenuPopup& menu, MenuStyle style,
                             wxContextMenuEvent* event) override;
    korr::String defaultTitle() override;

    // IScriptable
    korr::String scriptSourceName() const override;
    korr::String script() const override;
    void setScript(const korr::String& text) override;
    korr::String defaultScript() const override;
    korr::String scriptTitle() const override;
    JScriptContext* scriptContext() const override;

    // IValueScript
    korr::Variant scriptValue(JScriptContext& context) override;
    void setScriptValue(JScriptContext& context, const korr::Variant& value) override;

    // ILabelScriptView
    korr::String scriptText() override { return text_; }
    void setScriptText(const korr::String& text) override { setText(text); }

    // ILabelledView: the label typed when the view was added.
    void setViewLabel(const korr::String& label) override { setEscapedText(label); }

protected:
    void onPaint(wxPaintEvent& event) override;
    void onEraseBackground(wxEraseEvent&) override {}

private:
    void applyFont();
    void updateLayoutHints();
    void onSize(wxSizeEvent& event);
    void onLeftDown(wxMouseEvent& event);
    void connectUnits();
    void resolveDragTarget();
    korr::String unitsOf(const korr::String& name) const;
    wxSize iconSize() const;
    wxSize extentOf(const korr::String& text) const;
    int scaled(unsigned pixels) const;

    korr::String text_;
    korr::String displayText_;
    korr::String wrappedText_;
    korr::String dragTarget_;
    unsigned paddingX_ = 5;
    unsigned paddingY_ = 5;
    UserTextAlign textAlign_ = UserTextAlign::Left;
    UserTextVAlign textVAlign_ = UserTextVAlign::Top;
    double fontSize_ = 0.0;
    bool bold_ = false;
    bool wordWrap_ = false;
    bool dividerLine_ = false;
    korr::gui::wx::Icon icon_;
    std::unique_ptr<ValueScript> valueScript_;
    std::unique_ptr<korr::gui::wx::DragValueController> drag_;
    korr::SignalConnectionTemporary unitsConnections_[2];
    korr::SignalConnectionTemporary pageConnection_;
    // Set while the text is expanded, so that a resize it causes does not
    // expand it again.
    bool updating_ = false;
};

} // namespace txcore
