// peepkin-sim: runs scenario files against the simulated desktop.
//   peepkin-sim FILE...   runs each file; exit status 0 all passed, 1 an
//                         expectation failed, 2 a file could not be read or parsed.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "tests/support/trace.h"
#include "tools/peepkin-sim/scenario.h"

namespace {

constexpr std::uintmax_t kMaxScenarioBytes = 16u << 20;

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: peepkin-sim SCENARIO...\n";
        return 2;
    }
    // PEEPKIN_TRACE=FILE: every window-procedure call goes into FILE (tools/snapshot.sh).
    trace::Open(std::getenv("PEEPKIN_TRACE"));
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        // Only a regular file of a sensible size: a folder, a device or a pipe
        // in its place would pass silently or never end.
        std::error_code ec;
        const auto kind = std::filesystem::status(argv[i], ec);
        const char* refusal = nullptr;
        if (ec || !std::filesystem::exists(kind))
            refusal = "no such file";
        else if (std::filesystem::is_directory(kind))
            refusal = "a folder, not a scenario file";
        else if (!std::filesystem::is_regular_file(kind))
            refusal = "not a regular file";
        else if (std::filesystem::file_size(argv[i], ec) > kMaxScenarioBytes || ec)
            refusal = "larger than 16 MiB";
        std::ifstream in;
        if (refusal == nullptr) {
            in.open(argv[i], std::ios::binary);
            if (!in) refusal = "cannot read the file";
        }
        if (refusal != nullptr) {
            std::cerr << argv[i] << ":0: error: " << refusal << "\n";
            return 2;
        }
        std::stringstream text;
        text << in.rdbuf();
        const ScenarioResult result = RunScenario(argv[i], text.str(), std::cout, std::cerr);
        if (result == ScenarioResult::BadInput) return 2;
        if (result == ScenarioResult::Failed) status = 1;
    }
    return status;
}
