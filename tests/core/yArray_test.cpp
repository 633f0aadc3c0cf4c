/*
 * Checks which ids yArray hands out, when its table grows and what an iteration visits. Free ids
 * form a stack: Add and AllocId take the top one, Release puts one back, and ClaimId takes a
 * chosen one by swapping it with the top. The exact id sequences expected here follow from that
 * stack order. CheckIds uses up the free ids and makes the table grow, so it comes last in a test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "core/yArray.h"
#include "yTestLog.h"

namespace {

// Checks the table's invariants by using it up: the ids in use are exactly `inUse`,
// and the ids still free are exactly the others below the capacity, each handed out
// once before the table has to grow. Leaves the table full.
::testing::AssertionResult CheckIds(yArray& a, const std::set<int32_t>& inUse) {
    if (a.Count() != static_cast<int32_t>(inUse.size()))
        return ::testing::AssertionFailure() << "count " << a.Count() << ", expected " << inUse.size();
    const uint32_t capacity = a.Capacity();
    std::set<int32_t> handedOut;
    // With capacity 100 and four ids in use, 96 calls must succeed without growth. Growing sooner
    // means a free id was lost.
    const uint32_t freeIds = capacity - static_cast<uint32_t>(a.Count());
    for (uint32_t i = 0; i < freeIds; ++i) {
        const int32_t id = a.AllocId();
        if (a.Capacity() != capacity)
            return ::testing::AssertionFailure() << "grew after " << i << " of " << freeIds << " free ids";
        if (inUse.count(id)) return ::testing::AssertionFailure() << "id " << id << " handed out while in use";
        if (!handedOut.insert(id).second) return ::testing::AssertionFailure() << "id " << id << " handed out twice";
        if (id < 0 || static_cast<uint32_t>(id) >= capacity)
            return ::testing::AssertionFailure() << "id " << id << " outside the table";
    }
    // One more id than was free. If the capacity stays the same, the stack held an id too many.
    const int32_t next = a.AllocId();
    if (a.Capacity() == capacity)
        return ::testing::AssertionFailure() << "a full table handed out " << next << " without growing";
    return ::testing::AssertionSuccess();
}

int g_elements[300];
// Only the address matters, as a distinct non-null mark for each i from 0 to 299. Null would end
// the iteration loops early.
void* E(int i) { return &g_elements[i]; }

}  // namespace

// The capacity goes from 0 to 100 with the first id and to 200 with the 101st.
TEST(yArray, FreshTableHandsOutAscendingIdsAndGrowsBySteps) {
    yArray a;
    EXPECT_EQ(a.Capacity(), 0u) << "nothing is allocated before the first id";
    EXPECT_EQ(a.Add(E(0)), 0);
    EXPECT_EQ(a.Capacity(), 100u);
    for (int i = 1; i < 100; ++i) ASSERT_EQ(a.Add(E(i)), i);
    EXPECT_EQ(a.Capacity(), 100u);
    EXPECT_EQ(a.Add(E(100)), 100);
    EXPECT_EQ(a.Capacity(), 200u);
    EXPECT_EQ(a.Get(57), E(57));
    EXPECT_EQ(a.Get(100), E(100));
}

TEST(yArray, MostRecentlyReleasedIdComesBackFirst) {
    yArray a;
    a.Add(E(0));
    a.Add(E(1));
    a.Add(E(2));
    a.Release(1);
    a.Release(0);
    EXPECT_EQ(a.Add(E(10)), 0);
    EXPECT_EQ(a.Add(E(11)), 1);
    // With both released ids used again, the next one is 3, the lowest that was never handed out.
    EXPECT_EQ(a.Add(E(12)), 3);
    EXPECT_TRUE(CheckIds(a, {0, 1, 2, 3}));
}

TEST(yArray, FreedIdsOutliveGrowthAndComeFirst) {
    yArray a;
    for (int i = 0; i < 100; ++i) a.Add(E(i));
    a.Release(40);
    a.Release(7);
    // Claiming past the end grows the table by 21; the new ids 120 .. 100 go below the
    // free 40 and 7. The claimed 120 sat at the bottom and swaps places with the top (7).
    EXPECT_EQ(a.ClaimId(120), 120);
    // A claim past the end grows the table just far enough, to id + 1, and not by the step of 100.
    EXPECT_EQ(a.Capacity(), 121u);
    // From bottom to top the stack is now 7, 119 down to 100, 40, and the calls below empty it
    // from the top.
    EXPECT_EQ(a.AllocId(), 40) << "old free ids stay above the new ones";
    for (int32_t id = 100; id < 120; ++id) ASSERT_EQ(a.AllocId(), id);
    EXPECT_EQ(a.AllocId(), 7);
    EXPECT_EQ(a.Count(), 121);
}

TEST(yArray, ClaimIdOnAFreshTable) {
    yArray a;
    EXPECT_EQ(a.ClaimId(5), 5);
    EXPECT_EQ(a.Capacity(), 6u);
    EXPECT_EQ(a.ClaimId(5), -1) << "an id in use cannot be claimed";
    EXPECT_EQ(a.Get(5), nullptr) << "a claimed slot holds no element";
    a.Set(5, E(5));
    EXPECT_EQ(a.Get(5), E(5));

    // Claiming 5 made the stack 5, 4, 3, 2, 1, 0 from bottom to top. The top 0 then took the place
    // of 5 at the bottom, so it comes out last.
    const int32_t expected[] = {1, 2, 3, 4, 0};
    for (int32_t id : expected) EXPECT_EQ(a.Add(E(id)), id);
    EXPECT_EQ(a.Capacity(), 6u);
    EXPECT_EQ(a.Add(E(6)), 6);
    // A normal Add on the full table of 6 grows it by the step: 6 + 100.
    EXPECT_EQ(a.Capacity(), 106u);
}

TEST(yArray, ClaimIdPastAFullTableSwapsTheTopIntoPlace) {
    yArray a;
    for (int i = 0; i < 100; ++i) a.Add(E(i));
    // No id is free at this point, so the 51 new ones, 100 to 150, are the whole stack.
    EXPECT_EQ(a.ClaimId(150), 150);
    EXPECT_EQ(a.Capacity(), 151u);
    // The new ids went on bottom to top as 150 .. 100; 100 took 150's place at the bottom.
    for (int32_t id = 101; id < 150; ++id) ASSERT_EQ(a.AllocId(), id);
    EXPECT_EQ(a.AllocId(), 100);
    EXPECT_EQ(a.Count(), 151);
}

TEST(yArray, ClaimIdOfTheNumberInUseAppendsInOrder) {
    // The event queue claims "number of ids in use" to append.
    yArray a;
    for (int32_t i = 0; i < 250; ++i) {
        ASSERT_EQ(a.ClaimId(a.Count()), i);
        a.Set(i, E(i));
    }
    for (int32_t i = 0; i < 250; ++i) ASSERT_EQ(a.Get(i), E(i));
    // Drain from the front and append again: the ids stay dense.
    for (int32_t i = 0; i < 250; ++i) a.Release(i);
    // 249 was released last and would be next from AllocId. A claim goes by number, so an emptied
    // queue starts at 0 again.
    EXPECT_EQ(a.ClaimId(a.Count()), 0);
    EXPECT_EQ(a.ClaimId(a.Count()), 1);
    EXPECT_TRUE(CheckIds(a, {0, 1}));
}

TEST(yArray, ClaimIdRefusals) {
    yTestLog log;
    yArray a;
    a.Add(E(0));
    for (int i = 1; i < 100; ++i) a.Add(E(i));
    EXPECT_EQ(a.ClaimId(3), -1) << "table full: the stack is empty";
    EXPECT_EQ(a.ClaimId(-1), -1);
    EXPECT_TRUE(log.HasSubstring("yArray:ClaimId")) << log.Dump();
    EXPECT_EQ(a.Capacity(), 100u) << "a negative id must not grow the table";
    // The refusals above must leave the table usable: once 3 is released it can be claimed, but
    // only once.
    a.Release(3);
    EXPECT_EQ(a.ClaimId(3), 3);
    EXPECT_EQ(a.ClaimId(3), -1);
}

TEST(yArray, OutOfRangeAndFreeIdsAreIgnored) {
    yArray a;
    EXPECT_EQ(a.Get(0), nullptr);
    EXPECT_EQ(a.Get(-1), nullptr);
    a.Set(-1, E(1));
    a.Release(-1);
    // Nothing is allocated yet, so even id 0 is out of range.
    a.Release(0);

    a.Add(E(0));
    a.Add(E(1));
    a.Add(E(2));
    a.Release(1);
    EXPECT_EQ(a.Get(1), nullptr) << "a released id gives null";
    a.Set(1, E(9));
    EXPECT_EQ(a.Get(1), nullptr) << "Set on a free id does nothing";
    a.Release(1);   // twice: must not go on the stack again
    a.Release(50);  // never handed out
    a.Release(100); // past the capacity
    a.Release(-1);
    EXPECT_EQ(a.Count(), 2);
    EXPECT_EQ(a.Get(100), nullptr);
    // Had the second release of 1, or that of the unused 50, gone on the stack, the id would be
    // there twice and be reported as handed out twice.
    EXPECT_TRUE(CheckIds(a, {0, 2}));
}

TEST(yArray, IterationVisitsIdsInUseInOrder) {
    yArray a;
    for (int i = 0; i < 8; ++i) a.Add(E(i));
    for (int i : {1, 3, 4, 5, 6}) a.Release(i);

    // it.current is the id of the element just returned. Gaps are skipped, and once the end is
    // reached further calls keep giving null.
    yArrayIter it;
    std::vector<int32_t> ids;
    std::vector<void*> elements;
    for (void* e = a.IterFirst(it); e; e = a.IterNext(it)) {
        ids.push_back(it.current);
        elements.push_back(e);
    }
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 2, 7}));
    EXPECT_EQ(elements, (std::vector<void*>{E(0), E(2), E(7)}));
    EXPECT_EQ(a.IterNext(it), nullptr);
    EXPECT_EQ(a.IterNext(it), nullptr);
}

// 5 is still reached although two elements are gone by then, so a release during the loop does not
// cut it short.
TEST(yArray, IterationWhileReleasing) {
    yArray a;
    for (int i = 0; i < 6; ++i) a.Add(E(i));
    yArrayIter it;
    std::vector<int32_t> seen;
    for (void* e = a.IterFirst(it); e; e = a.IterNext(it)) {
        seen.push_back(it.current);
        if (it.current == 1) a.Release(1);  // the current one: safe
        if (it.current == 2) a.Release(4);  // one ahead: not visited
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 1, 2, 3, 5}));
}

// Two elements exist when the loop starts, so it ends after two, and id 2, added on the way, is
// not visited.
TEST(yArray, IterationStopsAfterTheCountAtItsStart) {
    yArray a;
    a.Add(E(0));
    a.Add(E(1));
    yArrayIter it;
    std::vector<int32_t> seen;
    for (void* e = a.IterFirst(it); e; e = a.IterNext(it)) {
        seen.push_back(it.current);
        if (seen.size() == 1) a.Add(E(2));
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 1}));

    yArray empty;
    EXPECT_EQ(empty.IterFirst(it), nullptr);
}

TEST(yArray, ClearEmptiesAndKeepsTheStep) {
    yArray a;
    for (int i = 0; i < 150; ++i) a.Add(E(i));
    a.Clear();
    EXPECT_EQ(a.Capacity(), 0u);
    EXPECT_EQ(a.Count(), 0);
    EXPECT_EQ(a.Get(0), nullptr);
    EXPECT_EQ(a.Add(E(3)), 0);
    // The 150 elements had brought the table to 200. After Clear it starts again with a single
    // step of 100, and the ids start at 0.
    EXPECT_EQ(a.Capacity(), 100u);
    EXPECT_TRUE(CheckIds(a, {0}));
}
