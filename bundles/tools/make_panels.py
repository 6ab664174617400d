#!/usr/bin/env python3
"""Writes the sample panels from the tables below, one bundle folder each under bundles/:

    <Panel>/Info.plist                          the bundle's principal class
    <Panel>/panel_desc.h                        the classes' names and control tables
    <Panel>/Resources/en.lproj/<Panel>.uidesc.plist   the main pane and its sub-windows
    <Panel>/Resources/en.lproj/Localizable.strings    the panel's own texts

A control is (kind, identifier, key, label, ppd): kind "popup", "check", "text", "secure" or
"open" (a button that opens the sub-window of that group key); the identifier is what scripts
name; the key the ticket key (a PPD keyword when ppd is true). A row of kind "host" shows a value
of the host's own (the document's orientation, the copies): drawn in its place, but not a control
of the control table. Run it after changing a table and commit its output:

    python3 bundles/tools/make_panels.py
"""

import os
import plistlib
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
BUNDLES = os.path.dirname(HERE)
SUFFIX = "5A1C7E03_4B2F_4E61_8D90_C3B7A64E2F18"

KINDS = {
    # kind: (class, control kind constant)
    "popup": ("PopUpButton", "kCtlKindPopupButton"),
    "check": ("Button", "kCtlKindCheckBox"),
    "text": ("ZTTextField" + SUFFIX, "kCtlKindUnicodeEditText"),
    "secure": ("ZTSecureTextField" + SUFFIX, "kCtlKindUnicodeEditText"),
    "open": ("Button", "kCtlKindPushButton"),
    "push": ("Button", "kCtlKindPushButton"),
}


def popup(ident, key, label):
    return ("popup", ident, key, label, True)


def check(ident, key, label, ppd=True):
    return ("check", ident, key, label, ppd)


def text(ident, key, label):
    return ("text", ident, key, label, False)


def secure(ident, key, label):
    return ("secure", ident, key, label, False)


def opens(group, label):
    return ("open", group, None, label, False)


def host(what):
    """The host's orientation ("orientation", a pop-up) or copies ("copies", a stepper): the host
    owns the value, so the row is not a control of the control table."""
    return ("host", what, None, None, False)


def table_controls(controls):
    return [c for c in controls if c[0] != "host"]


ORIENTATIONS = ["Portrait", "Landscape", "Reverse Portrait", "Reverse Landscape"]


PANELS = [
    {
        "name": "OrbitaBasic", "title": "Basic", "group": "Basic",
        "controls": [
            popup("PaperSize", "PageSize", "Paper Size"),
            host("orientation"),
            check("Rotate180", "ZTRotate180", "Rotate 180\u00b0"),
            popup("PaperSource", "ZTInputSlot", "Paper Source"),
            popup("MediaType", "MediaType", "Paper Type"),
            popup("MediaColor", "ZTMediaColor", "Paper Color"),
            popup("ColorMode", "SelectColor", "Color Mode"),
            popup("ImageType", "OriginalImageType", "Original Type"),
            opens("CustomPaper", "Custom Paper Size..."),
            host("copies"),
        ],
        "windows": [
            {"group": "CustomPaper", "title": "Custom Paper Size",
             "controls": [text("Width", "CustomPaperWidth", "Width (pt)"),
                          text("Height", "CustomPaperHeight", "Height (pt)")]},
        ],
    },
    {
        "name": "OrbitaLayout", "title": "Layout", "group": "Layout",
        "controls": [
            popup("PagesPerSheet", "Combination", "Pages per Sheet"),
            popup("Duplex", "ZTDuplex", "Print Type"),
            popup("Binding", "Binding", "Binding Edge"),
            check("BorderLine", "ZTBorderLine", "Border Line"),
        ],
        "windows": [],
    },
    {
        "name": "OrbitaFinishing", "title": "Finishing", "group": "Finishing",
        "controls": [
            check("Staple", "StapleSet", "Staple"),
            popup("StapleOption", "StapleOption", "Staple Position"),
            check("Punch", "PunchSet", "Punch"),
            popup("PunchOption", "PunchOption", "Punch Holes"),
            popup("Fold", "Fold", "Fold"),
            popup("OutputBin", "OutputBin", "Output Tray"),
            check("Offset", "ZTJobOffset", "Offset"),
        ],
        "windows": [],
    },
    {
        "name": "OrbitaSecurity", "title": "Security", "group": "Security",
        "controls": [
            popup("OutputMethod", "OutputMethod", "Output Method"),
            text("JobID", "SecurePrintID", "Secure Print ID"),
            secure("Password", "SecurePrintPassword", "Password"),
            text("UserName", "AuthUserName", "User Name"),
            text("Pages", "PrintPages", "Pages"),
            opens("AccountTrack", "Job Accounting..."),
        ],
        "windows": [
            {"group": "AccountTrack", "title": "Job Accounting",
             "controls": [check("Accounting", "ZTSection", "Job Accounting"),
                          text("SectionName", "SectionName", "Section Name"),
                          secure("SectionPassword", "SectionPassword", "Section Password")]},
        ],
    },
]

