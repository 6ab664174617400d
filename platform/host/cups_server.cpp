/*
 * Talks to a CUPS server through libcups: it connects, lists and finds queues, keeps a local cache
 * of their PPDs, turns print settings into job options, and sends files as one job. A connection
 * is made first; its single HTTP handle then serves the later requests, so they go one after
 * another. Finding a queue fills a Queue with its names and URIs, fetching the PPD adds the path
 * of the cached copy, and opening a dialog does both before handing the queue on. Submitting needs
 * the destination and printer URI of such a Queue. Failures come back as a false or null result
 * with a readable message in the error argument.
 */
#include "host/cups_server.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "cf/number.h"
#include "cf/plist.h"
#include "cf/string.h"
#include "printcore/cups_ppd.h"
#include "printcore/page_format.h"
#include "printcore/print_settings.h"

namespace host {

namespace fs = std::filesystem;

namespace {

// No terminal prompt inside a dialog: a server that asks for a password is refused.
const char* noPassword(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

// Status codes up to this one are IPP's successes, so a request accepted with some attributes
// ignored or substituted does not count as failed.
bool failed(ipp_status_t status) { return status > IPP_STATUS_OK_EVENTS_COMPLETE; }

// Reads libcups' last error, which the next request overwrites. Take the message before sending
// anything else, as submit does before it cancels a job.
std::string lastMessage() {
  const char* m = cupsLastErrorString();
  return m && *m ? m : ippErrorString(cupsLastError());
}

// Frees a response on every way out of a scope. Requests need no such owner, because cupsDoRequest
// frees the request it is given.
struct IppDeleter {
  void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using IppRef = std::unique_ptr<ipp_t, IppDeleter>;

std::string resourceOf(const std::string& uri) {
  char scheme[32], user[256], hostName[256], resource[1024];
  int port = 0;
  if (httpSeparateURI(HTTP_URI_CODING_ALL, uri.c_str(), scheme, sizeof scheme, user, sizeof user, hostName,
                      sizeof hostName, &port, resource, sizeof resource) < HTTP_URI_STATUS_OK)
    return "/";
  return resource;
}

}  // namespace

// Splits HOST, HOST:PORT, [IPv6] or [IPv6]:PORT, or takes a socket path whole. The port starts as
// libcups' default and is replaced only by a valid explicit one. The outputs may already be
// changed when the result is false, so use them only after success.
bool parseServerAddress(std::string_view text, std::string& hostName, int& port, std::string& error) {
  port = ippPort();
  if (text.empty()) {
    error = "the server address is empty";
    return false;
  }
  if (text.front() == '/') {  // a local domain socket, as libcups names it
    hostName = std::string(text);
    return true;
  }
  std::string_view portText;
  // Brackets separate an IPv6 address from its port: "[::1]:8631" gives host "::1" and port text
  // "8631". After the bracket only nothing or a colon may follow.
  if (text.front() == '[') {
    size_t close = text.find(']');
    if (close == std::string_view::npos || close == 1) {
      error = "the server address \"" + std::string(text) + "\" has an unclosed \"[\"";
      return false;
    }
    hostName = std::string(text.substr(1, close - 1));
    std::string_view rest = text.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') {
        error = "the server address \"" + std::string(text) + "\" is not HOST[:PORT]";
        return false;
      }
      portText = rest.substr(1);
    }
  } else {
    size_t colon = text.rfind(':');
    // A single colon is both the first and the last one and marks a port: in "print:631" both
    // searches answer 5. In "::1" the first is at 0 and the last at 1, so the whole text is the
    // host.
    if (colon != std::string_view::npos && text.find(':') != colon) colon = std::string_view::npos;  // bare IPv6
    hostName = std::string(text.substr(0, colon));
    if (colon != std::string_view::npos) portText = text.substr(colon + 1);
  }
  if (hostName.empty()) {
    error = "the server address \"" + std::string(text) + "\" has no host";
    return false;
  }
  if (!portText.empty() || text.back() == ':') {
    long n = 0;
    bool ok = !portText.empty() && portText.size() <= 5;
    for (char c : portText) {
      if (c < '0' || c > '9') ok = false;
      else n = n * 10 + (c - '0');
    }
    // The length check still lets five digits such as 70000 through, so the range is tested as
    // well; port 0 is refused too.
    if (!ok || n < 1 || n > 65535) {
      error = "the server address \"" + std::string(text) + "\" has no valid port";
      return false;
    }
    port = static_cast<int>(n);
  }
  return true;
}

// Gives each server and port a folder of its own, since queues on different servers may share a
// name but not a PPD. A relative XDG_CACHE_HOME is ignored in favour of ".cache" under the home
// folder. The folder is only named here; fetchPPD creates it.
std::string ppdCacheFolder(std::string_view hostName, int port) {
  fs::path base;
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = fs::path(home && *home ? home : "/tmp") / ".cache";
  }
  return (base / "ztpde/ppd" / (jobopt::escape(hostName) + "_" + std::to_string(port))).string();
}

