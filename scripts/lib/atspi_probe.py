#!/usr/bin/python3
"""Reads the calculator's windows through the accessibility bus (AT-SPI), as a
screen reader does. Used by the checks on a real display.

  atspi_probe.py names                 every field and selector named after its
                                       label and quantity, each "Расчитать"
                                       button described
  atspi_probe.py field NAME            the first field of that name: its text and
                                       its caret offset, tab-separated
  atspi_probe.py listen NAME TEXT      waits (10 s at most) for the field of that
                                       name to announce a change to TEXT; prints
                                       "ready" once listening
  atspi_probe.py announced TEXT        waits (10 s at most) for a notification
                                       named TEXT to show, as screen readers hear
                                       it; prints "ready" once listening
  atspi_probe.py window NAME           whether a window of that name is showing
  atspi_probe.py extents NAME...       each showing label's name, x, y, width and
                                       height on the screen, tab-separated
  atspi_probe.py box-text              the texts of the showing labels of the
                                       showing boxes (alerts and dialogs but the
                                       About window), as JSON strings, one a line
"""
import json
import sys
import time

import pyatspi
from gi.repository import GLib

APPLICATION = "reactance"


def application():
    """The calculator on the bus; it registers a moment after its start."""
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline:
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == APPLICATION:
                return app
        time.sleep(0.1)
    sys.exit(f"{APPLICATION} is not on the accessibility bus")


def nodes(root):
    stack = [root]
    while stack:
        node = stack.pop()
        if node is None:
            continue
        yield node
        stack.extend(reversed(list(node)))


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def names():
    missing, fields, buttons = [], 0, 0
    for node in nodes(application()):
        role = node.getRole()
        if role == pyatspi.ROLE_COMBO_BOX or (
            role == pyatspi.ROLE_TEXT and node.parent.getRole() != pyatspi.ROLE_COMBO_BOX
        ):
            fields += 1
            # "C, ёмкость" for a field, "единица ёмкости" for a selector: its label
            # and its quantity, never the text it holds.
            named = node.name.startswith("единица ") if role == pyatspi.ROLE_COMBO_BOX else ", " in node.name
            if not named:
                missing.append(f"a {node.getRoleName()} named {node.name!r}")
        elif role == pyatspi.ROLE_PUSH_BUTTON and node.name == "Расчитать":
            buttons += 1
            if not node.description:
                missing.append("a button without a description")
    if missing or fields != 24 or buttons != 4:
        sys.exit(f"{fields} fields and selectors, {buttons} buttons; " + "; ".join(missing))
    print(f"{fields} fields and selectors named, {buttons} buttons described")


def find_field(name):
    for node in nodes(application()):
        if node.getRole() == pyatspi.ROLE_TEXT and node.name == name:
            return node
    sys.exit(f"no field named {name!r}")


def field(name):
    text = find_field(name).queryText()
    print(f"{text.getText(0, -1)}\t{text.caretOffset}")


def listen(name, expected):
    heard = []

    def on_change(event):
        try:
            if event.source.name == name:
                heard.append(event.type)
                if event.source.queryText().getText(0, -1) == expected:
                    pyatspi.Registry.stop()
        except Exception:  # a node gone while the event travelled
            pass

    pyatspi.Registry.registerEventListener(on_change, "object:text-changed")
    GLib.timeout_add(10000, lambda: pyatspi.Registry.stop())
    find_field(name)
    print("ready", flush=True)
    pyatspi.Registry.start()
    text = find_field(name).queryText().getText(0, -1)
    if text != expected or not heard:
        sys.exit(f"heard {heard}, the field reads {text!r}")
    print(f"heard {', '.join(sorted(set(heard)))}")


def announced(expected):
    heard = []

    def on_showing(event):
        try:
            if event.detail1 and event.source.getRole() == pyatspi.ROLE_NOTIFICATION:
                heard.append(event.source.name)
                if event.source.name == expected:
                    pyatspi.Registry.stop()
        except Exception:  # a node gone while the event travelled
            pass

    pyatspi.Registry.registerEventListener(on_showing, "object:state-changed:showing")
    GLib.timeout_add(10000, lambda: pyatspi.Registry.stop())
    application()
    print("ready", flush=True)
    pyatspi.Registry.start()
    if expected not in heard:
        sys.exit(f"heard {heard}")
    print(f"announced {expected}")


def window(name):
    app = application()
    for node in app:
        if node is not None and node.name == name and showing(node):
            return
    windows = [(node.getRoleName(), node.name, showing(node)) for node in app if node is not None]
    sys.exit(f"no showing window named {name!r} among {windows}")


def extents(wanted):
    found = {}
    for node in nodes(application()):
        if node.getRole() == pyatspi.ROLE_LABEL and node.name in wanted and showing(node):
            box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            found[node.name] = (box.x, box.y, box.width, box.height)
    for name in wanted:
        if name not in found:
            sys.exit(f"no showing label {name!r}")
        print(name, *found[name], sep="\t")


def box_text():
    app = application()
    for window in app:
        if window is None or not showing(window) or window.name == "О программе":
            continue
        if window.getRole() not in (pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG):
            continue
        for node in nodes(window):
            if node.getRole() == pyatspi.ROLE_LABEL and showing(node) and node.name:
                print(json.dumps(node.name, ensure_ascii=False))


if __name__ == "__main__":
    command, arguments = sys.argv[1], sys.argv[2:]
    {
        "names": names,
        "field": field,
        "listen": listen,
        "window": window,
        "announced": announced,
        "extents": extents,
        "box-text": box_text,
    }[
        command
    ](*([arguments] if command == "extents" else arguments))
