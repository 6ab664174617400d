#!/usr/bin/env python3
"""Writes the rule files of the sample driver tree:

    Library/Printers/ORBITA/71K-3/Plist/PDECustomize.CST.plist    rules of the plug-in's panes
    Library/Printers/ORBITA/71K-3/Plist/PDECustomize.UICST.plist  rules of the device panes

The rules are written here as readable tuples and laid out as the loader reads them: condition
groups, step lists (condition positions and operators), option entries and the rules that point
into them. Run it after changing a rule and commit its output:

    python3 driver/tools/make_rules.py [--plugin NAME] [--root DIR]

--plugin names the plug-in whose rule set the files hold (default OrbitaPDE); --root writes
into another driver tree. To add a plug-in to a tree that has rules already, use
`ztpde driver add-plugin` instead: this script rewrites both files whole.
"""

import argparse
import os
import plistlib
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DRIVER = os.path.dirname(HERE)

PLUGIN_NAME = "OrbitaPDE"
PLIST_SUBDIR = "Library/Printers/ORBITA/71K-3/Plist"
UI_RULE_SET = "PrinterInfoPDE"
STRING = -1  # FeatureValue of a string comparison


def cond(name, op, item="", value=STRING):
    return {"FeatureName": name, "FeatureItem": item, "FeatureValue": value, "wNextOp": op}


def part(name, item="", value=STRING, op=""):
    return cond(name, op, item, value)


def rule(instruction, conditions, steps, obj, change, options=(), plugin=None):
    """conditions: condition dicts; steps: positions and operator names, IDENT_NONE added."""
    return {"instruction": instruction, "conditions": conditions, "steps": list(steps) + ["IDENT_NONE"],
            "Object": obj, "Change": change, "options": list(options), "plugin": plugin}


def any_of(n):
    steps = [0]
    for i in range(1, n):
        steps += [i, "IDENT_OR"]
    return steps


GOUT = ("O_OPE_GOUT", 0)

# The host's page format, as rule conditions read it (a number: 1 portrait, 2 landscape,
# 3 reverse portrait, 4 reverse landscape).
ORIENTATION = "com.apple.print.PageFormat.PMOrientation"
LANDSCAPE, REVERSE_LANDSCAPE = 2, 4


def hint(n):
    return ("O_OPE_HINT", n)


CST_RULES = [
    # Film, labels and envelopes are printed on one side only.
    rule("M_OPE_DPICO",
         [cond("MediaType", "IDENT_EQU", "Transparency"), cond("MediaType", "IDENT_EQU", "Labels"),
          cond("MediaType", "IDENT_EQU", "Envelope")],
         any_of(3), part("ZTDuplex"), part("ZTDuplex", "Double"), [GOUT]),
    rule("M_OPE_DPICO",
         [cond("MediaType", "IDENT_EQU", "Transparency"), cond("MediaType", "IDENT_EQU", "Labels"),
          cond("MediaType", "IDENT_EQU", "Envelope")],
         any_of(3), part("ZTDuplex"), part("ZTDuplex", "Booklet"), [GOUT]),
    # Stapling and punching need a finisher: switched off and greyed out without one.
    rule("M_OPE_VRCHG", [cond("Finisher", "IDENT_EQU", "None")], [0],
         part("StapleSet", "False", STRING, "IDENT_EVENT"), part("StapleSet", "False"), [GOUT]),
    rule("M_OPE_VRCHG", [cond("Finisher", "IDENT_EQU", "None"), cond("PunchUnit", "IDENT_EQU", "None")],
         [0, 1, "IDENT_OR"],
         part("PunchSet", "False", STRING, "IDENT_EVENT"), part("PunchSet", "False"), [GOUT]),
    # Both are explained where they are greyed out.
    rule("M_OPE_HINT", [cond("Finisher", "IDENT_EQU", "None")], [0],
         part("StapleSet", "Finishing"), part("StapleSet"), [hint(5)]),
    rule("M_OPE_HINT",
         [cond("MediaType", "IDENT_EQU", "Transparency"), cond("MediaType", "IDENT_EQU", "Labels"),
          cond("MediaType", "IDENT_EQU", "Envelope")],
         any_of(3), part("ZTDuplex", "Layout"), part("ZTDuplex"), [hint(7)]),
    # Saddle stitching needs the booklet finisher.
    rule("M_OPE_DPICO", [cond("Finisher", "IDENT_NEQU", "BookletFinisher")], [0],
         part("Fold"), part("Fold", "Stitch"), [GOUT]),
    # A poster on both sides of the sheet: explained, not refused.
    rule("M_OPE_HINT",
         [cond("ZTDuplex", "IDENT_EQU", "Double"), cond("Combination", "IDENT_EQU", "2x2"),
          cond("Combination", "IDENT_EQU", "3x3"), cond("Combination", "IDENT_EQU", "4x4")],
         [0, "IDENT_PUSH", 1, 2, "IDENT_OR", 3, "IDENT_OR", "IDENT_POP", "IDENT_AND"],
         part("Combination", "Layout"), part("Combination"), [hint(1)]),
    # The host's own pages per sheet together with Combination.
    rule("M_OPE_HINT",
         [cond("com.apple.print.PrintSettings.PMLayoutRows", "IDENT_LST", "", 1),
          cond("Combination", "IDENT_NEQU", "None")],
         [0, 1, "IDENT_AND"], part("Combination", "Layout"), part("Combination"), [hint(2)]),
    # The engine turns portrait pages only: on a landscape page (the host's orientation)
    # Rotate 180 is switched off and greyed out, and explained.
    rule("M_OPE_VRCHG", [cond(ORIENTATION, "IDENT_EQU", "", LANDSCAPE), cond(ORIENTATION, "IDENT_EQU", "", REVERSE_LANDSCAPE)],
         any_of(2), part("ZTRotate180", "False", STRING, "IDENT_EVENT"), part("ZTRotate180", "False"), [GOUT]),
    rule("M_OPE_HINT", [cond(ORIENTATION, "IDENT_EQU", "", LANDSCAPE), cond(ORIENTATION, "IDENT_EQU", "", REVERSE_LANDSCAPE)],
         any_of(2), part("ZTRotate180", "Basic"), part("ZTRotate180"), [hint(8)]),
    # Colour management on preprinted paper is refused with a message.
    rule("M_OPE_VRCHG",
         [cond("MediaType", "IDENT_EQU", "Preprinted"), cond("SelectColor", "IDENT_EQU", "ColorFixed")],
         [0, 1, "IDENT_AND"],
         part("SelectColor", "Color", STRING, "IDENT_EVENT"), part("SelectColor", "Color"), [("O_OPE_ERMSG", 3)]),
]