// Builds the options in a fixed order: the PPD's marked choices, the standard IPP attributes, then
// the remaining settings encoded as entries. The PPD must already have its choices marked, because
// an option without a marked choice is left out. A null PPD or page format just drops its part.
std::vector<jobopt::Option> jobOptionsFor(const pc::PrintSettings& settings, const pc::PageFormat* pageFormat,
                                          ppd_file_t* ppd) {
  std::vector<jobopt::Option> out;
  if (ppd) {
    for (int g = 0; g < ppd->num_groups; ++g) {
      ppd_group_t& group = ppd->groups[g];
      // This group describes the hardware fitted to the printer, such as extra trays, and is not a
      // choice made for one job.
      if (std::strcmp(group.name, "InstallableOptions") == 0) continue;
      auto addGroup = [&](ppd_group_t& grp) {
        for (int i = 0; i < grp.num_options; ++i) {
          ppd_choice_t* marked = ppdFindMarkedChoice(ppd, grp.options[i].keyword);
          if (marked) out.emplace_back(grp.options[i].keyword, marked->choice);
        }
      };
      addGroup(group);
      for (int s = 0; s < group.num_subgroups; ++s) addGroup(group.subgroups[s]);
    }
  }
  out.emplace_back("copies", std::to_string(settings.copies()));
  out.emplace_back("multiple-document-handling", settings.collate() ? "separate-documents-collated-copies"
                                                                    : "separate-documents-uncollated-copies");
  uint32_t first = 0, last = 0;
  if (settings.pageRange(first, last)) out.emplace_back("page-ranges", std::to_string(first) + "-" + std::to_string(last));
  if (pageFormat) {
    static const char* const toIPP[] = {"3", "4", "6", "5"};  // portrait, landscape, reverse portrait, reverse landscape
    pc::PMOrientation o = pageFormat->orientation();
    // The table follows the page format's order, not IPP's, where 5 is reverse landscape and 6
    // reverse portrait. Orientation 3 thus reads index 2 and sends "6". The range test keeps the
    // index inside the table; any other value sends no orientation.
    if (o >= pc::kPMPortrait && o <= pc::kPMReverseLandscape) out.emplace_back("orientation-requested", toIPP[o - 1]);
  }

  cf::Ref<cf::Array> keys = settings.copyKeys();
  for (int64_t i = 0; keys && i < keys->count(); ++i) {
    auto* k = cf::dyn<cf::String>(keys->at(i));
    if (!k) continue;
    const std::string key = k->utf8();
    if (key.starts_with("com.apple.print.")) continue;  // the host's own, sent as IPP attributes above
    const cf::Object* v = settings.value(key);
    jobopt::Entry e{key, jobopt::Kind::String, {}};
    if (auto* s = cf::dyn<cf::String>(v)) {
      e.text = s->utf8();
    } else if (auto* b = cf::dyn<cf::Boolean>(v)) {
      e.kind = jobopt::Kind::Boolean;
      // An unsigned number fails this test and the next one, and so travels as a property list
      // instead of going through a signed 64-bit value. The variable n stays in scope for the
      // following branch.
      e.text = b->value() ? "true" : "false";
    } else if (auto* n = cf::dyn<cf::Number>(v); n && !n->isReal() && !n->isUnsigned()) {
      e.kind = jobopt::Kind::Integer;
      e.text = std::to_string(n->int64Value());
    } else if (n && n->isReal()) {
      char buf[40];
      // Seventeen significant digits are enough to read back exactly the same double: 0.1 becomes
      // 0.10000000000000001.
      std::snprintf(buf, sizeof buf, "%.17g", n->doubleValue());
      e.kind = jobopt::Kind::Real;
      e.text = buf;
    } else {
      e.kind = jobopt::Kind::Plist;
      e.text = cf::plist::toXML(v);
      if (e.text.empty()) continue;  // nothing a property list can hold
    }
    // One entry may encode to several options, so all of them are appended in the order they come.
    for (auto& o : jobopt::encodeEntry(e)) out.push_back(std::move(o));
  }
  return out;
}

