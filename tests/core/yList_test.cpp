/*
 * Drives a list of untyped pointers through a fixture that owns eight ints, so an element is
 * identified by its address and the list holds no copy of it. Walk collects what a First/Next loop
 * yields, Expect builds the matching vector of addresses, and comparing the two checks order and
 * identity at once. The list has one cursor of its own, and Walk moves it to the end, so a cursor
 * position under test has to be read before the next Walk.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/yList.h"

namespace {

// A list of pointers to the ints of a fixture array, for walking tests.
class yListTest : public ::testing::Test {
protected:
    // n may be at most 8, the size of values. A failed ASSERT here returns from Fill only, so the
    // calling test carries on with a shorter list.
    void Fill(int n) {
        for (int i = 0; i < n; ++i) ASSERT_NE(list.Append(&values[i]), nullptr);
    }
    // The elements seen by a First/Next walk.
    std::vector<int*> Walk() {
        std::vector<int*> seen;
        // A null ends the loop whether it marks the end of the list or is a stored null element.
        for (void* e = list.First(); e; e = list.Next()) seen.push_back(static_cast<int*>(e));
        return seen;
    }
    std::vector<int*> Expect(std::initializer_list<int> indices) {
        std::vector<int*> out;
        // The indices select from values, not positions in the list, so an expectation stays
        // readable after removals.
        for (int i : indices) out.push_back(&values[i]);
        return out;
    }

    int values[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    yList list;
};

}  // namespace

TEST_F(yListTest, EmptyListWalksNothing) {
    EXPECT_EQ(list.First(), nullptr);
    EXPECT_EQ(list.Current(), nullptr) << "First on an empty list leaves the cursor off";
    EXPECT_EQ(list.Next(), nullptr);
    EXPECT_EQ(list.GetAtIndex(0), nullptr);
    EXPECT_EQ(list.Count(), 0u);
    list.RemoveCurrent();  // cursor off: nothing
    EXPECT_EQ(list.Count(), 0u);
}

TEST_F(yListTest, WalkVisitsInOrderAndStaysOffAtTheEnd) {
    Fill(3);
    EXPECT_EQ(Walk(), Expect({0, 1, 2}));
    EXPECT_EQ(list.Next(), nullptr) << "Next after the end keeps returning null";
    EXPECT_EQ(list.Next(), nullptr);
    EXPECT_EQ(list.Current(), nullptr);
}

TEST_F(yListTest, AppendAndGetAtIndexLeaveTheCursor) {
    Fill(3);
    list.First();
    list.Next();
    // The cursor is on values[1] here. Neither the append nor the three lookups below may move it,
    // which the Current check confirms.
    list.Append(&values[3]);
    EXPECT_EQ(list.GetAtIndex(3), &values[3]);
    EXPECT_EQ(list.GetAtIndex(0), &values[0]);
    EXPECT_EQ(list.GetAtIndex(4), nullptr);
    EXPECT_EQ(list.Current(), &values[1]);
    EXPECT_EQ(list.Count(), 4u);
}

TEST_F(yListTest, RemoveWhileWalking) {
    Fill(8);
    // The system's pattern: remove the even ones while walking.
    void* e = list.First();
    while (e) {
        if (*static_cast<int*>(e) % 2 == 0) {
            // Removal moves the cursor to the following node, so the loop goes on with Current.
            // Removing 0 puts the cursor on 1; calling Next there would step to 2 and leave 1
            // unexamined.
            list.RemoveCurrent();
            e = list.Current();
        } else {
            e = list.Next();
        }
    }
    EXPECT_EQ(Walk(), Expect({1, 3, 5, 7}));
    EXPECT_EQ(list.Count(), 4u);
    EXPECT_EQ(list.GetAtIndex(3), &values[7]) << "tail kept after removals";
}

TEST_F(yListTest, RemoveCurrentOfTheLastNodeLeavesTheCursorOff) {
    Fill(2);
    list.First();
    list.Next();
    list.RemoveCurrent();
    EXPECT_EQ(list.Current(), nullptr);
    EXPECT_EQ(list.Next(), nullptr);
    ASSERT_NE(list.Append(&values[5]), nullptr);
    EXPECT_EQ(Walk(), Expect({0, 5})) << "the tail was relinked";
}

TEST_F(yListTest, RemovingTheOnlyNodeEmptiesTheList) {
    Fill(1);
    list.First();
    list.RemoveCurrent();
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(list.First(), nullptr);
    list.Append(&values[2]);
    EXPECT_EQ(Walk(), Expect({2})) << "head and tail were both reset";

    // This empties the list again, now by element and with the cursor off after the Walk, so the
    // reset of head and tail can't depend on the cursor.
    list.RemoveElement(&values[2]);
    EXPECT_EQ(list.Count(), 0u);
    list.Append(&values[3]);
    EXPECT_EQ(Walk(), Expect({3}));
}

TEST_F(yListTest, RemoveElementAndTheCursor) {
    Fill(4);
    list.First();
    list.Next();  // cursor on 1
    list.RemoveElement(&values[1]);
    EXPECT_EQ(list.Current(), &values[2]) << "removing the element under the cursor moves it on";

    list.RemoveElement(&values[0]);
    EXPECT_EQ(list.Current(), &values[2]) << "removing an element before the cursor leaves it";

    list.RemoveElement(&values[3]);
    EXPECT_EQ(list.Current(), &values[2]);
    list.RemoveElement(&values[2]);
    EXPECT_EQ(list.Current(), nullptr) << "removing the last node under the cursor turns it off";
    EXPECT_EQ(list.Count(), 0u);
}

TEST_F(yListTest, RemoveElementTakesTheFirstMatchOnly) {
    Fill(2);
    // The list is now 0, 1, 0 by address. Removing the first match leaves 1, 0, so duplicates are
    // separate nodes.
    list.Append(&values[0]);
    list.RemoveElement(&values[0]);
    EXPECT_EQ(Walk(), Expect({1, 0}));
    list.RemoveElement(&values[7]);  // not there
    list.RemoveElement(nullptr);
    EXPECT_EQ(list.Count(), 2u);
}

TEST_F(yListTest, NullElementEndsAWalk) {
    Fill(1);
    // The result of Append is non-null even for a null element, so it reports success and isn't
    // the element itself.
    ASSERT_NE(list.Append(nullptr), nullptr);
    list.Append(&values[2]);
    EXPECT_EQ(list.Count(), 3u);
    // The walk stops at the stored null, and values[2] behind it can be reached by index only.
    EXPECT_EQ(Walk(), Expect({0}));
    EXPECT_EQ(list.GetAtIndex(2), &values[2]);
}

TEST_F(yListTest, ClearFreesNodesNotElements) {
    Fill(3);
    list.First();
    list.Clear();
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(list.Current(), nullptr);
    EXPECT_EQ(values[1], 1);
    Fill(2);
    EXPECT_EQ(Walk(), Expect({0, 1}));
}

TEST_F(yListTest, SnapshotHasItsOwnCursor) {
    Fill(3);
    yList* snap = list.Snapshot();
    ASSERT_NE(snap, nullptr);
    EXPECT_EQ(snap->Current(), nullptr) << "a snapshot starts with its cursor off";
    EXPECT_EQ(snap->Count(), 3u);

    // An outer walk over the snapshot while inner code walks the list itself.
    std::vector<int*> outer;
    int innerWalks = 0;
    for (void* e = snap->First(); e; e = snap->Next()) {
        outer.push_back(static_cast<int*>(e));
        // Each inner Walk runs the list's cursor to the end. With a shared cursor the outer loop
        // would stop after one round, and innerWalks would be 1 instead of 3.
        EXPECT_EQ(Walk(), Expect({0, 1, 2}));
        ++innerWalks;
    }
    EXPECT_EQ(outer, Expect({0, 1, 2}));
    EXPECT_EQ(innerWalks, 3);

    list.ReleaseSnapshot(snap);
    list.ReleaseSnapshot(nullptr);
    EXPECT_EQ(Walk(), Expect({0, 1, 2})) << "the nodes stay with the list";
    // Removal is allowed again once the snapshot is gone.
    list.RemoveElement(&values[1]);
    EXPECT_EQ(Walk(), Expect({0, 2}));
}