def uicst_rules(plugin):
    return [
        # Without a finisher the punch unit cannot be fitted.
        rule("M_OPE_VRCHG", [cond("Finisher", "IDENT_EQU", "None")], [0],
             part("PunchUnit", "None", STRING, "IDENT_EVENT"), part("PunchUnit", "None"), [GOUT], plugin=""),
        # The booklet tray belongs to the booklet finisher.
        rule("M_OPE_DPICO", [cond("Finisher", "IDENT_NEQU", "BookletFinisher")], [0],
             part("OutputBin"), part("OutputBin", "BookletTray"), [GOUT], plugin=plugin),
        # The large capacity tray needs the paper feed unit under it.
        rule("M_OPE_HINT", [cond("LCTUnit", "IDENT_EQU", "Installed"), cond("PaperFeedUnit", "IDENT_EQU", "None")],
             [0, 1, "IDENT_AND"], part("LCTUnit", "Main"), part("LCTUnit"), [hint(4)], plugin=plugin),
    ]


def rule_set(rules, with_plugin):
    groups, lists, options, cst = [], [], [], []
    for r in rules:
        # Rules with the same option entries share them: the loader keeps ten.
        first = None
        if r["options"]:
            wanted = [{"instruction": i, "id": n} for i, n in r["options"]]
            for at in range(len(options) - len(wanted) + 1):
                if options[at:at + len(wanted)] == wanted:
                    first = at
                    break
            if first is None:
                first = len(options)
                options += wanted
        entry = {
            "instruction": r["instruction"],
            "iStepOfCondition2nd": 0,
            "lpCondition": len(groups),
            "lpCondition2nd": len(lists),
            "NumCondition": len(r["conditions"]),
            "NumOpt": len(r["options"]),
            "Object": r["Object"],
            "Change": r["Change"],
        }
        if first is not None:
            entry["lpOpt"] = first
        if with_plugin:
            entry["Plugin"] = r["plugin"]
        groups.append(r["conditions"])
        lists.append([str(s) for s in r["steps"]])
        cst.append(entry)
    assert len(groups) <= 200 and len(options) <= 10 and len(cst) <= 200
    return {"CONDITIONS": groups, "CONDITIONS2ND": lists, "OPTION": options, "CST": cst}


def main():
    parser = argparse.ArgumentParser(description="Writes the rule files of a driver tree.")
    parser.add_argument("--plugin", default=PLUGIN_NAME, help="the plug-in's name (its panel's CMPluginName)")
    parser.add_argument("--root", default=DRIVER, help="the driver tree (default: the sample tree)")
    args = parser.parse_args()
    plist_dir = os.path.join(args.root, PLIST_SUBDIR)
    os.makedirs(plist_dir, exist_ok=True)
    for name, value in (("PDECustomize.CST.plist", {args.plugin: rule_set(CST_RULES, False)}),
                        ("PDECustomize.UICST.plist", {UI_RULE_SET: rule_set(uicst_rules(args.plugin), True)})):
        path = os.path.join(plist_dir, name)
        tmp = path + ".tmp"
        with open(tmp, "wb") as f:
            f.write(plistlib.dumps(value, fmt=plistlib.FMT_XML))
        os.replace(tmp, path)
        print("wrote", os.path.relpath(path, args.root))
    return 0


if __name__ == "__main__":
    sys.exit(main())
