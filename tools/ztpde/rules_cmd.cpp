// ztpde rules check FILE [--plugin NAME]: loads a rule file as the panel would and prints its
// tables, or where loading gave up.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cf/cf.h"
#include "cf/plist.h"
#include "command.h"
#include "constraints/cst_table.h"

namespace ztpde {
namespace {

std::string opName(int32_t op) {
  if (op == 0) return "-";
  const char* name = CstOpcodeName(op);
  return name ? name : std::to_string(op);
}

std::string step(int32_t s) { return s >= IDENTIFIER_MIN ? opName(s) : std::to_string(s); }

void printPart(const char* label, const _cstCondition& c) {
  std::printf("    %s: %s \"%s\" %d %s\n", label, c.FeatureName, c.FeatureItem, c.FeatureValue, opName(c.wNextOp).c_str());
}

void printTable(const _cstTable& t) {
  std::printf("condition groups: %d\n", t.NumConditionGroup);
  for (int32_t g = 0; g < t.NumConditionGroup; ++g) {
    std::printf("  [%d] %d item(s)\n", g, t.NumConditionItem[g]);
    for (int32_t i = 0; i < t.NumConditionItem[g]; ++i)
      if (const _cstCondition* c = t.Condition[g][i].get())
        std::printf("    %s %s \"%s\" %d\n", c->FeatureName, opName(c->wNextOp).c_str(), c->FeatureItem, c->FeatureValue);
  }
  std::printf("step lists: %d\n", t.NumCondition2nd);
  for (int32_t l = 0; l < t.NumCondition2nd; ++l) {
    std::string text;
    for (int32_t i = 0; i < t.NumStep[l]; ++i) text += (i ? " " : "") + step(t.Condition2nd[l][i]);
    std::printf("  [%d] %s\n", l, text.c_str());
  }
  std::printf("options: %d\n", t.NumOption);
  int32_t shown = t.NumOption > 0 ? t.NumOption : (t.Option[0].instruction ? 1 : 0);
  for (int32_t i = 0; i < shown; ++i)
    std::printf("  [%d] %s %d\n", i, opName(t.Option[i].instruction).c_str(), t.Option[i].id);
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

}  // namespace

int rulesCommand(const Args& argsIn) {
  Args args = argsIn;
  std::string plugin = takeOption(args, "--plugin");
  if (plugin.empty()) plugin = "OrbitaPDE";
  if (args.size() != 2 || args[0] != "check") {
    std::fprintf(stderr, "usage: ztpde rules check FILE [--plugin NAME]\n");
    return 2;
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
  int32_t status = CstTableCreateFromRuleSet(ruleSet, cf::str(plugin).get(), isUI, &table, &notes);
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
