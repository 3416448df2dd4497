/*
 * Turns a property model into rows of labels and editors and keeps them in step with it. A model
 * is first reduced to a list of plans by planFor(); buildControls() makes windows from that list,
 * and onModelChanged() compares a fresh list with shownPlan() to choose between rebuilding and
 * only refreshing row states. Teardown must come before a build, since building appends to
 * groups_. busy_ is shared by both and makes nested calls throw. Two sizers take turns on the
 * window, but the form owns them, so they are detached with SetSizer(nullptr, false) before being
 * deleted or exchanged.
 */
#include "gui/windows/PropertyForm.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/base/String.h"
#include "core/models/model/ModelSelection.h"
#include "core/models/properties/PropertyModel.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/Buddyable.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/DragValueController.h"
#include "gui/widgets/IconLabel.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/ScreenMetrics.h"
#include "gui/windows/CategorySeparator.h"

#include <algorithm>

#include <wx/dcscreen.h>
#include <wx/gbsizer.h>
#include <wx/settings.h>
#include <wx/sizer.h>

namespace korr::gui::wx {

// Measured in the label font by layoutGroups() as the least width of the label column, so short
// names do not make the column collapse.
const wchar_t* const PropertyForm::kLabelWidthText = L"Long (ish) Label";

namespace {

constexpr long kFormStyle = wxVSCROLL | wxTAB_TRAVERSAL | wxBORDER_NONE;

// Also rejects a node without a property, so the row lists made by planFor() never hold null.
// shownPlan() comparisons rely on that.
bool isPlainProperty(const PropertyNode& node)
{
    const Property* p = node.property.get();
    return p && !p->isCategory();
}

// Clears a flag on every way out of a scope.
class BusyScope
{
public:
    explicit BusyScope(bool& flag) : flag_(flag) { flag_ = true; }
    // Sets false rather than restoring the earlier value, so a scope must not be opened on a flag
    // that is already set. Users test the flag first.
    ~BusyScope() { flag_ = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& flag_;
};

} // namespace

PropertyForm::PropertyForm(wxWindow* parent, wxWindowID id, const wxPoint& position,
                           const wxSize& size)
    : ScrolledWindow(parent, id, position, size, kFormStyle, "panel")
{
    SetBackgroundColour(systemColour(wxSYS_COLOUR_BTNFACE));
    SetForegroundColour(systemColour(wxSYS_COLOUR_BTNTEXT));

    labelFont_ = GetFont();
    // The cast truncates: a 9 point font gives 8.55 and becomes 8.
    labelFont_.SetPointSize(static_cast<int>(labelFont_.GetPointSize() * 0.95));
    headingFont_ = labelFont_;
    headingFont_.SetNumericWeight(wxFONTWEIGHT_BOLD);

    // The message: the information icon beside the text.
    auto* message = new IconLabel(this, loadIcon("info.png"), translate(L"No properties"));
    message->SetFont(headingFont_);
    emptyMessage_ = message;
    emptySizer_ = new wxBoxSizer(wxVERTICAL);
    emptySizer_->Add(emptyMessage_, 0, wxALL, 5);
    emptyMessage_->Hide();

    // A horizontal rate of 0 turns sideways scrolling off, which is why fitEditorsToClient() has
    // to make the rows fit instead.
    SetScrollRate(0, guiFontLineHeight() + 8);
    // With wxUPDATE_UI_PROCESS_SPECIFIED in force, wxWidgets sends UI update events only to
    // windows carrying this flag, and onUpdateUI() depends on them.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_PROCESS_UI_UPDATES);
    Bind(wxEVT_UPDATE_UI, &PropertyForm::onUpdateUI, this);
    Bind(wxEVT_SIZE, &PropertyForm::onSize, this);
}

PropertyForm::~PropertyForm()
{
    // Disconnected first, so that a model signal raised during teardown cannot start a rebuild of
    // a form that is going away.
    modelConnection_.disconnect();
    // destroyControls() throws while busy_ is set, and an exception leaving a destructor would end
    // the program.
    if (!busy_)
        destroyControls();
    // The base window deletes whatever sizer it still holds, so the form takes its own back before
    // deleting it, or it would be freed twice.
    if (GetSizer() == emptySizer_)
        SetSizer(nullptr, false);
    delete emptySizer_;
    delete gridSizer_;
}

void PropertyForm::setModel(PropertyModel* model)
{
    Freeze();
    modelConnection_.disconnect();
    modelConnection_ = SignalConnectionTemporary();
    try {
        // Runs while model_ still names the old model; the new one is stored and connected only
        // once the old rows are gone.
        destroyControls();
    } catch (...) {
        Thaw();
        throw;
    }
    model_ = model;
    if (model)
        modelConnection_ = model->changed.connect(this, &PropertyForm::onModelChanged);
    buildControls();
    Thaw();
}

void PropertyForm::rebuild()
{
    Freeze();
    try {
        destroyControls();
        buildControls();
    } catch (...) {
        Thaw();
        throw;
    }
    Thaw();
}

void PropertyForm::onModelChanged(const ModelSelection&, const Model*)
{
    // The model announces value changes the same way as new rows: only a
    // different set of rows is worth tearing down editors that may be in use.
    if (busy_)
        return;
    PropertyModel* model = model_.get();
    // The comparison covers categories, rows and their order, so moving a property rebuilds the
    // form just as adding one does.
    if (model && planFor(*model) == shownPlan()) {
        for (const auto& group : groups_)
            for (Row& row : group->rows)
                updateState(row);
        return;
    }
    rebuild();
}

// Two passes put loose properties first wherever they stand in the model. Children A, category X
// holding B and a nested category, an empty category Y, then C give two plans: General with A and
// C, and X with B. A category that holds only nested categories still gets a plan, with a heading
// and no rows.
std::vector<PropertyForm::Plan> PropertyForm::planFor(const PropertyModel& model)
{
    std::vector<Plan> plans;
    const PropertyNode* root = model.root();
    if (!root)
        return plans;
    Plan general;
    for (const RCPtr<PropertyNode>& child : root->children)
        if (isPlainProperty(*child))
            general.rows.push_back(child->property.get());
    if (!general.rows.empty())
        plans.push_back(std::move(general));
    for (const RCPtr<PropertyNode>& child : root->children) {
        Property* p = child->property.get();
        if (!p || !p->isCategory() || child->children.empty())
            continue;
        Plan group;
        group.category = p;
        for (const RCPtr<PropertyNode>& item : child->children)
            if (isPlainProperty(*item))
                group.rows.push_back(item->property.get());
        plans.push_back(std::move(group));
    }
    return plans;
}

std::vector<PropertyForm::Plan> PropertyForm::shownPlan() const
{
    std::vector<Plan> plans;
    for (const auto& group : groups_) {
        Plan plan;
        plan.category = group->category.get();
        if (!group->general && !plan.category)
            return {}; // a category died: never equal to a live plan
        // A property that has died yields null here, which no plan from planFor() contains, so the
        // lists differ and the form is rebuilt.
        for (const Row& row : group->rows)
            plan.rows.push_back(row.property.get());
        plans.push_back(std::move(plan));
    }
    return plans;
}

void PropertyForm::buildControls()
{
    if (busy_)
        throw InternalException("PropertyForm::buildControls() guard");
    PropertyModel* model = model_.get();
    if (!model)
        return;
    // The cleanup waits until the scope below has closed: called from inside the catch block,
    // destroyControls() would find busy_ set and throw.
    bool failed = false;
    {
        BusyScope busy(busy_);
        try {
            // Each group is the form's at once, so that a failure part way
            // leaves nothing behind that destroyControls does not know.
            for (const Plan& plan : planFor(*model)) {
                groups_.push_back(makeGroup(plan.category));
                for (Property* property : plan.rows)
                    addRow(*groups_.back(), property);
            }
            layoutGroups();
        } catch (...) {
            failed = true;
        }
    }
    if (failed) {
        if (GetSizer())
            SetSizer(nullptr, false);
        destroyControls();
    }
}

std::unique_ptr<PropertyForm::Group> PropertyForm::makeGroup(Property* category)
{
    auto group = std::make_unique<Group>();
    group->category = category;
    // Stored separately because the guarded category pointer also becomes null when its property
    // dies; the flag tells that case from the real General group.
    group->general = category == nullptr;
    const String text = category ? category->name() : translate(L"General");
    Label* heading = new Label(this, text);
    heading->SetFont(headingFont_);
    heading->SetToolTip(text);
    group->heading = heading;
    group->separator = new CategorySeparator(this);
    return group;
}

void PropertyForm::addRow(Group& group, Property* property)
{
    // The row joins the group before its editor is made, so a failure later in this method leaves
    // it where destroyControls() finds it. The reference stays valid because nothing else is
    // appended to the rows meanwhile.
    group.rows.emplace_back();
    Row& row = group.rows.back();
    row.property = property;
    EditorRequest request;
    request.parent = this;
    wxWindow* editor = property->createEditor(request);
    row.editor = editor;

    // A check box gets a blank label, which keeps it in the editor column. A property with an
    // empty name gets no label at all, and layoutGroups() lets its editor span both columns.
    const String text = dynamic_cast<CheckBox*>(editor) ? String(L" ") : property->name();
    Label* label = nullptr;
    if (!text.empty()) {
        label = new Label(this, text);
        label->SetFont(labelFont_);
        label->SetToolTip(property->hint());
        row.label = label;
        row.labelColour = label->GetForegroundColour();
    }
    // An editor that arrives with its own tool tip keeps both that and its own minimum width, and
    // is left out of later narrowing. The others start at the current, perhaps narrowed, width so
    // that they match the existing rows.
    if (editor && !editor->GetToolTip()) {
        editor->SetToolTip(property->hint());
        editor->SetMinSize(wxSize(editorMinWidth_, editor->GetMinSize().GetHeight()));
        row.editorWidthByForm = true;
        row.editorColour = editor->GetForegroundColour();
    } else if (editor) {
        row.editorColour = editor->GetForegroundColour();
    }
    if (label && editor && dynamic_cast<Buddyable*>(editor)) {
        auto* drag = new DragValueController(label);
        drag->setTarget(editor);
    }
    // Comes last because the normal colours must be recorded before greying can replace them.
    updateState(row);
}

void PropertyForm::layoutGroups()
{
    if (GetSizer())
        SetSizer(nullptr, false);
    if (groups_.empty()) {
        emptyMessage_->Show();
        SetSizer(emptySizer_, false);
        fitWidth(emptySizer_);
        return;
    }
    emptyMessage_->Hide();
    const int dpi = dpiPercent(this);
    const int m = 5 * dpi / 100;
    const int labelTop = 3 * dpi / 100;
    delete gridSizer_;
    gridSizer_ = nullptr;
    auto* sizer = new wxGridBagSizer(m, m);
    gridSizer_ = sizer;
    // Counts grid rows across groups. General with two properties and a category with one take
    // rows 0 to 6: heading 0, properties 1 and 2, rule 3, heading 4, property 5, rule 6. The
    // spacer that holds the label column open then goes in row 7.
    int r = 0;
    for (const auto& group : groups_) {
        sizer->Add(group->heading.get(), wxGBPosition(r++, 0), wxGBSpan(1, 2),
                   wxEXPAND | wxLEFT | wxRIGHT, m);
        for (const Row& row : group->rows) {
            Label* label = row.label.get();
            wxWindow* editor = row.editor.get();
            if (label)
                sizer->Add(label, wxGBPosition(r, 0), wxGBSpan(1, 1), wxALIGN_RIGHT | wxTOP,
                           labelTop);
            if (editor) {
                if (label)
                    sizer->Add(editor, wxGBPosition(r, 1), wxGBSpan(1, 1), wxEXPAND | wxRIGHT, m);
                else
                    sizer->Add(editor, wxGBPosition(r, 0), wxGBSpan(1, 2),
                               wxEXPAND | wxLEFT | wxRIGHT, m);
            }
            ++r;
        }
        sizer->Add(group->separator.get(), wxGBPosition(r++, 0), wxGBSpan(1, 2),
                   wxEXPAND | wxLEFT | wxRIGHT, m);
    }
    wxScreenDC dc;
    dc.SetFont(labelFont_);
    const int width = dc.GetTextExtent(kLabelWidthText).GetWidth();
    sizer->Add(width, 1, wxGBPosition(r, 0));
    if (sizer->GetCols() > 1)
        sizer->AddGrowableCol(1, 1);
    SetSizer(sizer, false);
    fitWidth(sizer);
}

void PropertyForm::fitWidth(wxSizer* sizer)
{
    // The width the form asks for is that of its rows at their ordinary
    // editor width.
    const int narrowedBy = kEditorMinWidth - editorMinWidth_;
    const int width = std::max(sizer->CalcMin().GetWidth() + (gridSizer_ == sizer ? narrowedBy : 0),
                               264 * dpiPercent(this) / 100) +
                      scrollbarWidth();
    // Laying out the ancestors is needed only when the request changed; the walk stops at the
    // top-level window. A height of -1 leaves the height open, since the form scrolls vertically.
    if (GetMinSize().GetWidth() != width || GetMinSize().GetHeight() != -1) {
        SetMinSize(wxSize(width, -1));
        for (wxWindow* w = GetParent(); w; w = w->GetParent()) {
            w->Layout();
            if (w->IsTopLevel())
                break;
        }
    }
    FitInside();
    Layout();
    if (sizer == gridSizer_)
        fitEditorsToClient();
}

void PropertyForm::onSize(wxSizeEvent& event)
{
    // Lets the scrolled window's own size handling run as well.
    event.Skip();
    fitEditorsToClient();
}

bool PropertyForm::fitEditorsToClient()
{
    // Layout can raise size events that lead back here through onSize(), and fitting_ stops that
    // recursion. There is also nothing to fit while the empty message or no sizer is set.
    if (fitting_ || !gridSizer_ || GetSizer() != gridSizer_)
        return false;
    BusyScope fitting(fitting_);
    // The rows' width at the ordinary editor width, against the room there is.
    const int narrowedBy = kEditorMinWidth - editorMinWidth_;
    const int wanted = gridSizer_->CalcMin().GetWidth() + narrowedBy;
    const int room = GetClientSize().GetWidth();
    const int floor = std::min(kEditorMinWidth, kNarrowestEditor * dpiPercent(this) / 100);
    // At 100 % with 300 wanted and room for 285, the editors get 100 - 15 = 85; with room for 250
    // they stop at 80. Wanted is always worked out at the ordinary width, so a second call gives
    // the same answer and returns early. At 150 % the floor is min(100, 120) = 100, so no
    // narrowing happens.
    const int width =
        std::clamp(kEditorMinWidth - std::max(0, wanted - room), floor, kEditorMinWidth);
    if (width == editorMinWidth_)
        return false;
    editorMinWidth_ = width;
    for (const auto& group : groups_)
        for (const Row& row : group->rows)
            if (wxWindow* editor = row.editor.get(); editor && row.editorWidthByForm)
                editor->SetMinSize(wxSize(width, editor->GetMinSize().GetHeight()));
    FitInside();
    Layout();
    return true;
}

void PropertyForm::destroyControls()
{
    if (busy_)
        throw InternalException("PropertyForm::destroyControls() guard");
    BusyScope busy(busy_);
    if (GetSizer())
        SetSizer(nullptr, false);
    delete gridSizer_;
    gridSizer_ = nullptr;
    std::vector<std::unique_ptr<Group>> groups;
    // Emptying groups_ before any window goes means that handlers running during teardown see no
    // rows, and that an exception part way leaves no half-destroyed group listed.
    groups.swap(groups_);
    for (const auto& group : groups) {
        if (Label* heading = group->heading.get())
            heading->Destroy();
        if (CategorySeparator* separator = group->separator.get())
            separator->Destroy();
        for (Row& row : group->rows) {
            if (wxWindow* editor = row.editor.get()) {
                // An editor goes back to the property that made it; the form destroys it only if
                // that property is gone. Weak references skip windows that have already been
                // deleted.
                if (Property* property = row.property.get()) {
                    property->destroyEditor(nullptr, editor);
                    // What the property does with its editor is its own
                    // business; one it keeps must not stay on the form.
                    if (wxWindow* kept = row.editor.get())
                        kept->Hide();
                } else {
                    editor->Destroy();
                }
            }
            if (Label* label = row.label.get())
                label->Destroy();
        }
    }
    // The message window outlives each build, so it is hidden here rather than destroyed.
    emptyMessage_->Hide();
}

void PropertyForm::onUpdateUI(wxUpdateUIEvent& event)
{
    event.Skip();
    for (const auto& group : groups_)
        for (Row& row : group->rows)
            updateState(row);
}

// Runs at every UI update, so the row remembers the look last applied, and colours and repaints
// happen only on a change. An enabled but locked property keeps a normal label, while its editor
// turns grey yet stays enabled.
void PropertyForm::updateState(Row& row)
{
    Property* property = row.property.get();
    if (!property)
        return;
    const bool enabled = property->isEnabled();
    const bool locked = property->isReadOnly() || property->isLocked();
    const bool readOnlyLook = !enabled || locked;
    if (Label* label = row.label.get()) {
        if (row.labelDisabledLook != !enabled) {
            row.labelDisabledLook = !enabled;
            label->SetForegroundColour(enabled ? row.labelColour
                                               : systemColour(wxSYS_COLOUR_GRAYTEXT));
            label->Refresh();
        }
    }
    if (wxWindow* editor = row.editor.get()) {
        if (row.editorReadOnlyLook != readOnlyLook) {
            row.editorReadOnlyLook = readOnlyLook;
            editor->SetForegroundColour(readOnlyLook ? systemColour(wxSYS_COLOUR_GRAYTEXT)
                                                     : row.editorColour);
            editor->Refresh();
        }
        // IsThisEnabled() reads the editor's own flag. IsEnabled() would also be false under a
        // disabled parent, and Enable() would then be called again at each update.
        if (editor->IsThisEnabled() != enabled)
            editor->Enable(enabled);
    }
}

} // namespace korr::gui::wx
