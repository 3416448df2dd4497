/*
 * Holds the steps of a wizard, moves them to and from an archive and supplies the grid in which
 * they are edited. Text typed in a cell goes through commitText, which changes the row in place
 * and reports the one cell, while the check column writes through the set functions of the traits.
 * Replacing the whole list, by assign or by reading, is framed by emitAboutToReset and emitReset,
 * so that views do not keep rows that are gone. A step transfers its own fields; the model adds
 * the list around them and enforces the limit on the number of steps.
 */
#include "app/wizards/UserWizardStep.h"

#include "app/views/AppView.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/values/Uuid.h"
#include "core/models/model/ModelEditorHost.h"
#include "gui/widgets/TextEdit.h"

#include <algorithm>
#include <cstdint>

namespace txcore {

using korr::String;

UserWizardStep::UserWizardStep() : uuid(korr::Uuid(korr::Uuid::CreateNew).toStdString()) {}

void UserWizardStep::serialize(korr::Archive& archive)
{
    // The binary form carries no names, so the order of these six transfers is the format itself.
    // Moving one, or adding one in between, makes data already stored unreadable. The attribute
    // form below finds its values by name.
    if (archive.binary()) {
        korr::transfer(archive, uuid);
        korr::transfer(archive, title);
        korr::transfer(archive, script_id);
        korr::transfer(archive, prev);
        korr::transfer(archive, next);
        korr::transfer(archive, show_in_list);
        return;
    }
    korr::transferAttribute(archive, L"uuid", uuid);
    korr::transferAttribute(archive, L"title", title);
    korr::transferAttribute(archive, L"script_id", script_id);
    korr::transferAttribute(archive, L"prev", prev);
    korr::transferAttribute(archive, L"next", next);
    korr::transferAttribute(archive, L"show_in_list", show_in_list);
}

// ---- The steps grid ----------------------------------------------------------------------------

namespace {

using Traits = UserWizardStepModelTraits;

// The text edit of a text column; the final text is committed through the
// model when editing ends.
wxWindow* createTextColumnEditor(const UserWizardStep& step, const korr::FieldTraitsEditorParams& params,
                                 int column)
{
    // The model is needed as its concrete type because the edit ends in commitText. With another
    // kind of model no editor is made.
    auto* model = dynamic_cast<UserWizardStepModel*>(params.model);
    if (!model)
        return nullptr;
    String text;
    switch (column) {
    case Traits::TitleColumn:
        text = step.title;
        break;
    case Traits::IdColumn:
        text = String::fromUtf8(step.script_id);
        break;
    case Traits::PreviousColumn:
        text = String::fromUtf8(step.prev);
        break;
    // NextColumn lands here. The traits call this function for the four text columns alone, so no
    // other column reaches the default.
    default:
        text = String::fromUtf8(step.next);
        break;
    }
    auto* edit = new korr::gui::wx::TextEdit(params.parent, text, wxBORDER_NONE);
    // The edit may outlast the model, so the handler asks this guard before it touches the raw
    // pointer captured beside it.
    const korr::GuardedPtr<korr::Model> guard(model);
    const int row = params.index.row();
    korr::ModelEditorHost* host = params.host;
    edit->editingFinished.connect(edit, [guard, model, row, column, host](const String& typed) {
        if (!guard)
            return;
        model->commitText(row, column, typed);
        // The text is stored before the editor is told to close, so Accept keeps a value that is
        // already in the row. The host may be null, and closeEditorAfterEdit lets an owner keep
        // the editor open.
        if (host && model->traits().closeEditorAfterEdit)
            host->closeEditor(korr::CloseEditorAction::Accept);
    });
    return edit;
}

} // namespace

// The fields must be added in the order of the Column enum: the editors, commitText and the
// changed signal all address a column by that number, so "Title" has to be 0 and "Show in list" 4.
UserWizardStepModelTraits::UserWizardStepModelTraits()
{
    Field& title = addField(korr::translate("Title"));
    title.displayTextFunction = [](const UserWizardStep& s) { return s.title; };
    title.editorFunction = [](const UserWizardStep& s, const korr::FieldTraitsEditorParams& p) {
        return createTextColumnEditor(s, p, TitleColumn);
    };
    Field& id = addField(korr::translate("ID"));
    id.displayTextFunction = [](const UserWizardStep& s) { return String::fromUtf8(s.script_id); };
    id.editorFunction = [](const UserWizardStep& s, const korr::FieldTraitsEditorParams& p) {
        return createTextColumnEditor(s, p, IdColumn);
    };
    Field& prev = addField(korr::translate("Previous"));
    prev.description = korr::translate("ID of the previous step. Leave empty for the first step or "
                                       "when setting step linkages via scripting");
    prev.displayTextFunction = [](const UserWizardStep& s) { return String::fromUtf8(s.prev); };
    prev.editorFunction = [](const UserWizardStep& s, const korr::FieldTraitsEditorParams& p) {
        return createTextColumnEditor(s, p, PreviousColumn);
    };
    Field& next = addField(korr::translate("Next"));
    next.description = korr::translate("ID of the next step. Leave empty for the last step or when "
                                       "setting step linkages via scripting");
    next.displayTextFunction = [](const UserWizardStep& s) { return String::fromUtf8(s.next); };
    next.editorFunction = [](const UserWizardStep& s, const korr::FieldTraitsEditorParams& p) {
        return createTextColumnEditor(s, p, NextColumn);
    };
    Field& shown = addField(korr::translate("Show in list"));
    shown.displayTextFunction = [](const UserWizardStep& s) {
        return s.show_in_list ? String(korr::translate("Yes")) : String(korr::translate("No"));
    };
    // The display text is translated, so code that needs the flag itself reads the bool from
    // ValueRole. CheckStateRole gives the same bool to the check box.
    shown.dataFunctions[korr::ValueRole] = [](const UserWizardStep& s) {
        return korr::Variant(s.show_in_list);
    };
    shown.dataFunctions[korr::CheckStateRole] = [](const UserWizardStep& s) {
        return korr::Variant(s.show_in_list);
    };
    // Shared by both roles, so that setting the value and clicking the box do the same. The result
    // tells whether the flag changed: setting true on a step already shown gives false and leaves
    // it untouched.
    const auto setShown = [](UserWizardStep& s, const korr::Variant& value) {
        const bool on = value.toBool();
        if (on == s.show_in_list)
            return false;
        s.show_in_list = on;
        return true;
    };
    shown.setFunctions[korr::ValueRole] = setShown;
    shown.setFunctions[korr::CheckStateRole] = setShown;
    shown.flags = static_cast<unsigned>(korr::ModelFlag::Checkable);
}

// The base is built fresh and just the rows are copied. Listeners connected to the other model and
// the settings in its traits do not come along.
UserWizardStepModel::UserWizardStepModel(const UserWizardStepModel& other)
    : korr::DequeModel<UserWizardStep, UserWizardStepModelTraits>()
{
    items() = other.items();
}

UserWizardStepModel& UserWizardStepModel::operator=(const UserWizardStepModel& other)
{
    // Assigning a model to itself does nothing; in particular it emits no reset.
    if (this != &other)
        assign(other);
    return *this;
}

// The rows change between the two signals, so listeners hear of the coming reset while the old
// rows are still there and of its end when the new ones are in place. Run-time members of the
// steps are copied too.
void UserWizardStepModel::assign(const UserWizardStepModel& other)
{
    emitAboutToReset();
    items() = other.items();
    emitReset();
}

bool UserWizardStepModel::commitText(int row, int column, const String& text)
{
    // Just the four text columns pass, Title to Next (0 to 3). "Show in list" (4) is refused,
    // since it is set through the traits.
    if (!isValidRow(row) || column < Traits::TitleColumn || column > Traits::NextColumn)
        return false;
    Traits& t = traits();
    const bool was = t.writingBack;
    t.writingBack = true;
    // Puts the flag back on every way out, also when a listener throws. It is destroyed after
    // emitChanged below, so listeners see writingBack as true during the signal. Keeping the
    // earlier value instead of writing false lets a nested commit leave the outer one's mark
    // alone.
    struct Restore
    {
        Traits& traits;
        bool value;
        ~Restore() { traits.writingBack = value; }
    } restore{t, was};
    UserWizardStep& step = at(row);
    switch (column) {
    case Traits::TitleColumn:
        step.title = text;
        break;
    case Traits::IdColumn:
        // Ids and links pass through the same conversion, so a text typed as one step's ID and
        // again as another's Previous or Next is stored alike and the two match in findStep. The
        // title is kept as typed.
        step.script_id = AppView::makeIdentifier(text);
        break;
    case Traits::PreviousColumn:
        step.prev = AppView::makeIdentifier(text);
        break;
    default:
        step.next = AppView::makeIdentifier(text);
        break;
    }
    emitChanged(korr::ModelSelection(index(row, column)));
    return true;
}

// Compares exactly, in row order. An empty id would match the first step that has no script id, so
// a caller for whom empty means "no step" must test for that first.
int UserWizardStepModel::findStep(const std::string& id) const
{
    for (int row = 0; row < count(); ++row)
        if (at(row).script_id == id)
            return row;
    return -1;
}

void UserWizardStepModel::serialize(korr::Archive& archive, std::size_t maxSteps,
                                    std::size_t maxText)
{
    auto& list = items();
    const auto tooMany = [maxSteps] {
        return korr::Exception(
            String(korr::translate("A wizard may have at most %0 steps."))
                .arg(String::fromUtf8(std::to_string(maxSteps))));
    };
    if (archive.binary()) {
        std::uint32_t length = static_cast<std::uint32_t>(list.size());
        korr::transfer(archive, length);
        if (archive.loading()) {
            // The count comes from the archive, so it is checked before resize allocates anything
            // and before the old rows are dropped. On this error the list stays as it was.
            if (length > maxSteps)
                throw tooMany();
            emitAboutToReset();
            list.clear();
            list.resize(length);
            emitReset();
        }
        for (UserWizardStep& step : list)
            step.serialize(archive);
        return;
    }
    if (!archive.loading()) {
        // An empty list writes neither the attribute nor an item.
        if (!list.empty()) {
            std::uint32_t length = static_cast<std::uint32_t>(list.size());
            korr::transferAttribute(archive, L"length", length);
        }
        for (UserWizardStep& step : list) {
            // The element is open as long as this object lives, so each pass of the loop closes
            // its own item before the next one starts.
            korr::ArchiveElement item(L"item", archive);
            if (item)
                step.serialize(archive);
        }
        return;
    }
    // The items decide; "length" is read for nothing.
    std::uint32_t length = 0;
    korr::transferAttribute(archive, L"length", length);
    emitAboutToReset();
    list.clear();
    try {
        for (korr::ArchiveElementIterator it(L"item", archive); it.next();) {
            // Tested before the step is added, so exactly maxSteps are accepted. With a limit of
            // 3, the fourth item finds a size of 3 and raises the error.
            if (list.size() >= maxSteps)
                throw tooMany();
            list.emplace_back();
            try {
                UserWizardStep& step = list.back();
                step.serialize(archive);
                // A text of exactly maxText passes. The std::string members are measured in bytes
                // of UTF-8, so a character outside ASCII counts more than once there; the title is
                // measured by its own length.
                if (step.uuid.size() > maxText || step.title.length() > maxText ||
                    step.script_id.size() > maxText || step.prev.size() > maxText ||
                    step.next.size() > maxText)
                    throw korr::Exception(
                        String(korr::translate("A step's text is longer than %0 characters."))
                            .arg(String::fromUtf8(std::to_string(maxText))));
            } catch (...) {
                // The failing step is already in the list, so it is taken out again before the
                // error goes on. The steps read before it stay.
                list.pop_back();
                throw;
            }
        }
    } catch (...) {
        // The announced reset is completed on failure as well; otherwise listeners would wait for
        // its end while the rows have changed.
        emitReset();
        throw;
    }
    emitReset();
}

// The single field has a display text and neither an editor nor set functions, so the sidebar
// shows the titles without offering to change them.
UserWizardStepSidebarModelTraits::UserWizardStepSidebarModelTraits()
{
    Field& title = addField(String());
    title.displayTextFunction = [](const UserWizardStep& s) { return s.title; };
}

} // namespace txcore
