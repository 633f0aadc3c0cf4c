#pragma once

#include <cstdint>

// One node of a yList: allocated and freed by the list, one per element.
struct yListNode {
    void* element;     // the element pointer as appended (may be null)
    yListNode* prev;   // previous node, null at the head
    yListNode* next;   // following node, null at the tail
};

// A doubly linked list of untyped element pointers with one cursor built in.
//
// The list never owns its elements: it frees its nodes, never what they point to.
// Walking patterns:
//   visit all:         for (e = First(); e; e = Next()) ...
//   remove while walking:
//                      e = First();
//                      while (e) { if (goes) { free e; RemoveCurrent(); e = Current(); }
//                                  else e = Next(); }
//   free all:          walk with First/Next freeing each element, then Clear().
// A null element can be appended, but it ends a First/Next walk where it stands.
//
// No locking: a caller that shares a list between threads provides it.
class yList {
public:
    // Empty list, cursor off.
    yList() = default;
    // As Clear.
    ~yList();
    yList(const yList&) = delete;
    yList& operator=(const yList&) = delete;

    // New node at the tail holding element; returns it, or null (element not in the
    // list) when it cannot be allocated. The cursor does not move.
    yListNode* Append(void* element);
    // Cursor to the head; the head's element, or null when the list is empty.
    void* First();
    // Cursor off: null. Otherwise the cursor moves on; the new node's element, or null
    // when the cursor has run off the end (and stays off).
    void* Next();
    // The cursor's element; null when the cursor is off.
    void* Current() const;
    // Element of node i (0 = head), walking from the head; null when i >= Count().
    // The cursor does not move.
    void* GetAtIndex(uint32_t i) const;
    // Cursor off: nothing. Otherwise frees the cursor's node (not its element); the
    // cursor moves to the node that followed it (off when there was none).
    void RemoveCurrent();
    // Element null: nothing. Otherwise frees the first node from the head that holds
    // element (not the element). If it was under the cursor, the cursor moves to the
    // node that followed it (off when none); otherwise the cursor stays. No such node:
    // nothing.
    void RemoveElement(void* element);
    // Frees every node (not the elements): empty list, cursor off.
    void Clear();
    // Number of nodes.
    uint32_t Count() const { return m_count; }

    // A second list header sharing this list's nodes, with a cursor of its own (off), so
    // that a caller can walk the list while code it calls walks the same list with the
    // list's own cursor. Null when it cannot be allocated. While a snapshot exists no
    // node may be removed, through either header. A snapshot is given back with
    // ReleaseSnapshot, never deleted (deleting it would free the shared nodes).
    yList* Snapshot() const;
    // Forgets the shared nodes of snapshot and frees the header; the nodes stay with
    // this list. Null: nothing.
    void ReleaseSnapshot(yList* snapshot) const;

private:
    // Unlinks and frees node, moving the cursor on when it stood there.
    void Unlink(yListNode* node);

    yListNode* m_head = nullptr;    // first node, null when empty
    yListNode* m_tail = nullptr;    // last node, null when empty
    yListNode* m_cursor = nullptr;  // node of the current element, null when the cursor is off
    uint32_t m_count = 0;           // number of nodes
};
