#!/usr/bin/python3
"""Timings of the web page in headless Chromium, for bench/web.sh:

    web_timing.py URL PROFILE_DIR

Time from navigation to the first calculation possible (the page's
"calculation-possible" mark), against the load of plain-same-size.html from
the same server, each the median of fresh visits with the cache off; and the
core's reading and writing per call against parseFloat and toPrecision(15).
"""

import shutil
import statistics
import sys
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

url, profile = sys.argv[1], sys.argv[2]
# The machine may be busy: fresh visits to the page and to the plain page take
# turns (each round in the other order), and the medians are compared.
ROUNDS = 11
# The core bench's reading inputs (bench/core_bench.cpp), under ".".
TEXTS = ["100", "50", "31830.9886183791", "1e-9", "0.000159154943091895",
         "1591549430.918953357688837", "1.602176634e-300", "6.02214076e+300"]


def browser():
    shutil.rmtree(profile, ignore_errors=True)
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", f"--user-data-dir={profile}"):
        options.add_argument(arg)
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.execute_cdp_cmd("Network.enable", {})
    driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
    return driver


def visit(page, script):
    driver = browser()
    try:
        driver.get(url + page)
        for _ in range(500):
            value = driver.execute_script(script)
            if value:
                return value
            time.sleep(0.02)
        raise RuntimeError(f"{page}: no timing")
    finally:
        driver.quit()


# The page's own stages, for finding where its time goes: the document
# received, its module started, the core ready, the first calculation possible.
PAGE = """
const m = performance.getEntriesByName('calculation-possible');
if (!m.length) return null;
const at = (name) => { const e = performance.getEntriesByName(name); return e.length ? e[0].startTime : -1; };
const n = performance.getEntriesByType('navigation')[0];
return [m[0].startTime, n.responseEnd, at('page-script'), at('core-ready')];
"""
PLAIN = """
const n = performance.getEntriesByType('navigation');
return n.length && n[0].loadEventEnd ? n[0].loadEventEnd : 0;
"""
ready, plain = [], []
for round_ in range(ROUNDS):
    visits = [("page", lambda: ready.append(visit("", PAGE))),
              ("plain", lambda: plain.append(visit("plain-same-size.html", PLAIN)))]
    for _, run in visits if round_ % 2 == 0 else reversed(visits):
        run()
med = statistics.median
r, p = med(row[0] for row in ready), med(plain)
print(f"First calculation possible: {r:.1f} ms (median of {ROUNDS}, {min(row[0] for row in ready):.0f}"
      f"-{max(row[0] for row in ready):.0f}); plain HTML of the same size: {p:.1f} ms"
      f" ({min(plain):.0f}-{max(plain):.0f}); ratio {r / p:.2f} (goal <= 1.5)")
# Each round's own ratio too: a round that the machine slowed slows both.
rounds = [row[0] / max(plain_, 1) for row, plain_ in zip(ready, plain)]
print(f"  ratio within each round: median {med(rounds):.2f} ({min(rounds):.2f}-{max(rounds):.2f})")
stages = ("document received", "its script started", "core ready")
print("  the page's stages (medians): " + ", ".join(
    f"{name} {med(row[i] for row in ready):.0f} ms" for i, name in enumerate(stages, 1)
    if all(row[i] >= 0 for row in ready)))

driver = browser()
try:
    driver.get(url)
    for _ in range(200):
        if driver.execute_script("return document.documentElement.dataset.ready === 'true'"):
            break
        time.sleep(0.02)
    driver.set_script_timeout(120)
    rows = driver.execute_async_script("""
const done = arguments[arguments.length - 1];
const texts = arguments[0];
const core = await import('./core.js').then(m => m.default());
const n = 200000;
// The best of a few runs, after one to warm up: the browser's clock is coarse
// and the machine may be busy.
const time = (f) => {
  f();
  let best = Infinity;
  for (let run = 0; run < 5; ++run) {
    const t = performance.now();
    f();
    best = Math.min(best, (performance.now() - t) * 1e6 / n);
  }
  return best;
};
const rows = [];
let sink = 0;
for (const text of texts) {
  const x = parseFloat(text);
  rows.push([text,
    time(() => { sink += core.parseRepeatedly(text, '.', n); }),
    time(() => { for (let i = 0; i < n; ++i) sink += core.parseRepeatedly(text, '.', 1); }),
    time(() => { for (let i = 0; i < n; ++i) sink += parseFloat(text); }),
    time(() => { sink += core.formatRepeatedly(text, '.', n); }),
    time(() => { for (let i = 0; i < n; ++i) sink += x.toPrecision(15).length; })]);
}
done(rows.concat([[String(sink > 0)]]));
""", TEXTS)
finally:
    driver.quit()
print("Per call in ns (best of 5 runs of 200,000): core reading (inside the core / one call through the binding) vs parseFloat;"
      " core writing vs toPrecision(15)")
ratios_parse, ratios_call, ratios_format = [], [], []
for text, core_parse, bound_parse, js_parse, core_format, js_format in rows[:-1]:
    # Below the clock's resolution a time counts as that resolution.
    js_parse, js_format = max(js_parse, 0.5), max(js_format, 0.5)
    ratios_parse.append(max(core_parse, 0.5) / js_parse)
    ratios_call.append(bound_parse / js_parse)
    ratios_format.append(max(core_format, 0.5) / js_format)
    print(f"  {text:28} read {core_parse:7.1f} / {bound_parse:7.1f} vs {js_parse:6.1f}"
          f"   write {core_format:7.1f} vs {js_format:6.1f}")
g = statistics.geometric_mean
print(f"Ratios (geometric mean): reading {g(ratios_parse):.2f}x parseFloat inside the core, "
      f"{g(ratios_call):.2f}x through the binding; writing {g(ratios_format):.2f}x toPrecision(15)")
