#pragma once
// Where code finds a vendor library's table of functions: the table a test
// installed through the library's hook (a korr::GlobalHook of a table
// pointer), else the one the loader gives, asked for once on first use and
// kept for the life of the process (the drivers expect to be loaded once).
// An installed table whose functions are all null stands for a missing
// library. Thread-safe: reading the hook is atomic and the loader runs once.
#include <cstring>
#include <mutex>
#include <type_traits>

namespace korr::platform {

// Hook: a korr::GlobalHook whose value is const Table*.
template <class Table, class Hook>
class FunctionTable
{
public:
    // A table is a plain struct of function pointers.
    static_assert(std::is_trivially_copyable_v<Table>);

    // The library's table, or null when it is missing.
    using Loader = const Table* (*)();

    // Without a loader there is only the installed table.
    explicit constexpr FunctionTable(Loader load = nullptr) : load_(load) {}
    FunctionTable(const FunctionTable&) = delete;
    FunctionTable& operator=(const FunctionTable&) = delete;

    // The installed table, or null for an empty one; without one the
    // library's, or null when it is missing.
    const Table* get()
    {
        if (const Table* table = Hook::get())
            return isEmpty(*table) ? nullptr : table;
        std::call_once(once_, [this] { loaded_ = load_ ? load_() : nullptr; });
        return loaded_;
    }

private:
    static bool isEmpty(const Table& table)
    {
        // Null function pointers are all-zero bytes, and a struct of pointers
        // has no padding.
        static constexpr Table kEmpty{};
        return std::memcmp(&table, &kEmpty, sizeof(Table)) == 0;
    }

    Loader load_;
    std::once_flag once_;
    const Table* loaded_ = nullptr;
};

} // namespace korr::platform
