// ztpde rules check FILE [--plugin NAME] [--ppd FILE]: loads a rule file as the panel would and
// prints its tables, or where loading gave up (with a PPD, rules setting items its menus lack are
// refused).
// ztpde rules explain [--root DIR] [--queue NAME] [--set KEY=VALUE]... [--orientation 1-4] [--ppd FILE]:
// a pane of every option of the queue's PPD (or of any PPD), with the driver's rule files;
// applies the settings (and turns the document's page), runs one full constraint update and
// prints every disabled or changed item and why.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cf/cf.h"
#include "cf/plist.h"
#include "command.h"
#include "constraints/constraint_explain.h"
#include "constraints/cst_table.h"
#include "constraints/ppd_option_pane.h"
#include "host_open.h"
#include "ppd/ppd_writers.h"
#include "printcore/cups_ppd.h"
#include "runtime/bundle.h"
#include "store/ticket.h"
#include "sys/system.h"

namespace ztpde {
namespace {

// Loads constraint rules and shows them in two ways. The check path reads a property list, builds
// a table from one rule set and prints its groups, step lists, options and rules. The explain path
// opens a panel for a queue or a PPD, applies the requested settings to a pane of its options,
// runs one full constraint update and prints the explanations that the pane's table collected. Its
// session must be initialized before the pane is created, and is torn down only after the pane is
// gone. Opcodes print by name, or as plain numbers when they have none.
std::string opName(int32_t op) {
  if (op == 0) return "-";
  const char* name = CstOpcodeName(op);
  return name ? name : std::to_string(op);
}

// A step list mixes plain numbers with opcodes in one integer array; values from IDENTIFIER_MIN
// upwards are the opcodes.
std::string step(int32_t s) { return s >= IDENTIFIER_MIN ? opName(s) : std::to_string(s); }

void printPart(const char* label, const _cstCondition& c) {
  std::printf("    %s: %s \"%s\" %d %s\n", label, c.FeatureName, c.FeatureItem, c.FeatureValue, opName(c.wNextOp).c_str());
}

void printTable(const _cstTable& t) {
  std::printf("condition groups: %d\n", t.NumConditionGroup);
  for (int32_t g = 0; g < t.NumConditionGroup; ++g) {
    // This is the stored count. Empty slots are skipped below, so fewer lines than this may
    // follow.
    std::printf("  [%d] %d item(s)\n", g, t.NumConditionItem[g]);
    for (int32_t i = 0; i < t.NumConditionItem[g]; ++i)
      if (const _cstCondition* c = t.Condition[g][i].get())
        std::printf("    %s %s \"%s\" %d\n", c->FeatureName, opName(c->wNextOp).c_str(), c->FeatureItem, c->FeatureValue);
  }
  std::printf("step lists: %d\n", t.NumCondition2nd);
  for (int32_t l = 0; l < t.NumCondition2nd; ++l) {
    std::string text;
    // Steps are joined by single spaces with none in front: 0, 1 and an opcode print as "0 1
    // NAME".
    for (int32_t i = 0; i < t.NumStep[l]; ++i) text += (i ? " " : "") + step(t.Condition2nd[l][i]);
    std::printf("  [%d] %s\n", l, text.c_str());
  }
  std::printf("options: %d\n", t.NumOption);
  // With a count of zero, the first option slot may still hold an instruction; it is then listed
  // although the line above says 0.
  int32_t shown = t.NumOption > 0 ? t.NumOption : (t.Option[0].instruction ? 1 : 0);
  for (int32_t i = 0; i < shown; ++i)
    std::printf("  [%d] %s %d\n", i, opName(t.Option[i].instruction).c_str(), t.Option[i].id);
  // Counts rules until the walk returns null. The loop below relies on this count rather than
  // NumRecord, so it never dereferences a null rule; "rules: 5 (4 walked)" means that the walk
  // ended one short of the recorded number.
  int32_t walked = 0;
  while (CstTableWalkRule(&t, walked)) ++walked;
  std::printf("rules: %d (%d walked)\n", t.NumRecord, walked);
  for (int32_t i = 0; i < walked; ++i) {
    const _cstRecord* r = CstTableWalkRule(&t, i);
    std::printf("  [%d] %s conditions %d of group %d, options %d\n", i, opName(r->instruction).c_str(),
                r->NumCondition, r->lpCondition, r->NumOpt);
    printPart("Object", r->Object);
    printPart("Change", r->Change);
  }
}

const char* const kUsage =
    "usage: ztpde rules check FILE [--plugin NAME] [--ppd FILE]\n"
    "       ztpde rules explain [--root DIR] [--queue NAME] [--set KEY=VALUE]... [--orientation 1-4] [--ppd FILE]\n";

// Lets unique_ptr close the PPD on every return path of the check command.
struct PPDCloser {
  void operator()(ppd_file_t* p) const { ppdClose(p); }
};

// Takes args by value because options are removed as they are read. Returns 2 for bad usage, 1 for
// a failure and 0 once the explanations are printed, even if nothing was disabled or changed.
int explain(Args args) {
  std::vector<std::string> sets;
  // takeOption yields one value per call, so the loop collects repeated --set options until an
  // empty result ends it.
  for (std::string s = takeOption(args, "--set"); !s.empty(); s = takeOption(args, "--set")) sets.push_back(s);
  std::string ppdFile = takeOption(args, "--ppd");
  // The host's page, which rules on "com.apple.print.PageFormat.PMOrientation" read.
  const std::string orientation = takeOption(args, "--orientation");
  // Exactly one digit is accepted, which lets the later conversion simply subtract '0': "3" gives
  // 3.
  if (!orientation.empty() && (orientation.size() != 1 || orientation[0] < '1' || orientation[0] > '4')) {
    std::fprintf(stderr, "ztpde rules explain: --orientation wants 1 (portrait) to 4 (reverse landscape)\n");
    return 2;
  }
  std::string error;
  std::unique_ptr<HostPanel> panel;
  if (!ppdFile.empty()) {
    // Looked up before applyRootOption, which takes the option out of args. Without --root, a PPD
    // file is used with the root set to "/".
    bool rooted = std::find(args.begin(), args.end(), "--root") != args.end();
    if (rooted && !applyRootOption(args, error)) {
      std::fprintf(stderr, "ztpde rules explain: %s\n", error.c_str());
      return 1;
    }
    if (!rooted) sys::setRoot("/");
    panel = openPPDFilePanel(ppdFile, error);
  } else {
    panel = openHostPanel(args, error);
  }
  if (!panel) {
    std::fprintf(stderr, "ztpde rules explain: %s\n", error.c_str());
    return 1;
  }
  // Checked only now because opening the host panel takes its own options from args. Nothing on
  // the --ppd path takes --queue, so giving both ends here as a usage error.
  if (!args.empty()) {
    std::fprintf(stderr, "%s", kUsage);
    return 2;
  }
  if (!orientation.empty()) (void)panel->dialog->setOrientation(static_cast<pc::PMOrientation>(orientation[0] - '0'));
  ZTSession* session = panel->session();
  // The session holds only a plain pointer to the bundle, so this reference is declared outside
  // the block below and lasts through the teardown calls. Without a sample bundle the pointer is
  // null.
  cf::Ref<rt::Bundle> bundle;
  if (std::string b = sampleBundlePath(); !b.empty()) bundle = rt::Bundle::open(b);
  session->Bundle = bundle.get();
  (void)PDECoreOnInitialize(session);
  int status = 0;
  {
    // The enclosing block destroys the pane before the help tables and the session data it was
    // created with are released.
    std::unique_ptr<PPDOptionPane> pane = PPDOptionPane::create(session);
    if (!pane) {
      std::fprintf(stderr, "ztpde rules explain: the PPD has no options\n");
      status = 1;
    } else {
      (void)PDECoreCreateCSTHelpTableArgument(session, false);
      (void)PDECoreCreateCSTHelpTableArgument(session, true);
      for (const std::string& s : sets) {
        // Splits at the first equals sign: "A=B=C" sets A to "B=C", "A=" gives an empty value, and
        // "=B" is refused for want of a key.
        size_t eq = s.find('=');
        if (eq == std::string::npos || eq == 0) {
          std::fprintf(stderr, "ztpde rules explain: --set %s: not KEY=VALUE\n", s.c_str());
          status = 2;
          break;
        }
        std::string key = s.substr(0, eq), value = s.substr(eq + 1);
        // A key the pane shows is chosen as the user would; any other goes to the ticket.
        if (!pane->choose(key, value)) {
          // Tells apart the two reasons choose can fail: a key with a control lacks this choice,
          // which is an error, while a key without one goes to the ticket.
          if (pane->controlID(key)) {
            std::fprintf(stderr, "ztpde rules explain: %s has no choice %s\n", key.c_str(), value.c_str());
            status = 1;
            break;
          }
          (void)PDECustomSetJobTicketPPDDict(session, cf::str(key).get(), cf::str(value).get());
        }
      }
      // A failed --set skips the update, so no explanations are printed for a half-applied list,
      // but the teardown below still runs.
      if (status == 0) {
        (void)CstRunFullUpdate(pane->refs(), session, true);
        std::vector<ConstraintExplanation> all = CstExplanationsCopy(pane->table());
        for (ConstraintExplanation& e : all) {
          // Some explanations carry only the item's position; the pane supplies the choice name
          // before the line is printed.
          if (e.what == ConstraintExplanation::What::Disabled && e.item > 0 && e.choice.empty())
            e.choice = pane->itemChoice(e.controlID, e.item);
          std::printf("%s\n", e.line().c_str());
        }
        if (all.empty()) std::printf("nothing disabled or changed\n");
      }
    }
  }
  PDECoreDeleteCSTHelpTableArgument(session);
  ClearFromMemoryJobTicketConvertDictionary(session);
  PDECoreOnTerminate(session);
  MyPListReleaseRootTmpDictionary(session);
  return status;
}

}  // namespace

// Hands "explain" over with that word removed and handles "check" itself. The check needs no queue
// or session, only the rule file and perhaps a PPD.
int rulesCommand(const Args& argsIn) {
  Args args = argsIn;
  if (!args.empty() && args[0] == "explain") {
    args.erase(args.begin());
    return explain(args);
  }
  std::string plugin = takeOption(args, "--plugin");
  if (plugin.empty()) plugin = "OrbitaPDE";
  std::string ppdFile = takeOption(args, "--ppd");
  if (args.size() != 2 || args[0] != "check") {
    std::fprintf(stderr, "%s", kUsage);
    return 2;
  }
  // Stays null without --ppd, and the loader is then called with a null PPD.
  std::unique_ptr<ppd_file_t, PPDCloser> ppd;
  if (!ppdFile.empty()) {
    ppd.reset(ppdOpenFile(ppdFile.c_str()));
    if (!ppd) {
      std::fprintf(stderr, "ztpde rules check: cannot open %s\n", ppdFile.c_str());
      return 1;
    }
  }
  cf::Ref<cf::Object> root = cf::plist::readFile(args[1]);
  auto* top = cf::dyn<cf::Dictionary>(root.get());
  if (!top) {
    std::fprintf(stderr, "%s: not a property list with a dictionary at the top\n", args[1].c_str());
    return 1;
  }
  // The UICST file holds one rule set for every plug-in; the CST file one per plug-in.
  bool isUI = top->get("PrinterInfoPDE") != nullptr;
  cf::Object* ruleSet = top->get(isUI ? std::string("PrinterInfoPDE") : plugin);
  if (!ruleSet) {
    std::fprintf(stderr, "%s: no rule set under \"%s\"\n", args[1].c_str(), plugin.c_str());
    return 1;
  }
  std::unique_ptr<_cstTable> table;
  std::vector<CstLoadNote> notes;
  int32_t status = CstTableCreateFromRuleSet(ruleSet, cf::str(plugin).get(), isUI, &table, &notes, ppd.get());
  // Notes are printed before the status is tested, so they appear for a refused rule set too; the
  // error below names the place of the last one.
  for (const CstLoadNote& n : notes) std::printf("note: %s: %s\n", n.place.c_str(), n.text.c_str());
  if (status != 0) {
    std::fprintf(stderr, "%s: malformed rule set (%d)%s%s\n", args[1].c_str(), status, notes.empty() ? "" : " at ",
                 notes.empty() ? "" : notes.back().place.c_str());
    return 1;
  }
  std::printf("%s rule set for %s\n", isUI ? "UICST" : "CST", plugin.c_str());
  printTable(*table);
  return 0;
}

}  // namespace ztpde
