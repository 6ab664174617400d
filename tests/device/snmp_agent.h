// A real SNMP agent (Debian's snmpd) on a free UDP port of 127.0.0.1, serving fixed MIB values,
// for tests of the device link. The agent ignores the system's configuration; clients of the
// test process get a private persistent folder and configuration (no MIB loading), so nothing
// outside the test's folder is read or written.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cstdio>
#include <string>
#include <thread>
#include <atomic>
#include <vector>

namespace zttest {

class SnmpAgent {
 public:
  struct Value {
    std::string oid;
    std::string type;  // "octet_str", "integer", "object_id"
    std::string value;
  };

  // A UDP port of 127.0.0.1 that nothing listens on right now.
  static int freeUdpPort() {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = -1;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
      port = ntohs(a.sin_port);
    if (fd >= 0) ::close(fd);
    return port;
  }

  // Points the SNMP clients of this process at a private folder; call before the first query.
  static void isolateClients(const std::string& dir) {
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/snmp.conf") << "mibs :\n";
    ::setenv("SNMP_PERSISTENT_DIR", dir.c_str(), 1);
    ::setenv("SNMPCONFPATH", dir.c_str(), 1);
  }

  SnmpAgent() {
    char tmpl[] = "/tmp/zt-snmpd-XXXXXX";
    dir_ = ::mkdtemp(tmpl);
  }
  ~SnmpAgent() {
    stop();
    std::filesystem::remove_all(dir_);
  }
  SnmpAgent(const SnmpAgent&) = delete;
  SnmpAgent& operator=(const SnmpAgent&) = delete;

  // Starts the agent; false with a message when it does not come up. Extra lines go into the
  // configuration as they stand (a "pass" script serving a value that changes, for example).
  bool start(const std::string& community, const std::vector<Value>& values, std::string& error,
             const std::vector<std::string>& extraLines = {}) {
    port_ = freeUdpPort();
    if (port_ < 0) {
      error = "no free port";
      return false;
    }
    const std::string conf = dir_ + "/snmpd.conf";
    {
      std::ofstream out(conf);
      out << "[snmp] persistentDir " << dir_ << "/persist\n"
          << "[snmp] mibs :\n"
          << "agentaddress udp:127.0.0.1:" << port_ << "\n"
          << "rocommunity " << community << " 127.0.0.1\n";
      for (const Value& v : values) out << "override " << v.oid << " " << v.type << " " << v.value << "\n";
      for (const std::string& line : extraLines) out << line << "\n";
    }
    std::filesystem::create_directories(dir_ + "/persist");
    const std::string log = dir_ + "/snmpd.log";
    pid_ = ::fork();
    if (pid_ == 0) {
      int devnull = ::open("/dev/null", O_RDWR);
      if (devnull >= 0) {
        ::dup2(devnull, 0);
        ::dup2(devnull, 1);
        ::dup2(devnull, 2);
      }
      ::execl("/usr/sbin/snmpd", "snmpd", "-f", "-C", "-c", conf.c_str(), "-Lf", log.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    if (pid_ < 0) {
      error = "fork failed";
      return false;
    }
    // Ready once the port is taken (requests queue in the socket from then on).
    for (int i = 0; i < 200; ++i) {
      if (portTaken()) return true;
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        error = "snmpd exited; see " + log;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    error = "snmpd did not bind port " + std::to_string(port_);
    stop();
    return false;
  }

  void stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
      pid_ = -1;
    }
  }

  int port() const noexcept { return port_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  const std::string& folder() const noexcept { return dir_; }

 private:
  bool portTaken() const {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port_));
    bool taken = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0;
    ::close(fd);
    return taken;
  }

  std::string dir_;
  int port_ = -1;
  pid_t pid_ = -1;
};

// A UDP port that takes requests and never answers.
class SilentPort {
 public:
  SilentPort() {
    fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n) == 0)
      port_ = ntohs(a.sin_port);
  }
  ~SilentPort() { ::close(fd_); }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = -1;
};

// A UDP peer on 127.0.0.1 that counts the datagrams it receives. Silent, or (with an agent's
// port) a relay that hands each datagram to the agent after a delay and its answer back: a
// printer that answers late.
class UdpPeer {
 public:
  explicit UdpPeer(int relayPort = -1, int delayMs = 0) : relayPort_(relayPort), delayMs_(delayMs) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
      port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { run(); });
  }
  ~UdpPeer() {
    stop_ = true;
    thread_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  UdpPeer(const UdpPeer&) = delete;
  UdpPeer& operator=(const UdpPeer&) = delete;

  int port() const noexcept { return port_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  int datagrams() const noexcept { return datagrams_.load(); }

 private:
  void run() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      char buf[2048];
      sockaddr_in from{};
      socklen_t fromLen = sizeof from;
      ssize_t n = ::recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
      if (n <= 0) continue;
      ++datagrams_;
      if (relayPort_ < 0) continue;
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMs_));
      int out = ::socket(AF_INET, SOCK_DGRAM, 0);
      sockaddr_in agent{};
      agent.sin_family = AF_INET;
      agent.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      agent.sin_port = htons(static_cast<uint16_t>(relayPort_));
      ::sendto(out, buf, static_cast<size_t>(n), 0, reinterpret_cast<sockaddr*>(&agent), sizeof agent);
      pollfd q{out, POLLIN, 0};
      if (::poll(&q, 1, 2000) > 0) {
        ssize_t m = ::recv(out, buf, sizeof buf, 0);
        if (m > 0) ::sendto(fd_, buf, static_cast<size_t>(m), 0, reinterpret_cast<sockaddr*>(&from), fromLen);
      }
      ::close(out);
    }
  }

  int fd_ = -1;
  int port_ = -1;
  int relayPort_;
  int delayMs_;
  std::atomic<bool> stop_{false};
  std::atomic<int> datagrams_{0};
  std::thread thread_;
};

// The values every SNMP test serves: the sample printer's model name, a negative integer and an
// object identifier, one of each value kind.
inline constexpr const char* kModelOID = "1.3.6.1.2.1.25.3.2.1.3.1";
inline constexpr const char* kIntOID = "1.3.6.1.4.1.32473.71.9.0";
inline constexpr const char* kObjectOID = "1.3.6.1.2.1.1.2.0";

// Starts the sample printer's agent for a whole test program; false (with a message on stderr)
// when snmpd cannot be started.
inline bool startSamplePrinterAgent(SnmpAgent& agent) {
  SnmpAgent::isolateClients(agent.folder() + "/client");
  std::string error;
  bool started = agent.start("public",
                             {{kModelOID, "octet_str", "\"Orbita 71K-3\""},
                              {kIntOID, "integer", "-5"},
                              {kObjectOID, "object_id", "1.3.6.1.4.1.9"}},
                             error);
  if (!started) std::fprintf(stderr, "snmpd: %s\n", error.c_str());
  return started;
}

}  // namespace zttest
