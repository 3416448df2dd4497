#pragma once
// The steps of a user wizard and the two lists over them.
//
// UserWizardStep: one step: its uuid (also the id of its page on the
// wizard's canvas), title, script id, and the script ids of the steps Back
// ("prev") and Next ("next") go to; empty prev marks a first step, empty
// next a last one. Steps are linked only through those ids, never through
// their order, and script ids need not be unique (lookups take the first).
// The run-time members are carried with the step for the runner and never
// stored.
//
// UserWizardStepModel: the steps grid: "Title", "ID", "Previous", "Next"
// (text edits) and "Show in list" ("Yes"/"No", a bool Variant). Text typed
// into ID, Previous and Next is stored as a script identifier (invalid
// characters become "_", lower case). A committed edit changes the step at
// once, reports the one changed cell, and closes the in-place editor
// keeping its value.
//
// UserWizardStepSidebarModel: one column without a title: the step titles,
// for the runner's and the editor's steps sidebar. Main thread only.
#include "core/foundation/base/String.h"
#include "core/models/model/FieldTraits.h"
#include "core/models/model/RandomAccessModel.h"

#include <string>

namespace korr {
class Archive;
}

namespace txcore {

struct UserWizardStep
{
    // A new step has a fresh random uuid: 36 lower-case characters,
    // 8-4-4-4-12, no braces.
    UserWizardStep();

    std::string uuid;
    korr::String title;
    // UTF-8.
    std::string script_id;
    std::string prev;
    std::string next;
    bool show_in_list = true;

    // Run time only: the enable settings of Back and Next a script gave
    // (0 disabled, 1 enabled, 2 automatic), and the step's own help.
    int back_enable = 2;
    int next_enable = 2;
    korr::String help_html;
    korr::String help_url;

    // The six stored attributes, in the archive's direction.
    void serialize(korr::Archive& archive);
};

struct UserWizardStepModelTraits : korr::FieldTraits<UserWizardStep>
{
    enum Column
    {
        TitleColumn,
        IdColumn,
        PreviousColumn,
        NextColumn,
        ShowInListColumn
    };
    UserWizardStepModelTraits();

    // True while an in-place editor writes its value back.
    bool writingBack = false;
    bool closeEditorAfterEdit = true;
};

class UserWizardStepModel : public korr::DequeModel<UserWizardStep, UserWizardStepModelTraits>
{
public:
    UserWizardStepModel() = default;
    UserWizardStepModel(const UserWizardStepModel& other);
    UserWizardStepModel& operator=(const UserWizardStepModel& other);

    // Stores a text typed into a text column of a row (see above), then
    // reports that cell changed. False for a row or column that is not one.
    bool commitText(int row, int column, const korr::String& text);
    // Replaces every row by a copy of the other model's rows.
    void assign(const UserWizardStepModel& other);
    // The first row whose script id is `id`, or -1.
    int findStep(const std::string& id) const;

    // The element "steps" (or, in a binary archive, the count and the
    // steps). Reading more than `maxSteps` steps, or a text of a step longer
    // than `maxText`, raises korr::Exception; a step that fails to read is
    // dropped and the error passes on.
    void serialize(korr::Archive& archive, std::size_t maxSteps, std::size_t maxText);
};

struct UserWizardStepSidebarModelTraits : korr::FieldTraits<UserWizardStep>
{
    UserWizardStepSidebarModelTraits();
};
using UserWizardStepSidebarModel =
    korr::DequeModel<UserWizardStep, UserWizardStepSidebarModelTraits>;

} // namespace txcore
