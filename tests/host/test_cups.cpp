// The host print dialog on a real CUPS server (a private cupsd): the server's queues and their
// defaults reach the dialog and its panes, Print submits a job that carries what the panes set
// (read back from the server and from the sample filter's ticket), and the server's refusals
// reach the user with the server's message.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "cf/cf.h"
#include "cf/dictionary.h"
#include "cf/number.h"
#include "cf/plist.h"
#include "cf/string.h"
#include "cups_fixture.h"
#include "driver_root.h"
#include "../tools/run_tool.h"
#include "core/core_context.h"
#include "host/cups_server.h"
#include "host/host_dialog.h"
#include "host/panel_host.h"
#include "printcore/print_settings.h"
#include "runtime/bundle.h"
#include "secret/secret_field.h"
#include "ui/application.h"
#include "ui/scripted_input.h"
#include "ui/window.h"

namespace {

namespace fs = std::filesystem;

using zttest::ToolResult;
using zttest::runTool;

// The suite shares one private cupsd, while each test gets its own driver tree, preference folder
// and server connection. Whatever a test does to the server itself, such as queue defaults, jobs,
// deleted queues or files in its home folder, stays for the later tests of the same process, so a
// test that counts jobs or looks for output files depends on what ran before it.
class CupsHost : public ::testing::Test {
 protected:
  // A failure is stored here and not asserted, because SetUp has to tell a missing cupsd (skip)
  // from a real error (fail) for each test. Queues are added only once the server runs, so
  // startError_ keeps the earliest reason.
  static void SetUpTestSuite() {
    server_ = new zttest::PrivateCupsd;
    startError_ = server_->start(ORBITA_FILTER);
    if (startError_.empty()) startError_ = server_->addQueues(std::string(ZT_REAL_PPD_DIR) + "/HP-HP_DesignJet_1050C_PS3.ppd");
  }
  static void TearDownTestSuite() {
    // The destructor stops cupsd and removes its whole folder, so paths taken from the server are
    // dead after this.
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    // The prefix is six characters long, and substr(6) leaves just the reason. GTEST_SKIP returns
    // from SetUp, so cups_ stays null, and the test body does not run.
    if (startError_.rfind("skip: ", 0) == 0) GTEST_SKIP() << startError_.substr(6);
    ASSERT_EQ(startError_, "") << server_->log();
    ui::Application::shared().reset();
    ui::Application::shared().setReaperTimeout(5);
    rt::setPreferredLanguages({"en"});
    // Preferences live inside the private root, so they vanish with root_ and no test sees what
    // another one saved.
    prefs_ = root_.path() + "/prefs";
    fs::create_directories(prefs_);
    fs::create_directories(root_.path() + "/Library/Preferences");
    ::setenv("ZT_USER_PREFERENCES_DIR", prefs_.c_str(), 1);
    std::string error;
    cups_ = host::CupsServer::connect(server_->address(), error);
    ASSERT_TRUE(cups_) << error;
    // A one-page PostScript document, written anew for each test into the server's folder.
    std::ofstream(server_->dir() + "/doc.ps") << "%!PS-Adobe-3.0\n%%Pages: 1\nshowpage\n%%EOF\n";
  }
  void TearDown() override {
    // TearDown runs before the fixture's members are destroyed, so the application is reset while
    // the driver tree of root_ still exists.
    ui::Application::shared().reset();
    ::unsetenv("ZT_USER_PREFERENCES_DIR");
  }

