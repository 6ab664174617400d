// Runs the ztpde tool as a user runs it, with its output and exit status.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace zttest {

struct ToolResult {
  int status;       // exit status, -1 when the tool did not exit normally
  std::string out;  // standard output and standard error
};

// Any shell command line, as a user runs it.
inline ToolResult runCommand(const std::string& command) {
  ToolResult r{-1, {}};
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

#ifdef ZTPDE_TOOL
inline ToolResult runTool(const std::string& args) { return runCommand(std::string(ZTPDE_TOOL) + " " + args); }
#endif

}  // namespace zttest