// ---- server

std::shared_ptr<CupsServer> CupsServer::connect(std::string_view server, std::string& error) {
  std::string text(server);
  // With no server given, CUPS_SERVER from the environment decides, and after it libcups' own
  // configured server.
  if (text.empty()) {
    const char* env = std::getenv("CUPS_SERVER");
    text = env && *env ? env : cupsServer();
  }
  std::string hostName;
  int port = 0;
  if (!parseServerAddress(text, hostName, port, error)) return nullptr;
  // libcups keeps this callback separately for each thread, so setting it here covers the thread
  // that connects.
  cupsSetPasswordCB2(noPassword, nullptr);
  // Makes a blocking connection and gives up after 10000 milliseconds, so an unresponsive server
  // cannot hold the caller here indefinitely.
  http_t* http = httpConnect2(hostName.c_str(), port, nullptr, AF_UNSPEC, cupsEncryption(), 1, 10000, nullptr);
  std::string address = hostName[0] == '/' ? hostName : hostName + ":" + std::to_string(port);
  if (!http) {
    // libcups keeps no message for a failed connection: tell a name that does not resolve from
    // a server that does not answer.
    http_addrlist_t* addrs = httpAddrGetList(hostName.c_str(), AF_UNSPEC, std::to_string(port).c_str());
    error = "cannot reach the CUPS server " + address + ": " +
            (addrs ? "nothing answers there" : "no such host");
    httpAddrFreeList(addrs);
    return nullptr;
  }
  std::shared_ptr<CupsServer> s(new CupsServer);
  s->hostName_ = hostName;
  s->port_ = port;
  s->address_ = address;
  s->http_ = http;
  return s;
}

CupsServer::~CupsServer() {
  if (http_) httpClose(http_);
}

// Replaces the list with the server's destinations, saved instances included, and notes the
// default queue on the way. The default is written only when a destination is marked as such,
// which is why findQueue clears it beforehand.
bool CupsServer::listQueues(std::vector<Queue>& queues, std::string& error) {
  queues.clear();
  cups_dest_t* dests = nullptr;
  int n = cupsGetDests2(http_, &dests);
  // A count of zero can mean an error or simply no queues, and the last status tells them apart.
  // "Not found" is the answer of a server without destinations, so it yields an empty list and
  // success.
  if (n == 0 && failed(cupsLastError()) && cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND) {
    error = "cannot list the queues of " + address_ + ": " + lastMessage();
    return false;
  }
  for (int i = 0; i < n; ++i) {
    const cups_dest_t& d = dests[i];
    Queue q;
    q.destination = d.name;
    q.instance = d.instance ? d.instance : "";
    // An instance is a saved set of options for the same printer: destination "Office" with
    // instance "draft" is named "Office/draft".
    q.name = q.instance.empty() ? q.destination : q.destination + "/" + q.instance;
    for (int j = 0; j < d.num_options; ++j) q.options.emplace_back(d.options[j].name, d.options[j].value);
    if (const char* uri = cupsGetOption("device-uri", d.num_options, d.options)) q.deviceURI = uri;
    if (const char* uri = cupsGetOption("printer-uri-supported", d.num_options, d.options)) q.printerURI = uri;
    if (q.printerURI.empty()) {
      char uri[1024];
      httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, hostName_[0] == '/' ? "localhost" : hostName_.c_str(),
                       port_, "/printers/%s", d.name);
      q.printerURI = uri;
    }
    if (d.is_default) defaultQueue_ = q.name;
    queues.push_back(std::move(q));
  }
  cupsFreeDests(n, dests);
  return true;
}

// Lists the queues afresh on each call. An empty name means the default queue, or the first one
// listed when there is no default. Otherwise the full name must match exactly, so "Office" does
// not find "Office/draft". The queue argument is untouched on failure.
bool CupsServer::findQueue(std::string_view name, Queue& queue, std::string& error) {
  std::vector<Queue> queues;
  defaultQueue_.clear();
  if (!listQueues(queues, error)) return false;
  if (queues.empty()) {
    error = "the CUPS server " + address_ + " has no print queue";
    return false;
  }
  std::string_view wanted = name.empty() ? std::string_view(defaultQueue_) : name;
  if (wanted.empty()) {
    queue = queues.front();
    return true;
  }
  for (auto& q : queues) {
    if (q.name == wanted) {
      queue = std::move(q);
      return true;
    }
  }
  error = "the CUPS server " + address_ + " has no print queue named \"" + std::string(name) + "\"";
  return false;
}

