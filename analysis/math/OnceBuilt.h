#pragma once
// A process-wide value built on first use: the first caller builds it under
// the thread-safe initialisation of a function-local static, a caller that
// comes while another builds waits for that build, a build that throws
// leaves the value unbuilt (the exception reaches its caller and the next
// call builds again), and the value is destroyed at process exit. Every call
// gives the same object.
//
//   struct Build { static Table build(); };
//   const Table& table = OnceBuilt<Table, Build>::get();
namespace lumo {

template <class T, class Builder>
struct OnceBuilt
{
    static const T& get()
    {
        static const T value = Builder::build();
        return value;
    }
};

} // namespace lumo