  std::string doc() const { return server_->dir() + "/doc.ps"; }
  // Gives a command the same driver tree and server as the calls made directly in the test.
  // Callers append the queue and the files.
  std::string tool(const std::string& command) const {
    return command + " --root '" + root_.path() + "' --server " + server_->address();
  }
  // ASSERT macros cannot be used in a function that returns a value, so a failure is only recorded
  // here and callers must check the result before using it.
  std::unique_ptr<host::Dialog> open(const std::string& queue) {
    std::string error;
    auto d = cups_->openDialog(cups_, queue, error);
    EXPECT_TRUE(d) << error;
    return d;
  }
  // Reads the ticket the sample filter left for exactly this job: job 7 of Orbita_71K_3 is
  // out/Orbita_71K_3.out.7.ticket.plist in the server's folder. Wait for the job to finish first,
  // or the file may not be there yet.
  static cf::Ref<cf::Dictionary> ticketOf(const std::string& queue, int job) {
    cf::Ref<cf::Object> root = cf::plist::readFile(server_->ticketFile(queue, job));
    return cf::Ref<cf::Dictionary>(cf::dyn<cf::Dictionary>(root));
  }
  static std::string text(const cf::Dictionary* d, const std::string& key) {
    auto* s = d ? d->getAs<cf::String>(key) : nullptr;
    return s ? s->utf8() : "<none>";
  }
  // Jobs the queue ever had (completed ones included).
  int jobCount(const std::string& queue) {
    cups_job_t* jobs = nullptr;
    // The 0 asks for the jobs of all users, not just the caller's.
    int n = cupsGetJobs2(cups_->http(), &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
    cupsFreeJobs(n, jobs);
    return n;
  }

  static zttest::PrivateCupsd* server_;
  static std::string startError_;
  zttest::DriverRoot root_;
  std::string prefs_;
  std::shared_ptr<host::CupsServer> cups_;
};

zttest::PrivateCupsd* CupsHost::server_ = nullptr;
std::string CupsHost::startError_;

TEST_F(CupsHost, ListsTheServersQueuesWithTheirDefaultsAndCachesTheirPPDs) {
  // A server default and a user instance, as lp would apply them.
  ASSERT_EQ(server_->run("lpadmin -h " + server_->address() + " -p Orbita_71K_3 -o MediaType-default=Recycled"), 0);
  fs::create_directories(server_->dir() + "/home/.cups");
  // The fixture pointed HOME at this folder, so the CUPS library takes this as the user's own
  // file. The part after the slash names the instance; its options are laid over the queue's
  // server defaults, which is why the dialog below shows MediaType from lpadmin together with
  // ZTDuplex and copies from here.
  std::ofstream(server_->dir() + "/home/.cups/lpoptions") << "Dest Orbita_71K_3/draft ZTDuplex=Double copies=3\n";

  std::vector<host::Queue> queues;
  std::string error;
  ASSERT_TRUE(cups_->listQueues(queues, error)) << error;
  std::vector<std::string> names;
  for (const auto& q : queues) names.push_back(q.name);
  // The order counts too: the look-ups below take the plain queue at index 0 and its instance at
  // index 1.
  EXPECT_EQ(names, (std::vector<std::string>{"Orbita_71K_3", "Orbita_71K_3/draft", "Orbita_74K_3", "Other"}));
  EXPECT_EQ(queues[1].destination, "Orbita_71K_3");
  EXPECT_EQ(queues[1].instance, "draft");
  EXPECT_EQ(queues[0].deviceURI, "file://" + server_->output("Orbita_71K_3"));

  auto dialog = open("Orbita_71K_3/draft");
  ASSERT_TRUE(dialog);
  // The device link reaches the queue's own device.
  pc::PMPrinter printer = nullptr;
  ASSERT_EQ(pc::PMSessionGetCurrentPrinter(dialog->session(), &printer), pc::kPMNoError);
  EXPECT_EQ(printer->deviceURI()->string(), "file://" + server_->output("Orbita_71K_3"));
  // An instance shares its queue's identity (and so its preference files).
  EXPECT_TRUE(pc::PMPrinterGetID(printer)->equals("Orbita_71K_3"));
  // Takes a new copy of the settings at each call. The copy lives until text() has returned its
  // own string, so nothing points into a freed dictionary.
  auto value = [&](const char* key) { return text(dialog->printSettings()->copyAsDictionary().get(), key); };
  EXPECT_EQ(value("MediaType"), "Recycled");
  EXPECT_EQ(value("ZTDuplex"), "Double");
  EXPECT_EQ(value("ZTInputSlot"), "<none>");  // at its PPD default: no entry
  EXPECT_EQ(dialog->printSettings()->copies(), 3u);
  // The choice must also be marked in the PPD, not just stored in the settings, so that both
  // agree.
  EXPECT_STREQ(ppdFindMarkedChoice(dialog->ppd(), "ZTDuplex")->choice, "Double");

  // The cached PPD is fetched again only when the server's is newer.
  const std::string cached = dialog->queue().ppdFile;
  // The fixture set XDG_CACHE_HOME to its xdg folder; a path elsewhere would mean that the
  // machine's real cache is in use.
  ASSERT_EQ(cached.rfind(server_->dir() + "/xdg/ztpde/ppd/", 0), 0u) << cached;
  struct stat first {}, again {};
  ASSERT_EQ(::stat(cached.c_str(), &first), 0);
  // The fetches work on a copy, so the open dialog's own queue record stays as it was.
  host::Queue q = dialog->queue();
  ASSERT_TRUE(cups_->fetchPPD(q, error)) << error;
  ASSERT_EQ(::stat(cached.c_str(), &again), 0);
  // The inode number tells whether the file was replaced: the same number means the cached copy
  // was kept.
  EXPECT_EQ(again.st_ino, first.st_ino);
  // Sets access and modification time to 1000 seconds after the epoch, far older than the server's
  // PPD, so that the next fetch has to replace the file.
  struct timespec old[2] = {{1000, 0}, {1000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, cached.c_str(), old, 0), 0);
  ASSERT_TRUE(cups_->fetchPPD(q, error)) << error;
  ASSERT_EQ(::stat(cached.c_str(), &again), 0);
  EXPECT_NE(again.st_ino, first.st_ino);
  // The replacement must carry the same modification time as the first copy, neither the old stamp
  // set above nor the time of the second fetch.
  EXPECT_EQ(again.st_mtime, first.st_mtime);

  // The panes show the destination's choices.
  ToolResult r = runTool(tool("dialog") + " --queue Orbita_71K_3/draft " + server_->dir() + "/d.png");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Paper Type: \"Recycled\""), std::string::npos) << r.out;
  // The panes show their own wording and not the PPD keyword: ZTDuplex=Double reads as "2-Sided".
  EXPECT_NE(r.out.find("Print Type: \"2-Sided\""), std::string::npos) << r.out;
}

