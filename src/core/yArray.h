#pragma once

#include <cstdint>

// The caller's iteration record for yArray::IterFirst / IterNext.
struct yArrayIter {
    uint32_t position;   // next slot to look at
    int32_t remaining;   // in-use ids still to visit
    int32_t current;     // id of the element last returned
};

// A table of slots whose indices are handed out as integer ids (surface ids, font ids,
// text-cache ids, archive entry handles, event ids). -1 means no id.
//
// Freed ids go onto a stack and are handed out again, most recently freed first; when
// no id is free the table grows by kGrowthStep slots, handing out the new ids in
// ascending order. Invariants: every free id is on the stack exactly once, a free slot
// holds a null element, Count() + free ids = Capacity().
//
// The table never owns its elements: Release and Clear never free what they point to.
// No locking: a caller that shares a table between threads provides it.
class yArray {
public:
    // Slots added when an id is needed and none is free.
    static constexpr uint32_t kGrowthStep = 100;
    // Largest capacity; ids stay within the signed 32-bit range.
    static constexpr uint32_t kMaxCapacity = 0x7FFFFFFFu;

    // No storage: capacity 0, no ids in use. Nothing is allocated until an id is needed.
    yArray() = default;
    // As Clear.
    ~yArray();
    yArray(const yArray&) = delete;
    yArray& operator=(const yArray&) = delete;

    // Hands out an id (the most recently released one, or a new one after growing)
    // and stores element under it. -1 when the table cannot grow.
    int32_t Add(void* element);
    // As Add, storing no element (the slot's element stays null).
    int32_t AllocId();
    // Hands out exactly this id. When id >= Capacity() the table first grows by
    // id - Capacity() + 1 slots. -1 when the id is in use (or negative, or the table
    // cannot grow). The claimed id's stack entry is swapped with the top entry before
    // it is popped, so the id that was on top moves to the claimed entry's place.
    // The element stays null. Linear in the number of free ids.
    int32_t ClaimId(int32_t id);
    // The element of an id in use; null otherwise (-1 is always out of range).
    void* Get(int32_t id) const;
    // Replaces the element of an id in use; otherwise nothing.
    void Set(int32_t id, void* element);
    // Frees an id in use (the element itself is not freed) and pushes it on the free
    // stack, so that it is the next one handed out; otherwise nothing.
    void Release(int32_t id);

    // Starts a walk over the ids in use, in ascending order; the first element, or null.
    // The walk stops after as many elements as were in use when it started. Releasing
    // the current element during the walk is safe; a released element ahead is not
    // visited. iter.current is the id of the element returned. A null result also
    // comes from an in-use slot that holds no element.
    void* IterFirst(yArrayIter& iter) const;
    // The next element of the walk; null at the end.
    void* IterNext(yArrayIter& iter) const;

    // Frees the slots and the stack: capacity 0, no ids in use. The elements are not
    // freed.
    void Clear();

    // Number of ids in use.
    int32_t Count() const { return m_used; }
    // Number of slots, which is also the number of ids.
    uint32_t Capacity() const { return m_capacity; }

private:
    // One slot of the table.
    struct Slot {
        void* element;   // the element, null when the slot is free
        int32_t state;   // 1 = in use, 0 = free
    };

    // Adds n slots (see the growth rules above); false when it cannot.
    bool Grow(uint32_t n);
    // Pops the top free id and marks its slot in use with element; -1 when none free.
    int32_t Take(void* element);

    Slot* m_slots = nullptr;         // capacity slot records; null before the first allocation
    uint32_t m_capacity = 0;         // number of slots, which is also the number of ids
    int32_t m_used = 0;              // number of ids in use
    uint32_t* m_freeIds = nullptr;   // stack of free ids, capacity entries
    int32_t m_top = -1;              // index of the stack's top entry; -1 when empty
    uint32_t m_growthStep = kGrowthStep;  // slots added when an id is needed and none is free
};
