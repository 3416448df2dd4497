#pragma once
// korr::Attachments: the state that belongs to an object (a document, a work
// page, the program's run) but that the object's own library knows nothing
// of, attached to it by key. A feature declares one AttachmentKey per kind of
// state, with the factory that makes it; the owner keeps an Attachments and
// hands it to whoever may reach it, and the feature's code asks the owner's
// attachments for its state:
//
//   const korr::AttachmentKey<Counters> kCounters;
//   Counters& counters = document.attachments().attached(kCounters);
//
// An attachment is made on its first use with the key's factory (which may
// use other attachments of the same owner), the same object is returned
// ever after, and the attachments go with their owner (or on clear()) in
// the reverse order of their making, so one made from another goes before
// it. Each owner has its own; two keys are two attachments, even of one
// type. Keys live at namespace scope, as long as every owner that holds
// their state. A factory that throws attaches nothing. Not thread-safe: an
// owner's attachments are used on its thread.
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace korr {

class Attachments;

namespace attachments_detail {
// A new key's number; numbers are never reused.
std::size_t nextKey();
} // namespace attachments_detail

template <typename T>
class AttachmentKey
{
public:
    using Factory = std::function<std::unique_ptr<T>(Attachments&)>;

    // Made with `new T()`.
    AttachmentKey() : AttachmentKey([](Attachments&) { return std::make_unique<T>(); }) {}
    explicit AttachmentKey(Factory factory)
        : number_(attachments_detail::nextKey()), factory_(std::move(factory))
    {}
    AttachmentKey(const AttachmentKey&) = delete;
    AttachmentKey& operator=(const AttachmentKey&) = delete;

private:
    friend class Attachments;
    std::size_t number_;
    Factory factory_;
};

class Attachments
{
public:
    Attachments() = default;
    ~Attachments() { clear(); }
    Attachments(const Attachments&) = delete;
    Attachments& operator=(const Attachments&) = delete;

    // The key's attachment, made now when there is none yet.
    template <typename T>
    T& attached(const AttachmentKey<T>& key)
    {
        if (T* object = find(key))
            return *object;
        Object made(key.factory_(*this).release(), [](void* p) { delete static_cast<T*>(p); });
        T& object = *static_cast<T*>(made.get());
        entries_.push_back(Entry{key.number_, std::move(made)});
        return object;
    }

    // The key's attachment, or null while it has not been made.
    template <typename T>
    T* find(const AttachmentKey<T>& key) const
    {
        for (const Entry& entry : entries_)
            if (entry.key == key.number_)
                return static_cast<T*>(entry.object.get());
        return nullptr;
    }

    // Destroys every attachment, the last made first.
    void clear();

private:
    using Object = std::unique_ptr<void, void (*)(void*)>;
    struct Entry
    {
        std::size_t key;
        Object object;
    };
    // In the order of their making.
    std::vector<Entry> entries_;
};

} // namespace korr
