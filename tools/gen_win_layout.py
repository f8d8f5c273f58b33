#!/usr/bin/env python3
"""Writes the Windows program's table of controls from the Qt window descriptions
(ui/Unit4.ui, ui/Unit1.ui), so that every position, size, text, hint and tab
order is written once. Run by the build:

    gen_win_layout.py OUTPUT Unit4.ui Unit1.ui
"""

import sys

from ui_reader import bool_prop, font_of, geometry, read_form, string_prop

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


def form_table(path):
    form = read_form(path)
    rows = []
    for child, cls, name, page in form.walk():
        kind = KINDS[cls]
        if kind == "kTabSheet":
            rows.append(dict(kind=kind, name=name, page=-1, geo=[0, 0, 0, 0],
                             text=string_prop(child, "title", attribute=True), hint=None,
                             enabled=True, font=font_of(form, child, cls), order=-1))
            continue
        rows.append(dict(kind=kind, name=name, page=page, geo=geometry(child),
                         text=string_prop(child, "text"), hint=string_prop(child, "toolTip"),
                         enabled=bool_prop(child, "enabled", True),
                         font=font_of(form, child, cls),
                         order=form.tab_order.index(name) if name in form.tab_order else -1))
    return dict(name=form.name, size=form.size(), caption=form.caption(), font=form.window_font,
                rows=rows)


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
