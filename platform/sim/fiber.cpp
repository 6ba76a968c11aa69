#include "platform/sim/fiber.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PEEPKIN_FIBER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PEEPKIN_FIBER_ASAN 1
#endif
#ifdef PEEPKIN_FIBER_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

namespace sim {

namespace {

// Room for the program's nested loops, and for the address sanitizer's larger
// frames; only the pages touched are ever backed.
constexpr size_t kStackSize = 8u << 20;

}  // namespace

Fiber::Fiber(std::function<void()> body) : m_body(std::move(body)) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    m_nStackSize = kStackSize + page;
    m_pStack = mmap(nullptr, m_nStackSize, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (m_pStack == MAP_FAILED) std::abort();
    // An overflow faults at once instead of writing over someone else's memory.
    mprotect(m_pStack, page, PROT_NONE);
    if (getcontext(&m_self) != 0) std::abort();
    m_self.uc_stack.ss_sp = static_cast<char*>(m_pStack) + page;
    m_self.uc_stack.ss_size = kStackSize;
    m_self.uc_link = nullptr;  // the body never returns through here: Start leaves for good
    // makecontext passes int arguments only: the pointer goes in two halves.
    const auto self = reinterpret_cast<uintptr_t>(this);
    makecontext(&m_self, reinterpret_cast<void (*)()>(&Fiber::Start), 2,
                static_cast<unsigned int>(self >> 32), static_cast<unsigned int>(self & 0xFFFFFFFFu));
}

Fiber::~Fiber() {
    // A fiber is destroyed finished or never started: nothing lives on its stack.
    munmap(m_pStack, m_nStackSize);
}

void Fiber::Resume() {
    if (m_bFinished) return;
    SwitchTo(m_driver, m_self, m_self.uc_stack.ss_sp, m_self.uc_stack.ss_size, false);
}

void Fiber::Suspend() { SwitchTo(m_self, m_driver, m_pDriverStack, m_nDriverStackSize, false); }

void Fiber::Start(unsigned int high, unsigned int low) {
    auto* fiber = reinterpret_cast<Fiber*>((static_cast<uintptr_t>(high) << 32) | low);
#ifdef PEEPKIN_FIBER_ASAN
    __sanitizer_finish_switch_fiber(nullptr, &fiber->m_pDriverStack, &fiber->m_nDriverStackSize);
#endif
    fiber->m_body();
    fiber->m_bFinished = true;
    fiber->SwitchTo(fiber->m_self, fiber->m_driver, fiber->m_pDriverStack, fiber->m_nDriverStackSize, true);
    std::abort();  // a finished fiber is never resumed
}

void Fiber::SwitchTo(ucontext_t& from, ucontext_t& to, const void* toStack, size_t toSize,
                     bool leavingForGood) {
#ifdef PEEPKIN_FIBER_ASAN
    void* fake = nullptr;
    __sanitizer_start_switch_fiber(leavingForGood ? nullptr : &fake, toStack, toSize);
#else
    (void)toStack;
    (void)toSize;
    (void)leavingForGood;
#endif
    if (swapcontext(&from, &to) != 0) std::abort();
#ifdef PEEPKIN_FIBER_ASAN
    // Back on the stack we left: tell the sanitizer, and learn the driver's stack
    // when the one we come back from is the driver's.
    const void* fromStack = nullptr;
    size_t fromSize = 0;
    __sanitizer_finish_switch_fiber(fake, &fromStack, &fromSize);
    if (&from == &m_self) {
        m_pDriverStack = fromStack;
        m_nDriverStackSize = fromSize;
    }
#endif
}

}  // namespace sim
