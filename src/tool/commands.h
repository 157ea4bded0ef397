#pragma once
// The command handlers of `kadrill`. Each receives the arguments after its command word, prints
// its report on standard output and throws on failure: a CLIError for a failure it words itself
// (status 65), anything else for a failure of the platform or the font builder (status 70). A
// handler that returns gives the exit status of a run that went through: 0, or 1 from `check`
// when a finding has the severity error.

#include <string>
#include <vector>

namespace kadrill {

using CommandArguments = std::vector<std::string>;

int commandNew(const CommandArguments& arguments);
int commandImport(const CommandArguments& arguments);
int commandInfo(const CommandArguments& arguments);
int commandGet(const CommandArguments& arguments);
int commandSet(const CommandArguments& arguments);
int commandTransform(const CommandArguments& arguments);
int commandKern(const CommandArguments& arguments);
int commandGroup(const CommandArguments& arguments);
int commandCut(const CommandArguments& arguments);
int commandRegion(const CommandArguments& arguments);
int commandPath(const CommandArguments& arguments);
int commandCheck(const CommandArguments& arguments);
int commandExport(const CommandArguments& arguments);
int commandPreview(const CommandArguments& arguments);

}  // namespace kadrill
