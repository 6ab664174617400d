// The simulated host print dialog: the side of the dialog that a real host would own.
//
// A dialog is opened for one print queue of the queue configuration ("/etc/cups/queues.plist"
// under the file-system root: "Queues", an array of {"Name", "DeviceURI", "PPD"}, the first being
// the default). The host opens the queue's PPD with libcups, marks its defaults and keeps it open
// for the dialog's life (a CUPS server's queue, cups_server.h, brings its PPD as fetched and the
// destination's defaults); it publishes the record's address in the print session under
// "kPMPPDReference", makes the job's print settings and a page format for the document paper
// (from the PPD's page sizes) and hands all of them to panels through its callback object.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cf/object.h"
#include "printcore/pde_plugin.h"
#include "printcore/pm.h"

namespace host {

struct Queue {
  std::string name;
  std::string deviceURI;
  std::string ppd;  // fixed path as configured ("/etc/cups/ppd/<queue>.ppd"), resolved under the root
  // A queue of a CUPS server (cups_server.h) also has these:
  std::string ppdFile;      // its PPD as fetched into the local cache; used instead of ppd
  std::string destination;  // the CUPS destination, without the instance ("name" is "dest/instance")
  std::string instance;
  std::string printerURI;   // where jobs go
  // The destination's defaults (server defaults, then the user's lpoptions), as lp applies them.
  std::vector<std::pair<std::string, std::string>> options;
};

inline constexpr const char* kQueuesPath = "/etc/cups/queues.plist";

// The configured queues in order; false with a message when the file is missing or malformed.
bool readQueues(std::vector<Queue>& queues, std::string& error);

struct PPDCloser {
  void operator()(ppd_file_t* ppd) const;
};
using PPDHandle = std::unique_ptr<ppd_file_t, PPDCloser>;

class Dialog;
class CupsServer;

// The callback object handed to panels. It outlives nothing: when the dialog closes, it answers
// null for everything.
class Callback final : public pc::PDEPluginCallback {
 public:
  pc::PMPrintSession printSession() override;
  pc::PMPrintSettings printSettings() override;
  pc::PMPageFormat pageFormat() override;
  ppd_file_t* ppdFile() override;

  // How many times each was asked (tests check that callers cache or re-ask as they should).
  int printSessionCalls() const noexcept { return sessionCalls_; }
  // Null answers from now on for the settings and page format, as a host without a printer.
  void setOffersSettings(bool offers) { offersSettings_ = offers; }
  void setOffersPPD(bool offers) { offersPPD_ = offers; }

 private:
  friend class Dialog;
  template <class T, class... A>
  friend cf::Ref<T> cf::make(A&&...);
  Callback() = default;

  Dialog* dialog_ = nullptr;
  int sessionCalls_ = 0;
  bool offersSettings_ = true;
  bool offersPPD_ = true;
};

class Dialog {
 public:
  // Opens the queue (empty name: the first configured). Null with a message when the queue is
  // unknown, or its PPD cannot be opened.
  static std::unique_ptr<Dialog> open(std::string_view queueName, std::string& error);
  // The same on an explicit queue record. The queue's options are marked in the PPD after its
  // defaults and become the print settings: copies, collation, orientation, the document paper
  // from the marked page size, and a ticket entry for every PPD option whose marked choice is
  // not the PPD's default (so the panes load the destination's choice, not the PPD's).
  // A queue of a server prints there (print); the server is kept for the dialog's life.
  static std::unique_ptr<Dialog> open(const Queue& queue, std::string& error,
                                      std::shared_ptr<CupsServer> server = nullptr);
  ~Dialog();
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  const Queue& queue() const noexcept { return queue_; }
  ppd_file_t* ppd() const noexcept { return ppd_.get(); }
  pc::PrintSession* session() const noexcept { return session_.get(); }
  pc::PrintSettings* printSettings() const noexcept { return settings_.get(); }
  pc::PageFormat* pageFormat() const noexcept { return pageFormat_.get(); }
  pc::Printer* printer() const noexcept { return printer_.get(); }
  Callback* callback() const noexcept { return callback_.get(); }
  // The PPD's page sizes as papers, in PPD order.
  const std::vector<cf::Ref<pc::Paper>>& papers() const noexcept { return papers_; }

  // The document paper, by PPD keyword; false when the PPD has no such size. The print settings
  // carry the page format's keys too, so a page format rebuilt from them agrees.
  bool setDocumentPaper(std::string_view pageSize);
  bool setOrientation(pc::PMOrientation orientation);
  // The server the queue lives on; null for the sample tree's queues.
  CupsServer* server() const noexcept { return server_.get(); }
  // Prints the files on the queue's server with the current print settings and PPD marks
  // (job_options.h names every option sent). False with the server's message; notice gets a
  // word for the user on a success that will not print at once (a stopped queue).
  bool print(const std::vector<std::string>& files, int& jobId, std::string& error, std::string* notice = nullptr);
  // Changing the destination's paper posts the destination-paper notification to the toolkit's
  // default notification centre, the print session as its object.
  bool changeDestinationPaper(std::string_view pageSize);

 private:
  Dialog() = default;
  void syncPageFormat();
  void applyDestinationDefaults();

  std::shared_ptr<CupsServer> server_;
  Queue queue_;
  PPDHandle ppd_;
  cf::Ref<pc::PrintSession> session_;
  cf::Ref<pc::PrintSettings> settings_;
  cf::Ref<pc::PageFormat> pageFormat_;
  cf::Ref<pc::Printer> printer_;
  cf::Ref<Callback> callback_;
  std::vector<cf::Ref<pc::Paper>> papers_;
};

}  // namespace host
