#!/usr/bin/env python3
"""Writes the web page's windows from the Qt window descriptions (ui/Unit4.ui,
ui/Unit1.ui), read by tools/ui_reader.py as the Windows program's are, so that
every position, size, text, hint and tab order is written once. Run by the
build:

    gen_web_layout.py --template index.html.in --out index.html \\
        --site-name NAME --version VERSION Unit4.ui Unit1.ui

The template's @MAIN_WINDOW@, @ABOUT_WINDOW@, @TITLE@ and @VERSION@ are
replaced; the script (web/app.js) fills in what comes from the core at run
time (the unit lists and the About window's texts).
"""

import argparse
from html import escape

from ui_reader import bool_prop, font_of, geometry, read_form, string_prop


def attr(text):
    return escape(text, quote=True)


def box(geo, font=None):
    left, top, width, height = geo
    style = f"left:{left}px;top:{top}px;width:{width}px;height:{height}px"
    if font is not None:
        size, bold, underline = font
        style += f";font-size:{size}px;font-weight:{'bold' if bold else 'normal'}"
        if underline:
            style += ";text-decoration:underline"
    return style


def control(form, element, cls, name):
    geo = geometry(element)
    font = font_of(form, element, cls)
    accessible = string_prop(element, "accessibleName")
    described = string_prop(element, "accessibleDescription")
    hint = string_prop(element, "toolTip")
    enabled = bool_prop(element, "enabled", True)
    label = f' aria-label="{attr(accessible)}"' if accessible else ""
    hint_attr = f' data-hint="{attr(hint)}"' if hint else ""
    if cls == "QLabel":
        return (f'<span class="label" id="{name}" style="{box(geo, font)}">'
                f'{escape(string_prop(element, "text") or "")}</span>')
    if cls == "QLineEdit":
        return (f'<input type="text" class="edit" id="{name}" name="{name}"{label}{hint_attr}'
                f' autocomplete="off" spellcheck="false" style="{box(geo, font)}"'
                f'{"" if enabled else " disabled"}>')
    if cls in ("TUnitComboBox", "QComboBox"):
        # An editable selector: its text part, and a list that opens from the
        # arrow beside it (or Alt+Down in the text).
        return (f'<span class="combo" style="{box(geo, font)}">'
                f'<input type="text" class="combo-text" id="{name}" name="{name}" role="combobox"'
                f' aria-autocomplete="inline" aria-expanded="false"{label}{hint_attr}'
                f' autocomplete="off" spellcheck="false">'
                f'<select class="combo-list" id="{name}-list" tabindex="-1"'
                f' aria-label="{attr((accessible or name) + ": список")}"></select></span>')
    if cls == "QPushButton":
        described_by, description = "", ""
        if described:
            described_by = f' aria-describedby="{name}-description"'
            description = f'<span hidden id="{name}-description">{escape(described)}</span>'
        return (f'<button type="button" class="button" id="{name}" style="{box(geo, font)}"'
                f'{described_by}>{escape(string_prop(element, "text") or "")}</button>'
                f'{description}')
    raise ValueError(f"no web control for {cls} {name}")


def main_window(form):
    """The tab strip, then each tab sheet with its focusable controls in their
    tab order (the keyboard follows the page's order) and then its labels."""
    page_control = form.top.find("widget")
    pc_geo = geometry(page_control)
    sheets = []
    controls = {}
    for element, cls, name, page in form.walk():
        if cls == "QTabWidget":
            continue
        if page == -1:
            sheets.append((name, string_prop(element, "title", attribute=True)))
            controls[len(sheets) - 1] = []
        else:
            controls[page].append((element, cls, name))
    order = form.tab_order
    tabs, panels = [], []
    for index, (name, title) in enumerate(sheets):
        first = index == 0
        tabs.append(
            f'<button type="button" role="tab" class="tab" id="{name}-tab" aria-controls="{name}"'
            f' aria-selected="{"true" if first else "false"}" tabindex="{0 if first else -1}">'
            f'{escape(title)}</button>')
        focusable = sorted((c for c in controls[index] if c[2] in order),
                           key=lambda c: order.index(c[2]))
        labels = [c for c in controls[index] if c[2] not in order]
        body = "\n".join("      " + control(form, *c) for c in focusable + labels)
        panels.append(
            f'    <div class="sheet" role="tabpanel" id="{name}" aria-labelledby="{name}-tab"'
            f'{"" if first else " hidden"}>\n{body}\n    </div>')
    width, height = form.size()
    return (f'<div class="form" id="{form.name}" style="width:{width}px;height:{height}px"'
            f' data-caption="{attr(form.caption() or "")}">\n'
            f'  <div class="page-control" id="{page_control.get("name")}" style="{box(pc_geo)}">\n'
            f'    <div class="tab-strip" role="tablist">{"".join(tabs)}</div>\n'
            + "\n".join(panels) + "\n  </div>\n</div>")


def about_window(form, site_name):
    width, height = form.size()
    rows = []
    # Its labels share their names with the main window's: each id carries the
    # window's name.
    for element, cls, label, _page in form.walk():
        name = f"{form.name}-{label}"
        geo = geometry(element)
        font = font_of(form, element, cls)
        if label == "Label4":
            # The link to the maker's site: the page's script takes its text
            # and address from the core, by the site's name.
            rows.append(f'<a class="label link" id="{name}" data-site="{attr(site_name)}"'
                        f' target="_blank" rel="noopener" style="{box(geo, font)}"></a>')
        else:
            rows.append(f'<span class="label" id="{name}" style="{box(geo, font)}"></span>')
    body = "\n".join("    " + r for r in rows)
    return (f'<div class="form about-client" id="{form.name}" style="width:{width}px;'
            f'height:{height}px">\n{body}\n  </div>')


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--template", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--site-name", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("main_ui")
    parser.add_argument("about_ui")
    args = parser.parse_args()
    main_form = read_form(args.main_ui)
    about_form = read_form(args.about_ui)
    with open(args.template, encoding="utf-8") as f:
        text = f.read()
    text = (text.replace("@MAIN_WINDOW@", main_window(main_form))
            .replace("@ABOUT_WINDOW@", about_window(about_form, args.site_name))
            .replace("@TITLE@", escape(main_form.caption() or ""))
            .replace("@VERSION@", escape(args.version)))
    try:
        with open(args.out, encoding="utf-8") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(args.out, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
