#include "app/installation/LocalEcuLoadPolicy.h"

#include "app/installation/InstallPrompts.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/base/Logger.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/settings/Settings.h"
#include "ecu/a2l/Reporter.h"
#include "ecu/a2l/import/ImportA2l.h"
#include "ecu/definition/Vdf.h"
#include "ecu/xcp/XcpSeedAndKeyDLL.h"

#include <exception>

namespace txcore {

const wchar_t* const LocalEcuLoadPolicy::kCheckOriginalsKey = L"check_original_vdf_updates";

namespace {

class CollectingReporter : public A2L::Reporter
{
public:
    void report(const A2L::Report& report) override
    {
        A2lLoadMessage message;
        message.file = korr::String::fromUtf8(report.file);
        message.line = report.line;
        message.column = report.column;
        message.code = report.code;
        message.text = korr::String::fromUtf8(report.text);
        messages.push_back(std::move(message));
    }

    std::vector<A2lLoadMessage> messages;
};

// The A2L import with the messages kept until the definition is loaded.
struct A2lImport
{
    korr::String seedAndKeyFolder;
    CollectingReporter reporter;
    A2lMessageSink sink;

    // Never throws: a failure of the import is one message of its own
    // (code 1, no file or place) and no definition.
    std::shared_ptr<vellora::Vdf> load(const EcuLoadSource& source)
    {
        try {
            return importSource(source);
        } catch (const korr::Exception& e) {
            fail(korr::translate(korr::String("An exception occurred: ")) + e.message());
        } catch (const std::exception& e) {
            fail(korr::String(korr::translate(korr::String("An exception occurred: %0")))
                     .arg(korr::String::fromUtf8(e.what())));
        } catch (...) {
            fail(korr::translate(korr::String("An unknown exception occurred")));
        }
        return nullptr;
    }

    std::shared_ptr<vellora::Vdf> importSource(const EcuLoadSource& source)
    {
        vellora::LoaderA2L::Options options;
        options.reporter = &reporter;
        options.seedAndKeyFolder = seedAndKeyFolder;
        if (source.inMemory())
            return vellora::importA2lBuffer(source.path,
                                            reinterpret_cast<const char*>(source.buffer->data()),
                                            source.buffer->size(), options);
        return vellora::importA2lFile(source.path, options);
    }

    void fail(const korr::String& text)
    {
        A2lLoadMessage message;
        message.code = 1;
        message.text = text;
        reporter.messages.push_back(std::move(message));
    }

    void deliver()
    {
        if (reporter.messages.empty())
            return;
        std::vector<A2lLoadMessage> batch;
        batch.swap(reporter.messages);
        if (sink)
            sink(batch);
        else
            traceA2lMessages(batch);
    }
};

LocalEcuLoadPolicy policyWith(InstallPrompts& parent, std::shared_ptr<A2lImport> import,
                              const korr::String& temporaryFolder)
{
    LocalEcuLoadPolicy policy;
    policy.parent = &parent;
    policy.temporaryFolder = temporaryFolder;
    policy.a2lLoader = [import](const EcuLoadSource& source) { return import->load(source); };
    policy.loaded = [import](const std::shared_ptr<vellora::Vdf>&) { import->deliver(); };
    return policy;
}

} // namespace

void traceA2lMessages(const std::vector<A2lLoadMessage>& messages)
{
    for (const A2lLoadMessage& m : messages)
        korr::logging::logWarning(
            korr::String(L"%0(%1,%2): %3").arg(m.file).arg(m.line).arg(m.column).arg(m.text));
}

LocalEcuLoadPolicy LocalEcuLoadPolicy::forParent(InstallPrompts& parent)
{
    auto import = std::make_shared<A2lImport>();
    import->sink = parent.a2lMessageSink();
    return policyWith(parent, import, defaultTemporaryFolder());
}

korr::String LocalEcuLoadPolicy::defaultTemporaryFolder()
{
    return korr::userDataPath(L"temp", false);
}

LocalEcuLoadPolicy LocalEcuLoadPolicy::make(InstallPrompts& parent, const korr::ISettings& settings,
                                            const korr::String& temporaryFolder,
                                            A2lMessageSink sink)
{
    auto import = std::make_shared<A2lImport>();
    import->seedAndKeyFolder = vellora::XcpSeedAndKeyDLL::folder(settings);
    import->sink = std::move(sink);
    LocalEcuLoadPolicy policy = policyWith(parent, import, temporaryFolder);
    policy.checkOriginals = settings.value(kCheckOriginalsKey, korr::Variant(true)).toBool();
    return policy;
}

} // namespace txcore
