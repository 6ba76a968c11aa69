// Runs a scenario file against the simulated desktop. The grammar is in
// docs/scenarios.md.
#pragma once

#include <iosfwd>
#include <string>

enum class ScenarioResult { Passed = 0, Failed = 1, BadInput = 2 };

// Runs the scenario in text (named file in messages); output goes to out, errors
// to err, each naming file:line.
ScenarioResult RunScenario(const std::string& file, const std::string& text, std::ostream& out,
                           std::ostream& err);
