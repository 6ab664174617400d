#!/usr/bin/env python3
"""Writes the property lists of the sample driver tree:

    etc/cups/queues.plist                                   the simulated host's print queues
    Library/Printers/ORBITA/71K-3/Plist/PDECustomize.plist   the dialog customisation
    Library/Printers/ORBITA/71K-3/Plist/PDEDriverSettings.plist  sections "Models" and "SNMP"

PDEDriverSettings.plist is merged: sections this script does not own (the cipher material)
are kept as they are in the file. Run it after changing a table and commit its output:

    python3 driver/tools/make_plists.py [--plugin NAME] [--root DIR]

--plugin names the plug-in whose section PDECustomize.plist holds (default OrbitaPDE); --root
writes into another driver tree. To add a plug-in's section to a tree that has one already, use
`ztpde driver add-plugin` instead: this script rewrites PDECustomize.plist whole.
"""

import argparse
import os
import plistlib
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DRIVER = os.path.dirname(HERE)
PLIST_SUBDIR = "Library/Printers/ORBITA/71K-3/Plist"

PLUGIN_NAME = "OrbitaPDE"
MODELS = ["Orbita 71K-3", "Orbita 74K-3"]


def write(path, value, sort_keys=False):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    data = plistlib.dumps(value, fmt=plistlib.FMT_XML, sort_keys=sort_keys)
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)
    print("wrote", path)


# ---------------------------------------------------------------------------------------------
# Print queues of the simulated host. Loopback addresses only: the sample tree never reaches a
# real printer. The first queue is the default one.

QUEUES = {
    "Queues": [
        {"Name": "Orbita_71K_3", "DeviceURI": "lpd://127.0.0.1/Orbita_71K_3",
         "PPD": "/etc/cups/ppd/Orbita_71K_3.ppd"},
        {"Name": "Orbita_74K_3", "DeviceURI": "socket://127.0.0.1:9100",
         "PPD": "/etc/cups/ppd/Orbita_74K_3.ppd"},
    ]
}


# ---------------------------------------------------------------------------------------------
# Driver settings: per-model encryption parameters and the device link's defaults.

DRIVER_MODELS = [
    {"ModelName": "Orbita 71K-3", "EncryptKeyID": 3, "EncryptModelID": 7},
    {"ModelName": "Orbita 74K-3", "EncryptKeyID": 4, "EncryptModelID": 7},
]
DRIVER_SNMP = {"DefaultCommunity": "public"}


def driver_settings(path):
    settings = {}
    if os.path.exists(path):
        with open(path, "rb") as f:
            settings = plistlib.load(f)
    if "Models" not in settings:
        settings["Models"] = DRIVER_MODELS
    settings["SNMP"] = dict(DRIVER_SNMP, **settings.get("SNMP", {}))
    # The key tables must be the printer's own, so they are never made up here.
    if "Cipher" not in settings:
        print("warning: %s has no \"Cipher\" section; secret values cannot be stored until "
              "the printer's key tables are added" % os.path.relpath(path, DRIVER), file=sys.stderr)
    return settings


# ---------------------------------------------------------------------------------------------
# The customisation file.

def text(kind, max_length=None, min_length=None, max_pages=None, permitted=None):
    info = {"TextType": kind}
    if min_length is not None:
        info["MinLength"] = min_length
    if max_length is not None:
        info["MaxLength"] = max_length
    if max_pages is not None:
        info["MaxPageCount"] = max_pages
    if permitted:
        info["Permitted"] = permitted
    return {"TextInfo": info}


