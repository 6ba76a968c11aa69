// The simulated desktop's programs run as fibers on the test's thread: each
// resume runs the fiber to its next suspend, and what it throws inside it,
// across its suspends, is caught inside it.
#include "platform/sim/fiber.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

TEST(Fiber, TakesTurnsWithTheDriverAndUnwindsOnItsOwnStack) {
    std::string log;
    sim::Fiber* self = nullptr;
    sim::Fiber fiber([&] {
        log += "f1 ";
        self->Suspend();
        try {
            const std::string held = "kept across the throw";  // destroyed by the unwinding
            log += "f2 ";
            self->Suspend();
            throw std::runtime_error(held);
        } catch (const std::runtime_error& e) {
            log += std::string("caught(") + e.what() + ") ";
        }
        self->Suspend();
        log += "f3";
    });
    self = &fiber;

    for (int turn = 0; !fiber.Finished(); ++turn) {
        ASSERT_LT(turn, 5) << log;
        log += "d" + std::to_string(turn) + " ";
        fiber.Resume();
    }
    EXPECT_EQ(log, "d0 f1 d1 f2 d2 caught(kept across the throw) d3 f3");
    fiber.Resume();  // a finished fiber does not run again
    EXPECT_EQ(log, "d0 f1 d1 f2 d2 caught(kept across the throw) d3 f3");
}
