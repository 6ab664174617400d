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

inline ToolResult runTool(const std::string& args) {
  ToolResult r{-1, {}};
  FILE* p = popen((std::string(ZTPDE_TOOL) + " " + args + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

}  // namespace zttest
