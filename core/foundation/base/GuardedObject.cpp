/*
 * Keeps the guard word through which pointers learn that an object died. It is allocated on first
 * request, counted up and down by pointers, and marked dead by the object's destructor. Whichever
 * of the last release and the destructor comes second deletes it.
 */
#include "core/foundation/base/GuardedObject.h"

namespace korr {

GuardWord* GuardedObject::guardWord(const GuardedObject* object)
{
    if (!object)
        return nullptr;
    GuardWord* word = object->guard_.load(std::memory_order_acquire);
    if (word)
        return word;
    auto* fresh = new GuardWord(kAlive);
    GuardWord* expected = nullptr;
    if (!object->guard_.compare_exchange_strong(expected, fresh, std::memory_order_acq_rel)) {
        // Another thread made the word first.
        delete fresh;
        return expected;
    }
    return fresh;
}

void GuardedObject::guardAddRef(GuardWord* word)
{
    std::uint32_t value = word->load(std::memory_order_relaxed);
    for (;;) {
        // One more on a full count would carry into the alive bit.
        if ((value & kCountMask) == kCountMask)
            throw EBadGuardedPtr();
        if (word->compare_exchange_weak(value, value + 1, std::memory_order_acq_rel))
            return;
    }
}

GuardWord* GuardedObject::guardRelease(GuardWord* word)
{
    std::uint32_t previous = word->fetch_sub(1, std::memory_order_acq_rel);
    // Exactly 1 means the alive bit was already clear; a living object's last pointer sees
    // 0x80000001 and keeps the word.
    if (previous == 1) {
        // Dead, and this was the last pointer.
        delete word;
        return nullptr;
    }
    return word;
}

GuardedObject::~GuardedObject()
{
    GuardWord* word = guard_.load(std::memory_order_acquire);
    if (!word)
        return;
    std::uint32_t value = word->load(std::memory_order_relaxed);
    // A failed exchange reloads value, so concurrent count changes survive.
    while (!word->compare_exchange_weak(value, value & kCountMask, std::memory_order_acq_rel)) {
    }
    if ((value & kCountMask) == 0)
        delete word;
}

bool GuardedPtrPair::isValid() const
{
    if (!judge_.guardWord() || !judge_.isValid())
        return false;
    GuardedPtrJudge* j = judge_.rawPointer();
    if (!j)
        return !judge_.isUntracked();
    GuardedObject* s = subject_.get();
    // The judge is asked only about a living subject.
    return s && j->judge(s);
}

} // namespace korr
