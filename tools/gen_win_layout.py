#!/usr/bin/env python3
"""Writes the Windows program's table of controls from the Qt window descriptions
(ui/Unit4.ui, ui/Unit1.ui), so that every position, size, text, hint and tab
order is written once. Run by the build:

    gen_win_layout.py OUTPUT Unit4.ui Unit1.ui
"""

import sys
import xml.etree.ElementTree as ET

KINDS = {
    "QTabWidget": "kPageControl",
    "QWidget": "kTabSheet",
    "QLabel": "kLabel",
    "QLineEdit": "kEdit",
    "TUnitComboBox": "kComboBox",
    "QComboBox": "kComboBox",
    "QPushButton": "kButton",
}



def wide(text):
    """A C++ wide string literal; everything outside printable ASCII as \\u escapes."""
    if text is None:
        return "nullptr"
    out = []
    for ch in text:
        code = ord(ch)
        if 0x20 <= code < 0x7F and ch not in '"\\':
            out.append(ch)
        else:
            out.append("\\u%04X" % code)
    return 'L"' + "".join(out) + '"'


def prop(widget, name):
    for p in widget.findall("property"):
        if p.get("name") == name:
            return p
    return None


def geometry(widget):
    rect = prop(widget, "geometry").find("rect")
    return [int(rect.find(k).text) for k in ("x", "y", "width", "height")]


def string_prop(widget, name, attribute=False):
    holder = None
    for p in widget.findall("attribute" if attribute else "property"):
        if p.get("name") == name:
            holder = p
    if holder is None:
        return None
    s = holder.find("string")
    return (s.text or "") if s is not None else None


def bool_prop(widget, name, default):
    p = prop(widget, name)
    if p is None or p.find("bool") is None:
        return default
    return p.find("bool").text == "true"


def number_prop(widget, name):
    p = prop(widget, name)
    return int(p.find("number").text) if p is not None else None


def window_font(top):
    """The window's character height in pixels at 96 dpi and whether it is bold,
    as the description gives them."""
    f = prop(top, "font")
    bold = f is not None and f.find("font/bold") is not None and f.find("font/bold").text == "true"
    return number_prop(top, "pixelHeight"), bold


def font_of(top, widget, cls):
    form = top.get("name")
    window_height, window_bold = window_font(top)
    if cls == "QLabel":
        # A label's own height, else the label height of its window.
        height = number_prop(widget, "pixelHeight") or number_prop(top, "labelPixelHeight")
    else:
        height = window_height
    bold, underline = window_bold, False
    f = prop(widget, "font")
    if f is not None:
        font = f.find("font")
        if font.find("bold") is not None:
            bold = font.find("bold").text == "true"
        if font.find("underline") is not None:
            underline = font.find("underline").text == "true"
    elif cls == "QLabel" and form == "TForm1":
        bold = True
    return height, bold, underline


def form_table(path):
    root = ET.parse(path).getroot()
    top = root.find("widget")
    form = top.get("name")
    tab_order = [t.text for t in root.findall("tabstops/tabstop")]
    rows = []

    def walk(widget, page):
        for child in widget.findall("widget"):
            cls = child.get("class")
            kind = KINDS[cls]
            name = child.get("name")
            if kind == "kTabSheet":
                page_index = sum(1 for r in rows if r["kind"] == "kTabSheet")
                rows.append(dict(kind=kind, name=name, page=-1, geo=[0, 0, 0, 0],
                                 text=string_prop(child, "title", attribute=True), hint=None,
                                 enabled=True, font=font_of(top, child, cls), order=-1))
                walk(child, page_index)
                continue
            text = string_prop(child, "text")
            rows.append(dict(kind=kind, name=name, page=page, geo=geometry(child), text=text,
                             hint=string_prop(child, "toolTip"),
                             enabled=bool_prop(child, "enabled", True),
                             font=font_of(top, child, cls),
                             order=tab_order.index(name) if name in tab_order else -1))
            walk(child, page)

    walk(top, -1)
    window_height, window_bold = window_font(top)
    return dict(name=form, size=geometry(top)[2:], caption=string_prop(top, "windowTitle"),
                font=(window_height, window_bold), rows=rows)


def emit(form):
    lines = [f"inline constexpr TControlLayout k{form['name']}Controls[] = {{"]
    for r in form["rows"]:
        height, bold, underline = r["font"]
        g = r["geo"]
        lines.append(
            f"    {{TControlKind::{r['kind']}, \"{r['name']}\", {r['page']}, "
            f"{{{g[0]}, {g[1]}, {g[2]}, {g[3]}}}, {wide(r['text'])}, {wide(r['hint'])}, "
            f"{'true' if r['enabled'] else 'false'}, "
            f"{{{height}, {'true' if bold else 'false'}, {'true' if underline else 'false'}}}, "
            f"{r['order']}}},")
    lines.append("};")
    height, bold = form["font"]
    lines.append(
        f"inline constexpr TFormLayout k{form['name']}Layout = {{\"{form['name']}\", "
        f"{form['size'][0]}, {form['size'][1]}, {wide(form['caption'])}, "
        f"{{{height}, {'true' if bold else 'false'}, false}}, k{form['name']}Controls}};")
    return "\n".join(lines)


def main():
    output, *inputs = sys.argv[1:]
    parts = ["// Written by tools/gen_win_layout.py from the window descriptions; do not edit.",
             "// clang-format off"]
    parts += [emit(form_table(path)) for path in inputs]
    parts.append("// clang-format on")
    text = "\n".join(parts) + "\n"
    try:
        with open(output, encoding="utf-8") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(output, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