TEST_F(CupsHost, APaneChoiceReachesTheJobsAttributesAndTheFiltersTicket) {
  ToolResult r = runTool(tool("print") + " --queue Orbita_71K_3 --script 'choose Duplex 1; choose MediaType 1' "
                                         "--copies 2 --pages 1-1 " + doc());
  ASSERT_EQ(r.status, 0) << r.out;
  int job = 0;
  // The dash belongs to the format, so "job Orbita_71K_3-12" gives 12 and not -12.
  ASSERT_EQ(std::sscanf(r.out.c_str(), "job Orbita_71K_3-%d", &job), 1) << r.out;

  zttest::JobAttributes attrs = zttest::jobAttributes(cups_->http(), server_->port(), job, true);
  // The wait ends at any final state: cancelled (7), aborted (8) or completed (9). Only the last
  // means that the filter's output and ticket can be checked.
  ASSERT_EQ(attrs.state, IPP_JSTATE_COMPLETED) << server_->log();
  EXPECT_EQ(attrs.get("ZTDuplex"), "Double");
  EXPECT_EQ(attrs.get("MediaType"), "Recycled");
  EXPECT_EQ(attrs.get("copies"), "2");
  EXPECT_EQ(attrs.get("page-ranges"), "1-1");
  EXPECT_EQ(attrs.get("orientation-requested"), "portrait");
  EXPECT_EQ(attrs.get("multiple-document-handling"), "separate-documents-collated-copies");
  // The setting travels a second time under a zt- name, with a mark of its kind in front: "s:"
  // stands before a string.
  EXPECT_EQ(attrs.get("zt-ZTDuplex"), "s:Double");

  // The filter passed the document through and read back the ticket the panes wrote.
  EXPECT_EQ(zttest::PrivateCupsd::read(server_->output("Orbita_71K_3")), zttest::PrivateCupsd::read(doc()));
  cf::Ref<cf::Dictionary> ticket = ticketOf("Orbita_71K_3", job);
  ASSERT_TRUE(ticket) << server_->log();
  EXPECT_EQ(text(ticket.get(), "ZTDuplex"), "Double");
  EXPECT_EQ(text(ticket.get(), "ShouldPrintAllPDE"), "True");
  EXPECT_EQ(text(ticket.get(), "IsPresetCustom"), "True");
  // Every PPD option of the ticket went out as the same job attribute (True and False as CUPS
  // sends them, IPP booleans).
  int ppdOptions = 0;
  auto lower = [](std::string s) {
    // The cast to unsigned char is needed because tolower is undefined for negative char values.
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  // Compares the keys found on both sides. Only true and false are lowered, so "True" in the
  // ticket matches "true" from the server, while a value such as "Double" must match letter for
  // letter.
  for (const auto& [key, v] : ticket->entries()) {
    if (attrs.values.count(key) == 0) continue;
    ++ppdOptions;
    std::string want = text(ticket.get(), key);
    if (lower(want) == "true" || lower(want) == "false") want = lower(want);
    EXPECT_EQ(attrs.get(key), want) << key;
  }
  // Without this lower bound the loop would also pass if no key of the ticket had reached the job.
  EXPECT_GE(ppdOptions, 5);
}

TEST_F(CupsHost, ARefusedPrintSubmitsNothing) {
  auto dialog = open("Orbita_74K_3");
  ASSERT_TRUE(dialog);
  std::string error;
  auto panel = host::PanelHost::open(*dialog, ZT_ORBITA_BUNDLE, error);
  ASSERT_TRUE(panel) << error;
  ASSERT_TRUE(panel->show());
  // Counted beforehand, since the server keeps the jobs of earlier tests; only the difference
  // matters.
  const int before = jobCount("Orbita_74K_3");
  // A document paper the printer cannot take: the page-size alert, answered, refuses printing.
  dialog->printSettings()->setValue("SupportPageSize", cf::String::create("OtherPSize"));
  // The answer has to be queued before print(), because the alert comes up and is answered inside
  // that call.
  ASSERT_TRUE(ui::Application::shared().script().enqueue("answer 1"));
  host::PanelHost::PrintOutcome out = panel->print({doc()});
  EXPECT_TRUE(out.refused);
  EXPECT_FALSE(out.printed);
  EXPECT_EQ(jobCount("Orbita_74K_3"), before);
  // The file would appear with the first job this queue prints, so no earlier test on the same
  // server may have printed to Orbita_74K_3.
  EXPECT_FALSE(fs::exists(server_->output("Orbita_74K_3")));
}

TEST_F(CupsHost, TheServersRefusalReachesTheUserWithItsMessage) {
  std::ofstream(server_->dir() + "/notes.txt") << "plain text has no filter on these queues\n";
  std::ofstream(server_->dir() + "/picture.png") << std::string("\x89PNG\r\n\x1a\n", 8) << std::string(64, '\0');
  const std::string admin = "lpadmin -h " + server_->address();
  struct Case {
    const char* what;
    std::string queue;
    std::string before;  // command run after the dialog opened
    std::string file;
    const char* message;  // part of the server's message
  };
  // The order matters, as the cases share one server: the third undoes the first with cupsaccept,
  // and the policy set by the last stays until it is reset after the loop. The text "nauthorized"
  // matches the word with a capital or a small first letter.
  const Case cases[] = {
      {"queue rejecting jobs", "Orbita_74K_3", "cupsreject -h " + server_->address() + " Orbita_74K_3", doc(),
       "not accepting jobs"},
      {"queue deleted", "Orbita_71K_3/draft", admin + " -x Orbita_71K_3", doc(), "does not exist"},
      {"format refused", "Orbita_74K_3", "cupsaccept -h " + server_->address() + " Orbita_74K_3",
       server_->dir() + "/notes.txt", "Unsupported"},
      {"authentication needed", "Orbita_74K_3", admin + " -p Orbita_74K_3 -o printer-op-policy=authenticated",
       doc(), "nauthorized"},
  };
  fs::create_directories(server_->dir() + "/home/.cups");
  std::ofstream(server_->dir() + "/home/.cups/lpoptions") << "Dest Orbita_71K_3/draft ZTDuplex=Double\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto dialog = open(c.queue);
    ASSERT_TRUE(dialog);
    std::string error;
    auto panel = host::PanelHost::open(*dialog, ZT_ORBITA_BUNDLE, error);
    ASSERT_TRUE(panel) << error;
    ASSERT_TRUE(panel->show());
    // The queue changes after the dialog opened, so the dialog still believes it is usable and the
    // refusal can only come from the server at print time.
    ASSERT_EQ(server_->run(c.before), 0) << server_->commands();
    host::PanelHost::PrintOutcome out = panel->print({c.file});
    EXPECT_FALSE(out.printed);
    // The outcome's refused flag stands for a refusal by the panes, as in
    // ARefusedPrintSubmitsNothing; a refusal by the server leaves it false and fills message.
    EXPECT_FALSE(out.refused);
    EXPECT_NE(out.message.find(c.message), std::string::npos) << out.message;
    // Shown to the user as an alert on the print dialog, with the server's words.
    ASSERT_TRUE(panel->window()->attachedSheet());
    EXPECT_NE(panel->lastAlert().find(out.message), std::string::npos) << panel->lastAlert();
    // A job whose document was refused is cancelled: nothing of it prints.
    EXPECT_FALSE(fs::exists(server_->output("Orbita_74K_3")));
    panel->close(true);
  }

  // A stopped queue still takes the job; the user hears the server's reason.
  ASSERT_EQ(server_->run(admin + " -p Orbita_74K_3 -o printer-op-policy=default"), 0);
  ASSERT_EQ(server_->run("cupsdisable -h " + server_->address() + " -r 'Out for repair' Orbita_74K_3"), 0);
  auto dialog = open("Orbita_74K_3");
  ASSERT_TRUE(dialog);
  int job = 0;
  std::string error, notice;
  // Prints through the dialog itself, without panes. Success and a notice come together here: the
  // job is accepted, and the notice carries the reason given to cupsdisable.
  EXPECT_TRUE(dialog->print({doc()}, job, error, &notice)) << error;
  EXPECT_GT(job, 0);
  EXPECT_NE(notice.find("Out for repair"), std::string::npos) << notice;

  // The command line says the same and exits 1, as it does when no server answers.
  ToolResult r = runTool(tool("print") + " --queue Orbita_74K_3 " + server_->dir() + "/notes.txt");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("Unsupported"), std::string::npos) << r.out;
  // Built without tool(), which would name the live server. Nothing is expected to listen on port
  // 1, and no queue is needed because the connection already fails.
  r = runTool("print --root '" + root_.path() + "' --server 127.0.0.1:1 " + doc());
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("cannot reach the CUPS server 127.0.0.1:1: nothing answers there"), std::string::npos) << r.out;
}

