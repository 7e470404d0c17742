// The names of the files a run was asked for on the command line; an empty
// name (no report): not asked for.
#pragma once

#include <string>
#include <vector>

struct RunFileNames {
    std::string record;
    std::string answers;
    std::string saveAnswers;
    std::vector<std::string> reports;
};
