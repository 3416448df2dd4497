// The completion list over 100,000 names, flat and as a three-level tree
// (46 groups of 46 sub-groups of 47 names): each iteration types one key of
// a word, so the list filters every name by the text, sorts the survivors,
// picks the best match and shows (or updates) its popup. Beside it, in the
// same run, a plain loop over the same items lower-cases each display text
// and looks for the typed text in it. The main prints the ratio of the two
// (aim: 2.0 or less, and 30 ms or less per key).
//
// The list reads and orders the model's texts once per model (and again
// after any change of the model); BM_AutoComplete times the keys typed
// after that, BM_AutoCompleteFirstKey the first key after setting the model,
// which pays for the reading and ordering.
#include "bench/RatioReporter.h"
#include "bench/WxBenchmarkMain.h"
#include "core/models/model/StandardItemModel.h"
#include "core/models/model/TreeModel.h"
#include "gui/controls/AutoCompleteHandler.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>
#include <wx/frame.h>

namespace {

using namespace korr;

constexpr int kNames = 100000;
constexpr int kGroups = 46;
constexpr int kLeaves = 47;
const char* const kKeys[] = {"m", "ma", "map", "map_", "map_1", "map_12", "map_1", "map_"};
constexpr int kKeyCount = int(sizeof(kKeys) / sizeof(kKeys[0]));

String nameFor(int i)
{
    static const char* const kinds[] = {"Map_", "Table_", "rpm_", "Value_"};
    return String::Format("%s%d", kinds[i % 4], i);
}

struct Name
{
    String name;
};

struct NameTraits : FieldTraits<Name>
{
    NameTraits() { addField("Name").displayTextFunction = [](const Name& n) { return n.name; }; }
};

using NameNode = TTreeModelValueNode<Name>;
using NameTree = TTreeModel<NameNode, NameTraits>;

Model& flatModel()
{
    static RCPtr<StandardItemModel> model = [] {
        auto m = makeRC<StandardItemModel>();
        for (int i = 0; i < kNames; ++i)
            m->append(makeRC<StandardModelItem>(nameFor(i), 7));
        return m;
    }();
    return *model;
}

Model& treeModel()
{
    static NameTree* tree = [] {
        auto* t = new NameTree;
        int n = 0;
        for (int g = 0; g < kGroups; ++g) {
            RCPtr<NameNode> group(new NameNode(Name{String::Format("group%d", g)}));
            t->appendNode(t->topNode(), group);
            for (int s = 0; s < kGroups; ++s) {
                RCPtr<NameNode> sub(new NameNode(Name{String::Format("sub%d_%d", g, s)}));
                t->appendNode(group.get(), sub);
                for (int l = 0; l < kLeaves && n < kNames; ++l)
                    t->appendNode(sub.get(), RCPtr<NameNode>(new NameNode(Name{nameFor(n++)})));
            }
        }
        return t;
    }();
    return *tree;
}

Model& modelFor(bool tree)
{
    return tree ? treeModel() : flatModel();
}

void BM_AutoComplete(benchmark::State& state)
{
    const bool tree = state.range(0) != 0;
    Model& model = modelFor(tree);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "complete", wxPoint(20, 20), wxSize(300, 100));
    frame->Show();
    {
        gui::wx::AutoCompleteHandler handler(frame);
        handler.setSourceModel(&model);
        const wxRect anchor(frame->ClientToScreen(wxPoint(10, 10)), wxSize(200, 14));
        // The first key reads the model; the keys timed below search what it
        // read.
        handler.show(String(kKeys[0]), anchor);
        int key = 1;
        std::size_t shown = 0;
        for (auto _ : state) {
            handler.show(String(kKeys[key]), anchor);
            shown += handler.indexes().size();
            key = (key + 1) % kKeyCount;
        }
        benchmark::DoNotOptimize(shown);
        handler.setSourceModel(nullptr);
    }
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
}

void BM_AutoCompleteFirstKey(benchmark::State& state)
{
    const bool tree = state.range(0) != 0;
    Model& model = modelFor(tree);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "complete", wxPoint(20, 20), wxSize(300, 100));
    frame->Show();
    {
        gui::wx::AutoCompleteHandler handler(frame);
        const wxRect anchor(frame->ClientToScreen(wxPoint(10, 10)), wxSize(200, 14));
        std::size_t shown = 0;
        for (auto _ : state) {
            handler.setSourceModel(&model);
            handler.show(String(kKeys[0]), anchor);
            shown += handler.indexes().size();
            state.PauseTiming();
            handler.setSourceModel(nullptr);
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(shown);
    }
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
}

void collect(const Model& model, const ModelIndex& parent, const String& search,
             std::vector<ModelIndex>& out)
{
    const int rows = model.rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const ModelIndex index = model.index(row, 0, parent);
        if (model.text(index, DisplayRole).lower().find(search) != String::npos)
            out.push_back(index);
        if (model.hasChildren(index))
            collect(model, index, search, out);
    }
}

void BM_SubstringLoop(benchmark::State& state)
{
    const bool tree = state.range(0) != 0;
    Model& model = modelFor(tree);
    int key = 0;
    std::vector<ModelIndex> found;
    for (auto _ : state) {
        found.clear();
        collect(model, ModelIndex::root(), String(kKeys[key]).lower(), found);
        benchmark::DoNotOptimize(found.data());
        key = (key + 1) % kKeyCount;
    }
}

} // namespace

BENCHMARK(BM_AutoComplete)->ArgName("tree")->Arg(0)->Arg(1)->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AutoCompleteFirstKey)->ArgName("tree")->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SubstringLoop)->ArgName("tree")->Arg(0)->Arg(1)->Iterations(40)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return runBenchmarksWithWxGui(argc, argv, "auto_complete", [] {
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        for (int tree : {0, 1}) {
            const std::string args = "/tree:" + std::to_string(tree) + "/iterations:40";
            const double ours = reporter.seconds["BM_AutoComplete" + args];
            const double peer = reporter.seconds["BM_SubstringLoop" + args];
            const double first =
                reporter.seconds["BM_AutoCompleteFirstKey/tree:" + std::to_string(tree) +
                                 "/iterations:5"];
            if (ours > 0 && peer > 0)
                std::printf("%s: %.2f x the substring loop (%.1f ms per key, loop %.1f ms; aim "
                            "2.0 or less and 30 ms or less); first key after setting the "
                            "model %.1f ms\n",
                            tree ? "tree" : "flat", ours / peer, ours * 1e3, peer * 1e3,
                            first * 1e3);
        }
    });
}
