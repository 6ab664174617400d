// The host print dialog's destinations on a CUPS server, beside the sample tree's queues.
//
// The server is "HOST[:PORT]" (port 631 when none), else $CUPS_SERVER, else libcups' own default.
// Its destinations are read with cupsGetDests2 on the server's connection, instances included
// (named "dest/instance"), with their defaults as lp applies them: the server's job defaults,
// then the lpoptions files. A queue's PPD is fetched with cupsGetPPD3 into a per-server cache
// folder ($XDG_CACHE_HOME/ztpde/ppd, default ~/.cache) and fetched again only when the server's
// copy is newer than the cached one; a new copy replaces the old by rename, so a reader never
// sees half a file. The device URI comes from the destination, so the device link reaches the
// printer that queue prints to.
//
// libcups is never let to ask for a password on the terminal: a server that wants one refuses,
// and its message is what the user sees.
//
// Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_dialog.h"
#include "host/job_options.h"

typedef struct _http_s http_t;

namespace pc {
class PrintSettings;
}

namespace host {

// "HOST[:PORT]"; an IPv6 address goes in brackets ("[::1]:631"). False with a message.
bool parseServerAddress(std::string_view text, std::string& hostName, int& port, std::string& error);

// The folder that caches the PPDs of queues on that server.
std::string ppdCacheFolder(std::string_view hostName, int port);

// Every option a job is sent with (job_options.h): the marked PPD options, the host's copies,
// collation, page range and orientation, and the ticket entries.
std::vector<jobopt::Option> jobOptionsFor(const pc::PrintSettings& settings, const pc::PageFormat* pageFormat,
                                          ppd_file_t* ppd);

class CupsServer {
 public:
  // server empty: $CUPS_SERVER, then libcups' default. Null with a message when the server
  // cannot be reached.
  static std::shared_ptr<CupsServer> connect(std::string_view server, std::string& error);
  ~CupsServer();
  CupsServer(const CupsServer&) = delete;
  CupsServer& operator=(const CupsServer&) = delete;

  // "HOST:PORT".
  const std::string& address() const noexcept { return address_; }
  http_t* http() const noexcept { return http_; }

  // The destinations in the server's order (by name), instances after their queue; ppdFile is
  // not filled yet. False with a message.
  bool listQueues(std::vector<Queue>& queues, std::string& error);
  // Empty name: the server's default destination, else the first. False with a message when
  // there is none or no such queue.
  bool findQueue(std::string_view name, Queue& queue, std::string& error);
  // Sets queue.ppdFile, fetching the PPD when the cache has none or an older one.
  bool fetchPPD(Queue& queue, std::string& error);
  // findQueue, fetchPPD and Dialog::open.
  std::unique_ptr<Dialog> openDialog(std::shared_ptr<CupsServer> self, std::string_view name, std::string& error);

  // Creates one job of the files on the queue, each file one document (the server types them).
  // False with the server's message; a job whose documents were refused is cancelled, so
  // nothing of it prints. notice gets the queue's state when it is stopped but takes the job.
  bool submit(const Queue& queue, const std::vector<jobopt::Option>& options, const std::vector<std::string>& files,
              int& jobId, std::string& error, std::string* notice = nullptr);

 private:
  CupsServer() = default;
  std::string hostName_;
  int port_ = 0;
  std::string address_;
  std::string defaultQueue_;  // of the last listing
  http_t* http_ = nullptr;
};

}  // namespace host
