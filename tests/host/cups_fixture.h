// A private CUPS server for one test program: cupsd started in the foreground with its own
// configuration, folders and logs in a temporary folder, listening on a free loopback port,
// stopped by its process id. Both sample queues are added through the driver's install script
// (model PPDs, the sample filter, file: devices in the fixture's folder), plus one queue with
// another maker's PPD. Clients get a private home (lpoptions), PPD cache and client
// configuration folder, so nothing of the machine's own CUPS set-up leaks in.
#pragma once

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "printcore/cups_ppd.h"

namespace zttest {

inline constexpr const char* kCupsd = "/usr/sbin/cupsd";

class PrivateCupsd {
 public:
  // Empty when it runs; else why not (the caller skips on a missing cupsd, fails otherwise).
  std::string start(const std::string& filter) {
    namespace fs = std::filesystem;
    if (::access(kCupsd, X_OK) != 0) return std::string("skip: ") + kCupsd + " is not installed (Debian package cups-daemon)";
    char tmpl[] = "/tmp/zt-cupsd-XXXXXX";
    if (!::mkdtemp(tmpl)) return "cannot make a temporary folder";
    dir_ = tmpl;
    // cupsd drops to the lp user for filters, which read and write in here.
    ::chmod(dir_.c_str(), 0755);
    for (const char* d : {"root", "spool", "cache", "state", "log", "tmp", "out", "bin", "home", "client", "xdg"})
      fs::create_directories(dir_ + "/" + d);
    const bool root = ::geteuid() == 0;
    std::string user = "lp", group = "lp";
    if (!root) {
      struct passwd* pw = ::getpwuid(::geteuid());
      user = pw ? pw->pw_name : "nobody";
      group = std::to_string(::getegid());
    } else if (struct passwd* lp = ::getpwnam("lp")) {
      if (::chown((dir_ + "/out").c_str(), lp->pw_uid, lp->pw_gid) != 0) return "cannot hand the output folder to lp";
    }
    filter_ = dir_ + "/bin/orbita-ticket";
    fs::copy_file(filter, filter_);
    ::chmod(filter_.c_str(), 0755);
    // Another test's server may take the port between our look and cupsd's bind: then again.
    for (int attempt = 0; attempt < 3 && pid_ <= 0; ++attempt) {
      port_ = freePort();
      if (port_ == 0) return "no free loopback port";
      writeConfiguration(user, group, root);
      pid_ = ::fork();
      if (pid_ < 0) return "cannot fork";
      if (pid_ == 0) {
        std::string out = dir_ + "/log/cupsd.out";
        FILE* f = std::freopen(out.c_str(), "w", stdout);
        if (f) ::dup2(::fileno(stdout), 2);
        std::string c = dir_ + "/root/cupsd.conf", s = dir_ + "/root/cups-files.conf";
        ::execl(kCupsd, kCupsd, "-f", "-c", c.c_str(), "-s", s.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
      }
      if (!waitListening()) stop();
    }
    if (pid_ <= 0) return "cupsd did not start listening on 127.0.0.1:" + std::to_string(port_) + "; " + log();

    // The clients of this test: private lpoptions, PPD cache and client configuration.
    ::setenv("HOME", (dir_ + "/home").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (dir_ + "/xdg").c_str(), 1);
    ::setenv("CUPS_SERVERROOT", (dir_ + "/client").c_str(), 1);
    ::unsetenv("CUPS_SERVER");
    ::unsetenv("PRINTER");
    ::unsetenv("LPDEST");
    return {};
  }

  ~PrivateCupsd() {
    stop();
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  // By its process id: SIGTERM, then SIGKILL after 5 s.
  void stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      bool gone = false;
      for (int i = 0; i < 100 && !gone; ++i) {
        gone = ::waitpid(pid_, &status, WNOHANG) == pid_;
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      if (!gone) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
      }
    }
    pid_ = -1;
  }

  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  int port() const { return port_; }
  const std::string& dir() const { return dir_; }
  std::string output(const std::string& queue) const { return dir_ + "/out/" + queue + ".out"; }
  std::string ticketFile(const std::string& queue, int job) const {
    return output(queue) + "." + std::to_string(job) + ".ticket.plist";
  }
  std::string log() const { return read(dir_ + "/log/error_log") + read(dir_ + "/log/cupsd.out"); }

