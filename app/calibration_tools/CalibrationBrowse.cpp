/*
 * Runs the modal calibration browser for commands and for the calibration path edit, and the
 * system file dialog for the definition path edit, storing in the user settings where the user
 * ended. browseCalibrationFileFor only finds the identity and hands on to browseCalibrationFile,
 * which CalFileBrowseEdit::browse calls too. Both edits keep a settings pointer that may be null,
 * and storeOr settles which store is meant at the time of use. In a saving edit, value() relies on
 * filterPatterns and defaultExtension agreeing on what a complete name looks like.
 */
#include "app/calibration_tools/CalibrationBrowse.h"

#include "app/calibration_tools/CalBrowser.h"
#include "app/file_browser/FileNameText.h"
#include "app/settings/UserSettings.h"
#include "ecu/definition/IdentityFileNames.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ICalibration.h"

#include <wx/filedlg.h>

namespace txcore {

using korr::String;

namespace {

// Returns a reference either way, so callers change the live settings and not a copy.
korr::UserSettings& storeOr(korr::UserSettings* settings)
{
    return settings ? *settings : korr::UserSettings::instance();
}

} // namespace

String browseCalibrationFile(wxWindow* parent, const String& title,
                             const vellora::EcuIdentity& identity, int mode, int options,
                             const String& initialPath, String* notes, korr::UserSettings* settings)
{
    const bool profiles = (options & BrowseProfiles) != 0;
    // The kind is one of two base values with FolderOnly or-ed in, so a folder can be asked for
    // with either.
    int kind = profiles ? CalBrowser::Profile : CalBrowser::Calibration;
    if (options & FolderOnlyBrowse)
        kind |= CalBrowser::FolderOnly;
    const bool saving = (mode & 2) != 0;
    korr::UserSettings& store = storeOr(settings);
    CalBrowser browser(parent, title, kind, saving, initialPath, &store);
    if (options & LockEcu)
        browser.lockEcu(identity);
    else
        browser.setEcu(identity);
    if (notes)
        browser.setNotes(*notes);
    // Cancelling leaves here, before the settings or the caller's notes are written.
    if (browser.ShowModal() != wxID_OK)
        return String();
    const String folder = browser.folder();
    // A reference into the store: assigning to it below changes the settings themselves, which
    // save() then writes.
    String& last = profiles ? store.folders().lastProfile : store.folders().lastCal;
    if (folder != last) {
        last = folder;
        store.save();
    }
    if (notes)
        *notes = browser.notes();
    return browser.path();
}

String browseCalibrationFileFor(wxWindow* parent, const String& title,
                                const vellora::ICalibration* source, int mode, int options,
                                const String& initialPath, String* notes,
                                korr::UserSettings* settings)
{
    vellora::EcuIdentity identity;
    // A null source, or one without a definition, leaves the identity as default-constructed.
    if (const vellora::Vdf* definition = source ? source->vdf() : nullptr)
        identity = definition->identity();
    return browseCalibrationFile(parent, title, identity, mode, options, initialPath, notes,
                                 settings);
}

bool matchesAnyPattern(const String& name, const String& patterns)
{
    // The '\0' escape character turns off wxSplit's backslash escaping. Empty pieces, as from a
    // doubled ';', are skipped below, so an empty pattern list matches nothing.
    const wxArrayString each = wxSplit(patterns, ';', '\0');
    for (const wxString& pattern : each)
        if (!pattern.empty() && matchesWildcard(name, String(pattern)))
            return true;
    return false;
}

// ---- The calibration file edit ----

CalFileBrowseEdit::CalFileBrowseEdit(wxWindow* parent, const String& buttonLabel,
                                     vellora::EcuIdentityList identities,
                                     korr::UserSettings* settings)
    : AbstractFileBrowseEdit(parent, buttonLabel), identities_(std::move(identities)),
      settings_(settings)
{}

String CalFileBrowseEdit::defaultExtension() const
{
    // With several identities the first alone decides the extension, while filterPatterns accepts
    // the names of them all.
    if (identities_.empty())
        return String(".cal");
    return String(".") + vellora::fileNameFor(identities_.front(), String("cal"));
}

String CalFileBrowseEdit::filterPatterns() const
{
    if (identities_.empty())
        return String("*.cal");
    String patterns;
    for (const vellora::EcuIdentity& identity : identities_) {
        if (!patterns.empty())
            patterns += ";";
        patterns += vellora::wildcardFilterFor(identity, String("cal"), false);
    }
    return patterns;
}

String CalFileBrowseEdit::value() const
{
    const String path = AbstractFileBrowseEdit::value();
    // An empty path stays empty, so a bare extension is never returned as a file name.
    if (path.empty() || (options().style & wxFD_SAVE) == 0)
        return path;
    // Without identities, saving "tune" gives "tune.cal", while "tune.cal" already matches "*.cal"
    // and is returned as it is.
    if (matchesAnyPattern(path, filterPatterns()))
        return path;
    return path + defaultExtension();
}

bool CalFileBrowseEdit::browse()
{
    const bool saving = (options().style & wxFD_SAVE) != 0;
    const vellora::EcuIdentity identity =
        identities_.empty() ? vellora::EcuIdentity() : identities_.front();
    // Mode 2 is the saving bit; options 0 means calibrations, files and an ECU that is not locked.
    const String chosen = browseCalibrationFile(GetParent(), options().message, identity,
                                                saving ? 2 : 0, 0, value(), nullptr, settings_);
    if (chosen.empty())
        return false;
    setFileName(chosen);
    // Emitted after setFileName, so listeners get the completed path, which can be longer than the
    // chosen one when saving.
    changed.emit(value());
    return true;
}

// ---- The definition file edit ----

String VdfFileBrowseEdit::definitionWildcard()
{
    const std::pair<const char*, const char*> kinds[] = {
        {"Ecudef Files", "*.ecudef"}, {"VDF Files", "*.vdf"}, {"A2L Files", "*.a2l"}};
    String all;
    for (const auto& [name, pattern] : kinds) {
        if (!all.empty())
            all += ";";
        all += pattern;
    }
    // The text is translated with %0 still in it, then both places are filled. The first entry,
    // untranslated, becomes "ECU Definition Files (*.ecudef;*.vdf;*.a2l)|*.ecudef;*.vdf;*.a2l".
    String wildcard = korr::translate(String("ECU Definition Files (%0)|%0"));
    wildcard.Replace("%0", all);
    for (const auto& [name, pattern] : kinds) {
        String entry = String("|") + korr::translate(String(name)) + String(" (%0)|%0");
        entry.Replace("%0", String(pattern));
        wildcard += entry;
    }
    return wildcard;
}

VdfFileBrowseEdit::VdfFileBrowseEdit(wxWindow* parent, const String& buttonLabel,
                                     korr::UserSettings* settings)
    : AbstractFileBrowseEdit(parent, buttonLabel), settings_(settings)
{
    setWildcard(definitionWildcard());
    // The same patterns as in definitionWildcard; a new kind has to be added in both places.
    setFilterPattern(String("*.ecudef;*.vdf;*.a2l"));
    setDirectory(storeOr(settings_).folders().lastVdf);
}

bool VdfFileBrowseEdit::browse()
{
    if (!AbstractFileBrowseEdit::browse())
        return false;
    const String chosen = AbstractFileBrowseEdit::value();
    if (!chosen.empty()) {
        korr::UserSettings& store = storeOr(settings_);
        store.folders().lastVdf = chosen;
        store.save();
    }
    return true;
}

} // namespace txcore
