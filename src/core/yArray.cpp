/*
 * Hands out integer ids from two arrays of equal capacity: slot records indexed by id, and a stack
 * of the free ids. Add, AllocId and ClaimId all finish in Take, which pops an id and marks its
 * slot; Release does the reverse. Growing replaces both arrays, so positions and ids stay valid
 * across it but slot addresses do not.
 */
#include "core/yArray.h"

#include <cstring>
#include <new>

#include "core/yLog.h"

yArray::~yArray() {
    Clear();
}

bool yArray::Grow(uint32_t n) {
    if (n == 0) return true;
    // Subtracting from the limit avoids the wraparound that m_capacity + n could have.
    if (n > kMaxCapacity - m_capacity) {
        yLog("yArray:Grow, more than %u slots requested!", kMaxCapacity);
        return false;
    }
    const uint32_t capacity = m_capacity + n;
    Slot* slots = new (std::nothrow) Slot[capacity];
    uint32_t* freeIds = new (std::nothrow) uint32_t[capacity];
    // Both arrays must exist before the old ones are touched, so a failed growth leaves the table
    // as it was.
    if (!slots || !freeIds) {
        delete[] slots;
        delete[] freeIds;
        yLog("yArray:Grow, out of memory for %u slots!", capacity);
        return false;
    }
    // Slots: the old records in front, the new ones zeroed (free, no element).
    for (uint32_t i = 0; i < capacity; ++i) slots[i] = Slot{nullptr, 0};
    if (m_capacity) std::memcpy(slots, m_slots, sizeof(Slot) * m_capacity);

    // Stack: the new ids at the bottom, highest first, so that they come out ascending;
    // the old free ids above them in their old order, so that they come out first.
    for (uint32_t i = 0; i < n; ++i) freeIds[i] = capacity - 1 - i;
    const uint32_t oldFree = static_cast<uint32_t>(m_top + 1);
    if (oldFree) std::memcpy(freeIds + n, m_freeIds, sizeof(uint32_t) * oldFree);

    delete[] m_slots;
    delete[] m_freeIds;
    m_slots = slots;
    m_freeIds = freeIds;
    m_capacity = capacity;
    // Growing an empty table by 100 moves the top from -1 to 99, where id 0 lies, so ids come out
    // 0, 1, 2 and so on.
    m_top += static_cast<int32_t>(n);
    return true;
}

int32_t yArray::Take(void* element) {
    if (m_top < 0) return -1;
    const uint32_t id = m_freeIds[m_top--];
    m_slots[id] = Slot{element, 1};
    ++m_used;
    return static_cast<int32_t>(id);
}

int32_t yArray::Add(void* element) {
    if (m_top < 0 && !Grow(m_growthStep)) {
        yLog("yArray:Add, no id could be handed out!");
        return -1;
    }
    return Take(element);
}

int32_t yArray::AllocId() {
    if (m_top < 0 && !Grow(m_growthStep)) {
        yLog("yArray:AllocId, no id could be handed out!");
        return -1;
    }
    return Take(nullptr);
}

int32_t yArray::ClaimId(int32_t id) {
    if (id < 0) {
        yLog("yArray:ClaimId, invalid id %d!", id);
        return -1;
    }
    const uint32_t want = static_cast<uint32_t>(id);
    // With capacity 100, claiming id 250 adds 151 slots, making 250 the last one. Grow puts its
    // highest new id at the bottom of the stack, so the search below finds it at once.
    if (want >= m_capacity && !Grow(want - m_capacity + 1)) {
        yLog("yArray:ClaimId, id %d could not be made!", id);
        return -1;
    }
    if (m_top < 0) return -1;
    for (int32_t i = 0; i <= m_top; ++i) {
        if (m_freeIds[i] == want) {
            m_freeIds[i] = m_freeIds[m_top];
            m_freeIds[m_top] = want;
            return Take(nullptr);
        }
    }
    return -1;  // in use
}

void* yArray::Get(int32_t id) const {
    // A negative id turns into a value above kMaxCapacity, so the single range test rejects it
    // too.
    const uint32_t i = static_cast<uint32_t>(id);
    if (i >= m_capacity || m_slots[i].state != 1) return nullptr;
    return m_slots[i].element;
}

void yArray::Set(int32_t id, void* element) {
    const uint32_t i = static_cast<uint32_t>(id);
    if (i >= m_capacity || m_slots[i].state != 1) return;
    m_slots[i].element = element;
}

void yArray::Release(int32_t id) {
    const uint32_t i = static_cast<uint32_t>(id);
    // The state test also stops a second release, which would put the id on the stack twice and
    // later give it to two holders.
    if (i >= m_capacity || m_slots[i].state != 1) return;
    m_slots[i] = Slot{nullptr, 0};
    --m_used;
    m_freeIds[++m_top] = i;
}

void* yArray::IterFirst(yArrayIter& iter) const {
    iter = yArrayIter{0, m_used, 0};
    return IterNext(iter);
}

void* yArray::IterNext(yArrayIter& iter) const {
    if (iter.position >= m_capacity || iter.remaining <= 0) return nullptr;
    while (iter.position < m_capacity && m_slots[iter.position].state != 1) ++iter.position;
    if (iter.position >= m_capacity) return nullptr;
    iter.current = static_cast<int32_t>(iter.position);
    --iter.remaining;
    // The position is already past this slot on return, so the caller may release the current id.
    return m_slots[iter.position++].element;
}

void yArray::Clear() {
    delete[] m_slots;
    delete[] m_freeIds;
    m_slots = nullptr;
    m_freeIds = nullptr;
    m_capacity = 0;
    m_used = 0;
    m_top = -1;
}
