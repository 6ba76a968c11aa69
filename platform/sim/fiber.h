// A program's own stack on the simulated desktop's one thread: the driver
// resumes it, it runs until it suspends itself (or its function returns), and
// the driver goes on where it resumed it. Only one runs at any time, so nothing
// needs a lock and every run is the same.
#pragma once

#include <ucontext.h>

#include <cstddef>
#include <functional>

namespace sim {

class Fiber {
public:
    explicit Fiber(std::function<void()> body);
    ~Fiber();
    Fiber(const Fiber&) = delete;
    Fiber& operator=(const Fiber&) = delete;

    // From the driver: runs the fiber until it suspends or its body returns.
    void Resume();
    // From inside the fiber: back to the driver that resumed it.
    void Suspend();
    bool Finished() const { return m_bFinished; }

private:
    static void Start(unsigned int high, unsigned int low);
    // Leaves the stack we are on for to; a stack that is done is left for good.
    void SwitchTo(ucontext_t& from, ucontext_t& to, const void* toStack, size_t toSize, bool leavingForGood);

    std::function<void()> m_body;
    void* m_pStack = nullptr;  // the mapping, a guard page at its low end
    size_t m_nStackSize = 0;
    ucontext_t m_self{};
    ucontext_t m_driver{};
    const void* m_pDriverStack = nullptr;  // the driver's stack, as the sanitizer tells it
    size_t m_nDriverStackSize = 0;
    bool m_bFinished = false;
};

}  // namespace sim
