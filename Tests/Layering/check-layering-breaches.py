#!/usr/bin/env python3
"""The layering check fails on every way of speaking to the X server outside
platform/x11 and on every way of including a header of a library the file's
own target does not link: each breach is put into a scratch copy of
Sources/, and the check must name that file and line; a clean copy,
comments, casts to xcb's types, our own X... classes and their members, and
headers of linked libraries and of the system, however included, must pass.

  check-layering-breaches.py <check-layering> <layering map> <Sources folder>
"""
import os
import shutil
import subprocess
import sys
import tempfile

APP = os.path.join("Tarvo", "App", "OtherWindows.cpp")
DEMO = os.path.join("Tarvo", "Snow", "demo", "main.cpp")
CORE = os.path.join("core", "Clock.cpp")

BREACHES = [
    (APP, "#include <xcb/xcb.h>"),
    (APP, '#include "xcb/xproto.h"'),
    (APP, "#include <X11/Xlib.h>"),
    (APP, '#include "X11/Xutil.h"'),
    (APP, "#include <Xlib.h>"),
    (APP, "static void f(xcb_connection_t* c, xcb_window_t w) { xcb_map_window(c, w); }"),
    (APP, "static void f(Display* d, Window w) { XMapWindow(d, w); }"),
    (APP, "static void f(Display* d, Window w) { ::XMapWindow(d, w); }"),
    (APP, "static void f(Display* d) { (void)(:: XFlush(d)); }"),
    (DEMO, "static void f(xcb_connection_t* c) { xcb_flush (c); }"),
    (os.path.join("core", "Clock.h"), "#include <X11/Xatom.h>"),
    # A library above core, however its header is named.
    (CORE, '#include "Tarvo/App/AppModel.h"'),
    (CORE, "#include <Tarvo/App/AppModel.h>"),
    (CORE, "#  include <platform/layers/Layer.h>"),
    (os.path.join("core", "Clock.h"), "#include <Tarvo/Model/SettingsStore.h>"),
]

HARMLESS = [
    (APP, "// xcb_connect(nullptr) would open a connection of its own"),
    (APP, "/* XOpenDisplay(nullptr) too */"),
    (APP, 'static const char* text = "xcb_map_window(c, w)";'),
    (APP, "static unsigned f(unsigned long id) { return unsigned(xcb_window_t(id)); }"),
    (APP, "struct XCorner { explicit XCorner(int) {} }; static const XCorner corner = XCorner(1);"),
    (APP, "struct Ours { static int (*XThing)(); }; static int f() { return Ours::XThing(); }"),
    (CORE, "#include <core/Clock.h>"),
    (CORE, "#include <QString>"),
]


def run(check, layering_map, sources):
    result = subprocess.run([sys.executable, check, layering_map, sources], capture_output=True, text=True)
    return result.returncode, result.stdout + result.stderr


def main():
    check, layering_map, original = sys.argv[1:4]
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        sources = os.path.join(scratch, "Sources")
        shutil.copytree(original, sources)
        # The map names the targets' folders and files where CMake saw them;
        # the copy's are checked instead.
        scratch_map = os.path.join(scratch, "layering.tsv")
        with open(scratch_map, "w", encoding="utf-8") as out:
            out.write(open(layering_map, encoding="utf-8").read().replace(os.path.abspath(original), sources))
        layering_map = scratch_map
        code, output = run(check, layering_map, sources)
        if code != 0:
            failures.append(f"the clean copy fails:\n{output}")
        for cases, expect_failure in ((BREACHES, True), (HARMLESS, False)):
            for relative, line in cases:
                path = os.path.join(sources, relative)
                before = open(path, encoding="utf-8").read()
                number = before.count("\n") + 1
                with open(path, "a", encoding="utf-8") as out:
                    out.write(line + "\n")
                code, output = run(check, layering_map, sources)
                with open(path, "w", encoding="utf-8") as out:
                    out.write(before)
                named = f"{relative}:{number}:" in output
                if expect_failure and (code != 1 or not named):
                    failures.append(f"not caught in {relative}: {line}\n{output}")
                if not expect_failure and code != 0:
                    failures.append(f"taken for a breach in {relative}: {line}\n{output}")
    for failure in failures:
        print(failure)
    print(f"{len(BREACHES)} breaches and {len(HARMLESS)} harmless lines tried, {len(failures)} wrong")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
