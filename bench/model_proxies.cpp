// Model proxies on large sources, each beside the plain baseline it replaces:
//
//   sorting 1,000,000 records through ModelProxySort  vs std::stable_sort of the keys
//   the first paint of such a sorted model (sort, then the rows in view) vs
//       the sort of the row numbers alone
//   filtering 1,000,000 records through ModelProxyHide vs a plain loop (a
//       text search, and a cheap test of two numbers)
//   flattening a tree of 100,000 nodes through ModelProxyTree vs a recursive walk
//
// and single-row operations on the same sources, which must not grow with
// the number of rows.
#include "bench/RatioReporter.h"
#include "core/models/model/RandomAccessModel.h"
#include "core/models/proxies/ModelProxyHide.h"
#include "core/models/proxies/ModelProxySort.h"
#include "core/models/proxies/ModelProxyTree.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace korr;

namespace {

constexpr int kRows = 1000000;

struct Record
{
    int key = 0;
    int group = 0;
    std::string name;
};

struct RecordTraits : FieldTraits<Record>
{
    RecordTraits()
    {
        addField("Name").displayTextFunction = [](const Record& r) {
            return String::fromUtf8(r.name);
        };
    }
};

using RecordList = DequeModel<Record, RecordTraits>;

// Records that hold nothing but their sort key.
struct KeyRecord
{
    int key = 0;
};

struct KeyTraits : FieldTraits<KeyRecord>
{
    KeyTraits()
    {
        Field& key = addField("Key");
        key.dataFunctions[SortRole] = [](const KeyRecord& r) { return Variant(r.key); };
    }
    int compare(const KeyRecord& a, const KeyRecord& b, int) const
    {
        return a.key < b.key ? -1 : a.key > b.key ? 1 : 0;
    }
};

using KeyList = DequeModel<KeyRecord, KeyTraits>;

KeyList& keyRecords()
{
    static KeyList* list = [] {
        auto* l = new KeyList;
        std::mt19937 random(42);
        for (int i = 0; i < kRows; ++i)
            l->items().push_back(KeyRecord{static_cast<int>(random() % 100000)});
        return l;
    }();
    return *list;
}

RecordList& records()
{
    static RecordList* list = [] {
        auto* l = new RecordList;
        std::mt19937 random(42);
        for (int i = 0; i < kRows; ++i)
            l->items().push_back(Record{static_cast<int>(random() % 100000), i % 7,
                                        "ch" + std::to_string(random() % 1000000)});
        return l;
    }();
    return *list;
}

std::vector<int> keys()
{
    std::vector<int> result;
    result.reserve(kRows);
    for (const KeyRecord& r : keyRecords().items())
        result.push_back(r.key);
    return result;
}

// --- Sorting ----------------------------------------------------------------

void BM_StableSortKeys(benchmark::State& state)
{
    const std::vector<int> original = keys();
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<int> k = original;
        state.ResumeTiming();
        std::stable_sort(k.begin(), k.end());
        benchmark::DoNotOptimize(k.data());
    }
}

// The same keys reached through row numbers, as any sort of rows must.
void BM_StableSortRowsByKey(benchmark::State& state)
{
    const std::vector<int> k = keys();
    std::vector<int> rows(k.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < rows.size(); ++i)
            rows[i] = static_cast<int>(i);
        std::stable_sort(rows.begin(), rows.end(), [&k](int a, int b) {
            return k[static_cast<std::size_t>(a)] < k[static_cast<std::size_t>(b)];
        });
        benchmark::DoNotOptimize(rows.data());
    }
}

// Sorts through the proxy from the source order each time.
void sortThroughProxy(benchmark::State& state, bool withPolicy)
{
    KeyList& list = keyRecords();
    for (auto _ : state) {
        state.PauseTiming();
        auto proxy = std::make_unique<ModelProxySort>();
        proxy->setSourceModel(&list);
        if (withPolicy)
            proxy->setSortPolicy(&list);
        proxy->setSort(0, ModelSortMode::Ascending);
        state.ResumeTiming();
        proxy->ensureSorted();
        benchmark::DoNotOptimize(proxy->permutation().data());
        state.PauseTiming();
        proxy.reset();
        state.ResumeTiming();
    }
}

// The record list sorts its own records (the usual set-up of record lists).
void BM_SortProxyRecordPolicy(benchmark::State& state)
{
    sortThroughProxy(state, true);
}

// The generic comparison through the model interface (sort values as Variants).
void BM_SortProxyModelCompare(benchmark::State& state)
{
    sortThroughProxy(state, false);
}

// One row of a sorted proxy, mapped back from the source.
void BM_SortProxyMapOneRow(benchmark::State& state)
{
    KeyList& list = keyRecords();
    ModelProxySort proxy;
    proxy.setSourceModel(&list);
    proxy.setSortPolicy(&list);
    proxy.setSort(0, ModelSortMode::Ascending);
    proxy.mapFromSource(ModelIndex(0, 0));
    int row = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(proxy.mapFromSource(ModelIndex(row, 0)));
        benchmark::DoNotOptimize(proxy.mapToSource(ModelIndex(row, 0)));
        row = (row + 7919) % kRows;
    }
}