// Brings the cached PPD up to date with a conditional request: the server sends the file only if
// it is newer than the cached copy. ppdFile is set only on success; a failed fetch leaves any
// older copy in place but does not fall back to it.
bool CupsServer::fetchPPD(Queue& queue, std::string& error) {
  const fs::path folder = ppdCacheFolder(hostName_, port_);
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    error = "cannot make the PPD cache folder " + folder.string() + ": " + ec.message();
    return false;
  }
  // Named by destination rather than full name, so all instances of a printer share one copy.
  const fs::path cached = folder / (jobopt::escape(queue.destination) + ".ppd");
  // Zero stands for no cached copy and makes the request unconditional.
  time_t modtime = 0;
  struct stat st {};
  if (::stat(cached.c_str(), &st) == 0) modtime = st.st_mtime;

  // Fetched beside the cached copy and renamed over it, so the cache never holds half a PPD.
  std::string tmp = (folder / ("." + jobopt::escape(queue.destination) + ".XXXXXX")).string();
  // The temporary file sits in the cache folder itself, because a rename is atomic only within one
  // file system. The random suffix keeps two processes fetching the same PPD apart.
  int fd = ::mkstemp(tmp.data());
  if (fd < 0) {
    error = "cannot write into the PPD cache folder " + folder.string() + ": " + std::strerror(errno);
    return false;
  }
  ::close(fd);
  char buffer[4096];
  // cupsGetPPD3 takes the target file name in this buffer and may write another name back, so the
  // original is kept in tmp for comparison.
  std::snprintf(buffer, sizeof buffer, "%s", tmp.c_str());
  http_status_t status = cupsGetPPD3(http_, queue.destination.c_str(), &modtime, buffer, sizeof buffer);
  if (std::strcmp(buffer, tmp.c_str()) != 0 && buffer[0]) ::unlink(buffer);  // libcups chose its own file
  if (status == HTTP_STATUS_NOT_MODIFIED) {
    ::unlink(tmp.c_str());
    queue.ppdFile = cached.string();
    return true;
  }
  if (status != HTTP_STATUS_OK || std::strcmp(buffer, tmp.c_str()) != 0) {
    ::unlink(tmp.c_str());
    if (status == HTTP_STATUS_NOT_FOUND)
      error = "the print queue \"" + queue.name + "\" of " + address_ + " has no PPD";
    else
      error = "cannot fetch the PPD of the print queue \"" + queue.name + "\" from " + address_ + ": " + lastMessage();
    return false;
  }
  // The copy carries the server's time, which the next fetch compares against. For a server on
  // this machine libcups may answer with a link to the server's own file, which must stay as it is.
  struct timespec times[2] = {{modtime, 0}, {modtime, 0}};
  ::utimensat(AT_FDCWD, tmp.c_str(), times, AT_SYMLINK_NOFOLLOW);
  if (::rename(tmp.c_str(), cached.c_str()) != 0) {
    error = "cannot store the PPD in " + cached.string() + ": " + std::strerror(errno);
    ::unlink(tmp.c_str());
    return false;
  }
  queue.ppdFile = cached.string();
  return true;
}

// The steps stop at the first failure, whose message stays in error. The caller's shared reference
// to the server is passed on to the dialog.
std::unique_ptr<Dialog> CupsServer::openDialog(std::shared_ptr<CupsServer> self, std::string_view name,
                                               std::string& error) {
  Queue q;
  if (!findQueue(name, q, error) || !fetchPPD(q, error)) return nullptr;
  return Dialog::open(q, error, std::move(self));
}

