#pragma once
// A vector of records that it owns on the heap, accessed as references.
//
// Each element is a separately allocated T, deleted when it leaves the vector
// (erase, clear, destruction). Element access and iterators give T&, so the
// vector serves where a std::vector<T> or std::deque<T> would, for records
// that must stay at one address or that are large. Copying the vector copies
// every record into a new heap object.
#include <cstddef>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace korr {

template <class T>
class UniqueVector
{
    using Storage = std::vector<std::unique_ptr<T>>;

    template <class Value, class Base>
    class Iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = Value*;
        using reference = Value&;

        Iterator() = default;
        explicit Iterator(Base it) : it_(it) {}
        // iterator converts to const_iterator
        template <class V, class B>
        Iterator(const Iterator<V, B>& other) : it_(other.base())
        {}

        reference operator*() const { return **it_; }
        pointer operator->() const { return it_->get(); }
        reference operator[](difference_type n) const { return *it_[n]; }
        Iterator& operator++()
        {
            ++it_;
            return *this;
        }
        Iterator operator++(int) { return Iterator(it_++); }
        Iterator& operator--()
        {
            --it_;
            return *this;
        }
        Iterator operator--(int) { return Iterator(it_--); }
        Iterator& operator+=(difference_type n)
        {
            it_ += n;
            return *this;
        }
        Iterator& operator-=(difference_type n)
        {
            it_ -= n;
            return *this;
        }
        friend Iterator operator+(Iterator a, difference_type n) { return a += n; }
        friend Iterator operator+(difference_type n, Iterator a) { return a += n; }
        friend Iterator operator-(Iterator a, difference_type n) { return a -= n; }
        friend difference_type operator-(const Iterator& a, const Iterator& b)
        {
            return a.it_ - b.it_;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.it_ == b.it_; }
        friend auto operator<=>(const Iterator& a, const Iterator& b) { return a.it_ <=> b.it_; }

        const Base& base() const { return it_; }

    private:
        Base it_{};
    };

public:
    using value_type = T;
    using reference = T&;
    using const_reference = const T&;
    using size_type = std::size_t;
    using iterator = Iterator<T, typename Storage::iterator>;
    using const_iterator = Iterator<const T, typename Storage::const_iterator>;

    UniqueVector() = default;
    UniqueVector(const UniqueVector& other) { appendCopies(other); }
    UniqueVector(UniqueVector&&) noexcept = default;
    // Deletes the records held so far, then copies the other's records.
    UniqueVector& operator=(const UniqueVector& other)
    {
        if (this != &other) {
            clear();
            appendCopies(other);
        }
        return *this;
    }
    UniqueVector& operator=(UniqueVector&&) noexcept = default;
    ~UniqueVector() = default;

    size_type size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    void reserve(size_type n) { items_.reserve(n); }

    T& operator[](size_type i) { return *items_[i]; }
    const T& operator[](size_type i) const { return *items_[i]; }
    T& at(size_type i) { return *items_.at(i); }
    const T& at(size_type i) const { return *items_.at(i); }
    T& front() { return *items_.front(); }
    T& back() { return *items_.back(); }

    iterator begin() { return iterator(items_.begin()); }
    iterator end() { return iterator(items_.end()); }
    const_iterator begin() const { return const_iterator(items_.begin()); }
    const_iterator end() const { return const_iterator(items_.end()); }

    // A new heap copy of the record.
    void push_back(const T& record) { items_.push_back(std::make_unique<T>(record)); }
    // Takes the record; a null pointer is not stored.
    void push_back(std::unique_ptr<T> record)
    {
        if (record)
            items_.push_back(std::move(record));
    }
    iterator insert(const_iterator position, const T& record)
    {
        return iterator(items_.insert(position.base(), std::make_unique<T>(record)));
    }
    // Deletes the record.
    iterator erase(const_iterator position) { return iterator(items_.erase(position.base())); }
    void pop_back() { items_.pop_back(); }
    void clear() { items_.clear(); }

    // Gives up ownership of the record at i and removes it from the vector.
    std::unique_ptr<T> take(size_type i)
    {
        std::unique_ptr<T> record = std::move(items_[i]);
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
        return record;
    }

private:
    void appendCopies(const UniqueVector& other)
    {
        items_.reserve(items_.size() + other.items_.size());
        for (const auto& record : other.items_)
            items_.push_back(std::make_unique<T>(*record));
    }

    Storage items_;
};

} // namespace korr
