#include "app/frame/AboutBox.h"

#include "app/scripting/ScriptEngineVersion.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/system/ModuleVersionInfo.h"
#include "ecu/objects/VdfVersion.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/ImageWidget.h"
#include "gui/widgets/Label.h"

#include <boost/version.hpp>
#include <wx/fontenum.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/utils.h>

namespace txcore {

using korr::String;
namespace gw = korr::gui::wx;

namespace {

String number(unsigned value)
{
    return String::Format(wxT("%u"), value);
}

} // namespace

AboutVersions currentAboutVersions()
{
    AboutVersions versions;
    // Made without a path, this reads the record of the program itself; the storage library below
    // is looked up by its file.
    const korr::ModuleVersionInfo program;
    versions.program = program.fileVersion();
    versions.buildDateTime = program.stringValue(String("BuildDateTime"));
    // Without a header text for the latest version the field stays empty, and the line in the
    // dialog ends after its colon.
    versions.definitionVersion = String::fromUtf8(
        vellora::vdfHeaderText(vellora::vdfversion::kLatest).value_or(std::string()));
    // The storage library is part of the program here: the file of that
    // name beside it has no version record, so its numbers read 0.
    const korr::ModuleVersionInfo storage(std::filesystem::path(
        korr::combinePath(korr::applicationFolder(), String("zephrin5.dll")).toStdWString()));
    versions.storage = {storage.fileVersion()[0], storage.fileVersion()[1],
                        storage.fileVersion()[2]};
    // Asked of the wxWidgets library at run time, whereas the Boost numbers below are fixed when
    // this file is compiled.
    const wxVersionInfo gui = wxGetLibraryVersionInfo();
    versions.gui = {unsigned(gui.GetMajor()), unsigned(gui.GetMinor()), unsigned(gui.GetMicro())};
    // BOOST_VERSION packs three numbers into one, the last two digits being the patch level:
    // 123456 would split into 1, 234 and 56.
    versions.boost = {BOOST_VERSION / 100000, BOOST_VERSION / 100 % 1000, BOOST_VERSION % 100};
    versions.scriptEngine = scriptEngineVersion();
    return versions;
}

String aboutVersionText(const AboutVersions& v)
{
    const String program = String("%1.%2.%3 build %4")
                               .arg(number(v.program[0]))
                               .arg(number(v.program[1]))
                               .arg(number(v.program[2]))
                               .arg(number(v.program[3]));
    // The markers start at %0 in these lines and at %1 in others; either way there is one arg()
    // call for each marker, in rising order.
    const auto three = [](const char* format, const std::array<unsigned, 3>& n) -> String {
        return String(format).arg(number(n[0])).arg(number(n[1])).arg(number(n[2]));
    };
    String text = String("Version %1\nBuilt On %2\n").arg(program).arg(v.buildDateTime);
    text += String("Supported ECU Definition Version: %0\n").arg(v.definitionVersion);
    text += three("Zephrin Version: %0.%1.%2\n", v.storage);
    text += three("wxWidgets Version: %0.%1.%2\n", v.gui);
    text += three("Boost Library Version: %0.%1.%2\n", v.boost);
    // The last line has no line break, so the label does not end in an empty line.
    text += String("v8 Library Version: %0").arg(v.scriptEngine);
    return text;
}

String aboutVersionText()
{
    return aboutVersionText(currentAboutVersions());
}

// Leaves out the build number: {1, 2, 3, 4} reads 1.2.3 here, while aboutVersionText() gives
// "1.2.3 build 4".
String productHeading(const std::array<unsigned, 4>& program)
{
    return String("%0 %1.%2.%3")
        .arg(String(korr::appName))
        .arg(number(program[0]))
        .arg(number(program[1]))
        .arg(number(program[2]));
}

wxFont productHeadingFont()
{
    // Font configuration substitutes any name, so only a face the system
    // lists counts.
    if (wxFontEnumerator::IsValidFacename(wxT("Segoe UI SemiLight"))) {
        wxFont face(wxFontInfo(20).FaceName(wxT("Segoe UI SemiLight")));
        if (face.IsOk())
            return face;
    }
    // The fallback keeps the size of 20 and takes the face of the system's default GUI font.
    return wxFont(20, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                  wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetFaceName());
}

int aboutMargin(int dpiPercent)
{
    // Ten pixels at 100 %. Multiplying first keeps the precision, and the division rounds down:
    // 150 gives 15, 125 gives 12.
    return dpiPercent * 10 / 100;
}

AboutBox::AboutBox(wxWindow* parent)
    : gw::Dialog(parent, String(korr::translate(String("About %1"))).arg(String(korr::appName)),
                 wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX)
{
    // Set before anything is added, since each entry of the column uses it.
    margin_ = aboutMargin(gw::dpiPercent(this));
    const korr::ModuleVersionInfo program;
    auto* column = new wxBoxSizer(wxVERTICAL);
    const auto centred = [&](wxWindow* window) {
        column->Add(window, 0, wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxRIGHT | wxTOP, margin_);
    };
    const gw::Icon logo = gw::FindPng("korr_logo_150.png");
    // If the picture is not found the column simply begins with the heading.
    if (!logo.isEmpty()) {
        logo_ = new gw::ImageWidget(this, logo);
        centred(logo_);
    }
    heading_ =
        new gw::Label(this, productHeading(program.fileVersion()), wxALIGN_CENTRE_HORIZONTAL);
    // The font is set before the column is fitted, as the label's size depends on it.
    heading_->SetFont(productHeadingFont());
    centred(heading_);
    dividers_[0] = new gw::LabelDivider(this);
    column->Add(dividers_[0], 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, margin_);
    versions_ = new gw::Label(this, aboutVersionText(), wxALIGN_CENTRE_HORIZONTAL);
    centred(versions_);
    licensesButton_ = new gw::Button(this, korr::translate(String("View Licenses")));
    centred(licensesButton_);
    dividers_[1] = new gw::LabelDivider(this);
    column->Add(dividers_[1], 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, margin_);
    legal_ = new gw::Label(this, program.stringValue(String("LegalCopyright")),
                           wxALIGN_CENTRE_HORIZONTAL);
    column->Add(legal_, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, margin_);
    // Fitting needs all the entries in place, and centring needs the final size, so both come
    // last.
    SetSizerAndFit(column);
    Centre(wxBOTH);

    licensesFolder_ = korr::combinePath(korr::applicationFolder(), String("licenses"));
    licensesButton_->clicked.connect(this, [this] { viewLicenses(); });
}

void AboutBox::viewLicenses()
{
    // A folder that cannot be opened is not reported.
    if (const auto launcher = LauncherHook::get())
        (void)launcher(licensesFolder_);
    else
        (void)korr::exploreFolder(licensesFolder_);
}

} // namespace txcore