# The rule files' hint and message texts ("HINT_%03d"), shown by whichever panel's control a rule
# reaches.
HINTS = {
    1: "A poster is printed on one side of each sheet.",
    2: "Pages per Sheet and the dialog's own Layout pages per sheet cannot both be used.",
    3: "Preprinted paper is printed in the color mode Color.",
    4: "The large capacity tray needs the paper feed unit.",
    5: "Stapling needs a finisher.",
    7: "This paper type is printed 1-sided.",
    8: "Rotate 180\u00b0 turns portrait pages only.",
}

ROW = 32
LABEL_W, CONTROL_X, CONTROL_W = 140, 145, 170


def label_view(y, title):
    return {"Class": "TextField",
            "Properties": {"bordered": False, "drawsBackground": False, "editable": False,
                           "frame": [0, y + 2, LABEL_W, 18], "stringValue": title + ":"}}


def control_view(c, y, owner, index):
    kind, ident, key, label, _ = c
    cls = KINDS[kind][0]
    props = {"identifier": ident}
    view = {"Class": cls, "ID": "c%d_%s" % (index, ident), "Target": "@" + owner, "Properties": props}
    if kind == "check":
        props.update(buttonType="switch", title=label, frame=[CONTROL_X, y + 2, CONTROL_W, 18])
    elif kind in ("open", "push"):
        props.update(title=label, frame=[CONTROL_X, y, CONTROL_W, 24])
    else:
        props["frame"] = [CONTROL_X, y, CONTROL_W, 22]
    view["Action"] = {"open": "openSubWindow:", "push": "closeOK:" if ident == "OK" else "closeCancel:"}.get(
        kind, "actEvent:")
    return view


def views(controls, owner):
    out, outlets = [], {}
    for i, c in enumerate(controls):
        y = 10 + i * ROW
        if c[0] == "host":
            out += HOST_ROWS[c[1]](y)
            continue
        if c[0] not in ("check", "open", "push"):
            out.append(label_view(y, c[3]))
        v = control_view(c, y, owner, i)
        out.append(v)
        outlets["o%s" % c[1]] = "@" + v["ID"]
    return out, outlets


def window_controls(w):
    return w["controls"] + [("push", "Cancel", None, "Cancel", False), ("push", "OK", None, "OK", False)]


def copies_views(y):
    return [label_view(y, "Copies"),
            {"Class": "TextField", "ID": "copiesText",
             "Properties": {"identifier": "CopiesText", "editable": False, "bordered": True, "stringValue": "1",
                            "frame": [CONTROL_X, y, 60, 22]}},
            {"Class": "Stepper", "ID": "copiesStepper", "Target": "@mainPane", "Action": "stepCopies:",
             "Properties": {"identifier": "Copies", "minValue": 1, "maxValue": 9999, "increment": 1,
                            "doubleValue": 1, "frame": [CONTROL_X + 64, y - 1, 19, 24]}}]


# The document's orientation: the host's page format, item n is orientation n.
def orientation_views(y):
    return [label_view(y, "Orientation"),
            {"Class": "PopUpButton", "ID": "orientationPopUp", "Target": "@mainPane", "Action": "chooseOrientation:",
             "Properties": {"identifier": "Orientation", "items": ORIENTATIONS,
                            "frame": [CONTROL_X, y, CONTROL_W, 22]}}]


HOST_ROWS = {"copies": copies_views, "orientation": orientation_views}


def uidesc(p):
    objects = []
    subs, outlets = views(p["controls"], "mainPane")
    height = 20 + len(p["controls"]) * ROW
    props = {"frame": [0, 0, CONTROL_X + CONTROL_W + 10, height]}
    props.update(outlets)
    objects.append({"Class": p["name"] + "Pane", "ID": "mainPane", "Outlet": "oMainPane",
                    "Properties": props, "Subviews": subs})
    for w in p["windows"]:
        wid = "win" + w["group"]
        fields = w["controls"]
        subs, outlets = views(fields, wid)
        bottom = 20 + len(fields) * ROW
        width = CONTROL_X + CONTROL_W + 10
        for n, ident in enumerate(("Cancel", "OK")):
            subs.append({"Class": "Button", "ID": "%s_%s" % (wid, ident), "Target": "@" + wid,
                         "Action": "closeOK:" if ident == "OK" else "closeCancel:",
                         "Properties": {"identifier": ident, "title": ident,
                                        "frame": [width - 190 + n * 95, bottom, 85, 24]}})
            outlets["o" + ident] = "@%s_%s" % (wid, ident)
        wprops = {"title": w["title"], "contentSize": [width, bottom + 40]}
        wprops.update(outlets)
        objects.append({"Class": "%s%sWindow" % (p["name"], w["group"]), "ID": wid,
                        "Outlet": "o" + w["group"], "Properties": wprops, "Subviews": subs})
    objects.append({"Class": p["name"] + "DetailView", "ID": "detailView", "Outlet": "oDetailView"})
    return {"Objects": objects}


