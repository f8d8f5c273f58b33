"""Reads the Qt window descriptions (ui/Unit4.ui, ui/Unit1.ui) for the writers
that lay out the other front-ends from them (tools/gen_win_layout.py for the
Windows program, tools/gen_web_layout.py for the web page), so that every
position, size, text, hint and tab order is read in one way.
"""

import xml.etree.ElementTree as ET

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


def font_of(form, widget, cls):
    """(pixel height, bold, underline) of a control of the window `form`."""
    top = form.top
    window_height, window_bold = form.window_font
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
    elif cls == "QLabel" and form.name == "TForm1":
        bold = True
    return height, bold, underline


class Form:
    """A window description: its top widget, name and tab order."""

    def __init__(self, path):
        self.root = ET.parse(path).getroot()
        self.top = self.root.find("widget")
        self.name = self.top.get("name")
        self.tab_order = [t.text for t in self.root.findall("tabstops/tabstop")]
        self.window_font = window_font(self.top)

    def size(self):
        return geometry(self.top)[2:]

    def caption(self):
        return string_prop(self.top, "windowTitle")

    def walk(self):
        """Every control in the description's order, each as (element, class,
        name, page): page is the index of the tab sheet that holds it, -1
        outside any; a tab sheet itself comes with page -1, before its controls."""
        pages = 0

        def visit(widget, page):
            nonlocal pages
            for child in widget.findall("widget"):
                cls = child.get("class")
                if cls == "QWidget":
                    index = pages
                    pages += 1
                    yield child, cls, child.get("name"), -1
                    yield from visit(child, index)
                else:
                    yield child, cls, child.get("name"), page
                    yield from visit(child, page)

        yield from visit(self.top, -1)


def read_form(path):
    return Form(path)