def panel_section():
    # One dictionary per pane group key; the detail entries are keyed by ticket key.
    return {
        "Enable": True,
        "PaperViewDefault": True,
        "PaperViewFixed": False,
        "ShowViewTypeSelect": True,
        "Main": {"DialogType": "1M"},
        "Basic": {
            "DialogType": "1M",
            "ZTInputSlot": {"Enable": True},
            "Collate": {"Enable": True},
        },
        "Layout": {
            "DialogType": "1M",
            "Combination": {"Enable": True},
            "ZTBorderLine": {"Enable": True, "Default": False},
            "InsertPages": text("pagenum", max_length=255, max_pages=30),
            "ChapterPages": text("chapter", max_length=255, max_pages=30),
        },
        "Finishing": {
            "DialogType": "1M",
            "Binding": {"Default": "LeftBinding"},
            "PunchSet": {"Default": False},
            "StapleSet": {"Default": False},
        },
        "Quality": {
            "DialogType": "1M",
            "SelectColor": {"Default": "Color"},
            "OriginalImageType": {"Default": "Document"},
        },
        "Security": {
            "DialogType": "1M",
            "SecurePrintID": text("alnum", max_length=8),
            "SecurePrintPassword": dict(text("digit", min_length=4, max_length=8),
                                        MinValue=0, MaxValue=99999999),
            "BoxNumber": dict(text("digit", min_length=1, max_length=9),
                              MinValue=1, MaxValue=999999999),
            "BoxName": text("default", max_length=20),
            "AuthUserName": text("default", max_length=64),
            "PrintPages": text("pagenum", max_length=255, max_pages=30),
        },
        # The custom paper size sub-window: its limits are the "CustomPaper" entry's.
        "CustomPaper": {
            "DialogType": "1M",
            "CustomPaperWidth": dict(text("digit", min_length=1, max_length=4),
                                     MinValue=int(CUSTOM_PAPER["CustomPaper"]["MinWidth"]),
                                     MaxValue=int(CUSTOM_PAPER["CustomPaper"]["MaxWidth"])),
            "CustomPaperHeight": dict(text("digit", min_length=1, max_length=4),
                                      MinValue=int(CUSTOM_PAPER["CustomPaper"]["MinHeight"]),
                                      MaxValue=int(CUSTOM_PAPER["CustomPaper"]["MaxHeight"])),
        },
        "Authentication": {
            "DialogType": "1M",
            "AuthUserName": text("default", max_length=64),
            "AuthPassword": text("ascii", max_length=64),
        },
        "AccountTrack": {
            "DialogType": "1M",
            "SectionName": text("default", max_length=8),
            "SectionPassword": text("graph", max_length=8),
        },
        "CopySecurity": {
            "DialogType": "1M",
            "CopyProtectPassword": text("digit", min_length=4, max_length=8),
        },
        "Stamp": {
            "DialogType": "1M",
            "WaterMarkEnable": {"Default": False},
            "WaterMarkText": text("default", max_length=32),
            "FormEnable": {"Default": False},
        },
        "TrayList": {"DialogType": "1M"},
    }


# The administrator's read community and own cipher key are secrets too: both are stored in the
# administrator preferences in the encoded form of secret keys.
ENCRYPT_TARGET_KEYS = ["SecurePrintPassword", "AuthPassword", "SectionPassword",
                       "CopyProtectPassword", "AcquireCommunity", "CustomAESKeyInfo"]

# Custom paper: the first entry whose limits hold names the size ("SupportPageSize"); the
# PPD's own custom-size range is 100-864 points wide and 148-3600 points long.
CUSTOM_PAPER = {
    "option": ["CustomPaper", "LongPaper"],
    "CustomPaper": {"MinWidth": "100", "MaxWidth": "864", "MinHeight": "148",
                    "MaxHeight": "1296", "Priority": "1"},
    "LongPaper": {"MinWidth": "210", "MaxWidth": "864", "MinHeight": "1296",
                  "MaxHeight": "3600", "Priority": "2"},
}

TIMEOUT = {
    "Bonjour": {"MilliSecond": 3000},
    "SNMP": {"MilliSecond": 1000, "Count": 2},
    "WakeOnLan": {"MilliSecond": 1000, "Count": 10},
    "Sleep2": {"MilliSecond": 500, "Count": 20},
}

MODEL_FUNCTION = {
    # The 74K-3's deep sleep must be released over SNMP before the device is queried.
    "SleepMode": {"Orbita 71K-3": "Sleep1", "Orbita 74K-3": "Sleep2"},
}

# Standard MIB objects the option rules read (Printer MIB, Finisher MIB, Host Resources).
PRT_INPUT_TYPE = "1.3.6.1.2.1.43.8.2.1.2.1.%d"        # prtInputType.1.n (integer)
PRT_INPUT_NAME = "1.3.6.1.2.1.43.8.2.1.13.1.%d"       # prtInputName.1.n (string)
FIN_DEVICE_TYPE = "1.3.6.1.2.1.43.30.1.1.2.1.%d"      # finDeviceType.1.n (integer)
FIN_DEVICE_DESCR = "1.3.6.1.2.1.43.30.1.1.8.1.%d"     # finDeviceDescription.1.n (string)
HR_DEVICE_DESCR = "1.3.6.1.2.1.25.3.2.1.3.1"         # hrDeviceDescr.1 (string)
HR_DEVICE_TYPE = "1.3.6.1.2.1.25.3.2.1.2.%d"          # hrDeviceType.n (object id)
HR_DISK_STORAGE = "1.3.6.1.2.1.25.3.1.6"              # hrDeviceDiskStorage
HR_PRINTER_STATUS = "1.3.6.1.2.1.25.3.5.1.1.1"        # hrPrinterStatus.1 (integer)
CONSOLE_TEXT = "1.3.6.1.2.1.43.16.5.1.2.1.1"          # prtConsoleDisplayBufferText.1.1
IF_PHYS_ADDRESS = "1.3.6.1.2.1.2.2.1.6.%d"            # ifPhysAddress.n (6 octets)
# Settings no standard MIB carries live under the documentation enterprise number.
PRIVATE = "1.3.6.1.4.1.32473.71.%s"

