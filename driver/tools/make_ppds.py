#!/usr/bin/env python3
"""Writes the PPD files of the Orbita 71K-3 and 74K-3 and the two encoding fixtures.

The two model PPDs share most of their options; keeping them in one table stops them
drifting apart. Run it from anywhere after changing the table and commit its output:

    python3 driver/tools/make_ppds.py

Every file is written with a temporary name and renamed into place.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DRIVER = os.path.dirname(HERE)
MODEL_DIR = os.path.join(DRIVER, "Library/Printers/PPDs/Contents/Resources")
TEST_DIR = os.path.join(DRIVER, "test-ppds")

# (keyword, display text, width, length) in points; JIS B sizes, as the family's home market uses.
PAPERS = [
    ("A3", "A3", 842, 1191),
    ("A4", "A4", 595, 842),
    ("A5", "A5", 420, 595),
    ("A6", "A6", 297, 420),
    ("B4", "B4 (JIS)", 729, 1032),
    ("B5", "B5 (JIS)", 516, 729),
    ("B6", "B6 (JIS)", 363, 516),
    ("Letter", "Letter", 612, 792),
    ("Legal", "Legal", 612, 1008),
    ("Tabloid", "Tabloid (11x17)", 792, 1224),
    ("Executive", "Executive", 522, 756),
    ("Statement", "Statement", 396, 612),
    ("FanFoldGermanLegal", "Foolscap (8.5x13)", 612, 936),
    ("ARCHB", "12x18", 864, 1296),
    ("Postcard", "Postcard", 284, 419),
    ("Env10", "Envelope #10", 297, 684),
    ("EnvDL", "Envelope DL", 312, 624),
    ("EnvC5", "Envelope C5", 459, 649),
]
SMALL_PAPERS = ["A6", "B6", "Postcard", "Env10", "EnvDL", "EnvC5"]
ENVELOPES = ["Env10", "EnvDL", "EnvC5"]
MARGIN = 12
CUSTOM_WIDTH = (100, 864)
CUSTOM_HEIGHT = (148, 3600)


def model(name):
    """The option table of one model. The 74K-3 is the larger machine: four trays built in,
    a hard disk, a fold unit and the copy-guard kit; the 71K-3 takes its lower trays and
    hard disk as options."""
    big = name == "74K-3"

    def choices(*items):
        return list(items)

    # Installable options: keyword, text, default, [(choice, text)].
    installable = []
    if not big:
        installable.append(("PaperFeedUnit", "Paper Feed Unit", "None",
                            [("None", "Not Installed"), ("TwoTrays", "2-Tray Unit")]))
    installable.append(("LCTUnit", "Large Capacity Tray", "None",
                        [("None", "Not Installed"), ("Installed", "Installed")]))
    installable.append(("Finisher", "Finisher", "None",
                        [("None", "Not Installed"),
                         ("InnerFinisher" if not big else "StapleFinisher",
                          "Inner Finisher" if not big else "Staple Finisher"),
                         ("BookletFinisher", "Booklet Finisher")]))
    installable.append(("PunchUnit", "Punch Unit", "None",
                        [("None", "Not Installed"), ("2_3Holes", "2/3 Holes"),
                         ("2_4Holes", "2/4 Holes")]))
    if big:
        installable.append(("MultiFoldUnit", "Fold Unit", "None",
                            [("None", "Not Installed"), ("Installed", "Installed")]))
    installable.append(("HardDisk", "Hard Disk", "Installed" if big else "None",
                        [("None", "Not Installed"), ("Installed", "Installed")]))
    if big:
        installable.append(("CopyGuardKit", "Copy Guard Kit", "None",
                            [("None", "Not Installed"), ("Installed", "Installed")]))

    slots = [("Auto", "Auto Select", "<</ManualFeed false /MediaPosition null>>setpagedevice"),
             ("Tray1", "Tray 1", "<</ManualFeed false /MediaPosition 1>>setpagedevice"),
             ("Tray2", "Tray 2", "<</ManualFeed false /MediaPosition 2>>setpagedevice"),
             ("Tray3", "Tray 3", "<</ManualFeed false /MediaPosition 3>>setpagedevice"),
             ("Tray4", "Tray 4", "<</ManualFeed false /MediaPosition 4>>setpagedevice"),
             ("LCT", "Large Capacity Tray", "<</ManualFeed false /MediaPosition 5>>setpagedevice"),
             ("ManualFeed", "Bypass Tray", "<</ManualFeed true /MediaPosition 0>>setpagedevice")]

    media = [("Plain", "Plain"), ("Recycled", "Recycled"), ("Thin", "Thin"),
             ("Thick1", "Thick 1"), ("Thick2", "Thick 2")]
    if big:
        media.append(("Thick3", "Thick 3"))
    media += [("Transparency", "Transparency"), ("Labels", "Labels"), ("Envelope", "Envelope"),
              ("Letterhead", "Letterhead"), ("Preprinted", "Preprinted"), ("Coated", "Coated")]
    media += [("CustomMedia%d" % i, "User Type %d" % i) for i in range(1, (6 if big else 4))]

    colors = [("White", "White"), ("Yellow", "Yellow"), ("Pink", "Pink"), ("Blue", "Blue"),
              ("Green", "Green"), ("Ivory", "Ivory"), ("Gray", "Gray"), ("Other", "Other")]
    weights = [("Light", "52-63 g/m2"), ("Normal", "64-90 g/m2"), ("Heavy1", "91-163 g/m2"),
               ("Heavy2", "164-220 g/m2")]
    if big:
        weights.append(("Heavy3", "221-300 g/m2"))

    folds = [("None", "Off"), ("HalfFold", "Half Fold"), ("Stitch", "Saddle Stitch and Fold")]
    if big:
        folds += [("ZFold1", "Z-Fold (Letter)"), ("ZFold2", "Z-Fold (Legal)"),
                  ("TriFold", "Tri-Fold")]

    bins = [("InnerTray", "Inner Tray"), ("ShiftTray", "Finisher Shift Tray"),
            ("ProofTray", "Finisher Proof Tray"), ("BookletTray", "Booklet Tray")]
    if big:
        bins.append(("FoldTray", "Fold Tray"))

    protect = [("CopyProtect", "Copy Protect"), ("StampRepeat", "Stamp Repeat")]
    if big:
        protect = [("CopyGuard", "Copy Guard"), ("PasswordCopy", "Password Copy")] + protect

    def ps(key, value):
        return "<</%s %s>>setpagedevice" % (key, value)

    def private(keyword, choice):
        # Driver-private settings travel in the job ticket; the PostScript code only names them.
        return "%%%% ZT: %s %s" % (keyword, choice)

    def boolean(keyword, text, default, group_order):
        return (keyword, text, "Boolean", default, group_order,
                [("False", "Off", private(keyword, "False")),
                 ("True", "On", private(keyword, "True"))])

    def pick(keyword, text, default, order, items, code=None, profile=False):
        rows = [(c, t, code(c) if code else private(keyword, c)) for c, t in items]
        if profile:
            rows.append(("__Custom_Profile__", "Custom Profile", private(keyword, "__Custom_Profile__")))
        return (keyword, text, "PickOne", default, order, rows)

    groups = [
        ("General", "General", [
            pick("SupportPageSize", "Supported Page Size", "Off", 20,
                 [("Off", "Standard Size"), ("CustomPaper", "Custom Size"),
                  ("LongPaper", "Long Paper"), ("OtherPSize", "Unsupported Size")]),
            pick("ZTInputSlot", "Paper Source", "Auto", 21,
                 [(c, t) for c, t, _ in slots], code=dict((c, p) for c, _, p in slots).get),
            pick("MediaType", "Paper Type", "Plain", 22, media,
                 code=lambda c: ps("MediaType", "(%s)" % c), profile=True),
            pick("ZTMediaColor", "Paper Color", "White", 23, colors,
                 code=lambda c: ps("MediaColor", "(%s)" % c), profile=True),
            pick("Prepunched", "Prepunched Paper", "False", 24, [("False", "Off"), ("True", "On")],
                 profile=True),
            pick("ZTMediaWeight", "Paper Weight", "Normal", 25, weights, profile=True),
            ("Collate", "Collate", "Boolean", "True", 26,
             [("False", "Off", ps("Collate", "false")), ("True", "On", ps("Collate", "true"))]),
            pick("OutputBin", "Output Tray", "InnerTray", 27, bins,
                 code=lambda c: ps("OutputType", "(%s)" % c)),
            # Portrait pages turned on the sheet, for paper that loads one way round only
            # (envelopes, letterhead); the engine turns portrait pages only.
            boolean("ZTRotate180", "Rotate 180 Degrees", "False", 28),
        ]),
        ("Finishing", "Finishing", [
            pick("ZTDuplex", "Print Type", "Single", 30,
                 [("Single", "1-Sided"), ("Double", "2-Sided"), ("Booklet", "Booklet")],
                 code={"Single": ps("Duplex", "false"),
                       "Double": "<</Duplex true /Tumble false>>setpagedevice",
                       "Booklet": "<</Duplex true /Tumble false>>setpagedevice"}.get),
            pick("Binding", "Binding Position", "LeftBinding", 31,
                 [("LeftBinding", "Left Bind"), ("RightBinding", "Right Bind"),
                  ("TopBinding", "Top Bind")]),
            pick("Combination", "Combination", "None", 32,
                 [("None", "Off"), ("2in1", "2 in 1"), ("2repeat", "2 Repeat"),
                  ("2repeatreL", "2 Repeat Reversal (Left)"),
                  ("2repeatreR", "2 Repeat Reversal (Right)"),
                  ("2repeatreU", "2 Repeat Reversal (Up)"),
                  ("2repeatreD", "2 Repeat Reversal (Down)"),
                  ("2x2", "Poster 2x2"), ("3x3", "Poster 3x3"), ("4x4", "Poster 4x4")]),
            boolean("ZTBorderLine", "Poster Cut Lines", "False", 33),
            boolean("PunchSet", "Punch", "False", 34),
            pick("PunchOption", "Punch Holes", "2holes", 35,
                 [("2holes", "2 Holes"), ("3holes", "3 Holes"), ("4holes", "4 Holes")]),
            boolean("StapleSet", "Staple", "False", 36),
            pick("StapleOption", "Staple Position", "1StapleLeft", 37,
                 [("1StapleLeft", "1 Staple (Left)"), ("1StapleRight", "1 Staple (Right)"),
                  ("2Staples", "2 Staples"), ("CenterStaple", "Center Staple")]),
            pick("Fold", "Fold", "None", 38, folds),
            # Each job (each copy set when collated) shifted in the finisher's shift tray.
            boolean("ZTJobOffset", "Offset", "False", 39),
        ]),
        ("ImageQuality", "Image Quality", [
            pick("SelectColor", "Select Color", "Color", 40,
                 [("Color", "Auto Color"), ("ColorFixed", "Full Color"), ("Grayscale", "Gray Scale")],
                 code={"Color": ps("ProcessColorModel", "/DeviceCMYK"),
                       "ColorFixed": ps("ProcessColorModel", "/DeviceCMYK"),
                       "Grayscale": ps("ProcessColorModel", "/DeviceGray")}.get),
            pick("OriginalImageType", "Original Type", "Document", 41,
                 [("Document", "Document"), ("Photo", "Photo"), ("DTP", "DTP"), ("Web", "Web"),
                  ("CAD", "CAD"), ("Presen", "Presentation"), ("Text", "Text")]),
        ]),
        ("Security", "Security", [
            pick("OutputMethod", "Output Method", "Off", 50,
                 [("Off", "Print"), ("Secure", "Secure Print"), ("Store", "Save in User Box"),
                  ("StorePrint", "Save in User Box and Print"), ("Wait", "Hold"),
                  ("ProofMode", "Proof and Print"), ("AuthPrint", "ID & Print")]),
            boolean("ZTAuthentication", "User Authentication", "False", 51),
            boolean("ZTSection", "Account Track", "False", 52),
            boolean("CopyProtectSet", "Copy Security", "False", 53),
            pick("CopyProtectOption", "Copy Security Mode", "CopyProtect", 54, protect),
            pick("JimonModeHideOption", "Pattern Hiding", "Off", 55, [("Off", "Off"), ("On", "On")]),
        ]),
    ]

    # Constraints, each written both ways round as cupstestppd expects of a shipped PPD.
    pairs = []
    for paper in ENVELOPES + ["Postcard"]:
        pairs.append(("PageSize", paper, "ZTDuplex", "Double"))
        pairs.append(("PageSize", paper, "ZTDuplex", "Booklet"))
    for paper in SMALL_PAPERS:
        pairs.append(("PageSize", paper, "StapleSet", "True"))
        pairs.append(("PageSize", paper, "PunchSet", "True"))
    for medium in ["Transparency", "Labels", "Envelope"]:
        pairs.append(("MediaType", medium, "ZTDuplex", "Double"))
        pairs.append(("MediaType", medium, "ZTDuplex", "Booklet"))
    for slot in ["Tray1", "Tray2", "Tray3", "Tray4", "LCT"]:
        pairs.append(("MediaType", "Transparency", "ZTInputSlot", slot))
        pairs.append(("MediaType", "Envelope", "ZTInputSlot", slot))
    pairs.append(("SupportPageSize", "LongPaper", "ZTDuplex", "Double"))
    pairs.append(("SupportPageSize", "LongPaper", "ZTDuplex", "Booklet"))
    for slot in ["Tray1", "Tray2", "Tray3", "Tray4", "LCT"]:
        pairs.append(("SupportPageSize", "LongPaper", "ZTInputSlot", slot))
    pairs.append(("ZTDuplex", "Booklet", "StapleOption", "1StapleLeft"))
    pairs.append(("ZTDuplex", "Booklet", "StapleOption", "1StapleRight"))
    pairs.append(("ZTDuplex", "Booklet", "StapleOption", "2Staples"))
    pairs.append(("ZTDuplex", "Booklet", "PunchSet", "True"))
    for combo in ["2in1", "2repeat", "2repeatreL", "2repeatreR", "2repeatreU", "2repeatreD",
                  "2x2", "3x3", "4x4"]:
        pairs.append(("ZTDuplex", "Booklet", "Combination", combo))
    for combo in ["2x2", "3x3", "4x4"]:
        pairs.append(("Combination", combo, "ZTDuplex", "Double"))
    pairs.append(("Combination", "None", "ZTBorderLine", "True"))
    pairs.append(("Combination", "2in1", "ZTBorderLine", "True"))
    pairs.append(("StapleOption", "CenterStaple", "PunchSet", "True"))
    pairs.append(("Collate", "False", "StapleSet", "True"))
    pairs.append(("CopyProtectSet", "False", "JimonModeHideOption", "On"))
    # The booklet tray does not shift.
    pairs.append(("OutputBin", "BookletTray", "ZTJobOffset", "True"))

    # Installable options against the settings they enable.
    if not big:
        for slot in ["Tray3", "Tray4"]:
            pairs.append(("PaperFeedUnit", "None", "ZTInputSlot", slot))
    pairs.append(("LCTUnit", "None", "ZTInputSlot", "LCT"))
    pairs.append(("Finisher", "None", "StapleSet", "True"))
    pairs.append(("Finisher", "None", "OutputBin", "ShiftTray"))
    pairs.append(("Finisher", "None", "ZTJobOffset", "True"))
    pairs.append(("Finisher", "None", "OutputBin", "ProofTray"))
    pairs.append(("Finisher", "None", "OutputBin", "BookletTray"))
    pairs.append(("Finisher", "None", "PunchUnit", "2_3Holes"))
    pairs.append(("Finisher", "None", "PunchUnit", "2_4Holes"))
    staple_finisher = "StapleFinisher" if big else "InnerFinisher"
    pairs.append(("Finisher", staple_finisher, "StapleOption", "CenterStaple"))
    pairs.append(("Finisher", staple_finisher, "OutputBin", "BookletTray"))
    for fold in ["HalfFold", "Stitch"]:
        pairs.append(("Finisher", "None", "Fold", fold))
        pairs.append(("Finisher", staple_finisher, "Fold", fold))
    pairs.append(("PunchUnit", "None", "PunchSet", "True"))
    pairs.append(("PunchUnit", "2_3Holes", "PunchOption", "4holes"))
    pairs.append(("PunchUnit", "2_4Holes", "PunchOption", "3holes"))
    if big:
        for fold in ["ZFold1", "ZFold2", "TriFold"]:
            pairs.append(("MultiFoldUnit", "None", "Fold", fold))
        pairs.append(("MultiFoldUnit", "None", "OutputBin", "FoldTray"))
        for protect_mode in ["CopyGuard", "PasswordCopy"]:
            pairs.append(("CopyGuardKit", "None", "CopyProtectOption", protect_mode))
    for method in ["Store", "StorePrint", "Wait", "ProofMode", "AuthPrint", "Secure"]:
        pairs.append(("HardDisk", "None", "OutputMethod", method))
    return installable, groups, pairs


def quote(text):
    return '"' + text + '"'


def page_size_options(lines, papers, tr):
    lines.append("*OpenUI *PageSize/%s: PickOne" % tr("Paper Size"))
    lines.append("*OrderDependency: 10 AnySetup *PageSize")
    lines.append("*DefaultPageSize: A4")
    for key, text, w, h in papers:
        lines.append('*PageSize %s/%s: "<</PageSize [%d %d] /ImagingBBox null>>setpagedevice"'
                     % (key, tr(text), w, h))
    lines.append("*CloseUI: *PageSize")
    lines.append("")
    lines.append("*OpenUI *PageRegion/%s: PickOne" % tr("Paper Size"))
    lines.append("*OrderDependency: 10 AnySetup *PageRegion")
    lines.append("*DefaultPageRegion: A4")
    for key, text, w, h in papers:
        lines.append('*PageRegion %s/%s: "<</PageSize [%d %d] /ImagingBBox null>>setpagedevice"'
                     % (key, tr(text), w, h))
    lines.append("*CloseUI: *PageRegion")
    lines.append("")
    lines.append("*DefaultImageableArea: A4")
    for key, text, w, h in papers:
        lines.append('*ImageableArea %s/%s: "%d %d %d %d"'
                     % (key, tr(text), MARGIN, MARGIN, w - MARGIN, h - MARGIN))
    lines.append("")
    lines.append("*DefaultPaperDimension: A4")
    for key, text, w, h in papers:
        lines.append('*PaperDimension %s/%s: "%d %d"' % (key, tr(text), w, h))
    lines.append("")


def custom_size(lines):
    lines.append("*HWMargins: %d %d %d %d" % (MARGIN, MARGIN, MARGIN, MARGIN))
    lines.append('*MaxMediaWidth: "%d"' % CUSTOM_WIDTH[1])
    lines.append('*MaxMediaHeight: "%d"' % CUSTOM_HEIGHT[1])
    lines.append("*NonUIOrderDependency: 10 AnySetup *CustomPageSize")
    lines.append('*CustomPageSize True: "pop pop pop <</PageSize [ 5 -2 roll ] '
                 '/ImagingBBox null>>setpagedevice"')
    lines.append("*End")
    lines.append("*ParamCustomPageSize Width: 1 points %d %d" % CUSTOM_WIDTH)
    lines.append("*ParamCustomPageSize Height: 2 points %d %d" % CUSTOM_HEIGHT)
    lines.append("*ParamCustomPageSize WidthOffset: 3 points 0 0")
    lines.append("*ParamCustomPageSize HeightOffset: 4 points 0 0")
    lines.append("*ParamCustomPageSize Orientation: 5 int 0 3")
    lines.append("")


def header(lines, model_name, pcfile, encoding, language, version):
    lines += [
        '*PPD-Adobe: "4.3"',
        "*% Orbita print driver, model description file.",
        '*FormatVersion: "4.3"',
        '*FileVersion: "%s"' % version,
        "*LanguageVersion: %s" % language,
        "*LanguageEncoding: %s" % encoding,
        '*PCFileName: "%s"' % pcfile,
        '*Manufacturer: "ORBITA"',
        '*Product: "(%s)"' % model_name,
        '*ModelName: "%s"' % model_name,
        '*ShortNickName: "%s"' % model_name,
        '*NickName: "%s PS"' % model_name,
        '*PSVersion: "(3010.000) 0"',
        '*LanguageLevel: "3"',
        "*ColorDevice: True",
        "*DefaultColorSpace: CMYK",
        "*FileSystem: False",
        '*Throughput: "%s"' % model_name.split()[1][:2],
        "*TTRasterizer: Type42",
        "*DefaultResolution: 600dpi",
        "",
    ]


def option_block(lines, keyword, text, kind, default, order, rows, tr, section="AnySetup"):
    lines.append("*OpenUI *%s/%s: %s" % (keyword, tr(text), kind))
    lines.append("*OrderDependency: %d %s *%s" % (order, section, keyword))
    lines.append("*Default%s: %s" % (keyword, default))
    for choice, ctext, code in rows:
        lines.append("*%s %s/%s: %s" % (keyword, choice, tr(ctext), quote(code)))
    lines.append("*CloseUI: *%s" % keyword)
    lines.append("")


def constraints(lines, pairs):
    seen = set()
    for o1, c1, o2, c2 in pairs:
        for row in ((o1, c1, o2, c2), (o2, c2, o1, c1)):
            if row not in seen:
                seen.add(row)
                lines.append("*UIConstraints: *%s %s *%s %s" % row)
    lines.append("")


FONTS = ["Courier", "Courier-Bold", "Courier-BoldOblique", "Courier-Oblique",
         "Helvetica", "Helvetica-Bold", "Helvetica-BoldOblique", "Helvetica-Oblique",
         "Times-Bold", "Times-BoldItalic", "Times-Italic", "Times-Roman", "Symbol"]


def fonts(lines):
    lines.append("*DefaultFont: Courier")
    for f in FONTS:
        charset = "Special" if f == "Symbol" else "Standard"
        lines.append('*Font %s: %s "(001.000)" %s ROM' % (f, charset, charset))
    lines.append("")


def model_ppd(short):
    model_name = "Orbita " + short
    installable, groups, pairs = model(short)
    tr = lambda t: t
    lines = []
    header(lines, model_name, "OR%sK3.PPD" % short[:2], "ISOLatin1", "English", "1.0.0")
    lines.append("*OpenGroup: InstallableOptions/Installable Options")
    for keyword, text, default, items in installable:
        option_block(lines, keyword, text, "PickOne", default, 5,
                     [(c, t, "%% %s %s" % (keyword, c)) for c, t in items], tr, "Prolog")
    lines.append("*CloseGroup: InstallableOptions")
    lines.append("")
    page_size_options(lines, PAPERS, tr)
    custom_size(lines)
    for gname, gtext, options in groups:
        lines.append("*OpenGroup: %s/%s" % (gname, gtext))
        for keyword, text, kind, default, order, rows in options:
            option_block(lines, keyword, text, kind, default, order, rows, tr)
        lines.append("*CloseGroup: %s" % gname)
        lines.append("")
    constraints(lines, pairs)
    fonts(lines)
    lines.append("*% End of " + model_name)
    return ("\n".join(lines) + "\n").encode("latin-1")


# Small PPDs whose display texts need the PPD's own encoding: Japanese in Shift-JIS and
# accented Latin-1. Same manufacturer and model name, so the model check accepts them.
JAPANESE = {
    "Paper Size": "用紙サイズ", "A4": "Ａ４", "A3": "Ａ３", "B4 (JIS)": "Ｂ４（ＪＩＳ）",
    "Letter": "レター", "Postcard": "はがき",
    "Paper Source": "給紙トレイ", "Auto Select": "自動選択", "Tray 1": "トレイ１",
    "Tray 2": "トレイ２", "Bypass Tray": "手差しトレイ",
    "Paper Type": "用紙種類", "Plain": "普通紙", "Thick 1": "厚紙１", "User Type 1": "ユーザー設定１",
    "Print Type": "印刷方法", "1-Sided": "片面", "2-Sided": "両面", "Booklet": "製本",
    "Installable Options": "オプション", "Finisher": "フィニッシャー", "Not Installed": "なし",
    "Booklet Finisher": "中綴じフィニッシャー", "Staple": "ホチキス", "Off": "しない", "On": "する",
    "General": "基本", "Finishing": "仕上げ",
}
FRENCH = {
    "Paper Size": "Format du papier", "A4": "A4", "A3": "A3", "B4 (JIS)": "B4 (JIS)",
    "Letter": "Lettre US", "Postcard": "Carte postale",
    "Paper Source": "Bac d'alimentation", "Auto Select": "Sélection automatique",
    "Tray 1": "Bac 1", "Tray 2": "Bac 2", "Bypass Tray": "Introduction manuelle",
    "Paper Type": "Type de papier", "Plain": "Papier ordinaire", "Thick 1": "Papier épais 1",
    "User Type 1": "Type utilisateur 1",
    "Print Type": "Mode d'impression", "1-Sided": "Recto", "2-Sided": "Recto verso",
    "Booklet": "Brochure",
    "Installable Options": "Options installables", "Finisher": "Module de finition",
    "Not Installed": "Non installé", "Booklet Finisher": "Module de finition brochure",
    "Staple": "Agrafage", "Off": "Désactivé", "On": "Activé",
    "General": "Général", "Finishing": "Finition",
}


def fixture_ppd(table, encoding, codec, language, pcfile):
    tr = lambda t: table.get(t, t)
    papers = [p for p in PAPERS if p[0] in ("A4", "A3", "B4", "Letter", "Postcard")]
    lines = []
    header(lines, "Orbita 71K-3", pcfile, encoding, language, "1.0.0")
    lines.append("*OpenGroup: InstallableOptions/%s" % tr("Installable Options"))
    option_block(lines, "Finisher", "Finisher", "PickOne", "None", 5,
                 [("None", "Not Installed", "% Finisher None"),
                  ("BookletFinisher", "Booklet Finisher", "% Finisher BookletFinisher")],
                 tr, "Prolog")
    lines.append("*CloseGroup: InstallableOptions")
    lines.append("")
    page_size_options(lines, papers, tr)
    lines.append("*OpenGroup: General/%s" % tr("General"))
    option_block(lines, "ZTInputSlot", "Paper Source", "PickOne", "Auto", 21,
                 [("Auto", "Auto Select", "% ZTInputSlot Auto"),
                  ("Tray1", "Tray 1", "% ZTInputSlot Tray1"),
                  ("Tray2", "Tray 2", "% ZTInputSlot Tray2"),
                  ("ManualFeed", "Bypass Tray", "% ZTInputSlot ManualFeed")], tr)
    option_block(lines, "MediaType", "Paper Type", "PickOne", "Plain", 22,
                 [("Plain", "Plain", "% MediaType Plain"),
                  ("Thick1", "Thick 1", "% MediaType Thick1"),
                  ("CustomMedia1", "User Type 1", "% MediaType CustomMedia1")], tr)
    lines.append("*CloseGroup: General")
    lines.append("")
    lines.append("*OpenGroup: Finishing/%s" % tr("Finishing"))
    option_block(lines, "ZTDuplex", "Print Type", "PickOne", "Single", 30,
                 [("Single", "1-Sided", "<</Duplex false>>setpagedevice"),
                  ("Double", "2-Sided", "<</Duplex true /Tumble false>>setpagedevice"),
                  ("Booklet", "Booklet", "<</Duplex true /Tumble false>>setpagedevice")], tr)
    option_block(lines, "StapleSet", "Staple", "Boolean", "False", 36,
                 [("False", "Off", "% StapleSet False"), ("True", "On", "% StapleSet True")], tr)
    lines.append("*CloseGroup: Finishing")
    lines.append("")
    constraints(lines, [("Finisher", "None", "StapleSet", "True"),
                        ("PageSize", "Postcard", "ZTDuplex", "Double"),
                        ("PageSize", "Postcard", "ZTDuplex", "Booklet")])
    fonts(lines)
    lines.append("*% End of fixture")
    return ("\n".join(lines) + "\n").encode(codec)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)
    print("wrote", os.path.relpath(path, DRIVER))


def main():
    for short in ("71K-3", "74K-3"):
        write(os.path.join(MODEL_DIR, "Orbita %s.ppd" % short), model_ppd(short))
    write(os.path.join(TEST_DIR, "orbita-sjis.ppd"),
          fixture_ppd(JAPANESE, "JIS83-RKSJ", "shift_jis", "Japanese", "OR71KJ.PPD"))
    write(os.path.join(TEST_DIR, "orbita-latin1.ppd"),
          fixture_ppd(FRENCH, "ISOLatin1", "latin-1", "French", "OR71KF.PPD"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
