#include "app/installation/PackageBuilder.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/Paths.h"

namespace txcore {

using korr::String;
using vellora::EcuIdentity;

namespace {

String trimmedUtf8(const std::string& text)
{
    return String::fromUtf8(text).Strip(wxString::both);
}

bool matchesAny(const EcuIdentity& identity, const EcuIdentity& a, const EcuIdentity& b)
{
    return (!a.empty() && identity.matches(a)) || (!b.empty() && identity.matches(b));
}

} // namespace

std::vector<String> splitPasswords(const String& text)
{
    std::vector<String> out;
    String piece;
    for (const wxUniChar c : text) {
        if (c == L'\r' || c == L'\n') {
            if (!piece.empty())
                out.push_back(piece);
            piece.clear();
        } else {
            piece.Append(c, 1);
        }
    }
    if (!piece.empty())
        out.push_back(piece);
    return out;
}

bool validatePackageFirmware(IPackageHost& host, IPackagePrompts& prompts,
                             const String& firmwarePath, EcuIdentity& identity,
                             const std::vector<String>& definitionFiles)
{
    const FirmwareIdentification found = host.identifyFirmware(firmwarePath);
    if (!found.knownKind) {
        prompts.error(
            String(korr::translate("Cannot validate firmware.  Unknown firmware type (%0)."))
                .arg(identity.displayNameOrUnknown()));
        return false;
    }
    if (!found.identity)
        return true;
    identity = *found.identity;
    if (!found.definitionInstalled) {
        prompts.error(
            String(korr::translate("Cannot validate firmware.  Ensure an ECU definition file is "
                                   "installed for it (%0)."))
                .arg(identity.displayNameOrUnknown()));
        return false;
    }
    for (const String& file : definitionFiles)
        if (host.definitionFileIdentity(file).matches(identity))
            return true;
    prompts.error(String(korr::translate("You must include an ECU definition file in the package "
                                         "that is appropriate for the firmware (%0)."))
                      .arg(identity.displayNameOrUnknown()));
    return false;
}

bool fillPackage(const PackageChoices& choices, IPackageHost& host, IPackagePrompts& prompts,
                 TxPackage& package)
{
    // 1. The session's definition gives the identity for now and the tag of
    // the saved files' names.
    const EcuIdentity definition = host.definitionIdentity();
    EcuIdentity identity = definition;
    String tag;
    if (!definition.empty())
        tag = String(L".") + trimmedUtf8(definition.name()) + L"." +
              trimmedUtf8(definition.version());
    const String temp = choices.tempFolder;
    if (!temp.empty())
        (void)korr::createDirectories(temp);

    // 2.-4. The current tab layout, tab buttons and colour scheme.
    String tabs, buttons, colours;
    if (choices.currentTabs) {
        tabs = korr::combinePath(temp, String(L"default") + tag + L".qxt");
        if (!host.saveTabLayout(tabs))
            tabs.clear();
    }
    if (choices.currentTabButtons) {
        buttons = korr::combinePath(temp, String(L"tab_buttons") + tag + L".qtb");
        if (!host.saveTabButtons(buttons))
            buttons.clear();
    }
    if (choices.currentColourScheme && host.canSaveColourScheme()) {
        colours = korr::combinePath(temp, L"colours.qcm");
        if (!host.saveColourScheme(colours))
            colours.clear();
    }

    // 5. The firmware.
    const String firmware1 = choices.upgradeFirmware ? choices.firmware1 : String();
    const String firmware2 = choices.upgradeFirmware ? choices.firmware2 : String();

    // 6. The definitions.
    std::vector<String> definitions = choices.definitions;
    if (choices.includeCurrentDefinition && !definition.empty() && !host.definitionFile().empty())
        definitions.push_back(host.definitionFile());

    // 7. The calibration.
    String calibration;
    if (choices.upgradeFirmware && choices.uploadCal) {
        if (!choices.currentCalibration) {
            calibration = choices.calibration;
        } else if (host.hasCalibration()) {
            String name = korr::fileName(host.calibrationFile());
            if (name.empty() && !definition.empty())
                name = String(L"calibration") + String::fromUtf8(definition.name()) + L"." +
                       String::fromUtf8(definition.version()) + L".cal";
            if (!name.empty()) {
                calibration = korr::combinePath(temp, name);
                if (!host.saveCalibrationCopy(calibration))
                    calibration.clear();
            }
        }
    }

    // 9. The checks of a firmware upgrade.
    if (!firmware1.empty() || !firmware2.empty()) {
        package.setForceVerifyEcuInfo(choices.forceVerify);
        package.setConvertCal(choices.convertCal);
        package.setEraseCal(choices.eraseCal);

        EcuIdentity a, b;
        if (!firmware1.empty() &&
            !validatePackageFirmware(host, prompts, firmware1, a, definitions))
            return false;
        if (!firmware2.empty() &&
            !validatePackageFirmware(host, prompts, firmware2, b, definitions))
            return false;
        identity = a;
        if (!b.empty() && (identity.empty() || korr::extensionText(firmware2).Lower() == L"bin"))
            identity = b;

        if (choices.uploadCal) {
            if (calibration.empty()) {
                prompts.error(korr::translate("You must include a calibration file in the package "
                                              "for the firmware upload."));
                return false;
            }
            std::optional<EcuIdentity> calibrationIdentity;
            try {
                calibrationIdentity = host.calibrationIdentity(calibration);
            } catch (const korr::Exception& e) {
                prompts.error(korr::translate("Failed to load calibration file.\n\n") +
                              e.message());
                return false;
            }
            if (!calibrationIdentity) {
                prompts.error(korr::translate("Cannot load calibration file."));
                return false;
            }
            if (!matchesAny(*calibrationIdentity, a, b)) {
                String firmware;
                if (!a.empty())
                    firmware = a.displayNameOrUnknown();
                if (!b.empty())
                    firmware +=
                        (firmware.empty() ? String() : String(L" or ")) + b.displayNameOrUnknown();
                prompts.error(
                    String(korr::translate("Calibration file (%0) does not match firmware (%1)."))
                        .arg(calibrationIdentity->displayNameOrUnknown())
                        .arg(firmware));
                return false;
            }
        } else if (package.convertCal()) {
            bool suitable = false;
            for (const String& file : choices.templates) {
                try {
                    for (const EcuIdentity* target : {&a, &b}) {
                        if (target->empty())
                            continue;
                        for (const EcuIdentity& converts : host.templateTargets(file))
                            suitable = suitable || converts.matches(*target);
                    }
                } catch (const korr::Exception& e) {
                    prompts.error(korr::translate("Failed to load conversion template.\n\n") +
                                  e.message());
                    return false;
                }
            }
            if (!suitable &&
                !prompts.askYesNo(korr::translate(
                    "You do not have any appropriate calibration conversions\nselected for the "
                    "firmware upload.\n\nCreate package anyway?")))
                return false;
        }
    }

    // 10. The package.
    package.setIdentity(identity);
    if (!firmware1.empty())
        package.addFirmware(firmware1);
    if (!firmware2.empty())
        package.addFirmware(firmware2);
    for (const String& file : definitions)
        package.addVdfInstall(file);
    if (!calibration.empty())
        package.addCalibration(calibration);
    for (const String& file : choices.templates)
        package.addConversionTemplate(file);
    if (!tabs.empty())
        package.addDefaultTabs(tabs);
    if (!buttons.empty())
        package.addTabButtons(buttons);
    if (!colours.empty())
        package.addColourScheme(colours);
    for (const String& password : splitPasswords(choices.passwords))
        package.addPassword(password);
    return true;
}

} // namespace txcore