SHEET_FEED_REMOVABLE = 3    # prtInputType sheetFeedAutoRemovableTray
STITCHER, FOLDER, PUNCHER = 3, 4, 8


def cond(entry, operation, value, value_type=None):
    c = {"OID_Entry": entry, "Operation": operation, "Value": value}
    if value_type:
        c["ValueType"] = value_type
    return c


def item(name, conditions, expression):
    return {"Name": name, "Conditions": conditions, "Conditions2nd": expression}


def installed_or_none(oids, conditions, installed="Installed"):
    # "None" is the negation of the same test, so an unreachable value never reads as fitted.
    return {
        "Enable": True,
        "OID": oids,
        "item": [
            item(installed, conditions, ["0", "IDENT_NONE"]),
            item("None", conditions, ["0", "IDENT_NOT", "IDENT_NONE"]),
        ],
    }


def mib_rules():
    punch_conditions = [cond(0, "IDENT_EQU", PUNCHER),
                        cond(1, "IDENT_EQU", "2/3 Holes", "STRING"),
                        cond(1, "IDENT_EQU", "2/4 Holes", "STRING")]
    return {
        # Two removable trays at inputs 3 and 4 make the paper feed unit (71K-3).
        "PaperFeedUnit": {
            "Enable": True,
            "OID": [PRT_INPUT_TYPE % 3, PRT_INPUT_TYPE % 4],
            "item": [
                item("TwoTrays",
                     [cond(0, "IDENT_EQU", SHEET_FEED_REMOVABLE),
                      cond(1, "IDENT_EQU", SHEET_FEED_REMOVABLE)],
                     ["0", "1", "IDENT_AND"]),
                item("None",
                     [cond(0, "IDENT_EQU", SHEET_FEED_REMOVABLE),
                      cond(1, "IDENT_EQU", SHEET_FEED_REMOVABLE)],
                     ["0", "1", "IDENT_AND", "IDENT_NOT"]),
            ],
        },
        "LCTUnit": installed_or_none([PRT_INPUT_NAME % 5],
                                     [cond(0, "IDENT_EQU", "LCT", "STRING")]),
        # A stitcher and a folder make the booklet finisher; a stitcher alone is the inner
        # finisher on the 71K-3 and the staple finisher on the 74K-3, told apart by the
        # device description.
        "Finisher": {
            "Enable": True,
            "OID": [FIN_DEVICE_TYPE % 1, FIN_DEVICE_TYPE % 2, HR_DEVICE_DESCR],
            "item": [
                item("BookletFinisher",
                     [cond(0, "IDENT_EQU", STITCHER), cond(1, "IDENT_EQU", FOLDER)],
                     ["0", "1", "IDENT_AND"]),
                item("InnerFinisher",
                     [cond(0, "IDENT_EQU", STITCHER),
                      cond(2, "IDENT_EQU", "Orbita 71K-3", "STRING")],
                     ["0", "1", "IDENT_AND"]),
                item("StapleFinisher",
                     [cond(0, "IDENT_EQU", STITCHER),
                      cond(2, "IDENT_EQU", "Orbita 74K-3", "STRING")],
                     ["0", "1", "IDENT_AND"]),
                item("None", [cond(0, "IDENT_EQU", STITCHER)], ["0", "IDENT_NOT"]),
            ],
        },
        "PunchUnit": {
            "Enable": True,
            "OID": [FIN_DEVICE_TYPE % 3, FIN_DEVICE_DESCR % 3],
            "item": [
                item("2_3Holes", punch_conditions, ["0", "1", "IDENT_AND"]),
                item("2_4Holes", punch_conditions, ["0", "2", "IDENT_AND"]),
                item("None", punch_conditions, ["0", "IDENT_NOT"]),
            ],
        },
        "MultiFoldUnit": installed_or_none([FIN_DEVICE_TYPE % 4],
                                           [cond(0, "IDENT_EQU", FOLDER)]),
        "HardDisk": installed_or_none([HR_DEVICE_TYPE % 2],
                                      [cond(0, "IDENT_EQU", HR_DISK_STORAGE, "OID")]),
        # The copy-guard kit does not report itself; the user sets it in the PPD.
        "CopyGuardKit": {"Enable": False},
        "SleepMode": {
            "Enable": True,
            "OID": [HR_PRINTER_STATUS, CONSOLE_TEXT],
            "item": [
                {"Value": 5},                                    # warmup: still waking
                {"ValueType": "STRING", "Value": "Sleep Mode"},
            ],
        },
        "WoLSetting": {
            "Enable": True,
            "OID": [PRIVATE % "1.1.0"],
            "item": [
                item("true", [cond(0, "IDENT_EQU", 1)], ["0"]),
                item("false", [cond(0, "IDENT_NEQU", 1)], ["0"]),
            ],
        },
        "MacAddress": {"Enable": True, "OID": [IF_PHYS_ADDRESS % 1, IF_PHYS_ADDRESS % 2]},
    }