// Creates one job and sends each file as a document of it. jobId stays 0 unless every document was
// accepted; a failure after the job exists cancels it. The notice, when wanted, is written before
// the job is created, so it may be set even if submitting then fails.
bool CupsServer::submit(const Queue& queue, const std::vector<jobopt::Option>& options,
                        const std::vector<std::string>& files, int& jobId, std::string& error, std::string* notice) {
  jobId = 0;
  if (files.empty()) {
    error = "nothing to print";
    return false;
  }
  // Every file is opened first, so an unreadable one creates no job.
  std::vector<std::unique_ptr<FILE, int (*)(FILE*)>> opened;
  for (const auto& f : files) {
    FILE* fp = std::fopen(f.c_str(), "rb");
    if (!fp) {
      error = "cannot read " + f + ": " + std::strerror(errno);
      return false;
    }
    opened.emplace_back(fp, &std::fclose);
  }
  const std::string resource = resourceOf(queue.printerURI);
  const char* dest = queue.destination.c_str();

  // A stopped queue still takes jobs; they wait in it.
  {
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, queue.printerURI.c_str());
    static const char* const wanted[] = {"printer-state", "printer-state-message", "printer-is-accepting-jobs"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
    IppRef response(cupsDoRequest(http_, request, resource.c_str()));
    ipp_attribute_t* state = response ? ippFindAttribute(response.get(), "printer-state", IPP_TAG_ENUM) : nullptr;
    ipp_attribute_t* accepting =
        response ? ippFindAttribute(response.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN) : nullptr;
    // A missing accepting attribute counts as accepting. If the state query itself fails, only the
    // notice is lost and the job is still tried.
    if (notice && state && ippGetInteger(state, 0) == IPP_PSTATE_STOPPED && (!accepting || ippGetBoolean(accepting, 0))) {
      ipp_attribute_t* msg = ippFindAttribute(response.get(), "printer-state-message", IPP_TAG_TEXT);
      const char* text = msg ? ippGetString(msg, 0, nullptr) : nullptr;
      *notice = "the print queue \"" + queue.destination + "\" is stopped" + (text && *text ? std::string(" (") + text + ")" : "") +
                "; the job waits in it until the queue is started";
    }
  }

  // These entries borrow the strings in options, which must stay unchanged until both encoding
  // calls are done.
  std::vector<cups_option_t> opts;
  for (const auto& [name, value] : options)
    opts.push_back({const_cast<char*>(name.c_str()), const_cast<char*>(value.c_str())});
  ipp_t* request = ippNewRequest(IPP_OP_CREATE_JOB);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, queue.printerURI.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  const std::string title = fs::path(files.front()).filename().string();
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.c_str());
  // Each call encodes only the options that belong to its group; "copies", for example, goes into
  // the job group. Operation attributes must come before job attributes in an IPP request, so the
  // order of the two calls matters.
  cupsEncodeOptions2(request, static_cast<int>(opts.size()), opts.data(), IPP_TAG_OPERATION);
  cupsEncodeOptions2(request, static_cast<int>(opts.size()), opts.data(), IPP_TAG_JOB);
  IppRef response(cupsDoRequest(http_, request, resource.c_str()));
  ipp_attribute_t* id = response ? ippFindAttribute(response.get(), "job-id", IPP_TAG_INTEGER) : nullptr;
  // Without a job id there is nothing to attach documents to, so a reply lacking one is a failure
  // even when its status is good.
  if (failed(cupsLastError()) || !id) {
    error = lastMessage();
    return false;
  }
  const int job = ippGetInteger(id, 0);

  auto cancel = [&] { cupsCancelJob2(http_, dest, job, 0); };
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string docName = fs::path(files[i]).filename().string();
    // The last argument marks the final document: with three files it is false, false, true. The
    // server keeps the job open for more documents until it sees that mark. The format is left for
    // the server to detect.
    if (cupsStartDocument(http_, dest, job, docName.c_str(), CUPS_FORMAT_AUTO, i + 1 == files.size()) !=
        HTTP_STATUS_CONTINUE) {
      error = lastMessage();
      cancel();
      return false;
    }
    char buf[65536];
    size_t n;
    http_status_t wrote = HTTP_STATUS_CONTINUE;
    // Ends at the end of the file, on a read error or when the server stops accepting data. A zero
    // count covers the first two, so ferror separates them afterwards.
    while (wrote == HTTP_STATUS_CONTINUE && (n = std::fread(buf, 1, sizeof buf, opened[i].get())) > 0)
      wrote = cupsWriteRequestData(http_, buf, n);
    bool readError = std::ferror(opened[i].get()) != 0;
    // Called even after a failed transfer, since it ends the document's request and collects the
    // reply before the connection carries the cancel request.
    ipp_status_t finished = cupsFinishDocument(http_, dest);
    if (readError || wrote != HTTP_STATUS_CONTINUE || failed(finished)) {
      // A local read error leaves no message in libcups, so it gets its own text.
      error = readError ? "cannot read " + files[i] : lastMessage();
      cancel();
      return false;
    }
  }
  jobId = job;
  return true;
}

}  // namespace host
