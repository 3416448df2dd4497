/*
 * Fills two linked combo boxes from the installed definitions and turns their choices into file
 * patterns or an extension. The box functions fetch their inputs and pass them to the overloads
 * and text forms, which do the work. The translated all-entry is also the marker the text forms
 * compare with, so boxes must be filled and read under the same language. Filling the name box
 * leaves the version box alone, so the caller refills that one afterwards.
 */
#include "app/layout_model/EcuFileFilter.h"

#include "ecu/definition/IdentityFileNames.h"
#include "ecu/install/EcuInstallHandler.h"

#include <algorithm>
#include <wx/combobox.h>

namespace txcore {

namespace {

using korr::String;

std::vector<vellora::InstalledEcu> installedEcus()
{
    try {
        return vellora::EcuInstallHandler::instance().installations();
    } catch (const korr::Exception&) {
        // A store that cannot be read offers no ECU to narrow to.
        return {};
    }
}

String boxText(const wxComboBox* box, const String& missing)
{
    return box ? String(box->GetValue()) : missing;
}

bool padsFilters()
{
    const vellora::EcuServicesPtr services = vellora::EcuInstallHandler::instanceServices();
    return services && services->identityFilterPadding;
}

} // namespace

String allText()
{
    return korr::translate("(All)");
}

void fillEcuNameCombo(wxComboBox* box)
{
    if (box)
        fillEcuNameCombo(box, installedEcus());
}

void fillEcuNameCombo(wxComboBox* box, const std::vector<vellora::InstalledEcu>& installed)
{
    if (!box)
        return;
    box->Clear();
    box->Append(allText());
    std::vector<String> names;
    for (const vellora::InstalledEcu& ecu : installed) {
        const String name = String::fromUtf8(ecu.identity.name());
        // An ECU installed in versions 1.0 and 2.0 comes twice but is listed once.
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    for (const String& name : names)
        box->Append(name);
    box->SetSelection(0);
}

void fillEcuVersionCombo(wxComboBox* box, const String& name)
{
    // The all-entry has no versions to list, so the registry is not read for it.
    if (box)
        fillEcuVersionCombo(
            box, name, name == allText() ? std::vector<vellora::InstalledEcu>() : installedEcus());
}

void fillEcuVersionCombo(wxComboBox* box, const String& name,
                         const std::vector<vellora::InstalledEcu>& installed)
{
    if (!box)
        return;
    box->Clear();
    box->Append(allText());
    bool anyEmpty = false;
    bool anyVersion = false;
    if (name != allText()) {
        const std::string wanted = name.toUtf8();
        for (const vellora::InstalledEcu& ecu : installed) {
            if (ecu.identity.name() != wanted)
                continue;
            // Unlike names, versions are not made unique: two definitions with the same version
            // give two entries.
            const String version = String::fromUtf8(ecu.identity.version());
            box->Append(version);
            (version.empty() ? anyEmpty : anyVersion) = true;
        }
    }
    // Versions "" and "1.2" keep all three entries, while "" alone, even twice, also drops the
    // all-entry.
    if (anyEmpty && !anyVersion) {
        // Only the unnamed version: nothing to choose between.
        box->Clear();
        box->Append(wxString());
    }
    box->SetSelection(0);
}

String ecuFilePatterns(const wxComboBox* nameBox, const wxComboBox* versionBox,
                       const String& patterns, bool trim)
{
    return ecuFilePatternsFromText(boxText(nameBox, String()), boxText(versionBox, String()),
                                   patterns, trim);
}

String ecuFilePatternsFromText(String name, String version, const String& patterns, bool trim)
{
    if (trim) {
        name = name.trimmed();
        version = version.trimmed();
    }
    // Compared after trimming, so with trim a padded all-entry still becomes the wildcard. Each
    // part is replaced on its own: name "X" with any version gives "X" and "*".
    const String all = allText();
    if (name == all)
        name = String("*");
    if (version == all)
        version = String("*");
    return vellora::wildcardFilter(name, version, patterns, padsFilters());
}

String ecuFileExtension(const wxComboBox* nameBox, const wxComboBox* versionBox,
                        const String& extension, bool trim)
{
    return ecuFileExtensionFromText(boxText(nameBox, allText()), boxText(versionBox, allText()),
                                    extension, trim);
}

String ecuFileExtensionFromText(String name, String version, const String& extension, bool trim)
{
    if (trim || vellora::trimsEcuFileNameParts()) {
        name = name.trimmed();
        version = version.trimmed();
    }
    const String all = allText();
    // One open choice is enough to drop both: the extension comes back as passed in, and only the
    // specific form below gets a dot put in front.
    if (name == all || version == all)
        return extension;
    return String(".") + vellora::ecuFileExtension(name, version, extension);
}

} // namespace txcore