// What a grid does when it first paints a sorted model of 1,000,000 rows: the
// sort, then the sort values of the rows in view read through the proxy.
// Its baseline is the sort alone, BM_StableSortRowsByKey.
void BM_SortProxyFirstPaint(benchmark::State& state)
{
    constexpr int kRowsInView = 50;
    KeyList& list = keyRecords();
    for (auto _ : state) {
        state.PauseTiming();
        auto proxy = std::make_unique<ModelProxySort>();
        proxy->setSourceModel(&list);
        proxy->setSortPolicy(&list);
        proxy->setSort(0, ModelSortMode::Ascending);
        state.ResumeTiming();
        for (int row = 0; row < kRowsInView; ++row)
            benchmark::DoNotOptimize(proxy->data(proxy->index(row, 0), SortRole));
        state.PauseTiming();
        proxy.reset();
        state.ResumeTiming();
    }
}

// --- Filtering --------------------------------------------------------------

// A search box: rows whose name lacks the typed text are hidden.
bool lacksText(const Record& r)
{
    return r.name.find("77") == std::string::npos;
}

// A cheap test of two numbers: the call through the proxy's filter weighs most.
bool hiddenByNumbers(const Record& r)
{
    return r.group == 3 || r.key % 5 == 0;
}

template <bool (*Hidden)(const Record&)>
void BM_FilterPlainLoop(benchmark::State& state)
{
    const RecordList& list = records();
    std::vector<int> visible;
    for (auto _ : state) {
        visible.clear();
        const int n = list.count();
        for (int row = 0; row < n; ++row)
            if (!Hidden(list.at(row)))
                visible.push_back(row);
        benchmark::DoNotOptimize(visible.data());
    }
}

template <bool (*Hidden)(const Record&)>
void BM_FilterProxyRefresh(benchmark::State& state)
{
    RecordList& list = records();
    ModelProxyHide proxy;
    proxy.setFilter([&list](const Model&, int row) { return Hidden(list.at(row)); });
    proxy.setSourceModel(&list);
    for (auto _ : state) {
        proxy.refresh();
        benchmark::DoNotOptimize(proxy.visibleRows().data());
    }
    state.counters["visible"] = static_cast<double>(proxy.rowCount());
}

void BM_FilterProxyMapOneRow(benchmark::State& state)
{
    RecordList& list = records();
    ModelProxyHide proxy;
    proxy.setFilter([&list](const Model&, int row) { return lacksText(list.at(row)); });
    proxy.setSourceModel(&list);
    int row = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(proxy.mapFromSource(ModelIndex(row, 0)));
        benchmark::DoNotOptimize(proxy.mapToSource(ModelIndex(row % proxy.rowCount(), 0)));
        row = (row + 7919) % kRows;
    }
}

// --- Tree flattening ----------------------------------------------------------

// A tree of `nodes` nodes: 100 top-level rows, each with 10 children of 99
// grandchildren (100,000 nodes when full). Each node's payload is made once.
class TreeSource : public Model
{
public:
    struct Node;
    struct Payload : ModelPrivate
    {
        explicit Payload(Node* node) : node(node) {}
        Node* node;
    };
    struct Node
    {
        Node* parent = nullptr;
        int row = 0;
        bool expanded = true;
        std::vector<std::unique_ptr<Node>> children;
        RCPtr<Payload> asParent;
    };

    TreeSource()
    {
        root_.asParent = RCPtr<Payload>(new Payload(&root_));
        for (int a = 0; a < 100; ++a) {
            Node* top = add(&root_);
            for (int b = 0; b < 10; ++b) {
                Node* mid = add(top);
                for (int c = 0; c < 99; ++c)
                    add(mid);
            }
        }
    }
    int nodeCount() const { return count_; }
    void setAllExpanded(bool e) { setExpanded(&root_, e); }

