#include "app/automation/server/ComPCLogging.h"

#include "app/automation/AutomationArguments.h"
#include "app/automation/AutomationCall.h"
#include "app/automation/server/ComJob.h"
#include "app/automation/server/ServerArguments.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/MainDocumentPanel.h"
#include "app/logging/PCLoggingExportJob.h"
#include "app/logging/windows/PCLoggingControls.h"
#include "app/logging/windows/PCLoggingPanel.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/TabPage.h"

#include <climits>
#include <wx/defs.h>

namespace korr {
namespace {

using AVariant = automation::Variant;
using txcore::PCLoggingPanel;

// A list index as the page counts them (past its end for anything above).
int rowOf(std::uint32_t index)
{
    return index > std::uint32_t(INT_MAX) ? -1 : int(index);
}

// Runs `work` on the page in an automation scope; E_INVALIDARG without one.
template <class Work>
HRESULT withPanel(Work&& work)
{
    return automation::automationCall(nullptr, [&] {
        PCLoggingPanel* panel = PCLoggingPanel::instance();
        if (!panel)
            return E_INVALIDARG;
        return work(*panel);
    });
}

AVariant uintResult(std::uint32_t value)
{
    AVariant out;
    out.vt = automation::VT_UINT;
    out.uintVal = value;
    return out;
}

AVariant intResult(std::int32_t value)
{
    AVariant out;
    out.vt = automation::VT_INT;
    out.intVal = value;
    return out;
}

} // namespace

// ---- ComPCLogging ----

HRESULT ComPCLogging::QueryInterface(const Guid& iid, void** result)
{
    return answerQuery(iid, result, IComPCLogging::iid);
}

HRESULT ComPCLogging::CreateTab(std::int32_t focusTab)
{
    return automation::automationCall(nullptr, [&] {
        txcore::AppMainFrame* frame = txcore::AppMainFrame::instance();
        if (!frame)
            return E_POINTER;
        frame->showPcLogging(focusTab != 0);
        return S_OK;
    });
}

HRESULT ComPCLogging::CloseTab()
{
    return automation::automationCall(nullptr, [] {
        txcore::AppMainFrame* frame = txcore::AppMainFrame::instance();
        PCLoggingPanel* panel = PCLoggingPanel::instance();
        txcore::MainDocumentPanel* documents = frame ? frame->documentPanel() : nullptr;
        if (panel && documents)
            documents->closePage(gui::wx::TabPage::ofWindow(panel));
        return S_OK;
    });
}

HRESULT ComPCLogging::get_Running(std::int32_t* running)
{
    return automation::automationCall(nullptr, [&] {
        if (!running)
            return E_INVALIDARG;
        PCLoggingPanel* panel = PCLoggingPanel::instance();
        *running = panel && panel->controls()->state != txcore::PCLoggingStopped ? 1 : 0;
        return S_OK;
    });
}

HRESULT ComPCLogging::Start(const String* filename, String* outputFile)
{
    return withPanel([&](PCLoggingPanel& panel) {
        if (!filename || !outputFile)
            return E_INVALIDARG;
        if (!panel.tryStart())
            return E_FAIL;
        *outputFile = panel.controls()->logPath();
        return S_OK;
    });
}

HRESULT ComPCLogging::Stop(String* outputFile)
{
    return withPanel([&](PCLoggingPanel& panel) {
        if (!outputFile)
            return E_INVALIDARG;
        *outputFile = panel.controls()->logPath();
        panel.tryStop();
        return S_OK;
    });
}

HRESULT ComPCLogging::AddMarker()
{
    return withPanel([](PCLoggingPanel& panel) {
        panel.addMarker();
        return S_OK;
    });
}

HRESULT ComPCLogging::get_LogFolder(String* folder)
{
    return withPanel([&](PCLoggingPanel& panel) {
        if (!folder)
            return E_INVALIDARG;
        *folder = panel.folder();
        return S_OK;
    });
}

HRESULT ComPCLogging::put_LogFolder(const String* folder)
{
    return withPanel([&](PCLoggingPanel& panel) {
        if (!folder)
            return E_INVALIDARG;
        panel.setFolder(*folder);
        return S_OK;
    });
}

HRESULT ComPCLogging::get_FileNameFormat(String* format)
{
    return withPanel([&](PCLoggingPanel& panel) {
        if (!format)
            return E_INVALIDARG;
        *format = panel.fileNameFormat();
        return S_OK;
    });
}

HRESULT ComPCLogging::put_FileNameFormat(const String* format)
{
    return withPanel([&](PCLoggingPanel& panel) {
        if (!format)
            return E_INVALIDARG;
        panel.setFileNameFormat(*format);
        return S_OK;
    });
}

HRESULT ComPCLogging::CreateExporter(const String* filename, ComPCLoggingExport** exporter)
{
    return automation::automationCall(nullptr, [&] {
        if (!filename || !exporter)
            return E_INVALIDARG;
        *exporter = nullptr;
        txcore::PCLoggingExportSettings settings;
        settings.sourcePath = *filename;
        if (!settings.prepare()) {
            setLastMessage(translate(String("Failed to read source file.")));
            return E_UNEXPECTED;
        }
        *exporter = new ComPCLoggingExport(std::move(settings));
        return S_OK;
    });
}

HRESULT ComPCLogging::get_ChannelCount(std::uint32_t* count)
{
    return withPanel([&](PCLoggingPanel& panel) {
        if (!count)
            return E_INVALIDARG;
        *count = std::uint32_t(panel.channelCount());
        return S_OK;
    });
}

HRESULT ComPCLogging::GetChannel(std::uint32_t index, String* name)
{
    return withPanel([&](PCLoggingPanel& panel) {
        if (!name)
            return E_INVALIDARG;
        *name = panel.channelName(rowOf(index));
        return S_OK;
    });
}

HRESULT ComPCLogging::SetChannel(std::uint32_t index, const String* name, std::int32_t* done)
{
    return withPanel([&](PCLoggingPanel& panel) {
        if (!name || !done)
            return E_INVALIDARG;
        *done = panel.setChannel(rowOf(index), *name) ? 1 : 0;
        return S_OK;
    });
}

HRESULT ComPCLogging::AppendChannel(const String* name, std::int32_t* done)
{
    return withPanel([&](PCLoggingPanel& panel) {
        if (!name || !done)
            return E_INVALIDARG;
        *done = panel.appendChannel(*name) ? 1 : 0;
        return S_OK;
    });
}

HRESULT ComPCLogging::RemoveChannel(std::uint32_t index, std::int32_t* done)
{
    return withPanel([&](PCLoggingPanel& panel) {
        if (!done)
            return E_INVALIDARG;
        *done = panel.removeChannel(rowOf(index)) ? 1 : 0;
        return S_OK;
    });
}

HRESULT ComPCLogging::GetChannelUpdateRateCode(std::uint32_t index, std::int32_t* rate)
{
    return withPanel([&](PCLoggingPanel& panel) {
        if (!rate || index >= std::uint32_t(panel.channelCount()))
            return E_INVALIDARG;
        *rate = panel.channelRate(rowOf(index));
        return S_OK;
    });
}

HRESULT ComPCLogging::SetChannelUpdateRateCode(std::uint32_t index, std::int32_t rate)
{
    return withPanel([&](PCLoggingPanel& panel) {
        if (rate == 0 || index >= std::uint32_t(panel.channelCount()))
            return E_INVALIDARG;
        panel.setChannelRate(rowOf(index), rate);
        return S_OK;
    });
}

HRESULT ComPCLogging::ClearChannelList()
{
    return withPanel([](PCLoggingPanel& panel) {
        panel.clearChannels();
        return S_OK;
    });
}

HRESULT ComPCLogging::invokeMember(automation::MemberCall& call)
{
    const auto& args = call.args;
    AVariant& out = call.result;
    String text;
    std::uint32_t count = 0;
    std::int32_t number = 0;
    const auto withText = [&](HRESULT hr) {
        if (succeeded(hr))
            out = AVariant::ofBstr(text);
        return hr;
    };
    const auto withLong = [&](HRESULT hr) {
        if (succeeded(hr))
            out = AVariant::ofI4(number);
        return hr;
    };
    const auto withInt = [&](HRESULT hr) {
        if (succeeded(hr))
            out = intResult(number);
        return hr;
    };
    const auto withCount = [&](HRESULT hr) {
        if (succeeded(hr))
            out = uintResult(count);
        return hr;
    };
    const bool put = call.member->kind == automation::MemberKind::PropertyPut;
    // The Parameter members (9 to 16) are their Channel twins (18 to 25).
    DISPID id = call.member->id;
    if (id >= 9 && id <= 16)
        id += 9;
    switch (id) {
    case 1:
        return CreateTab(args.at(0).lVal);
    case 2:
        return CloseTab();
    case 3:
        return withLong(get_Running(&number));
    case 4:
        return withText(Start(automation::nullableText(args.at(0)), &text));
    case 5:
        return withText(Stop(&text));
    case 6:
        return AddMarker();
    case 7:
        if (put)
            return put_LogFolder(automation::nullableText(args.at(0)));
        return withText(get_LogFolder(&text));
    case 8:
        if (put)
            return put_FileNameFormat(automation::nullableText(args.at(0)));
        return withText(get_FileNameFormat(&text));
    case 17: {
        ComPCLoggingExport* made = nullptr;
        return automation::dispatchResult(
            CreateExporter(automation::nullableText(args.at(0)), &made), made, out);
    }
    case 18:
        return withCount(get_ChannelCount(&count));
    case 19:
        return withText(GetChannel(args.at(0).uintVal, &text));
    case 20:
        return withLong(
            SetChannel(args.at(0).uintVal, automation::nullableText(args.at(1)), &number));
    case 21:
        return withLong(AppendChannel(automation::nullableText(args.at(0)), &number));
    case 22:
        return withLong(RemoveChannel(args.at(0).uintVal, &number));
    case 23:
        return withInt(GetChannelUpdateRateCode(args.at(0).uintVal, &number));
    case 24:
        return SetChannelUpdateRateCode(args.at(0).uintVal, args.at(1).intVal);
    case 25:
        return ClearChannelList();
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
}

// ---- ComPCLoggingExport ----

ComPCLoggingExport::ComPCLoggingExport(txcore::PCLoggingExportSettings settings)
    : settings_(std::move(settings))
{
    settings_.outputPath.clear();
}

HRESULT ComPCLoggingExport::QueryInterface(const Guid& iid, void** result)
{
    return answerQuery(iid, result, IComPCLoggingExport::iid);
}

HRESULT ComPCLoggingExport::checkIndex(std::uint32_t index) const
{
    if (index < settings_.channels.size())
        return S_OK;
    setLastMessage(translate(String("Invalid index")));
    return E_FAIL;
}

HRESULT ComPCLoggingExport::get_filename(String* name)
{
    return automation::automationCall(nullptr, [&] {
        if (!name)
            return E_INVALIDARG;
        *name = settings_.sourcePath;
        return S_OK;
    });
}

HRESULT ComPCLoggingExport::get_ChannelCount(std::uint32_t* count)
{
    return automation::automationCall(nullptr, [&] {
        if (!count)
            return E_INVALIDARG;
        *count = std::uint32_t(settings_.channels.size());
        return S_OK;
    });
}

HRESULT ComPCLoggingExport::GetChannel(std::uint32_t index, String* name)
{
    return automation::automationCall(nullptr, [&] {
        if (!name)
            return E_INVALIDARG;
        const HRESULT hr = checkIndex(index);
        if (succeeded(hr))
            *name = settings_.channels[index].label;
        return hr;
    });
}

HRESULT ComPCLoggingExport::GetChannelExportRate(std::uint32_t index, std::int32_t* rate)
{
    return automation::automationCall(nullptr, [&] {
        if (!rate)
            return E_INVALIDARG;
        const HRESULT hr = checkIndex(index);
        if (succeeded(hr))
            *rate = settings_.channels[index].rateCode;
        return hr;
    });
}

HRESULT ComPCLoggingExport::SetChannelExportRate(std::uint32_t index, std::int32_t rate)
{
    return automation::automationCall(nullptr, [&] {
        const HRESULT hr = checkIndex(index);
        if (succeeded(hr))
            settings_.channels[index].rateCode = rate;
        return hr;
    });
}

HRESULT ComPCLoggingExport::Export(const String* filename, ITXv4FileOptions* options, ComJob** job)
{
    return automation::automationCall(
        nullptr,
        [&] {
            if (!filename || !job)
                return E_INVALIDARG;
            *job = nullptr;
            txcore::AppMainFrame* frame = txcore::AppMainFrame::instance();
            if (!frame)
                return E_POINTER;
            txcore::PCLoggingExportSettings settings = settings_;
            settings.outputPath = *filename;
            RefCountedGuardedPtr<txcore::PCLoggingExportJob> exportJob(
                new txcore::PCLoggingExportJob);
            const bool started = txcore::startPCLoggingExport(
                *exportJob, settings, gui::wx::fileOptionsWord(), [](const String& question) {
                    return gui::wx::AppMessageBox(question, wxYES | wxNO | wxICON_QUESTION,
                                                  nullptr) == wxID_YES;
                });
            if (!started) {
                setLastMessage(exportJob->errorString());
                return E_FAIL;
            }
            frame->addPcLoggingExport(exportJob.get());
            *job = new ComJob(exportJob.get());
            return S_OK;
        },
        automation::fileOptionsWordOf(options));
}

HRESULT ComPCLoggingExport::invokeMember(automation::MemberCall& call)
{
    const auto& args = call.args;
    AVariant& out = call.result;
    String text;
    std::uint32_t count = 0;
    std::int32_t rate = 0;
    const auto withText = [&](HRESULT hr) {
        if (succeeded(hr))
            out = AVariant::ofBstr(text);
        return hr;
    };
    // The Parameter members (2 to 5) are their Channel twins (7 to 10).
    DISPID id = call.member->id;
    if (id >= 2 && id <= 5)
        id += 5;
    switch (id) {
    case 1:
        return withText(get_filename(&text));
    case 6: {
        automation::FileOptionsArgument options(args.at(1));
        ComJob* made = nullptr;
        return automation::dispatchResult(
            Export(automation::nullableText(args.at(0)), options.get(), &made), made, out);
    }
    case 7: {
        const HRESULT hr = get_ChannelCount(&count);
        if (succeeded(hr))
            out = uintResult(count);
        return hr;
    }
    case 8:
        return withText(GetChannel(args.at(0).uintVal, &text));
    case 9: {
        const HRESULT hr = GetChannelExportRate(args.at(0).uintVal, &rate);
        if (succeeded(hr))
            out = AVariant::ofI4(rate);
        return hr;
    }
    case 10:
        return SetChannelExportRate(args.at(0).uintVal, args.at(1).lVal);
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
}

} // namespace korr
