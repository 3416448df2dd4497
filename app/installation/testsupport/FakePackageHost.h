/*
 * Answers the package host interface from public fields and path-keyed maps that a test fills
 * beforehand. The plain save calls run through one private function that obeys a failure switch,
 * records the path and writes a short marker word as the file's content. Tab-buttons files can
 * also be read and written as real lines of text, outside that function. A lookup for a path the
 * test did not register gives a default or empty answer.
 */
#pragma once
// A package host for the tests: a definition and calibration set by the test,
// files written where the frame would save its tab layout, tab buttons and
// colour scheme, tab-buttons files as plain lines ("layout|icon"), and the
// checks answered from tables. Records what it was asked to save.
#include "app/installation/PackageHost.h"
#include "core/foundation/paths/Paths.h"

#include <fstream>
#include <map>
#include <sstream>

namespace txcore::testing {

class FakePackageHost : public IPackageHost
{
public:
    vellora::EcuIdentity definition;
    korr::String definitionPath;
    bool calibrationLoaded = false;
    korr::String calibrationPath;
    // Makes the four calls that go through save() fail; writeTabButtons does not look at it.
    bool saveFails = false;
    bool colourScheme = true;
    korr::String user;
    korr::String store;
    std::string key;
    // This map and the three below are searched by exact path text, so a test must register a path
    // in the same spelling the tested code passes in.
    std::map<korr::String, FirmwareIdentification> firmware;
    std::map<korr::String, vellora::EcuIdentity> definitionIdentities;
    std::map<korr::String, vellora::EcuIdentity> calibrations;
    std::map<korr::String, std::vector<vellora::EcuIdentity>> templates;
    // Paths in the order of the calls, duplicates kept.
    std::vector<korr::String> saved;

    vellora::EcuIdentity definitionIdentity() const override { return definition; }
    korr::String definitionFile() const override { return definitionPath; }
    bool hasCalibration() const override { return calibrationLoaded; }
    korr::String calibrationFile() const override { return calibrationPath; }
    bool saveCalibrationCopy(const korr::String& path) override { return save(path, "cal"); }
    bool saveTabLayout(const korr::String& path) override { return save(path, "layout"); }
    bool saveTabButtons(const korr::String& path) override { return save(path, "buttons"); }
    bool canSaveColourScheme() const override { return colourScheme; }
    bool saveColourScheme(const korr::String& path) override
    {
        // With the scheme switched off the call stops here, so nothing is recorded or written.
        return colourScheme && save(path, "colours");
    }

    bool readTabButtons(const korr::String& path, std::vector<PackageTabButton>& buttons) override
    {
        // A file that cannot be opened leaves the list untouched. Otherwise entries are appended
        // to whatever the caller's list already holds.
        std::ifstream in(path.toUtf8());
        if (!in)
            return false;
        std::string line;
        while (std::getline(in, line)) {
            const auto bar = line.find('|');
            // "a|b" gives layout "a" and icon "b", and "a|b|c" gives icon "b|c", since the first
            // bar splits. Without a bar the whole line is the layout and the icon stays empty.
            buttons.push_back({korr::String::fromUtf8(line.substr(0, bar)),
                               bar == std::string::npos
                                   ? korr::String()
                                   : korr::String::fromUtf8(line.substr(bar + 1))});
        }
        return true;
    }
    bool writeTabButtons(const korr::String&, const std::vector<korr::String>& layouts,
                         const korr::String& target) override
    {
        // The source path is ignored and no bar is written, so reading the target back gives
        // buttons with empty icons. The target is not added to `saved`.
        std::ostringstream out;
        for (const korr::String& layout : layouts)
            out << layout.toUtf8() << "\n";
        const std::string text = out.str();
        return korr::writeFile(target, text.data(), text.size());
    }

    korr::String userFolder() const override { return user; }
    korr::String definitionStoreFolder() const override { return store; }
    std::string packageKey() const override { return key; }

    FirmwareIdentification identifyFirmware(const korr::String& path) override
    {
        const auto found = firmware.find(path);
        if (found != firmware.end())
            return found->second;
        // An unregistered path is judged by its extension in lower case, so "X.BIN" is a known
        // kind; the other fields keep their defaults.
        FirmwareIdentification id;
        const korr::String ext = korr::extensionText(path).Lower();
        id.knownKind = ext == "fin" || ext == "bin" || ext == "finx";
        return id;
    }
    vellora::EcuIdentity definitionFileIdentity(const korr::String& path) override
    {
        const auto found = definitionIdentities.find(path);
        return found == definitionIdentities.end() ? vellora::EcuIdentity() : found->second;
    }
    std::optional<vellora::EcuIdentity> calibrationIdentity(const korr::String& path) override
    {
        // An unregistered path gives no value at all, which a caller can tell from a registered
        // but empty identity. definitionFileIdentity makes no such difference.
        const auto found = calibrations.find(path);
        if (found == calibrations.end())
            return std::nullopt;
        return found->second;
    }
    std::vector<vellora::EcuIdentity> templateTargets(const korr::String& path) override
    {
        const auto found = templates.find(path);
        return found == templates.end() ? std::vector<vellora::EcuIdentity>() : found->second;
    }

private:
    bool save(const korr::String& path, const std::string& what)
    {
        // Checked first, so a refused save leaves no trace. The path is recorded before the write,
        // so `saved` lists the attempt even when writeFile fails.
        if (saveFails)
            return false;
        saved.push_back(path);
        return korr::writeFile(path, what.data(), what.size());
    }
};

} // namespace txcore::testing
