// Listing layout files: the information of each file by the streaming scan
// beside a full parse of the same files by the XML document archive. The
// files are 1 MB each (tabs of many views), in two forms: views packed tight
// without their properties, and views as the frame writes them (the docked
// window's size, the info with the view's window and properties inside,
// indented); LAYOUT_FILES sets how many (default 50). The main prints the
// scan's time as a fraction of the parse's for each form (aim: at most 0.1),
// and two floors: a plain read of the files, and that read with every '<'
// found.
// Then the layout browser's worker reads the written form's files while the
// main loop turns and a pinger posts to it every millisecond: the longest
// wait of a ping is printed (aim: below 50 ms).
#include "bench/RatioReporter.h"

#include "app/layout_model/DefaultLayouts.h"
#include "app/layout_model/LayoutFileInfo.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXmlDoc.h"
#include "core/runtime/threads/MessageDelegate.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/init.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const char* const kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><template txversion=\"4.0.0.0\" "
    "timestamp=\"133000000000000000\"><identity><![CDATA[{\"Name\":\"M1\","
    "\"Version\":\"V2r00\"}]]></identity><notes><![CDATA[bench]]></notes>"
    "<tabs locked=\"0\">";

// A view as the frame writes it: the docked window's size, then its info
// with the view's window and the view's properties inside.
std::string writtenView(int v)
{
    const std::string n = std::to_string(v);
    std::string text =
        "\n          <component class=\"DockedWindow\" show_title_bar=\"1\" show_border=\"1\">"
        "\n            <size priority=\"0\">"
        "\n              <horz position=\"0\" size=\"640\" min=\"100\" max=\"-1\" autohide=\"-1\" "
        "best=\"640\" frac1=\"0.0\" frac2=\"0.49921875\" priority=\"0\"/>"
        "\n              <vert position=\"0\" size=\"680\" min=\"100\" max=\"-1\" autohide=\"-1\" "
        "best=\"680\" frac1=\"0.0\" frac2=\"0.9985294117647059\" priority=\"0\"/>"
        "\n            </size>"
        "\n            <info title=\"View " +
        n +
        "\" id=\"\" attributes=\"\" hidden=\"0\">"
        "\n              <window class=\"MapGridPanel\">"
        "\n                <orient>4</orient>"
        "\n                <model name=\"Fuel Map\" type=\"Map\"/>"
        "\n                <show_toolbar>1</show_toolbar>"
        "\n                <properties>"
        "\n                  <object value=\"Fuel Map\"/>"
        "\n                  <appearance>";
    for (const char* name : {"title", "id", "width", "height", "x", "y", "tooltip", "font_size",
                             "min_cell_w", "min_cell_h", "max_cell_w", "max_cell_h"})
        text += std::string("\n                    <") + name + " value=\"" + n + "\"/>";
    text += "\n                  </appearance>"
            "\n                  <layout/>"
            "\n                  <selection>"
            "\n                    <link_selection value=\"Default\"/>"
            "\n                    <selected value=\"{}\"/>"
            "\n                    <selected0 value=\"{}\"/>"
            "\n                    <selected1 value=\"{}\"/>"
            "\n                  </selection>"
            "\n                  <control>"
            "\n                    <increment_small_real value=\"0.01\"/>"
            "\n                    <increment_large_real value=\"0.16\"/>"
            "\n                    <increment_real value=\"0\"/>"
            "\n                  </control>"
            "\n                  <value/>"
            "\n                  <orientation/>"
            "\n                  <range/>"
            "\n                </properties>"
            "\n              </window>"
            "\n              <icon/>"
            "\n              <best_size width=\"640\" height=\"680\"/>"
            "\n            </info>"
            "\n          </component>";
    return text;
}

// The same views packed tight: an empty info beside the size and a window
// with one object, no properties and no indentation.
std::string packedView(int v)
{
    return "<component kind=\"window\"><info title=\"View " + std::to_string(v) +
           "\"/><size priority=\"0\"><horz position=\"0\" size=\"100\" min=\"0\" "
           "max=\"1000000000\"/><vert position=\"0\" size=\"100\" min=\"0\" "
           "max=\"1000000000\"/></size><window class=\"MapGridPanel\"><object "
           "name=\"Fuel Base\" uuid=\"00000000-0000-0000-0000-000000000001\"/>"
           "</window></component>";
}

std::string layoutText(std::string (*view)(int))
{
    std::string text = kHead;
    int n = 0;
    while (text.size() < (1u << 20)) {
        text += "<tab name=\"Tab " + std::to_string(n) +
                "\"><workpage is_stretch_mode=\"1\"><components>";
        for (int v = 0; v < 20; ++v)
            text += view(v);
        text += "</components></workpage></tab>";
        ++n;
    }
    return text + "</tabs></template>";
}

using Clock = std::chrono::steady_clock;

