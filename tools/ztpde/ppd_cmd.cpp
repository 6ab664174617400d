// ztpde ppd options --ppd FILE [--root DIR] | [--root DIR] [--queue NAME]: every option record as the dialog
// builds it (keyword, display text, default and current index, choices with key, display name,
// hidden flag and paper), then the installed options and the PPD's constraints. With a queue the
// model check runs first, so the queue's convert dictionary renames and hides choices. Every
// option is shown in a pop-up of one pane that gets a full constraint update, and a choice that
// the update greys out says why ("disabled: PPD constraint ...").
#include <algorithm>
#include <cstdio>
#include <memory>

#include "command.h"
#include "constraints/constraint_explain.h"
#include "constraints/ppd_option_pane.h"
#include "sys/system.h"
#include "host_open.h"
#include "ppd/ppd_lookup.h"
#include "ppd/ppd_option.h"
#include "printcore/cups_ppd.h"
#include "store/ticket.h"

namespace ztpde {

namespace {

const char* text(const cf::String* s) { return s ? s->c_str() : "(none)"; }

void printOption(const PPDUIOption& o, const PPDOptionPane* pane) {
  int32_t id = pane && o.keyword ? pane->controlID(o.keyword->utf8()) : 0;
  std::printf("option %s \"%s\": default %d (%s), current %d (%s), %d choices\n", text(o.keyword.get()),
              text(o.alias.get()), o.defIndex, text(PPDUIOptionIndexToKey(&o, o.defIndex)), o.curIndex,
              text(PPDUIOptionIndexToKey(&o, o.curIndex)), o.numChoices);
  for (int32_t i = 0; i < o.numChoices; ++i) {
    const PPDUIChoice& c = o.choices[static_cast<size_t>(i)];
    std::printf("  %d %s \"%s\"%s", i, text(c.key.get()), text(c.alias.get()), c.hidden ? " hidden" : "");
    if (const PPDPaperInfo* p = c.paperInfo.get())
      std::printf(" paper %gx%g area %g %g %g %g", p->width, p->length, p->top, p->left, p->bottom, p->right);
    if (id) {
      ConstraintReason why = CstExplainControl(pane->table(), id, i + 1);
      if (why.source != ConstraintReason::Source::None) std::printf(" disabled: %s", why.text().c_str());
    }
    std::printf("\n");
  }
}

void printOptions(ppd_group_t* group, ppd_file_t* ppd, ZTSession* session, const PPDOptionPane* pane) {
  for (int i = 0; i < group->num_options; ++i) {
    zt::PPDUIOptionPtr o(CreatePPDUIOption(ppd, group->options[i].keyword, session));
    if (o)
      printOption(*o, pane);
    else
      std::printf("option %s: no choices\n", group->options[i].keyword);
  }
  for (int s = 0; s < group->num_subgroups; ++s) printOptions(&group->subgroups[s], ppd, session, pane);
}

int printAll(ppd_file_t* ppd, ZTSession* session, const PPDOptionPane* pane) {
  for (int g = 0; g < ppd->num_groups; ++g) printOptions(&ppd->groups[g], ppd, session, pane);
  std::printf("installable options:");
  if (cf::Ref<cf::Dictionary> inst = CreatePPDInstallableOptionDict(ppd)) {
    std::printf("\n");
    for (const auto& [key, value] : inst->entries())
      std::printf("  %s = %s\n", key.c_str(), text(cf::dyn<cf::String>(value.get())));
  } else {
    std::printf(" (none)\n");
  }
  cf::Ref<cf::Array> cs = CreatePPDConstraintsArray(ppd);
  std::printf("constraints: %lld\n", static_cast<long long>(cs ? cs->count() : 0));
  if (cs)
    for (const auto& item : cs->items()) {
      auto* d = cf::dyn<cf::Dictionary>(item.get());
      std::printf("  %s %s -> %s %s\n", text(d->getAs<cf::String>("option1")), text(d->getAs<cf::String>("choice1")),
                  text(d->getAs<cf::String>("option2")), text(d->getAs<cf::String>("choice2")));
    }
  return 0;
}

struct PPDCloser {
  void operator()(ppd_file_t* p) const { ppdClose(p); }
};

int options(Args args) {
  std::string file = takeOption(args, "--ppd");
  std::string error;
  if (!file.empty()) {
    // libcups' own words when it cannot read the file.
    std::unique_ptr<ppd_file_t, PPDCloser> ppd(ppdOpenFile(file.c_str()));
    if (!ppd) {
      int line = 0;
      ppd_status_t st = ppdLastError(&line);
      std::fprintf(stderr, "ztpde ppd options: cannot open %s: %s (line %d)\n", file.c_str(), ppdErrorString(st), line);
      return 1;
    }
  }
  bool rooted = std::find(args.begin(), args.end(), "--root") != args.end();
  std::unique_ptr<HostPanel> panel;
  if (file.empty()) {
    panel = openHostPanel(args, error);
  } else {
    (void)takeOption(args, "--queue");  // the file stands for the queue
    if (rooted ? applyRootOption(args, error) : (sys::setRoot("/"), true)) panel = openPPDFilePanel(file, error);
  }
  if (!panel) {
    std::fprintf(stderr, "ztpde ppd options: %s\n", error.c_str());
    return 1;
  }
  if (!args.empty()) {
    std::fprintf(stderr, "usage: ztpde ppd options --ppd FILE [--root DIR] | [--root DIR] [--queue NAME]\n");
    return 2;
  }
  ZTSession* session = panel->session();
  PDECoreOnInitialize(session);
  int status;
  {
    std::unique_ptr<PPDOptionPane> pane = PPDOptionPane::create(session);
    if (pane) (void)CstRunFullUpdate(pane->refs(), session, false);
    if (!file.empty())
      std::printf("PPD: %s\n", file.c_str());
    else
      std::printf("PPD: %s (queue %s)\n", panel->dialog->queue().ppd.c_str(), panel->dialog->queue().name.c_str());
    status = printAll(panel->dialog->ppd(), session, pane.get());
  }
  ClearFromMemoryJobTicketConvertDictionary(session);
  PDECoreOnTerminate(session);
  MyPListReleaseRootTmpDictionary(session);
  return status;
}

}  // namespace

int ppdCommand(const Args& in) {
  Args args = in;
  if (args.empty() || args[0] != "options") {
    std::fprintf(stderr, "usage: ztpde ppd options --ppd FILE [--root DIR] | [--root DIR] [--queue NAME]\n");
    return 2;
  }
  args.erase(args.begin());
  return options(args);
}

}  // namespace ztpde
