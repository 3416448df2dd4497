#pragma once
// txcore::UserWizard: one user wizard as the wizard tree, its host and the
// import of wizard files know it: its title, its script id (UTF-8), by which
// the tree finds it and the wizard is run, whether it keeps its geometry, and
// the script ids of its steps. Whatever else a wizard read from a file or a
// layout carries (buttons, help, its page layout) is kept as it was read and
// written back unchanged, so that a wizard survives being imported, stored
// in a layout and read again.
//
// Errors: the archive's exceptions pass on; loadFile raises korr::Exception
// for a file that is not a wizard file. Main thread only.
#include "core/foundation/archivexml/KeptElement.h"
#include "core/foundation/base/String.h"

#include <memory>
#include <string>
#include <vector>

namespace korr {
class Archive;
}

namespace txcore {

struct UserWizardStep
{
    // UTF-8.
    std::string script_id;
};

class UserWizard
{
public:
    korr::String title;
    // UTF-8.
    std::string script_id;
    bool save_geometry = false;
    std::vector<UserWizardStep> steps;

    // The content of the element the archive is in. Reading takes the
    // members above from the attributes "title", "script_id" and
    // "save_geometry" and from the "item" elements of "steps", and keeps the
    // whole element; writing gives back what was read (a wizard not read:
    // its members).
    void serialize(korr::Archive& archive);

    // A wizard read from the root element "wizard" of a wizard file.
    static std::shared_ptr<UserWizard> loadFile(const korr::String& path);
    // The same from the text of such a file.
    static std::shared_ptr<UserWizard> loadText(const korr::String& xml);

    // "korrwizard", and the file filter "Wizards (*.korrwizard)|*.korrwizard".
    static korr::String fileExtension();
    static korr::String fileFilter();

private:
    korr::KeptElement kept_;
};

} // namespace txcore
