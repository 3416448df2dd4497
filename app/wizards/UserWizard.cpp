#include "app/wizards/UserWizard.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"

namespace txcore {

namespace {

std::shared_ptr<UserWizard> readRoot(korr::ArchiveXml& archive, const korr::String& source)
{
    korr::ArchiveElement root(L"wizard", archive);
    if (!root)
        throw korr::Exception(
            korr::String(korr::translate("%0 is not a wizard file.")).arg(source));
    auto wizard = std::make_shared<UserWizard>();
    wizard->serialize(archive);
    return wizard;
}

} // namespace

void UserWizard::serialize(korr::Archive& archive)
{
    if (archive.loading())
        kept_.read(archive);
    else if (!kept_.empty()) {
        kept_.write(archive);
        return;
    }
    korr::String id = korr::String::fromUtf8(script_id);
    korr::transferAttribute(archive, L"title", title);
    korr::transferAttribute(archive, L"script_id", id);
    script_id = id.toUtf8();
    korr::transferAttribute(archive, L"save_geometry", save_geometry);
    if (archive.loading())
        steps.clear();
    korr::ArchiveElement element(L"steps", archive);
    if (!element)
        return;
    korr::transferElementList(archive, L"item", steps, [](korr::Archive& ar, UserWizardStep& step) {
        korr::String stepId = korr::String::fromUtf8(step.script_id);
        korr::transferAttribute(ar, L"script_id", stepId);
        step.script_id = stepId.toUtf8();
    });
}

std::shared_ptr<UserWizard> UserWizard::loadFile(const korr::String& path)
{
    korr::ArchiveXml archive(path, korr::ArchiveRead);
    return readRoot(archive, path);
}

std::shared_ptr<UserWizard> UserWizard::loadText(const korr::String& xml)
{
    korr::ArchiveXml archive(korr::ArchiveRead);
    archive.readFromString(xml);
    return readRoot(archive, korr::String(L"The text"));
}

korr::String UserWizard::fileExtension()
{
    return korr::String(L"korrwizard");
}

korr::String UserWizard::fileFilter()
{
    return korr::String(korr::translate("Wizards (*.%0)|*.%1"))
        .arg(fileExtension())
        .arg(fileExtension());
}

} // namespace txcore
