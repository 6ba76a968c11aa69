// PEEPKIN_TRACE_DIR=DIR: each test's window-procedure calls go into DIR/SUITE.NAME
// (tools/snapshot.sh compares two builds with them).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/trace.h"

namespace {

// Switches the call trace to a file per test when it starts and off when it ends; a static
// initialiser registers the listener, so the tests need no code for it.
class TraceEachTest : public testing::EmptyTestEventListener {
public:
    explicit TraceEachTest(std::string dir) : m_dir(std::move(dir)) {}

    void OnTestStart(const testing::TestInfo& test) override {
        std::string name = std::string(test.test_suite_name()) + "." + test.name();
        for (char& c : name)
            if (c == '/') c = '_';  // parameterised tests
        // Test A/B.C/0 opens A_B.C_0; a slash left in would name a subfolder.
        trace::Open((m_dir + "/" + name).c_str());
    }
    void OnTestEnd(const testing::TestInfo&) override { trace::Open(nullptr); }

private:
    std::string m_dir;
};

const bool s_bInstalled = [] {
    const char* dir = std::getenv("PEEPKIN_TRACE_DIR");
    // An empty value counts as unset.
    if (dir == nullptr || *dir == '\0') return false;
    // The listener list takes ownership and deletes the object.
    testing::UnitTest::GetInstance()->listeners().Append(new TraceEachTest(dir));
    return true;
}();

}  // namespace