TEST_F(CupsHost, TicketValuesOfEveryKindArriveAndASecretStaysEncrypted) {
  auto dialog = open("Orbita_71K_3");
  ASSERT_TRUE(dialog);
  PluginContext context{};
  ZTSession* session = &context.ZTSession;
  // The session is wired by hand to the dialog's callback and to the core context before the core
  // is initialised, since the encode and decode calls below work through this session.
  session->object = dialog->callback();
  session->Context = &context.coreContext;
  PDECoreInitializeContext(&context.coreContext, cf::str("OrbitaPDE").get());
  PDECoreOnInitialize(session);
  ASSERT_TRUE(context.coreContext.ppdProductName);
  auto key = cf::str("AuthPassword");
  cf::Ref<cf::String> stored = MyCFStringCreateCopyWithEncodeArgument(key.get(), cf::str("1234").get(), nullptr, session);
  // An empty result would make the later comparisons pass without proving anything.
  ASSERT_TRUE(stored && !stored->utf8().empty());
  dialog->printSettings()->setValue("AuthPassword", stored);
  // Values CUPS would split, retype or cut if they went as they stand.
  const std::string longText = "a, \"b\" = c " + std::string(2400, 'z');
  auto tree = cf::MutableDictionary::create();
  // A nested dictionary whose text holds characters that need escaping in XML.
  tree->set("TrayListSetting", cf::String::create("Tray 1 & <2>"));
  dialog->printSettings()->setValue("Comment", cf::String::create(longText));
  dialog->printSettings()->setValue("Qel2", tree);
  dialog->printSettings()->setValue("ShowHint", cf::Ref<cf::Object>(cf::Boolean::get(true)));
  dialog->printSettings()->setValue("Count", cf::Number::create(int64_t{-7}));

  int job = 0;
  std::string error;
  ASSERT_TRUE(dialog->print({doc()}, job, error)) << error;
  zttest::JobAttributes attrs = zttest::jobAttributes(cups_->http(), server_->port(), job, true);
  ASSERT_EQ(attrs.state, IPP_JSTATE_COMPLETED) << server_->log();
  // Neither the plain text nor its bytes in hexadecimal travel.
  const std::string sent = attrs.get("zt-AuthPassword");
  // What travels is the encoded text, marked as a string.
  EXPECT_EQ(sent, "s:" + stored->utf8());
  // Looks through all attributes of the job, so a copy of the password under some other name would
  // be caught too.
  for (const auto& [name, v] : attrs.values) {
    EXPECT_EQ(v.find("1234"), std::string::npos) << name;
    EXPECT_EQ(v.find("31323334"), std::string::npos) << name;
  }
  cf::Ref<cf::Dictionary> ticket = ticketOf("Orbita_71K_3", job);
  ASSERT_TRUE(ticket) << server_->log();
  EXPECT_EQ(text(ticket.get(), "AuthPassword"), stored->utf8());
  EXPECT_EQ(text(ticket.get(), "Comment"), longText);
  auto* backTree = ticket->getAs<cf::Dictionary>("Qel2");
  ASSERT_TRUE(backTree);
  EXPECT_EQ(text(backTree, "TrayListSetting"), "Tray 1 & <2>");
  auto* hint = cf::dyn<cf::Boolean>(ticket->get("ShowHint"));
  EXPECT_TRUE(hint && hint->value());
  auto* count = cf::dyn<cf::Number>(ticket->get("Count"));
  // A missing entry or one of another type counts as 0, which fails against -7.
  EXPECT_EQ(count ? count->int64Value() : 0, -7);
  // Decodes what came back in the ticket, not the string kept in memory, with the same key and
  // session that encoded it. This proves that the value survived the whole way through the server
  // and the filter.
  cf::Ref<cf::String> back =
      MyCFStringCreateCopyWithDecodeArgument(key.get(), cf::str(text(ticket.get(), "AuthPassword")).get(), nullptr, session);
  EXPECT_EQ(back ? back->utf8() : "", "1234");
  // Both calls need the session, which is part of the local context and refers to the dialog, so
  // they must run before either goes out of scope.
  PDECoreOnTerminate(session);
  MyPListReleaseRootTmpDictionary(session);
}

