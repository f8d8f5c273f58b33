#!/usr/bin/python3
"""Drives the web page in headless Chromium (chromium-driver, python3-selenium)
as a person would with the keyboard, for scripts/checks/web.sh:

    web_probe.py URL SCREENSHOT_DIR AXE_SCRIPT SERVER_PID

The worked examples on all four tabs under a Russian and an English browser
language, the error and prompt boxes with their texts and focus, the popup menu
and the About window with its link, axe-core, and last a reload with the
server stopped. Prints what it checks; exits 1 at the first difference.
"""

import os
import signal
import sys
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

url, shots, axe_script, server_pid = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
TITLE = "Расчет реактивного сопротивления"
failures = []


def check(what, actual, expected):
    if actual == expected:
        print(f"ok: {what}")
    else:
        print(f"FAILED: {what}: {actual!r}, expected {expected!r}")
        failures.append(what)


def browser(language):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--window-size=640,420",
                f"--lang={language}", f"--user-data-dir={shots}/profile-{language}"):
        options.add_argument(arg)
    options.add_experimental_option("prefs", {"intl.accept_languages": language})
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def wait_ready(driver):
    for _ in range(100):
        if driver.execute_script("return document.documentElement.dataset.ready === 'true'"):
            return True
        time.sleep(0.1)
    return False


def active(driver):
    return driver.execute_script("return document.activeElement && document.activeElement.id")


def shot(driver, name):
    driver.save_screenshot(os.path.join(shots, f"{name}.png"))


def keys(driver, *sequence):
    ActionChains(driver).send_keys(*sequence).perform()


def type_into(driver, control, text):
    """Focuses a control by Tab from where the focus is and types there; a
    selector's whole text is selected first, as after tabbing into it."""
    for _ in range(12):
        if active(driver) == control:
            break
        keys(driver, Keys.TAB)
    check(f"Tab reaches {control}", active(driver), control)
    if text:
        ActionChains(driver).key_down(Keys.CONTROL).send_keys("a").key_up(Keys.CONTROL).perform()
        keys(driver, text)


def value(driver, control):
    return driver.find_element(By.ID, control).get_attribute("value")


def box_state(driver, box):
    return driver.execute_script(
        "const b = document.getElementById(arguments[0]);"
        "return [b.open, b.querySelector('.caption').textContent, b.querySelector('p').textContent,"
        " document.activeElement.closest('dialog') === b, document.activeElement.textContent];",
        box)


# Per tab: the arrow presses from the first tab, the typing, the button, the
# result field and its text under ",".
EXAMPLES = [
    (0, [("Edit1", "100"), ("Edit2", "50"), ("ComboBox1", "н")], "Button1", "Edit4",
     "31830,9886183791"),
    (1, [("Edit3", "1000"), ("Edit5", "50"), ("ComboBox2", "мк")], "Button2", "Edit6",
     "3,18309886183791"),
    (2, [("Edit7", "10"), ("Edit8", "50"), ("ComboBox3", "мГ")], "Button3", "Edit9",
     "3,14159265358979"),
    (3, [("Edit10", "100"), ("Edit11", "50"), ("ComboBox4", "мГ")], "Button4", "Edit12",
     "318,309886183791"),
]


def worked_examples(driver, language, separator):
    check(f"{language}: focus on the tab strip at start", active(driver), "TabSheet1-tab")
    check(f"{language}: title", driver.title, TITLE)
    order = []
    for _ in range(7):
        keys(driver, Keys.TAB)
        order.append(active(driver))
    check(f"{language}: Tab order, the disabled result skipped, back to the strip", order,
          ["Edit1", "Edit2", "Button1", "ComboBox1", "ComboBox5", "ComboBox9", "TabSheet1-tab"])
    ActionChains(driver).key_down(Keys.SHIFT).send_keys(Keys.TAB).key_up(Keys.SHIFT).perform()
    check(f"{language}: Shift+Tab from the strip", active(driver), "ComboBox9")
    keys(driver, Keys.TAB)
    for arrows, typing, button, result, expected in EXAMPLES:
        # From the first tab's strip, by the arrow keys.
        driver.execute_script("const t = document.getElementById('TabSheet1-tab'); t.click(); t.focus()")
        for _ in range(arrows):
            keys(driver, Keys.ARROW_RIGHT)
        for control, text in typing:
            type_into(driver, control, text)
        type_into(driver, button, "")
        keys(driver, Keys.ENTER)
        time.sleep(0.2)
        check(f"{language}: {button} writes {result}", value(driver, result),
              expected.replace(",", separator))
        check(f"{language}: {result} enabled",
              driver.find_element(By.ID, result).is_enabled(), True)
        shot(driver, f"{language}-tab{arrows + 1}")
    check(f"{language}: result announced",
          driver.find_element(By.ID, "live").get_attribute("textContent").endswith(
              "318,309886183791".replace(",", separator)), True)