  // Runs a command line; its exit status (output goes to the fixture's log).
  int run(const std::string& command) const {
    std::string line = command + " >>" + dir_ + "/log/commands 2>&1";
    int st = std::system(line.c_str());
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  std::string commands() const { return read(dir_ + "/log/commands"); }

  // Both sample queues through the install script, and "Other" with another maker's PPD.
  std::string addQueues(const std::string& otherPPD) const {
    std::string script = std::string(ZT_SOURCE_DIR) + "/driver/tools/install_queues.sh";
    if (run("'" + script + "' --server " + address() + " --filter '" + filter_ + "' --device 'file://" + dir_ +
            "/out/{queue}.out'") != 0)
      return "install_queues.sh failed: " + commands();
    if (run("lpadmin -h " + address() + " -p Other -E -v 'file://" + output("Other") + "' -P '" + otherPPD + "'") != 0)
      return "lpadmin of Other failed: " + commands();
    return {};
  }

  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

 private:
  void writeConfiguration(const std::string& user, const std::string& group, bool root) const {
    std::ofstream(dir_ + "/root/cups-files.conf")
        << "ServerRoot " << dir_ << "/root\nRequestRoot " << dir_ << "/spool\nCacheDir " << dir_
        << "/cache\nStateDir " << dir_ << "/state\nTempDir " << dir_ << "/tmp\nErrorLog " << dir_
        << "/log/error_log\nAccessLog " << dir_ << "/log/access_log\nPageLog " << dir_ << "/log/page_log\n"
        << "Printcap " << dir_ << "/state/printcap\nFileDevice Yes\nUser " << user << "\nGroup " << group
        << "\nSystemGroup " << (root ? "root" : group) << "\n";
    std::ofstream conf(dir_ + "/root/cupsd.conf");
    conf << "Listen 127.0.0.1:" << port_ << "\nLogLevel debug\nBrowsing Off\nBrowseLocalProtocols none\n"
         << "WebInterface No\nDefaultAuthType Basic\nMaxJobs 0\n";
    // The filter is built like the tests; it reports what they would. (Not the leak checker's
    // suppressions: lp may not read the checkout they live in, and the filter needs none.)
    for (const char* v : {"ASAN_OPTIONS", "UBSAN_OPTIONS"})
      if (const char* value = std::getenv(v)) conf << "SetEnv " << v << " " << value << "\n";
    conf << "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n"
         << "<Policy authenticated>\n  <Limit Create-Job Print-Job Send-Document>\n    AuthType Basic\n"
         << "    Require valid-user\n  </Limit>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
    conf.close();
  }

  static int freePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
      port = ntohs(a.sin_port);
    ::close(fd);
    return port;
  }

  // Listening, and on our port: the log says so (a connection alone might reach another server).
  bool waitListening() {
    const std::string mine = "Listening to 127.0.0.1:" + std::to_string(port_);
    for (int i = 0; i < 200; ++i) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
      }
      if (read(dir_ + "/log/error_log").find(mine) == std::string::npos) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        continue;
      }
      int fd = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      a.sin_port = htons(static_cast<uint16_t>(port_));
      bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
      ::close(fd);
      if (ok) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
  }

  std::string dir_;
  std::string filter_;
  int port_ = 0;
  pid_t pid_ = -1;
};

// IPP look-ups the tests check the server's side with.
struct JobAttributes {
  int state = 0;  // ipp_jstate_t
  std::map<std::string, std::string> values;  // each attribute's values, joined by ","
  std::string get(const std::string& name) const {
    auto it = values.find(name);
    return it == values.end() ? "<none>" : it->second;
  }
};

// Get-Job-Attributes of every attribute; waits (up to 20 s) until the job is done when asked.
inline JobAttributes jobAttributes(http_t* http, int port, int job, bool waitDone) {
  JobAttributes out;
  char uri[256];
  std::snprintf(uri, sizeof uri, "ipp://127.0.0.1:%d/jobs/%d", port, job);
  for (int tries = 0; tries < 400; ++tries) {
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "all");
    ipp_t* response = cupsDoRequest(http, request, "/jobs/");
    out = {};
    for (ipp_attribute_t* a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
      if (!ippGetName(a)) continue;
      char buf[8192];
      ippAttributeString(a, buf, sizeof buf);
      out.values[ippGetName(a)] = buf;
      if (std::string(ippGetName(a)) == "job-state") out.state = ippGetInteger(a, 0);
    }
    ippDelete(response);
    if (!waitDone || out.state >= IPP_JSTATE_CANCELED) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return out;
}

}  // namespace zttest