// The longest wait, in milliseconds, of a call posted to the main loop every
// millisecond while the worker reads the files and hands its list over.
double longestPing(const std::vector<korr::String>& paths)
{
    std::atomic<bool> stop{false};
    std::mutex lock;
    double longest = 0;
    std::thread pinger([&] {
        auto next = Clock::now();
        while (!stop.load(std::memory_order_acquire)) {
            next += std::chrono::milliseconds(1);
            std::this_thread::sleep_until(next);
            const Clock::time_point posted = Clock::now();
            korr::MessageDelegateServer::instance().post(korr::makeMessageDelegate([&, posted] {
                const double ms =
                    std::chrono::duration<double, std::milli>(Clock::now() - posted).count();
                std::lock_guard guard(lock);
                longest = std::max(longest, ms);
            }));
        }
    });
    std::size_t rows = 0;
    bool done = false;
    {
        txcore::DefaultLayoutEnumeratorThread worker(paths, 1);
        worker.result.connect([&](const std::shared_ptr<txcore::EnumeratedLayouts>& list) {
            rows = list->layouts.size();
        });
        worker.finished.connect([&] { done = true; });
        worker.start();
        while (!done) {
            wxAppConsole::GetInstance()->ProcessPendingEvents();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    stop.store(true, std::memory_order_release);
    pinger.join();
    while (korr::MessageDelegateServer::instance().pendingCount() != 0)
        wxAppConsole::GetInstance()->ProcessPendingEvents();
    if (rows != paths.size())
        std::fprintf(stderr, "the worker listed %zu of %zu files\n", rows, paths.size());
    std::lock_guard guard(lock);
    return longest;
}

} // namespace

int main(int, char**)
{
    const char* count = std::getenv("LAYOUT_FILES");
    const int files = count ? std::max(1, std::atoi(count)) : 50;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("bench-layouts-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::vector<korr::String> paths;
    std::size_t bytes = 0;
    const struct
    {
        const char* name;
        std::string (*view)(int);
    } forms[] = {{"packed views without properties", packedView},
                 {"views as the frame writes them", writtenView}};
    for (const auto& form : forms) {
        const std::string text = layoutText(form.view);
        bytes = text.size();
        paths.clear();
        for (int i = 0; i < files; ++i) {
            const auto path = dir / ("layout" + std::to_string(i) + ".M1.V2r00.qxt");
            std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
            paths.push_back(korr::String::fromUtf8(path.string()));
        }
        std::size_t items = 0;
        const double scan = bestSeconds([&] {
            for (const korr::String& path : paths) {
                txcore::LayoutFileInfo info(path);
                info.read();
                items += info.contents.size();
            }
        });
        std::size_t roots = 0;
        const double parse = bestSeconds([&] {
            for (const korr::String& path : paths) {
                korr::ArchiveXmlDoc doc(path, korr::ArchiveRead);
                korr::ArchiveElement root(L"template", doc);
                roots += root.entered() ? 1 : 0;
            }
        });
        // The floors under any scan: the files read into one kept buffer, as
        // the scan reads them, and that read with every '<' found (the least
        // a reader that looks at each tag does).
        std::vector<char> buffer;
        std::size_t tags = 0;
        const auto readAll = [&](bool findTags) {
            for (const korr::String& path : paths) {
                std::ifstream in(path.toUtf8(), std::ios::binary);
                in.seekg(0, std::ios::end);
                const auto size = std::size_t(in.tellg());
                in.seekg(0);
                if (buffer.size() < size)
                    buffer.resize(size);
                in.read(buffer.data(), std::streamsize(size));
                if (!findTags)
                    continue;
                const char* p = buffer.data();
                const char* const end = p + size;
                while ((p = static_cast<const char*>(std::memchr(p, '<', std::size_t(end - p))))) {
                    ++tags;
                    ++p;
                }
            }
        };
        const double read = bestSeconds([&] { readAll(false); });
        const double readTags = bestSeconds([&] { readAll(true); });
        std::printf("layout files (%s): %d of %zu bytes; scan %.3f s, full parse %.3f s, ratio "
                    "%.3f (aim <= 0.1); %zu items, %zu roots\n",
                    form.name, files, bytes, scan, parse, scan / parse, items, roots);
        std::printf("  floors: plain read %.4f s (%.3f of the parse), read and find every '<' "
                    "%.4f s (%.3f of the parse; %zu tags); scan over the read and find %.2f\n",
                    read, read / parse, readTags, readTags / parse, tags / 5, scan / readTags);
    }
    {
        wxInitializer wx;
        if (wx.IsOk())
            std::printf("layout browser's worker over %d files: the longest main-loop ping %.1f ms "
                        "(aim < 50)\n",
                        files, longestPing(paths));
    }
    std::filesystem::remove_all(dir);
    return 0;
}