def boxes(driver):
    driver.find_element(By.ID, "TabSheet1-tab").click()
    field = driver.find_element(By.ID, "Edit2")
    field.clear()
    field.send_keys("5.0")
    driver.find_element(By.ID, "Button1").click()
    time.sleep(0.2)
    check("wrong separator: box", box_state(driver, "error-box"),
          [True, TITLE, "'5.0' is not a valid floating point value.", True, "OK"])
    shot(driver, "error-wrong-separator")
    keys(driver, Keys.ESCAPE)
    time.sleep(0.1)
    check("Escape closes the box, focus back on the button",
          [driver.execute_script("return document.getElementById('error-box').open"),
           active(driver)], [False, "Button1"])

    field.clear()
    field.send_keys("50")
    driver.find_element(By.ID, "Edit1").clear()
    driver.find_element(By.ID, "Edit1").send_keys("0")
    driver.find_element(By.ID, "Button1").click()
    time.sleep(0.2)
    check("division by zero: box", box_state(driver, "error-box"),
          [True, TITLE, "Floating point division by zero.", True, "OK"])
    shot(driver, "error-division-by-zero")
    # Tab stays inside the modal box.
    keys(driver, Keys.TAB)
    check("focus trapped in the box",
          driver.execute_script("return !!document.activeElement.closest('#error-box')"
                                " || document.activeElement === document.body"), True)
    driver.execute_script("document.querySelector('#error-box button').focus()")
    keys(driver, Keys.ENTER)
    time.sleep(0.1)
    check("Enter closes the box", driver.execute_script(
        "return document.getElementById('error-box').open"), False)

    driver.find_element(By.ID, "Edit1").clear()
    driver.find_element(By.ID, "Button1").click()
    time.sleep(0.2)
    check("empty field: prompt", box_state(driver, "prompt-box"),
          [True, TITLE, "Введите данные", True, "OK"])
    shot(driver, "prompt")
    keys(driver, Keys.ENTER)
    time.sleep(0.1)


def about(driver):
    label = driver.find_element(By.ID, "Label2")
    ActionChains(driver).context_click(label).perform()
    time.sleep(0.1)
    check("popup menu", driver.execute_script(
        "const m = document.getElementById('PopupMenu1');"
        "return [m.hidden, document.getElementById('N1').textContent,"
        " document.getElementById('N3').hidden]"), [False, "О программе", True])
    shot(driver, "popup-menu")
    keys(driver, Keys.ENTER)
    time.sleep(0.2)
    check("About window", driver.execute_script(
        "const a = document.getElementById('about');"
        "const link = document.getElementById('TForm1-Label4');"
        "return [a.open, ...[1, 2, 3, 5].map(n =>"
        " document.getElementById('TForm1-Label' + n).textContent),"
        " link.textContent, link.getAttribute('href'), link.target, link.rel]"),
        [True, "Программа расчитывает реактивное ", "сопротивление конденсатора",
         "Специально для сайта", "Спасибо за помощь kelmor", "Example.org",
         "http://example.org/", "_blank", "noopener"])
    shot(driver, "about")
    # The link opens a tab of its own (the site itself is not reached here).
    main_tab = driver.current_window_handle
    driver.find_element(By.ID, "TForm1-Label4").click()
    time.sleep(0.5)
    check("the link opens a new tab", len(driver.window_handles), 2)
    for handle in driver.window_handles:
        if handle != main_tab:
            driver.switch_to.window(handle)
            driver.close()
    driver.switch_to.window(main_tab)
    driver.execute_script("document.querySelector('#about .close').focus()")
    keys(driver, Keys.ESCAPE)
    check("Escape closes the About window", driver.execute_script(
        "return document.getElementById('about').open"), False)