TEST_F(CupsHost, AQueueOfAnotherModelIsRefusedWithTheModelChecksMessage) {
  ToolResult check = runTool(tool("model-check"));
  // The check itself succeeds even though it reports a refused queue; dialog and print below exit
  // with 1 for that same queue.
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_NE(check.out.find("queue: Orbita_74K_3\n"), std::string::npos) << check.out;
  EXPECT_NE(check.out.find("queue: Other\n"), std::string::npos) << check.out;
  // The part of the wording that the check and both commands must share.
  const std::string message = "\"HP\" \"HP DesignJet 1050C PS3\" printer, which is not a supported model";
  EXPECT_NE(check.out.find("refused: the print queue \"Other\" is a " + message), std::string::npos) << check.out;
  for (const std::string& command : {tool("dialog") + " --queue Other " + server_->dir() + "/o.png",
                                    tool("print") + " --queue Other " + doc()}) {
    ToolResult r = runTool(command);
    EXPECT_EQ(r.status, 1) << command << "\n" << r.out;
    EXPECT_NE(r.out.find(message), std::string::npos) << r.out;
  }
  // The refusal comes before anything is submitted, so the server has never had a job for this
  // queue.
  EXPECT_EQ(jobCount("Other"), 0);
}

}  // namespace

namespace {

TEST(CupsServerAddress, HostAndPortOrWhatIsWrong) {
  struct Case {
    const char* text;
    const char* host;  // null: refused
    int port;          // 0: the IPP port
    const char* message;
  };
  // A port of 0 can stand for the default in this table because 0 is never a valid result:
  // "host:0" is refused. 65536 is one more than the highest port, 65535.
  const Case cases[] = {
      {"127.0.0.1:8631", "127.0.0.1", 8631, nullptr},
      {"printserver", "printserver", 0, nullptr},
      {"[::1]:631", "::1", 631, nullptr},
      {"[fe80::1]", "fe80::1", 0, nullptr},
      {"::1", "::1", 0, nullptr},  // a bare IPv6 address has no port
      {"/run/cups/cups.sock", "/run/cups/cups.sock", 0, nullptr},
      {"", nullptr, 0, "is empty"},
      {":631", nullptr, 0, "has no host"},
      {"host:", nullptr, 0, "no valid port"},
      {"host:0", nullptr, 0, "no valid port"},
      {"host:65536", nullptr, 0, "no valid port"},
      {"host:6x1", nullptr, 0, "no valid port"},
      {"[::1", nullptr, 0, "unclosed"},
      {"[::1]x", nullptr, 0, "is not HOST[:PORT]"},
  };
  for (const auto& c : cases) {
    std::string host, error;
    // Starts at an impossible value, so a parser that accepts the text but forgets to set the port
    // fails the comparison.
    int port = -1;
    bool ok = host::parseServerAddress(c.text, host, port, error);
    EXPECT_EQ(ok, c.host != nullptr) << c.text << ": " << error;
    if (c.host) {
      EXPECT_EQ(host, c.host) << c.text;
      // "printserver" names no port and must give ippPort(), the CUPS library's current default,
      // instead of a fixed number, since the environment can change it.
      EXPECT_EQ(port, c.port ? c.port : ippPort()) << c.text;
    } else {
      EXPECT_NE(error.find(c.message), std::string::npos) << c.text << ": " << error;
    }
  }
}

}  // namespace