def picture_rules():
    # Layers under Pict/dv/, bottom first. The punch unit hangs off the finisher, so it is
    # not drawn without one.
    without_finisher = [{"CST_Key": "Finisher", "CST_Value": "None"}]
    return {
        "Entry": ["Body", "PaperFeedUnit", "LCTUnit", "Finisher", "PunchUnit",
                  "MultiFoldUnit", "OutputTray"],
        "Body": {"Body": ["body.png"]},
        "PaperFeedUnit": {"TwoTrays": ["paper_feed_unit.png"]},
        "LCTUnit": {"Installed": ["lct.png"]},
        "Finisher": {
            "InnerFinisher": ["finisher_inner.png"],
            "StapleFinisher": ["finisher_staple.png"],
            "BookletFinisher": ["finisher_booklet.png"],
        },
        "PunchUnit": {
            "2_3Holes": [without_finisher, "punch_unit.png"],
            "2_4Holes": [without_finisher, "punch_unit.png"],
        },
        "MultiFoldUnit": {"Installed": ["fold_unit.png"]},
        "OutputTray": {
            "_Key": "OutputBin",
            "InnerTray": ["out_inner.png"],
            "ShiftTray": ["out_shift.png"],
            "ProofTray": ["out_proof.png"],
            "BookletTray": ["out_booklet.png"],
            "FoldTray": ["out_fold.png"],
        },
    }


def printer_info():
    return {
        "ModelCheck": True,
        "DispDeviceInfo": True,
        "Version": {"DialogType": "1M", "Pict": "logo.png"},
        "AcquireInfoSetting": {
            "DialogType": "1M",
            "AcquireDeviceURL": {"Enable": True},
            "AcquireDeviceIP": {"Enable": True},
            "AcquireCommunity": text("graph", max_length=32),
        },
        "WakeOnLan": {
            "DialogType": "1M",
            "WoLEnable": {"Enable": True, "Default": False},
            "DestMacAddr": text("xdigit", max_length=17, permitted=[58, 45]),
            "AcquireMacAddr": {"Enable": True},
        },
        "Wait": {"Cancel": {"Enable": True}},
        "Main": picture_rules(),
        "MIB": mib_rules(),
    }


def customisation(plugin=PLUGIN_NAME):
    return {
        plugin: panel_section(),
        "EncryptTargetKeys": ENCRYPT_TARGET_KEYS,
        "CustomPaper": CUSTOM_PAPER,
        "Timeout": TIMEOUT,
        "ModelFunction": MODEL_FUNCTION,
        "PrinterInfo": printer_info(),
    }


def main():
    parser = argparse.ArgumentParser(description="Writes the property lists of a driver tree.")
    parser.add_argument("--plugin", default=PLUGIN_NAME, help="the plug-in's name (its panel's CMPluginName)")
    parser.add_argument("--root", default=DRIVER, help="the driver tree (default: the sample tree)")
    args = parser.parse_args()
    plist_dir = os.path.join(args.root, PLIST_SUBDIR)
    write(os.path.join(args.root, "etc/cups/queues.plist"), QUEUES)
    write(os.path.join(plist_dir, "PDECustomize.plist"), customisation(args.plugin))
    settings_path = os.path.join(plist_dir, "PDEDriverSettings.plist")
    write(settings_path, driver_settings(settings_path))
    return 0


if __name__ == "__main__":
    sys.exit(main())
