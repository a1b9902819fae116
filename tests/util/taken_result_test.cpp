#include "app/util/taken_result.h"

#include "app/util/run_on_worker.h"

#include "support/wait_for.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A value that counts the copies made of it.
struct Counted {
    static inline int copies = 0;
    int value = 0;
    Counted() = default;
    explicit Counted(int v) : value(v) {}
    Counted(const Counted& other) : value(other.value) { ++copies; }
    Counted(Counted&& other) noexcept = default;
    Counted& operator=(const Counted& other)
    {
        value = other.value;
        ++copies;
        return *this;
    }
    Counted& operator=(Counted&& other) noexcept = default;
};

} // namespace

// The result comes out of the future moved, never copied: a read of a whole table is not made a
// second time on the thread that waits for it.
TEST(TakenResultTest, givesTheResultWithoutCopyingIt)
{
    QFuture<Counted> future = runOnWorker([] { return Counted(42); });
    Counted::copies = 0;
    const Counted taken = await(takenResult(std::move(future)));
    EXPECT_EQ(taken.value, 42);
    EXPECT_EQ(Counted::copies, 0);
}

TEST(TakenResultTest, throwsTheJobsFailure)
{
    QFuture<int> future = runOnWorker([]() -> int { throw std::runtime_error("the read failed"); });
    EXPECT_THROW(await(takenResult(std::move(future))), std::runtime_error);
}
