/*
 * Checks the simulator panel against a settings file and an ECU store in a temporary directory,
 * and the digit filter on its own. The panel tests write keys through ports, build a panel on the
 * same settings object, change its controls and read the keys back after saveSettings.
 */
#include "app/ports/windows/EcuSimSettingsPanel.h"

#include "ecu/install/EcuInstallHandler.h"
#include "app/installation/windows/InstalledEcuPicker.h"
#include "core/runtime/settings/Settings.h"
#include "gui/graphics/AppGraphics.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

namespace portkey = txcore::portkey;
using txcore::EcuSimSettingsPanel;

namespace {

// Member order matters: dir comes before settings and store, whose paths are built from it, and
// settings before ports, which wraps it. The panels are children of frame, so the tests do not
// delete them.
class EcuSimPanel : public ::testing::Test
{
protected:
    EcuSimPanel() { frame = new wxFrame(nullptr, wxID_ANY, "simulator"); }
    ~EcuSimPanel() override { frame->Destroy(); }

    korr::gui::wx::ProgramGraphicsScope graphics;
    korr::testing::TempDir dir;
    korr::Settings settings{korr::String::fromUtf8((dir / "user_settings.xml").string())};
    txcore::PortSettings ports{settings};
    vellora::EcuInstallHandler store{korr::testing::pathText(dir / "store")};
    wxFrame* frame;
};

TEST(EcuSimDigits, OnlyDecimalDigitsRemain)
{
    // A sign, letters, spaces and the decimal point are dropped and the digits around them join:
    // "0x1F" leaves "01" and "1.5" leaves "15". The last row is non-ASCII text, of which nothing
    // may remain.
    const struct {
        const char* typed;
        const char* kept;
    } cases[] = {{"", ""}, {"123", "123"}, {"-12", "12"}, {"1a2 3", "123"}, {"0x1F", "01"},
                 {"1.5", "15"}, {"\xd9\xa3", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(txcore::decimalDigitsOnly(korr::String::fromUtf8(c.typed)),
                  korr::String(c.kept))
            << c.typed;
}

// The values differ from what a new panel would show, so a key that is not read is noticed.
// Construction alone must show them, as loadSettings is not called until later.
TEST_F(EcuSimPanel, ConstructionShowsTheKeysAndSaveWritesThemBack)
{
    ports.text(portkey::EcusimEcuName).setValue(L"beta");
    ports.text(portkey::EcusimEcuVersion).setValue(L"2");
    ports.ecusimBlockSize().setValue(L"256");
    ports.integer(portkey::EcusimEepromSize).setValue(4096);
    ports.integer(portkey::EcusimRomChecksum).setValue(1234);
    ports.integer(portkey::EcusimRomsec).setValue(7);
    ports.boolean(portkey::EcusimBlocksizeValid).setValue(false);
    ports.boolean(portkey::EcusimCrc16).setValue(true);

    int reloads = 0;
    auto* panel = new EcuSimSettingsPanel(frame, settings, &store, [&] { ++reloads; });
    EXPECT_EQ(panel->picker()->value(), (txcore::EcuNameVersionPair{"beta", "2"}));
    EXPECT_EQ(panel->blockSizeList()->GetCount(), 5u);
    EXPECT_EQ(panel->blockSizeList()->GetStringSelection(), "256");
    EXPECT_EQ(panel->eepromSizeEdit()->GetValue(), "4096");
    EXPECT_EQ(panel->romChecksumEdit()->GetValue(), "1234");
    EXPECT_EQ(panel->romSecEdit()->GetValue(), "7");
    EXPECT_FALSE(panel->blockSizeValidBox()->GetValue());
    EXPECT_TRUE(panel->crc16Box()->GetValue());
    EXPECT_FALSE(panel->fastCalBox()->GetValue());

    // Typed text keeps its digits; an empty field saves 0.
    int changes = 0;
    // Connected after construction, so only the edits below are counted.
    panel->changed.connect([&] { ++changes; });
    panel->eepromSizeEdit()->SetValue("12k8");
    EXPECT_EQ(panel->eepromSizeEdit()->GetValue(), "128");
    // The exact number is left open, since filtering the typed text may change the edit a second
    // time.
    EXPECT_GT(changes, 0);
    panel->romChecksumEdit()->SetValue("");
    // More digits than 64 bits can hold: saving must stop at INT64_MAX and not wrap.
    panel->romSecEdit()->SetValue("99999999999999999999999");
    panel->blockSizeList()->SetSelection(0);
    // Setting a wxCheckBox from code sends no event, so this value arrives only if saveSettings
    // reads the box itself.
    panel->fastCalBox()->SetValue(true);
    ports.integer(portkey::EcusimEepromSize).setValue(1); // loadSettings keeps what is shown
    panel->loadSettings();

    panel->saveSettings();
    // Neither construction nor loadSettings may call the reload callback; the one call comes from
    // saving.
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(ports.selectedType().value(), korr::PortSimulator);
    EXPECT_EQ(ports.selectedName().value(), korr::String(L"ECU Simulator"));
    EXPECT_EQ(ports.text(portkey::EcusimEcuName).value(), korr::String(L"beta"));
    EXPECT_EQ(ports.text(portkey::EcusimEcuVersion).value(), korr::String(L"2"));
    EXPECT_EQ(ports.ecusimBlockSize().value(), korr::String(L"default"));
    // 128 is the filtered text of "12k8". The 1 written to the key before loadSettings must have
    // been overwritten.
    EXPECT_EQ(ports.integer(portkey::EcusimEepromSize).value(), 128);
    EXPECT_EQ(ports.integer(portkey::EcusimRomChecksum).value(), 0);
    EXPECT_EQ(ports.integer(portkey::EcusimRomsec).value(), INT64_MAX);
    EXPECT_FALSE(ports.boolean(portkey::EcusimBlocksizeValid).value());
    EXPECT_TRUE(ports.boolean(portkey::EcusimCrc16).value());
    EXPECT_TRUE(ports.boolean(portkey::EcusimFastCal).value());
}

// Covers stored values the controls cannot show: block size 1000 is not in the list and falls back
// to "default", and -5 is shown as 0. The EEPROM size has no key here and shows its default, 8192.
TEST_F(EcuSimPanel, DefaultsAndAnUnknownBlockSizeShowAsDefault)
{
    ports.ecusimBlockSize().setValue(L"1000");
    ports.integer(portkey::EcusimRomsec).setValue(-5);
    // Built without a reload callback, so saving has to cope with an empty one.
    auto* panel = new EcuSimSettingsPanel(frame, settings, &store);
    EXPECT_EQ(panel->blockSizeList()->GetStringSelection(), "default");
    EXPECT_EQ(panel->eepromSizeEdit()->GetValue(), "8192");
    EXPECT_EQ(panel->romSecEdit()->GetValue(), "0");
    EXPECT_TRUE(panel->blockSizeValidBox()->GetValue());
    panel->saveSettings(); // no reload: nothing else happens
    // Saving writes the 0 that was shown over the stored -5.
    EXPECT_EQ(ports.integer(portkey::EcusimRomsec).value(), 0);
}

} // namespace
