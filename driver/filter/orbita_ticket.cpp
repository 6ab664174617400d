// orbita-ticket: the sample CUPS filter of the Orbita 71K-3 and 74K-3 queues.
//
//   orbita-ticket JOB USER TITLE COPIES OPTIONS [FILE]
//
// Passes the document through unchanged and reads the job options back into the job ticket the
// print dialog's panes wrote (job_options.h gives the mapping). On a queue that prints to a
// file: device the ticket is written beside the output, as "<output>.<JOB>.ticket.plist", an
// XML property list of the ticket's entries; secret values arrive, and stay, in their encrypted
// stored form. A malformed ticket option fails the job.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <cups/cups.h>

#include "host/job_options.h"

namespace {

using host::jobopt::Entry;
using host::jobopt::Kind;

std::string xmlEscape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

// The value element of a property list's text: what lies between "<plist ...>" and "</plist>".
bool plistBody(const std::string& xml, std::string& body) {
  size_t open = xml.find("<plist");
  size_t start = open == std::string::npos ? open : xml.find('>', open);
  size_t end = xml.rfind("</plist>");
  if (start == std::string::npos || end == std::string::npos || end < start) return false;
  body = xml.substr(start + 1, end - start - 1);
  return true;
}

bool ticketXML(const std::vector<Entry>& entries, std::string& xml, std::string& error) {
  xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n";
  for (const auto& e : entries) {
    xml += "\t<key>" + xmlEscape(e.key) + "</key>\n\t";
    switch (e.kind) {
      case Kind::String: xml += "<string>" + xmlEscape(e.text) + "</string>"; break;
      case Kind::Boolean: xml += e.text == "true" ? "<true/>" : "<false/>"; break;
      case Kind::Integer: xml += "<integer>" + xmlEscape(e.text) + "</integer>"; break;
      case Kind::Real: xml += "<real>" + xmlEscape(e.text) + "</real>"; break;
      case Kind::Plist: {
        std::string body;
        if (!plistBody(e.text, body)) {
          error = "the ticket entry \"" + e.key + "\" is not a property list";
          return false;
        }
        xml += body;
        break;
      }
    }
    xml += "\n";
  }
  xml += "</dict>\n</plist>\n";
  return true;
}

// Written whole or not at all: a temporary file beside it, renamed over it.
bool writeFile(const std::string& path, const std::string& text, std::string& error) {
  std::string tmp = path + ".XXXXXX";
  int fd = ::mkstemp(tmp.data());
  if (fd < 0) {
    error = "cannot write beside " + path + ": " + std::strerror(errno);
    return false;
  }
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  bool ok = done == text.size() && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

bool copyDocument(int in, std::string& error) {
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::string("cannot read the document: ") + std::strerror(errno);
      return false;
    }
    if (n == 0) return true;
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(1, buf + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        error = std::string("cannot write the document: ") + std::strerror(errno);
        return false;
      }
      done += w;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6 || argc > 7) {
    std::fprintf(stderr, "Usage: %s job-id user title copies options [file]\n", argv[0]);
    return 1;
  }
  std::string error;
  cups_option_t* options = nullptr;
  int count = cupsParseOptions(argv[5], 0, &options);
  std::vector<host::jobopt::Option> list;
  for (int i = 0; i < count; ++i) list.emplace_back(options[i].name, options[i].value);
  cupsFreeOptions(count, options);
  std::vector<Entry> entries;
  if (!host::jobopt::decodeTicketOptions(list, entries, error)) {
    std::fprintf(stderr, "ERROR: %s\n", error.c_str());
    return 1;
  }

  const char* uri = std::getenv("DEVICE_URI");
  if (uri && std::strncmp(uri, "file:", 5) == 0) {
    // file:///path and file:/path both name /path.
    std::string path = uri + 5;
    if (path.rfind("//", 0) == 0) path.erase(0, 2);
    std::string xml;
    if (path.empty() || path[0] != '/' || !ticketXML(entries, xml, error) ||
        !writeFile(path + "." + argv[1] + ".ticket.plist", xml, error)) {
      std::fprintf(stderr, "ERROR: %s\n", error.empty() ? "the device URI names no file" : error.c_str());
      return 1;
    }
  }
  std::fprintf(stderr, "INFO: %zu ticket entries\n", entries.size());

  int in = 0;
  if (argc == 7 && (in = ::open(argv[6], O_RDONLY)) < 0) {
    std::fprintf(stderr, "ERROR: cannot open %s: %s\n", argv[6], std::strerror(errno));
    return 1;
  }
  bool ok = copyDocument(in, error);
  if (in != 0) ::close(in);
  if (!ok) {
    std::fprintf(stderr, "ERROR: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
