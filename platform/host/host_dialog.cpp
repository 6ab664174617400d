/*
 * Reads the configured print queues and builds a dialog around one of them, with the PPD record as
 * the shared centre. Opening follows a fixed order: mark the PPD's defaults, take the papers,
 * create session, settings and page format, lay the destination's options over them, pick the
 * document paper from the resulting mark, and attach the callback last. Panels reach the same live
 * objects through that callback, and printing turns their state at that moment into job options.
 * Changes made to the page format through the dialog are copied into the settings, so the two
 * agree.
 */
#include "host/host_dialog.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "cf/array.h"
#include "cf/dictionary.h"
#include "cf/plist.h"
#include "cf/string.h"
#include "host/cups_server.h"
#include "printcore/cups_ppd.h"
#include "printcore/notification.h"
#include "sys/system.h"
#include "ui/notification_center.h"

namespace host {

void PPDCloser::operator()(ppd_file_t* ppd) const {
  if (ppd) ppdClose(ppd);
}

// Stops at the first entry without a name. Queues read before it stay in the vector, so the return
// value has to be checked before the list is used. An empty array succeeds with an empty list.
bool readQueues(std::vector<Queue>& queues, std::string& error) {
  queues.clear();
  const std::string path = sys::resolve(kQueuesPath);
  cf::Ref<cf::Object> root = cf::plist::readFile(path);
  auto* d = cf::dyn<cf::Dictionary>(root);
  if (!d) {
    error = "cannot read the queue configuration " + path;
    return false;
  }
  auto* list = d->getAs<cf::Array>("Queues");
  if (!list) {
    error = "the queue configuration " + path + " has no \"Queues\" array";
    return false;
  }
  for (const auto& item : list->items()) {
    auto* q = cf::dyn<cf::Dictionary>(item.get());
    auto* name = q ? q->getAs<cf::String>("Name") : nullptr;
    if (!name || name->empty()) {
      error = "a queue of " + path + " has no \"Name\"";
      return false;
    }
    Queue out;
    out.name = name->utf8();
    // Both keys are optional here: a missing one leaves the string empty, and it is opening the
    // queue that insists on a PPD.
    if (auto* uri = q->getAs<cf::String>("DeviceURI")) out.deviceURI = uri->utf8();
    if (auto* ppd = q->getAs<cf::String>("PPD")) out.ppd = ppd->utf8();
    queues.push_back(std::move(out));
  }
  return true;
}

// ---- callback

pc::PMPrintSession Callback::printSession() {
  // Counted before the test, so calls made after the dialog has closed count too.
  ++sessionCalls_;
  return dialog_ ? dialog_->session() : nullptr;
}

pc::PMPrintSettings Callback::printSettings() {
  return dialog_ && offersSettings_ ? dialog_->printSettings() : nullptr;
}

pc::PMPageFormat Callback::pageFormat() { return dialog_ && offersSettings_ ? dialog_->pageFormat() : nullptr; }

ppd_file_t* Callback::ppdFile() { return dialog_ && offersPPD_ ? dialog_->ppd() : nullptr; }

// ---- dialog

namespace {

// libcups hands the choice texts over in UTF-8 whatever the PPD's LanguageEncoding.
std::vector<cf::Ref<pc::Paper>> papersOf(ppd_file_t* ppd) {
  // PPD sizes give the printable area as edges measured from the sheet's lower left corner, while
  // a paper takes margins in the order top, left, bottom, right. A 612 by 792 sheet with left 18,
  // bottom 36, right 594 and top 756 gets margins 36, 18, 36, 18. Without a PageSize choice the
  // display name stays empty.
  std::vector<cf::Ref<pc::Paper>> papers;
  ppd_option_t* option = ppdFindOption(ppd, "PageSize");
  for (int i = 0; i < ppd->num_sizes; ++i) {
    const ppd_size_t& s = ppd->sizes[i];
    if (s.width <= 0 || s.length <= 0) continue;  // the custom size has no fixed sheet
    ppd_choice_t* c = option ? ppdFindChoice(option, s.name) : nullptr;
    pc::PMRect margins{s.length - s.top, s.left, s.bottom, s.width - s.right};
    papers.push_back(pc::Paper::create(s.name, c ? std::string(c->text) : std::string(), s.width, s.length, margins));
  }
  return papers;
}

}  // namespace

std::unique_ptr<Dialog> Dialog::open(std::string_view queueName, std::string& error) {
  std::vector<Queue> queues;
  if (!readQueues(queues, error)) return nullptr;
  if (queues.empty()) {
    error = "no print queue is configured in " + sys::resolve(kQueuesPath);
    return nullptr;
  }
  // Names are compared exactly and the first match wins. No server is passed on, so a dialog
  // opened this way cannot print.
  if (queueName.empty()) return open(queues.front(), error);
  for (const auto& q : queues)
    if (q.name == queueName) return open(q, error);
  error = "no print queue named \"" + std::string(queueName) + "\" in " + sys::resolve(kQueuesPath);
  return nullptr;
}

std::unique_ptr<Dialog> Dialog::open(const Queue& queue, std::string& error, std::shared_ptr<CupsServer> server) {
  if (queue.ppd.empty() && queue.ppdFile.empty()) {
    error = "the print queue \"" + queue.name + "\" has no PPD";
    return nullptr;
  }
  // The cached file is already a real path; the configured one has to be resolved under the root
  // first.
  const std::string path = queue.ppdFile.empty() ? sys::resolve(queue.ppd) : queue.ppdFile;
  PPDHandle ppd(ppdOpenFile(path.c_str()));
  if (!ppd) {
    int line = 0;
    // Asked directly after the failed open, because libcups reports its latest PPD error.
    ppd_status_t st = ppdLastError(&line);
    error = "cannot open the PPD " + path + " of the print queue \"" + queue.name + "\": " + ppdErrorString(st) +
            " (line " + std::to_string(line) + ")";
    return nullptr;
  }
  // Defaults are marked first so that the destination's options can replace them later.
  ppdMarkDefaults(ppd.get());

  std::unique_ptr<Dialog> d(new Dialog);
  d->server_ = std::move(server);
  d->queue_ = queue;
  // Taken before the handle moves into the dialog on the next step, after which the local one is
  // null.
  d->papers_ = papersOf(ppd.get());
  d->ppd_ = std::move(ppd);
  // An instance is a set of defaults, not a queue: the printer is the destination itself.
  d->printer_ = pc::Printer::create(queue.destination.empty() ? queue.name : queue.destination, queue.deviceURI, path,
                                    d->papers_);
  d->session_ = pc::PrintSession::create();
  d->session_->setCurrentPrinter(d->printer_);
  pc::SetPPDRefInSession(d->session_.get(), d->ppd_.get());
  d->settings_ = pc::PrintSettings::create();
  // One collated copy is the baseline that the destination's options may override.
  d->settings_->setCopies(1);
  d->settings_->setCollate(true);
  d->pageFormat_ = pc::PageFormat::create();
  d->applyDestinationDefaults();
  // With a PPD default of Letter and a destination option PageSize=A4, the mark found here is A4.
  // A marked size that is not among the papers, such as a custom one, falls back to the first
  // paper.
  ppd_choice_t* marked = ppdFindMarkedChoice(d->ppd_.get(), "PageSize");
  if (!marked || !d->setDocumentPaper(marked->choice)) {
    if (!d->papers_.empty()) d->setDocumentPaper(d->papers_.front()->name()->utf8());
  }
  // Needed when no paper could be set: an orientation from the destination's defaults would
  // otherwise not reach the settings.
  d->syncPageFormat();
  d->callback_ = cf::make<Callback>();
  // A plain pointer, so dialog and callback do not keep each other alive; the destructor clears
  // it.
  d->callback_->dialog_ = d.get();
  return d;
}

Dialog::~Dialog() {
  // Panels may still hold the callback; it must not reach a closed PPD.
  if (callback_) callback_->dialog_ = nullptr;
  // Others may still hold the session, so the PPD's address is withdrawn before the handle closes
  // the record.
  if (session_) pc::SetPPDRefInSession(session_.get(), nullptr);
}

void Dialog::applyDestinationDefaults() {
  if (queue_.options.empty()) return;
  // The records borrow the strings of the queue's options, which stay unchanged during the call.
  std::vector<cups_option_t> options;
  for (const auto& [name, value] : queue_.options)
    options.push_back({const_cast<char*>(name.c_str()), const_cast<char*>(value.c_str())});
  cupsMarkOptions(ppd_.get(), static_cast<int>(options.size()), options.data());

  auto option = [&](std::string_view name) -> const std::string* {
    for (const auto& [n, v] : queue_.options)
      if (n == name) return &v;
    return nullptr;
  };
  if (const std::string* copies = option("copies")) {
    char* end = nullptr;
    long n = std::strtol(copies->c_str(), &end, 10);
    // The whole text must be a number from 1 to 9999: "12" is taken, while "2x", "0" and "10000"
    // leave one copy.
    if (end && *end == 0 && n >= 1 && n <= 9999) settings_->setCopies(static_cast<uint32_t>(n));
  }
  // When this option is present, Collate is not looked at.
  if (const std::string* mdh = option("multiple-document-handling")) {
    if (*mdh == "separate-documents-collated-copies") settings_->setCollate(true);
    if (*mdh == "separate-documents-uncollated-copies") settings_->setCollate(false);
  } else if (const std::string* collate = option("Collate")) {
    settings_->setCollate(strcasecmp(collate->c_str(), "True") == 0);
  }
  // IPP orientation-requested (3 portrait, 4 landscape, 5 reverse landscape, 6 reverse portrait).
  if (const std::string* o = option("orientation-requested")) {
    static const pc::PMOrientation fromIPP[] = {pc::kPMPortrait, pc::kPMLandscape, pc::kPMReverseLandscape,
                                                pc::kPMReversePortrait};
    // The digit is the index plus 3: "5" gives index 2, reverse landscape.
    if (o->size() == 1 && (*o)[0] >= '3' && (*o)[0] <= '6') pageFormat_->setOrientation(fromIPP[(*o)[0] - '3']);
  } else if (option("landscape")) {
    pageFormat_->setOrientation(pc::kPMLandscape);
  }
  // The panes read PPD options from the ticket; without an entry they fall back to the PPD's
  // default, which would hide the destination's choice.
  for (ppd_option_t* o = ppdFirstOption(ppd_.get()); o; o = ppdNextOption(ppd_.get())) {
    ppd_choice_t* marked = ppdFindMarkedChoice(ppd_.get(), o->keyword);
    if (marked && std::strcmp(marked->choice, o->defchoice) != 0)
      settings_->setValue(o->keyword, cf::String::create(marked->choice));
  }
}

bool Dialog::print(const std::vector<std::string>& files, int& jobId, std::string& error, std::string* notice) {
  jobId = 0;
  if (!server_) {
    error = "the print queue \"" + queue_.name + "\" is a sample queue with no print server";
    return false;
  }
  // The options are built at this moment, so panels must have saved their values before.
  return server_->submit(queue_, jobOptionsFor(*settings_, pageFormat_.get(), ppd_.get()), files, jobId, error, notice);
}

void Dialog::syncPageFormat() { settings_->setPageFormat(*pageFormat_); }

bool Dialog::setDocumentPaper(std::string_view pageSize) {
  for (const auto& p : papers_) {
    if (p->name()->equals(pageSize)) {
      pageFormat_->setPaper(p);
      syncPageFormat();
      return true;
    }
  }
  return false;
}

bool Dialog::setOrientation(pc::PMOrientation orientation) {
  // A refused orientation leaves the settings untouched.
  if (!pageFormat_->setOrientation(orientation)) return false;
  syncPageFormat();
  return true;
}

bool Dialog::changeDestinationPaper(std::string_view pageSize) {
  // The settings already carry the new paper when the notification goes out, so an observer that
  // reads them sees it.
  if (!setDocumentPaper(pageSize)) return false;
  // Panels observe it through the toolkit's default centre, any sender.
  ui::NotificationCenter::defaultCenter().postNotificationName(pc::kPMPrintDestinationPaperDidChangeNotification,
                                                               session_.get());
  return true;
}

}  // namespace host
