/*
 * Checks the table that hands out integer ids for surfaces and counts the references to each. Add
 * and Create give an id with one reference, AddRef adds one, and Release takes one away; the last
 * Release destroys the surface and sets the caller's id to -1. The table owns what is added to it,
 * and yCountedSurface counts destructions in the fixture's counter, so the tests can tell when
 * they happen. The final test checks that Lock keeps another thread's Get waiting.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "gfx/ySurfaceManager.h"
#include "gfx/ySurface_SDL.h"
#include "yFakeGfx.h"
#include "yTestLog.h"

namespace {

// A surface that counts its destructions.
class yCountedSurface : public ySurface_SDL {
public:
    explicit yCountedSurface(int* destroyed) : m_destroyed(destroyed) {}
    ~yCountedSurface() override { ++*m_destroyed; }

private:
    int* m_destroyed;
};

class ySurfaceTable : public ::testing::Test {
protected:
    yFakeGfx gfx;
    // Declared after gfx, so that the graphics system it is given is built before it and destroyed
    // after it.
    ySurfaceManager table{&gfx};
    int destroyed = 0;

    int AddCounted() { return table.Add(new yCountedSurface(&destroyed)); }
};

TEST_F(ySurfaceTable, MinusOneIsNoSurfaceEverywhere) {
    int none = -1;
    EXPECT_EQ(table.Get(-1), nullptr);
    EXPECT_EQ(table.AddRef(-1), -1);
    table.Release(none);
    EXPECT_EQ(none, -1);
    EXPECT_EQ(table.Add(nullptr), -1);
    EXPECT_EQ(table.Get(7), nullptr) << "an id never handed out";
    EXPECT_EQ(table.AddRef(7), -1);
}

TEST_F(ySurfaceTable, CreateMakesAnInitialisedSurfaceOfTheGraphicsSystemsKind) {
    const int id = table.Create(12, 7);
    ASSERT_EQ(id, 0);
    ySurface* s = table.Get(id);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->kind, YSURFACE_SDL);
    EXPECT_EQ(s->width, 12);
    EXPECT_EQ(s->height, 7);
    EXPECT_EQ(table.References(id), 1);
}

TEST_F(ySurfaceTable, CreateWithoutASurfaceFromTheGraphicsSystemIsLogged) {
    gfx.createFails = true;
    yTestLog log;
    EXPECT_EQ(table.Create(4, 4), -1);
    EXPECT_TRUE(log.Has("ySurfaceManager:Create, failed to create surface!")) << log.Dump();
    EXPECT_EQ(table.Count(), 0);
}

// A surface that could not be made gets no id: nothing is registered and Create gives -1.
TEST_F(ySurfaceTable, CreateRegistersNoSurfaceItCouldNotMake) {
    struct Case {
        const char* name;
        int width, height;
        const char* log;  // the line that names the failure
    };
    // The first three sizes fit 16 bits and fail in the surface's Init; the others are stopped by
    // Create itself. Cut to 16 bits, 70000 would turn into 4464 and 65536 into 0, so the range has
    // to be checked on the full int. In the log text 0x10 means width 0 by height 10.
    const Case cases[] = {
        {"width 0", 0, 10, "ySurface_SDL:Init, could not create new surface (0x10)!"},
        {"height 0", 10, 0, "ySurface_SDL:Init, could not create new surface (10x0)!"},
        {"too large to allocate", 65535, 65535, "ySurface_SDL:Init, could not create new surface (65535x65535)!"},
        {"negative size", -1, -1, "ySurfaceManager:Create, invalid surface size (-1x-1)!"},
        {"negative width", -5, 10, "ySurfaceManager:Create, invalid surface size (-5x10)!"},
        {"width beyond 16 bits", 70000, 10, "ySurfaceManager:Create, invalid surface size (70000x10)!"},
        {"height beyond 16 bits", 10, 65536, "ySurfaceManager:Create, invalid surface size (10x65536)!"},
    };
    for (const Case& c : cases) {
        yTestLog log;
        const int id = table.Create(c.width, c.height);
        EXPECT_EQ(id, -1) << c.name << ": expected -1, got id " << id;
        EXPECT_EQ(table.Count(), 0) << c.name << ": a surface was registered";
        EXPECT_TRUE(log.Has(c.log)) << c.name << ": expected \"" << c.log << "\", got\n" << log.Dump();
    }
    // The ids the refusals did not take are still the first ones handed out.
    EXPECT_EQ(table.Create(1, 1), 0);
    EXPECT_EQ(table.Create(2, 3), 1);
    EXPECT_EQ(table.Count(), 2);
}

TEST_F(ySurfaceTable, SharedIdLivesUntilTheLastRelease) {
    int id = AddCounted();
    ASSERT_GE(id, 0);
    EXPECT_EQ(table.AddRef(id), id);
    // Release works on a copy, because it sets its argument to -1 at the end and the old id is
    // still needed for the look-up.
    int first = id;
    table.Release(first);
    EXPECT_EQ(first, id) << "the caller's id stays while other references remain";
    EXPECT_NE(table.Get(id), nullptr);
    EXPECT_EQ(destroyed, 0);
    table.Release(first);
    EXPECT_EQ(first, -1);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(table.Get(id), nullptr);
}

TEST_F(ySurfaceTable, ReleasedIdIsReusedFirst) {
    std::vector<int> ids;
    for (int i = 0; i < 5; ++i) ids.push_back(table.Create(2, 2));
    ASSERT_EQ(ids, std::vector<int>({0, 1, 2, 3, 4}));
    int three = 3;
    table.Release(three);
    EXPECT_EQ(table.Create(2, 2), 3);
    // Freed ids come back last in, first out: freeing 1 and then 4 gives 4, then 1, and with none
    // left the next new id, 5.
    int one = 1, four = 4;
    table.Release(one);
    table.Release(four);
    EXPECT_EQ(table.Create(2, 2), 4) << "the most recently freed id first";
    EXPECT_EQ(table.Create(2, 2), 1);
    EXPECT_EQ(table.Create(2, 2), 5);
}

TEST_F(ySurfaceTable, ReferencesStopAt255) {
    int id = AddCounted();
    // One reference from Add plus 300 would make 301, but the count stops at 255 while AddRef
    // still returns the id. After 254 releases one reference is left.
    for (int i = 0; i < 300; ++i) ASSERT_EQ(table.AddRef(id), id);
    EXPECT_EQ(table.References(id), 255);
    const int kept = id;
    for (int i = 0; i < 254; ++i) table.Release(id);
    EXPECT_EQ(id, kept);
    EXPECT_EQ(destroyed, 0);
    table.Release(id);
    EXPECT_EQ(id, -1) << "the 255th release destroys it";
    EXPECT_EQ(destroyed, 1);
}

TEST_F(ySurfaceTable, ClearAndDestructionDestroyEveryRegisteredSurface) {
    for (int i = 0; i < 3; ++i) AddCounted();
    int shared = AddCounted();
    // Two references but one surface, so Clear must destroy it once: 3 + 1 = 4.
    table.AddRef(shared);
    table.Clear();
    EXPECT_EQ(destroyed, 4);
    EXPECT_EQ(table.Count(), 0);
    EXPECT_EQ(table.Get(0), nullptr);
    EXPECT_EQ(AddCounted(), 0) << "a cleared table starts again at 0";
    {
        ySurfaceManager other(&gfx);
        other.Add(new yCountedSurface(&destroyed));
        other.Add(new yCountedSurface(&destroyed));
    }
    // The 4 from Clear plus the 2 held by other; the surface added to table after Clear is still
    // alive and not counted.
    EXPECT_EQ(destroyed, 6);
}

TEST_F(ySurfaceTable, ALookUpWaitsWhileAnotherThreadHoldsTheLock) {
    const int id = table.Create(2, 2);
    std::atomic<int> step{0};
    std::atomic<int> seenAtGet{-1};
    // Taken before the reader starts, so that its Get can't slip in first.
    table.Lock();
    table.Lock();  // recursive: the holder may lock again
    std::thread reader([&] {
        step.store(1);
        ySurface* s = table.Get(id);  // blocks until the main thread lets go
        seenAtGet.store(step.load());
        EXPECT_NE(s, nullptr);
    });
    while (step.load() == 0) std::this_thread::yield();
    EXPECT_NE(table.Get(id), nullptr) << "the holder itself is not blocked";
    // step is raised just before each Unlock, so a Get that waits for the last one is sure to
    // record 3, while one let through after the first could record 2.
    step.store(2);
    table.Unlock();
    step.store(3);
    table.Unlock();
    reader.join();
    EXPECT_EQ(seenAtGet.load(), 3) << "the look-up finished only after the last Unlock";
}

}  // namespace
