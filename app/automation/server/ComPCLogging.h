#pragma once
// The program's PC logging as a client drives it.
//
// ComPCLogging (ITXv4PCLogging) works on the one PC logging page: CreateTab
// opens it as a tab of the main frame (E_POINTER without a frame), CloseTab
// closes that tab; Running answers 0 while the page is stopped and also
// when there is none. Every other member needs the page: without one it is
// E_INVALIDARG. Start starts a log where the page's folder and file-name
// format put it and answers that file's path (the name passed is not used,
// but must be given); Stop answers the path, then stops without the
// completion dialog. The channel list is the page's grid, each channel with
// its update-rate code; a code of 0 is refused. The Parameter members are
// the same as their Channel twins.
//
// ComPCLoggingExport (ITXv4PCLoggingExport) holds the settings of one
// export of a PC log to STF: the source, and a channel list with a rate
// code each, proposed when the source was read (CreateExporter fails with
// "Failed to read source file." and E_UNEXPECTED for a file that is no PC
// log). An index past the list is "Invalid index" and E_FAIL. Export starts
// an export of the settings to a file under the file-options word of its
// options: an existing file is written over only as they allow; a refusal is
// E_FAIL with the reason as the last error text. A started export is held
// by the main frame until it ends and answered as a job; each Export makes
// a new one, the same settings serving many.
//
// Every member runs in an automation scope. Main thread.
#include "app/automation/ComDispatchObject.h"
#include "app/automation/ComInterfaces.h"
#include "app/logging/PCLoggingExporter.h"
#include "core/foundation/base/String.h"

#include <cstdint>

namespace korr {

class ComJob;
class ComPCLoggingExport;

class IComPCLogging : public ComDispatch
{
public:
    static constexpr const Guid& iid = IID_ITXv4PCLogging;

protected:
    ~IComPCLogging() = default;
};

class IComPCLoggingExport : public ComDispatch
{
public:
    static constexpr const Guid& iid = IID_ITXv4PCLoggingExport;

protected:
    ~IComPCLoggingExport() = default;
};

class ComPCLogging final : public ComDispatchObject<IComPCLogging>
{
public:
    ComPCLogging() = default;

    HRESULT QueryInterface(const Guid& iid, void** result) override;

    HRESULT CreateTab(std::int32_t focusTab);
    HRESULT CloseTab();
    HRESULT get_Running(std::int32_t* running);
    // `filename` and `outputFile` may not be null.
    HRESULT Start(const String* filename, String* outputFile);
    HRESULT Stop(String* outputFile);
    HRESULT AddMarker();
    HRESULT get_LogFolder(String* folder);
    HRESULT put_LogFolder(const String* folder);
    HRESULT get_FileNameFormat(String* format);
    HRESULT put_FileNameFormat(const String* format);
    HRESULT CreateExporter(const String* filename, ComPCLoggingExport** exporter);
    HRESULT get_ChannelCount(std::uint32_t* count);
    HRESULT GetChannel(std::uint32_t index, String* name);
    HRESULT SetChannel(std::uint32_t index, const String* name, std::int32_t* done);
    HRESULT AppendChannel(const String* name, std::int32_t* done);
    HRESULT RemoveChannel(std::uint32_t index, std::int32_t* done);
    HRESULT GetChannelUpdateRateCode(std::uint32_t index, std::int32_t* rate);
    HRESULT SetChannelUpdateRateCode(std::uint32_t index, std::int32_t rate);
    HRESULT ClearChannelList();

private:
    HRESULT invokeMember(automation::MemberCall& call) override;
};

class ComPCLoggingExport final : public ComDispatchObject<IComPCLoggingExport>
{
public:
    // Settings read from a source already (see PCLoggingExportSettings).
    explicit ComPCLoggingExport(txcore::PCLoggingExportSettings settings);

    HRESULT QueryInterface(const Guid& iid, void** result) override;

    HRESULT get_filename(String* name);
    HRESULT get_ChannelCount(std::uint32_t* count);
    HRESULT GetChannel(std::uint32_t index, String* name);
    HRESULT GetChannelExportRate(std::uint32_t index, std::int32_t* rate);
    HRESULT SetChannelExportRate(std::uint32_t index, std::int32_t rate);
    // `filename` and `job` may not be null.
    HRESULT Export(const String* filename, ITXv4FileOptions* options, ComJob** job);

    const txcore::PCLoggingExportSettings& settings() const { return settings_; }

private:
    HRESULT invokeMember(automation::MemberCall& call) override;
    // E_FAIL with "Invalid index" past the list.
    HRESULT checkIndex(std::uint32_t index) const;

    txcore::PCLoggingExportSettings settings_;
};

} // namespace korr
