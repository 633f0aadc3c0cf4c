/*
 * Keeps element pointers in a chain of nodes linked both ways, with one cursor that First, Next
 * and the removals move. Single removals all go through Unlink, which mends the links, head, tail,
 * cursor and count together. Since the cursor is shared, nested walks of one list need a Snapshot.
 */
#include "core/yList.h"

#include <new>

#include "core/yLog.h"

yList::~yList() {
    Clear();
}

yListNode* yList::Append(void* element) {
    // The node starts out linked back to the old tail, so just the forward link or the head
    // remains to be set.
    yListNode* node = new (std::nothrow) yListNode{element, m_tail, nullptr};
    if (!node) {
        yLog("yList:Append, out of memory!");
        return nullptr;
    }
    if (m_tail)
        m_tail->next = node;
    else
        m_head = node;
    m_tail = node;
    ++m_count;
    return node;
}

void* yList::First() {
    m_cursor = m_head;
    return m_cursor ? m_cursor->element : nullptr;
}

void* yList::Next() {
    if (!m_cursor) return nullptr;
    m_cursor = m_cursor->next;
    return m_cursor ? m_cursor->element : nullptr;
}

void* yList::Current() const {
    return m_cursor ? m_cursor->element : nullptr;
}

void* yList::GetAtIndex(uint32_t i) const {
    if (i >= m_count) return nullptr;
    yListNode* node = m_head;
    for (uint32_t k = 0; k < i && node; ++k) node = node->next;
    return node ? node->element : nullptr;
}

void yList::Unlink(yListNode* node) {
    if (node->prev)
        node->prev->next = node->next;
    else
        m_head = node->next;
    if (node->next)
        node->next->prev = node->prev;
    else
        m_tail = node->prev;
    // The cursor must leave the node before it is freed; Current then gives the following element.
    if (m_cursor == node) m_cursor = node->next;
    --m_count;
    delete node;
}

void yList::RemoveCurrent() {
    if (m_cursor) Unlink(m_cursor);
}

void yList::RemoveElement(void* element) {
    if (!element) return;
    for (yListNode* node = m_head; node; node = node->next) {
        if (node->element == element) {
            // Returning at once avoids reading the freed node, and later duplicates stay: removing
            // A from A, B, A leaves B, A.
            Unlink(node);
            return;
        }
    }
}

void yList::Clear() {
    yListNode* node = m_head;
    while (node) {
        yListNode* next = node->next;
        delete node;
        node = next;
    }
    m_head = m_tail = m_cursor = nullptr;
    m_count = 0;
}

yList* yList::Snapshot() const {
    yList* snapshot = new (std::nothrow) yList;
    if (!snapshot) {
        yLog("yList:Snapshot, out of memory!");
        return nullptr;
    }
    // Copying the pointers shares the nodes, and the new header's cursor stays off until First is
    // called on it.
    snapshot->m_head = m_head;
    snapshot->m_tail = m_tail;
    snapshot->m_count = m_count;
    return snapshot;
}

void yList::ReleaseSnapshot(yList* snapshot) const {
    if (!snapshot) return;
    // The nodes belong to this list: forget them so the header's destructor frees none.
    snapshot->m_head = snapshot->m_tail = snapshot->m_cursor = nullptr;
    snapshot->m_count = 0;
    delete snapshot;
}