    int rowCount(const ModelIndex& parent = ModelIndex::root()) const override
    {
        const Node* n = node(parent);
        return n ? static_cast<int>(n->children.size()) : 0;
    }
    bool hasChildren(const ModelIndex& index) const override { return rowCount(index) > 0; }
    ModelIndex index(int row, int column, const ModelIndex& parent) const override
    {
        if (parent.isRoot())
            return ModelIndex(row, column);
        const Node* p = node(parent);
        return p ? ModelIndex(row, column, p->asParent.get()) : ModelIndex();
    }
    ModelIndex parent(const ModelIndex& index) const override
    {
        auto* p = static_cast<Payload*>(index.privateData());
        if (!p || p->node == &root_)
            return ModelIndex();
        const Node* n = p->node;
        return ModelIndex(n->row, 0, n->parent == &root_ ? nullptr : n->parent->asParent.get());
    }
    bool expandedState(const ModelIndex& index) const override
    {
        const Node* n = node(index);
        return n && n->expanded;
    }
    bool setExpandedState(const ModelIndex& index, bool expanded) override
    {
        if (Node* n = node(index))
            n->expanded = expanded;
        return true;
    }

private:
    Node* add(Node* parent)
    {
        auto n = std::make_unique<Node>();
        n->parent = parent;
        n->row = static_cast<int>(parent->children.size());
        n->asParent = RCPtr<Payload>(new Payload(n.get()));
        parent->children.push_back(std::move(n));
        ++count_;
        return parent->children.back().get();
    }
    Node* node(const ModelIndex& index) const
    {
        if (index.isRoot())
            return const_cast<Node*>(&root_);
        const Node* parent =
            index.privateData() ? static_cast<Payload*>(index.privateData())->node : &root_;
        if (index.row() < 0 || index.row() >= static_cast<int>(parent->children.size()))
            return nullptr;
        return parent->children[static_cast<std::size_t>(index.row())].get();
    }
    void setExpanded(Node* n, bool e)
    {
        n->expanded = e;
        for (auto& c : n->children)
            setExpanded(c.get(), e);
    }

    Node root_;
    int count_ = 0;
};

TreeSource& tree()
{
    static TreeSource* source = new TreeSource;
    return *source;
}

void walk(const Model& model, const ModelIndex& parent, std::vector<ModelIndex>& out)
{
    const int n = model.rowCount(parent);
    for (int r = 0; r < n; ++r) {
        const ModelIndex i = model.index(r, 0, parent);
        out.push_back(i);
        if (model.expandedState(i) && model.hasChildren(i))
            walk(model, i, out);
    }
}

// The rows a flat view shows, collected by walking the source itself.
void BM_TreeWalkPlain(benchmark::State& state)
{
    TreeSource& source = tree();
    source.setAllExpanded(true);
    std::vector<ModelIndex> rows;
    for (auto _ : state) {
        rows.clear();
        walk(source, ModelIndex(), rows);
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["rows"] = static_cast<double>(rows.size());
}

// Attaching the proxy (restoring the stored expansion of every node) and
// mapping every visible row to its source index.
void BM_TreeProxyFlatten(benchmark::State& state)
{
    TreeSource& source = tree();
    source.setAllExpanded(true);
    std::vector<ModelIndex> rows;
    for (auto _ : state) {
        ModelProxyTree proxy;
        proxy.setSourceModel(&source);
        rows.clear();
        const int n = proxy.rowCount();
        for (int r = 0; r < n; ++r)
            rows.push_back(proxy.mapToSource(ModelIndex(r, 0)));
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["rows"] = static_cast<double>(rows.size());
}

// Mapping every visible row of a proxy that is already attached.
void BM_TreeProxyMapAllRows(benchmark::State& state)
{
    TreeSource& source = tree();
    source.setAllExpanded(true);
    ModelProxyTree proxy;
    proxy.setSourceModel(&source);
    std::vector<ModelIndex> rows;
    for (auto _ : state) {
        rows.clear();
        const int n = proxy.rowCount();
        for (int r = 0; r < n; ++r)
            rows.push_back(proxy.mapToSource(ModelIndex(r, 0)));
        benchmark::DoNotOptimize(rows.data());
    }
}

// Collapsing and expanding one row in the middle of the flattened tree.
void BM_TreeProxyToggleOneRow(benchmark::State& state)
{
    TreeSource& source = tree();
    source.setAllExpanded(true);
    ModelProxyTree proxy;
    proxy.setSourceModel(&source);
    const ModelIndex middle =
        proxy.mapFromSource(source.index(5, 0, source.index(50, 0, ModelIndex())));
    for (auto _ : state) {
        proxy.toggle(middle);
        benchmark::DoNotOptimize(proxy.rowCount());
    }
}

} // namespace

BENCHMARK(BM_StableSortKeys)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StableSortRowsByKey)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortProxyRecordPolicy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortProxyModelCompare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortProxyMapOneRow);
BENCHMARK(BM_SortProxyFirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterPlainLoop<lacksText>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterProxyRefresh<lacksText>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterPlainLoop<hiddenByNumbers>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterProxyRefresh<hiddenByNumbers>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterProxyMapOneRow);
BENCHMARK(BM_TreeWalkPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeProxyFlatten)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeProxyMapAllRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeProxyToggleOneRow);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double paint = reporter.seconds["BM_SortProxyFirstPaint"];
    const double sort = reporter.seconds["BM_StableSortRowsByKey"];
    if (paint > 0 && sort > 0)
        std::printf("first paint through the sorting proxy: %.2f x the sort alone (%.1f ms, "
                    "sort %.1f ms; aim 1.2 or less)\n",
                    paint / sort, paint * 1e3, sort * 1e3);
    benchmark::Shutdown();
    return 0;
}
