#pragma once

#include <string>
#include <vector>

namespace tessivane {

// The tool's commands; each takes the arguments after its name and answers the exit status.
int runInfo(const std::vector<std::string>& args);
int runRender(const std::vector<std::string>& args);
int runImpulse(const std::vector<std::string>& args);
int runSnapshot(const std::vector<std::string>& args);
int runAnalyze(const std::vector<std::string>& args);

extern const char* const infoUsage;
extern const char* const renderUsage;
extern const char* const impulseUsage;
extern const char* const snapshotUsage;
extern const char* const analyzeUsage;

} // namespace tessivane
