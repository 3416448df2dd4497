#include "app/installation/VdfSearchResult.h"

#include "app/installation/InstalledEcuModels.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/time/DateTime.h"
#include "ecu/install/DefinitionFiles.h"

namespace txcore {

VdfSearchResult::VdfSearchResult(const korr::String& path, const vellora::EcuServices& services)
    : vellora::InstalledEcu(path)
{
    installPath = path;
    const vellora::EcuIdentityList identities = vellora::identitiesOfFile(path, services);
    if (!identities.empty())
        identity = identities.front();
    const std::uint64_t time = korr::fileLastWriteTime(path);
    modifiedTime = static_cast<std::int64_t>(time);
    modified = modifiedTime;
    dateText = time ? korr::formatFileTime(time) : korr::String();
    fingerprint = vellora::fileFingerprint(identity, path);
}

VdfSearchResultTraits::VdfSearchResultTraits()
{
    // Every cell's tooltip is that of an installed definition.
    auto tooltip = [](const VdfSearchResult& r) { return installedEcuTooltip(r); };
    Field& nameField = addField(korr::translate("Name"));
    nameField.displayTextFunction = [](const VdfSearchResult& r) {
        const std::string name = r.identity.name();
        return name.empty() ? korr::translate("Unknown") : korr::String::fromUtf8(name);
    };
    nameField.secondTextFunction = tooltip;
    Field& date = addField(korr::translate("Date modified"));
    date.displayTextFunction = [](const VdfSearchResult& r) { return r.dateText; };
    date.dataFunctions[korr::SortRole] = [](const VdfSearchResult& r) {
        return korr::Variant(r.modifiedTime);
    };
    date.secondTextFunction = tooltip;
    Field& path = addField(korr::translate("Path"));
    path.displayTextFunction = [](const VdfSearchResult& r) { return r.originalPath; };
    path.secondTextFunction = tooltip;
}

int VdfSearchResultTraits::compare(const VdfSearchResult& a, const VdfSearchResult& b,
                                   int column) const
{
    if (column == columnDate)
        return a.modifiedTime < b.modifiedTime ? -1 : a.modifiedTime > b.modifiedTime ? 1 : 0;
    return korr::FieldTraits<VdfSearchResult>::compare(a, b, column);
}

bool allResultsIdentical(const VdfSearchResultsModel& model)
{
    for (int row = 1; row < model.count(); ++row)
        if (model.at(row).fingerprint != model.at(0).fingerprint)
            return false;
    return true;
}

} // namespace txcore
