#pragma once
// Turning the choices of the package builder into a TxPackage: the session's
// files saved for packing, the firmware checked against the definitions
// packed with it, the calibration against the firmware, the conversion
// templates against the firmware's identities, then the lists, flags and
// passwords filled in. Every check that fails shows its message and stops
// the filling; a failed firmware check fails whatever its message box
// answers (an automated run without boxes included). Main thread.
#include "app/installation/PackageHost.h"
#include "app/installation/TxPackage.h"

#include <vector>

namespace txcore {

// What the package builder's controls hold.
struct PackageChoices
{
    bool currentTabs = false;
    bool currentTabButtons = false;
    bool currentColourScheme = false;
    bool includeCurrentDefinition = false;
    std::vector<korr::String> definitions;
    bool upgradeFirmware = false;
    korr::String firmware1;
    korr::String firmware2;
    bool uploadCal = false;
    bool convertCal = false;
    bool eraseCal = true;
    bool forceVerify = true;
    korr::String calibration;
    bool currentCalibration = false;
    std::vector<korr::String> templates;
    korr::String passwords;
    // Where the session's files are saved for packing.
    korr::String tempFolder;
};

// The builder's messages: an error with one OK button, a Yes/No question.
class IPackagePrompts
{
public:
    virtual void error(const korr::String& message) = 0;
    virtual bool askYesNo(const korr::String& message) = 0;

protected:
    ~IPackagePrompts() = default;
};

// The pieces of the passwords text between carriage returns and line feeds,
// empty pieces left out.
std::vector<korr::String> splitPasswords(const korr::String& text);

// Checks one firmware file; `identity` takes the firmware's identity when it
// carries one. False (after its message) when the kind is unknown, or when
// the firmware names an identity for which no definition is installed or
// none of the definition files matches it.
bool validatePackageFirmware(IPackageHost& host, IPackagePrompts& prompts,
                             const korr::String& firmwarePath, vellora::EcuIdentity& identity,
                             const std::vector<korr::String>& definitionFiles);

// Runs the checks and, when they pass, fills the package; false when
// creation must not go on (a message has been shown).
bool fillPackage(const PackageChoices& choices, IPackageHost& host, IPackagePrompts& prompts,
                 TxPackage& package);

} // namespace txcore
