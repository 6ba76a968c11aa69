// peepkin-sim: runs scenario files against the simulated desktop.
//   peepkin-sim FILE...   runs each file; exit status 0 all passed, 1 an
//                         expectation failed, 2 a file could not be read or parsed.
#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/peepkin-sim/scenario.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: peepkin-sim SCENARIO...\n";
        return 2;
    }
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::cerr << argv[i] << ": cannot read the file\n";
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
