#include "app/installation/windows/EngineHistoryLogDelegate.h"

#include "app/installation/EngineHistoryLogImage.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/files/TempFiles.h"
#include "ecu/calibration/EngineHistoryLog.h"
#include "ecu/objects/ICalibration.h"
#include "gui/graphics/Icon.h"
#include "gui/windows/AppMessageBox.h"

#include <exception>

namespace txcore {

namespace {

namespace gw = korr::gui::wx;

// The prefix of the temporary copies of a log.
const wchar_t* const kTempPrefix = L"ehl";

void removeCopy(korr::String& path)
{
    if (!path.empty() && korr::pathExists(path))
        korr::deleteFile(path);
    path.clear();
}

// A sign and decimal digits, nothing else: the number reader would take the
// leading digits of "12ab" as 12.
bool isDecimalNumber(const korr::String& text)
{
    std::size_t i = 0;
    if (i < text.length() && (text[i] == L'-' || text[i] == L'+'))
        ++i;
    if (i == text.length())
        return false;
    for (; i < text.length(); ++i)
        if (text[i] < L'0' || text[i] > L'9')
            return false;
    return true;
}

} // namespace

std::uint16_t TxEngineHistoryLogDelegate::passcodeOf(const korr::String& text)
{
    bool ok = isDecimalNumber(text);
    const std::int32_t value = ok ? text.toInt(&ok, 10) : 0;
    // The conversion's own message would repeat what was typed.
    if (!ok)
        throw korr::BadStringConversion(korr::translate("The passcode is not a number."));
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) & 0xFFFFu);
}

void TxEngineHistoryLogDelegate::readFromEcu()
{
    korr::String copy;
    try {
        copy = korr::newTempFileName(korr::String(kTempPrefix));
        const bool read =
            ecu_.runRead(copy, korr::String(korr::translate("Reading Engine History Log")));
        if (read && window()) {
            window()->loadLog(copy);
            // The log came from the ECU, not from a file.
            if (window())
                window()->setFileName(korr::String());
        }
        removeCopy(copy);
    } catch (...) {
        reportFailure();
    }
    removeCopy(copy);
}

void TxEngineHistoryLogDelegate::writeLog(vellora::EngineHistoryLog& log, wxWindow* parent)
{
    korr::String copy;
    try {
        copy = korr::newTempFileName(korr::String(kTempPrefix));
        if (log.data().empty())
            throw korr::Exception(korr::translate("Can't save - No data is loaded."));
        log.save(copy);
        const korr::String text = gw::msgbox::AppGetTextFromUser(
            korr::String(korr::translate("Enter passcode:")),
            korr::String(korr::translate("Write Engine History Log Calibration")), gw::Icon(),
            parent);
        if (!text.empty()) {
            const std::uint16_t passcode = passcodeOf(text);
            ecu_.runWrite(copy, passcode,
                          korr::String(korr::translate("Writing Engine History Log")));
        }
    } catch (...) {
        reportFailure();
    }
    removeCopy(copy);
}

void TxEngineHistoryLogDelegate::writeToEcu(EngineHistoryLogImage& log, wxWindow* parent)
{
    if (vellora::EngineHistoryLog* record = log.record()) {
        writeLog(*record, parent);
        return;
    }
    vellora::EngineHistoryLog empty;
    writeLog(empty, parent);
}

void TxEngineHistoryLogDelegate::showError(const korr::String& text)
{
    gw::AppMessageBox(text, wxOK | wxICON_ERROR, nullptr);
}

korr::GuardedPtr<vellora::ICalibration> TxEngineHistoryLogDelegate::currentCalibration()
{
    return ecu_.currentCalibration();
}

korr::GuardedPtr<vellora::Vdf> EngineHistoryLogDelegate::calibrationVdf()
{
    vellora::ICalibration* calibration = currentCalibration().get();
    return korr::GuardedPtr<vellora::Vdf>(calibration ? calibration->vdf() : nullptr);
}

korr::GuardedPtr<vellora::Vdf> TxEngineHistoryLogDelegate::calibrationVdf()
{
    return ecu_.calibrationVdf();
}

void TxEngineHistoryLogDelegate::reportFailure()
{
    try {
        throw;
    } catch (const korr::Exception& error) {
        gw::AppDetailedMessageBox(
            error, wxICON_ERROR,
            {gw::ButtonDescription{wxID_OK, korr::String(), gw::ButtonDescription::kDefault}});
    } catch (const std::exception& error) {
        showError(korr::String::fromUtf8(error.what()));
    } catch (...) {
        showError(korr::String(korr::translate("Unspecified Exception")));
    }
}

} // namespace txcore