def desc_header(p):
    def table(controls, extra=()):
        rows = []
        for i, c in enumerate(list(controls) + list(extra)):
            kind, ident, key, label, ppd = c
            rows.append('      {%d, "o%s", %s, %s, %s, %s},' % (
                i + 1, ident, KINDS[kind][1], '"%s"' % key if key else "nullptr",
                "true" if ppd else "false", '"%sLabel"' % ident if key else "nullptr"))
        return "\n".join(rows)

    name = p["name"]
    out = ["// Written by bundles/tools/make_panels.py from its tables; edit those and re-run.",
           "#pragma once", "", '#include "../common/orbita_kit.h"', "", "namespace orbita {", ""]
    window_descs = []
    for w in p["windows"]:
        desc = "%s%sDesc" % (name, w["group"])
        window_descs.append(desc)
        n = len(w["controls"])
        out += ["struct %s {" % desc,
                '  static constexpr const char* kName = "%s%sWindow";' % (name, w["group"]),
                '  static constexpr const char* kTitleKey = "%sTitle";' % w["group"],
                "  static constexpr int32_t okID = %d, cancelID = %d;" % (n + 2, n + 1),
                "  static const std::vector<ControlDesc>& controls() {",
                "    static const std::vector<ControlDesc> t = {",
                table(w["controls"], [("push", "Cancel", None, "", False), ("push", "OK", None, "", False)]),
                "    };", "    return t;", "  }", "};", ""]
    out += ["struct %sDesc {" % name,
            '  static constexpr const char* kPane = "%sPane";' % name,
            '  static constexpr const char* kPanel = "%sPanel";' % name,
            '  static constexpr const char* kPlugIn = "%sPlugIn";' % name,
            '  static constexpr const char* kDetail = "%sDetailView";' % name,
            '  static constexpr const char* kNib = "%s";' % name,
            '  static constexpr const char* kGroup = "%s";' % p["group"],
            "  static const std::vector<ControlDesc>& controls() {",
            "    static const std::vector<ControlDesc> t = {",
            table(table_controls(p["controls"])),
            "    };", "    return t;", "  }",
            "  static const std::vector<SubWindowDesc>& subWindows() {",
            "    static const std::vector<SubWindowDesc> t = {",
            "\n".join('      {"%s", "%s%sWindow", "o%s"},' % (w["group"], name, w["group"], w["group"])
                      for w in p["windows"]),
            "    };", "    return t;", "  }", "};", "", "}  // namespace orbita", "",
            "#define ORBITA_PANEL_DESCS orbita::%s" % ", orbita::".join([name + "Desc"] + window_descs), ""]
    return "\n".join(out)


def strings(p):
    lines = ["/* The panel's own texts. */", '"PanelName" = "%s";' % p["title"]]
    for c in table_controls(p["controls"]) + [c for w in p["windows"] for c in w["controls"]]:
        if c[2]:
            lines.append('"%sLabel" = "%s";' % (c[1], c[3]))
    for w in p["windows"]:
        lines.append('"%sTitle" = "%s";' % (w["group"], w["title"]))
    for n, t in sorted(HINTS.items()):
        lines.append('"HINT_%03d" = "%s";' % (n, t))
    return "\n".join(lines) + "\n"


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("utf-8"))
    os.replace(tmp, path)
    print("wrote", os.path.relpath(path, BUNDLES))


def main():
    for p in PANELS:
        d = os.path.join(BUNDLES, p["name"])
        info = {"CFBundleIdentifier": "jp.zt-ORBITA.pde." + p["name"], "CFBundleExecutable": p["name"],
                "CFBundleName": p["name"], "NSPrincipalClass": p["name"] + "PlugIn"}
        write(os.path.join(d, "Info.plist"), plistlib.dumps(info, fmt=plistlib.FMT_XML, sort_keys=False))
        write(os.path.join(d, "panel_desc.h"), desc_header(p))
        res = os.path.join(d, "Resources/en.lproj")
        write(os.path.join(res, p["name"] + ".uidesc.plist"), plistlib.dumps(uidesc(p), fmt=plistlib.FMT_XML))
        write(os.path.join(res, "Localizable.strings"), strings(p))
    return 0


if __name__ == "__main__":
    sys.exit(main())