def hints(driver):
    """The hint of a field that shows one comes up after the pointer rests
    half a second; a disabled field, Edit9 and the selectors show none."""
    driver.execute_script("document.getElementById('TabSheet1-tab').click()")
    shown = []
    for control in ("Edit1", "Edit2", "ComboBox1", "Button1"):
        ActionChains(driver).move_to_element(driver.find_element(By.ID, "Label2")).perform()
        time.sleep(0.1)
        ActionChains(driver).move_to_element(driver.find_element(By.ID, control)).perform()
        early = driver.execute_script("return document.getElementById('hint').hidden")
        time.sleep(0.7)
        shown.append([control, early, driver.execute_script(
            "const h = document.getElementById('hint'); return h.hidden ? null : h.textContent")])
    check("hints", shown, [["Edit1", True, "Фарады"], ["Edit2", True, "Частота (Гц)"],
                           ["ComboBox1", True, None], ["Button1", True, None]])
    time.sleep(2.5)
    check("a hint goes after 2.5 s", driver.execute_script(
        "return document.getElementById('hint').hidden"), True)


def selectors(driver):
    """Completion and Backspace in a selector, as the core gives them."""
    driver.execute_script("const t = document.getElementById('XL-tab'); t.click(); t.focus()")
    field = driver.find_element(By.ID, "ComboBox3")
    state = ("const f = document.getElementById('ComboBox3');"
             "return [f.value, f.value.slice(f.selectionStart, f.selectionEnd)]")
    field.click()
    ActionChains(driver).key_down(Keys.CONTROL).send_keys("a").key_up(Keys.CONTROL).perform()
    keys(driver, "м")
    check("selector: м completes to мкГн", driver.execute_script(state), ["мкГн", "кГн"])
    keys(driver, "Г")
    check("selector: then Г gives мГн", driver.execute_script(state), ["мГн", "н"])
    keys(driver, Keys.BACKSPACE)
    check("selector: Backspace removes the completed rest", driver.execute_script(state),
          ["мГ", ""])
    ActionChains(driver).key_down(Keys.CONTROL).send_keys("a").key_up(Keys.CONTROL).perform()
    keys(driver, "п")
    check("selector: п begins no item and goes in as typed", driver.execute_script(state),
          ["п", ""])


def narrow(driver):
    """On a phone's width the window shrinks as a whole: nothing runs off the
    screen and nothing is rearranged."""
    driver.execute_script("document.getElementById('TabSheet1-tab').click()")
    driver.set_window_size(360, 640)
    time.sleep(0.3)
    fits = driver.execute_script(
        "const r = document.getElementById('window').getBoundingClientRect();"
        "const b = document.getElementById('Button1').getBoundingClientRect();"
        "const e = document.getElementById('Edit4').getBoundingClientRect();"
        "return [r.left >= 0 && r.right <= innerWidth,"
        " document.documentElement.scrollWidth <= innerWidth, b.top > e.top && b.left > r.left]")
    check("narrow screen: the window fits, scaled", fits, [True, True, True])
    shot(driver, "narrow")
    driver.set_window_size(640, 420)


def installable(driver):
    check("installable: no error from the browser",
          driver.execute_cdp_cmd("Page.getInstallabilityErrors", {})["installabilityErrors"], [])


def axe(driver):
    with open(axe_script, encoding="utf-8") as f:
        driver.execute_script(f.read())
    driver.set_script_timeout(60)
    violations = driver.execute_async_script(
        "const done = arguments[arguments.length - 1];"
        "axe.run(document).then(r => done(r.violations.map(v => v.id + ': ' +"
        " v.nodes.map(n => n.target.join(' ')).join(', '))));")
    check("axe-core: no violation", violations, [])


def main():
    # Russian last: its pass ends with the server stopped.
    for language, separator in (("en-US", "."), ("ru", ",")):
        driver = browser(language)
        try:
            driver.get(url)
            check(f"{language}: page ready", wait_ready(driver), True)
            shot(driver, f"{language}-start")
            worked_examples(driver, language, separator)
            if language == "ru":
                boxes(driver)
                about(driver)
                hints(driver)
                selectors(driver)
                narrow(driver)
                installable(driver)
                axe(driver)
                # The service worker has the files now; the server goes.
                driver.execute_script("return navigator.serviceWorker.ready")
                time.sleep(0.5)
                os.kill(server_pid, signal.SIGTERM)
                time.sleep(0.5)
                driver.refresh()
                check("reload with the server stopped", wait_ready(driver), True)
                type_into(driver, "Edit1", "100")
                type_into(driver, "Edit2", "50")
                driver.find_element(By.ID, "Button1").click()
                time.sleep(0.2)
                check("offline: worked example", value(driver, "Edit4"), "31830988,6183791")
                shot(driver, "offline")
        finally:
            driver.quit()
    if failures:
        print(f"{len(failures)} check(s) failed")
        sys.exit(1)


main()
