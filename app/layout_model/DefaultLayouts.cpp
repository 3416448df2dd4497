/*
 * Finds layout files, reads them on a worker thread and picks the one that suits a name and
 * version. ecuFilePattern builds wildcards of the form listLayoutFiles takes, and the enumerator
 * thread turns a list of paths into LayoutFileInfo rows. The two choosers search such rows and
 * return an index into them, or -1 when no row has the name.
 */
#include "app/layout_model/DefaultLayouts.h"

#include "core/foundation/base/WildcardList.h"
#include "core/runtime/threads/SignalProxy.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace txcore {

namespace fs = std::filesystem;

DefaultLayoutEnumeratorThread::DefaultLayoutEnumeratorThread(std::vector<korr::String> paths,
                                                             std::uint64_t generation)
    : paths_(std::move(paths)), generation_(generation)
{}

DefaultLayoutEnumeratorThread::~DefaultLayoutEnumeratorThread()
{
    // Stopped here, while paths_ still exists, because run() reads it.
    stop();
}

std::shared_ptr<EnumeratedLayouts>
DefaultLayoutEnumeratorThread::enumerate(const std::vector<korr::String>& paths,
                                         std::uint64_t generation,
                                         const std::atomic<bool>* cancelled)
{
    auto out = std::make_shared<EnumeratedLayouts>();
    out->generation = generation;
    out->layouts.reserve(paths.size());
    // Each path gets its entry before any file is read, so a cancelled run or an unreadable file
    // still leaves one entry per path, in the given order.
    for (const korr::String& path : paths)
        out->layouts.emplace_back(path);
    for (LayoutFileInfo& info : out->layouts) {
        if (cancelled && cancelled->load(std::memory_order_acquire))
            break;
        // Read into a separate object, so that a read that throws half way leaves the entry as it
        // was.
        LayoutFileInfo read(info.path);
        try {
            read.read();
            info = std::move(read);
        } catch (const std::exception&) {
            // Listed with what its name says.
        }
    }
    return out;
}

void DefaultLayoutEnumeratorThread::run()
{
    std::shared_ptr<EnumeratedLayouts> done = enumerate(paths_, generation_, &cancelled_);
    // Each post holds the signal weakly: when this object is gone before the
    // main thread gets to them they emit nothing. Both go through the one
    // queue, so that `finished`, whose receiver may destroy this object,
    // never comes before the result.
    (void)korr::SignalProxy(result)(done);
    (void)korr::SignalProxy(finished)();
}

korr::String ecuFilePattern(const korr::String& ecuName, const korr::String& version,
                            const korr::String& extension)
{
    // Name "A", version "1.2" and extension ".x" give "*.A.1.2.x;A.1.2.x", which matches with or
    // without a dotted prefix. Without a version it is "*.A.x;A.x".
    const korr::String name = ecuName.trimmed();
    const korr::String tail = version.empty() ? extension : korr::String(".") + version + extension;
    return korr::String("*.") + name + tail + korr::String(";") + name + tail;
}

// A folder that can't be opened gives an empty list, and an error on the way ends the list with
// the files found so far. Subfolders are not entered.
std::vector<korr::String> listLayoutFiles(const korr::String& folder, const korr::String& patterns)
{
    std::vector<korr::String> out;
    const korr::WildcardList wanted(patterns);
    std::error_code error;
    fs::directory_iterator it(fs::path(folder.toUtf8()), error);
    if (error)
        return out;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error)
            break;
        std::error_code kind;
        if (!it->is_regular_file(kind))
            continue;
        const korr::String name = korr::String::fromUtf8(it->path().filename().string());
        if (wanted.matches(name))
            out.push_back(korr::String::fromUtf8(it->path().string()));
    }
    // The directory iterator promises no order; sorting makes the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

namespace {

struct VersionValue
{
    bool valid = false;
    unsigned long long major = 0;
    unsigned long long minor = 0;
    int separator = 0;
};

VersionValue versionValue(const korr::String& text)
{
    VersionValue v;
    // Must come first: the search for a digit below has no end test of its own and relies on one
    // being there.
    if (!readsAsVersion(text))
        return v;
    const std::string s = text.toUtf8();
    std::size_t i = 0;
    const auto digit = [&](std::size_t k) { return k < s.size() && s[k] >= '0' && s[k] <= '9'; };
    while (!digit(i))
        ++i;
    const auto number = [&] {
        unsigned long long n = 0;
        while (digit(i)) {
            // Saturates: a run of digits longer than any version stays the
            // largest value.
            const unsigned d = unsigned(s[i] - '0');
            // For example, 1844674407370955161 followed by 5 still fits exactly, while followed by
            // 6 it saturates.
            n = n > (~0ull - d) / 10 ? ~0ull : n * 10 + d;
            ++i;
        }
        return n;
    };
    v.major = number();
    v.separator = static_cast<unsigned char>(s[i]);
    ++i;
    v.minor = number();
    v.valid = true;
    return v;
}

template <class T>
int order(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

// Numbers are compared as numbers, so 2.10 ranks above 2.9. Text that is no version ranks below
// any that is.
int compareLayoutVersions(const korr::String& a, const korr::String& b)
{
    const VersionValue x = versionValue(a);
    const VersionValue y = versionValue(b);
    if (x.valid != y.valid)
        return x.valid ? 1 : -1;
    if (!x.valid)
        return order(a, b);
    if (int c = order(x.major, y.major))
        return c;
    if (int c = order(x.minor, y.minor))
        return c;
    return order(x.separator, y.separator);
}

// Prefers the exact version, then the nearest below, then the nearest above: with 1.0, 1.4 and
// 2.0, asking for 1.6 gives 1.4 and asking for 0.9 gives 1.0.
int chooseInstalledLayout(const std::vector<LayoutFileInfo>& rows, const korr::String& ecuName,
                          const korr::String& ecuVersion)
{
    const korr::String name = ecuName.trimmed();
    int below = -1;
    int above = -1;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].ecuName.trimmed() != name)
            continue;
        const korr::String& version = rows[i].ecuVersion;
        const int c = compareLayoutVersions(version, ecuVersion);
        // Compares the text, not c, since texts that differ, such as 1.2 and 1.02, can compare as
        // 0.
        if (version == ecuVersion)
            return int(i);
        if (c < 0) {
            if (below < 0 || compareLayoutVersions(version, rows[below].ecuVersion) > 0)
                below = int(i);
        } else if (above < 0 || compareLayoutVersions(version, rows[above].ecuVersion) < 0) {
            above = int(i);
        }
    }
    return below >= 0 ? below : above;
}

// The newest timestamp wins whatever the version; on a tie the earlier row stays.
int chooseWorkingLayout(const std::vector<LayoutFileInfo>& rows, const korr::String& ecuName)
{
    const korr::String name = ecuName.trimmed();
    int best = -1;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].ecuName.trimmed() == name &&
            (best < 0 || rows[i].timestamp > rows[best].timestamp))
            best = int(i);
    return best;
}

} // namespace txcore
