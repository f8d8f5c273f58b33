#!/usr/bin/env python3
"""Writes the seed corpus: the worked examples and the reading and writing
examples, in the fuzz targets' input encodings (see fuzz_input.hpp)."""
import pathlib

here = pathlib.Path(__file__).resolve().parent


def encode(text):
    out = bytearray()
    for ch in text:
        cp = ord(ch)
        if cp < 0x80:
            out.append(cp)
        elif 0x400 <= cp < 0x47F:
            out.append(0x80 + cp - 0x400)
        else:
            units = ch.encode("utf-16-le", "surrogatepass")
            for i in range(0, len(units), 2):
                out += bytes([0xFF, units[i], units[i + 1]])
    return bytes(out)


def write(folder, name, data):
    path = here / "corpus" / folder
    path.mkdir(parents=True, exist_ok=True)
    (path / name).write_bytes(data)


readings = ["12,5", "  12,5  ", "+12,5", "-12,5", "1,5e2", "1e3", "1E3", "1e+3", "1e0003",
            ",5", "5,", ",", ",e5", "-,", "-0", "1e", "1e+", "1e-", "0e4999", "1e-4999",
            "1e-4940", "1e4932", "123456789012345678901234567890", "0,000000000000000000001",
            "", " ", "12.5", "1 000", "5 5", "- 5", "+-5", "--5", "5-", "+", "-", "e", "e5",
            "5e 3", "1e2,5", "1,2,3", "0x10", "INF", "NAN", "\t1", "1e4933", "2e4932", "1e4999",
            "1e5000", "1e05000", "0e5000", "1,79769313486232E308", "4,94065645841247E-324",
            "3,36210314311209E-4932", "1\u00a0000", "\ud800", "1\x00"]
for i, text in enumerate(readings):
    # "1" selects the separator ",", "0" the separator "."
    write("parse_number_text", f"read-{i:02d}", b"1" + encode(text))
    write("parse_number_text", f"read-{i:02d}-point", b"0" + encode(text.replace(",", ".")))

nF, pF, mkF = "нФ", "пФ", "мкФ"
Hz, MHz = "Гц", "МГц"
Ohm, kOhm, MOhm = "Ом", "кОм", "МОм"
pH, nH, mkH, mH, H = "пГн", "нГн", "мкГн", "мГн", "Гн"
# calculation, {field letter: text}; Edit fields are a..l, ComboBox fields A..L
examples = [
    (0, {"a": "100", "A": nF, "b": "50", "E": Hz, "I": Ohm}),
    (0, {"a": "100", "A": nF, "b": "50", "E": Hz, "I": kOhm}),
    (0, {"a": "100", "A": nF, "b": "50", "E": Hz, "I": MOhm}),
    (0, {"a": "100", "A": pF, "b": "1", "E": MHz, "I": Ohm}),
    (0, {"a": "", "A": nF, "b": "50", "E": Hz, "I": Ohm}),
    (0, {"a": "100", "A": nF, "b": "50", "E": "гц", "I": Ohm}),
    (1, {"c": "1000", "J": Ohm, "e": "50", "F": Hz, "B": pF}),
    (1, {"c": "1000", "J": Ohm, "e": "50", "F": Hz, "B": mkF}),
    (1, {"c": "0", "J": Ohm, "e": "50", "F": Hz, "B": pF}),
    (2, {"g": "10", "C": mH, "h": "50", "G": Hz, "K": Ohm}),
    (2, {"g": "10", "C": mH, "h": "50", "G": Hz, "K": kOhm}),
    (2, {"g": "100", "C": mkH, "h": "1", "G": MHz, "K": Ohm}),
    (2, {"g": "x", "C": H, "h": "50", "G": Hz, "K": Ohm}),
    (2, {"g": "", "C": H, "h": "50", "G": Hz, "K": kOhm}),
    (3, {"j": "100", "L": Ohm, "k": "50", "H": Hz, "D": pH}),
    (3, {"j": "100", "L": Ohm, "k": "50", "H": Hz, "D": nH}),
    (3, {"j": "100", "L": Ohm, "k": "0", "H": Hz, "D": H}),
    (3, {"j": "0", "L": Ohm, "k": "0", "H": Hz, "D": H}),
]
for i, (calc, fields) in enumerate(examples):
    for separator in ",.":
        lines = [f"{calc}{separator}".encode()]
        lines += [key.encode() + encode(text.replace(",", separator)) for key, text in fields.items()]
        name = f"example-{i:02d}" + ("" if separator == "," else "-point")
        write("calculations", name, b"\n".join(lines))
