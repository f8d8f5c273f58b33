// The page's frame: it draws nothing of its own (index.html is laid out from the
// window descriptions), forwards each event to the core compiled to
// WebAssembly, and applies what comes back. Every rule (the calculations, the
// selectors' completion and Backspace, the error box's full stop, which
// controls show hints, the fixed texts) is the core's.
import createCore from "./core.js";

performance.mark("page-script");
// index.html's script has been compiling the core since the page's head
// arrived; here it is only instantiated. Where that compiling failed (a host
// that serves it under another type), its bytes are compiled as they are.
const compiled = self.reactanceCoreCode;
const coreStarting = createCore(compiled ? {
  instantiateWasm(imports, receive) {
    compiled
      .catch(() => fetch("core.wasm", { credentials: "same-origin" })
        .then((response) => response.arrayBuffer()).then((bytes) => WebAssembly.compile(bytes)))
      .then((module) => WebAssembly.instantiate(module, imports))
      .then((instance) => receive(instance), (error) => console.error(error));
    return {};
  },
} : {});

const core = await coreStarting;
performance.mark("core-ready");
const $ = (id) => document.getElementById(id);
const title = core.fixedText("ApplicationTitle");

// ---- Decimal separator: the browser's language, read again when it changes.
// The browser's first number formatting loads its locale data, which takes
// longer than the rest of the page's start: it is read once the page is up,
// or at the first calculation if that comes sooner.
let separator = "";
function readSeparator() {
  const parts = new Intl.NumberFormat(navigator.languages).formatToParts(1.5);
  const decimal = parts.find((part) => part.type === "decimal");
  separator = core.separatorForSymbol(decimal ? decimal.value : "");
  return separator;
}
window.addEventListener("languagechange", readSeparator);

// ---- Boxes: modal dialogs that trap the focus and give it back when closed.
function showBox(box, text) {
  return new Promise((resolve) => {
    const before = document.activeElement;
    box.querySelector(".caption").textContent = title;
    box.querySelector("p").textContent = text;
    box.addEventListener("close", () => {
      if (before && before.isConnected) before.focus();
      resolve();
    }, { once: true });
    box.showModal();
    box.querySelector("button").focus();
  });
}

// ---- The window as the calculations' port: every field and selector by name.
const controls = [...document.querySelectorAll(".edit, .combo-text")];
const live = $("live");

function applyEffect(effect) {
  const field = $(effect.field);
  if (effect.kind === "write") {
    field.value = effect.text;
    const name = field.getAttribute("aria-label") || effect.field;
    live.textContent = `${name}: ${effect.text}`;
  } else if (effect.kind === "enable") {
    field.disabled = false;
  }
}

// The one dispatch: a click runs its calculation in the core, then its effects
// are applied in order, a prompt waited for where it comes, and an error shown
// last in the error box. One calculation at a time, as on the desktop.
let busy = false;
async function dispatchClick(button) {
  if (busy) return;
  busy = true;
  try {
    const texts = {};
    for (const control of controls) texts[control.id] = control.value;
    const outcome = core.click(button, texts, separator || readSeparator());
    for (const effect of outcome.effects) {
      if (effect.kind === "prompt") await showBox($("prompt-box"), effect.text);
      else applyEffect(effect);
    }
    if (outcome.error) await showBox($("error-box"), outcome.error.text);
  } finally {
    busy = false;
  }
}
for (const button of document.querySelectorAll(".sheet .button")) {
  button.addEventListener("click", () => dispatchClick(button.id));
}

// ---- Unit selectors: completion and Backspace from the core; the list is
// the core's too.
const selectorItems = new Map();
for (const input of document.querySelectorAll(".combo-text")) {
  const list = core.selectorList(input.id);
  const select = $(`${input.id}-list`);
  selectorItems.set(input.id, list.items);
  for (const item of list.items) select.add(new Option(item, item));
  input.value = list.startText;
  select.selectedIndex = list.startItem;
  select.addEventListener("change", () => {
    input.value = select.value;
    input.focus();
    input.select();
  });
  select.addEventListener("mousedown", () => {
    input.setAttribute("aria-expanded", "true");
  });
  select.addEventListener("blur", () => input.setAttribute("aria-expanded", "false"));
  input.addEventListener("beforeinput", (event) => {
    if (event.inputType !== "insertText" || !event.data || event.data.length !== 1) return;
    const start = input.selectionStart;
    const length = input.selectionEnd - start;
    const edit = core.typeIntoSelector(input.id, input.value, start, length, event.data);
    if (!edit) {
      select.selectedIndex = -1;
      return;
    }
    event.preventDefault();
    input.value = edit.text;
    input.setSelectionRange(edit.selectionStart, edit.selectionStart + edit.selectionLength);
    select.selectedIndex = edit.item;
  });
  input.addEventListener("keydown", (event) => {
    if (event.key === "Backspace" && !event.ctrlKey && !event.altKey) {
      event.preventDefault();
      const start = input.selectionStart;
      const end = input.selectionEnd;
      const range = core.backspaceInSelector(input.selectionDirection === "backward" ? start : end,
        start, end - start);
      input.value = input.value.slice(0, range.start) + input.value.slice(range.start + range.length);
      input.setSelectionRange(range.start, range.start);
      select.selectedIndex = -1;
    } else if ((event.altKey && event.key === "ArrowDown") || event.key === "F4") {
      event.preventDefault();
      input.setAttribute("aria-expanded", "true");
      if (select.showPicker) select.showPicker();
    } else if (!event.altKey && (event.key === "ArrowDown" || event.key === "ArrowUp")) {
      // The arrows step through the list as in a desktop selector.
      event.preventDefault();
      const items = selectorItems.get(input.id);
      const at = items.indexOf(input.value);
      const next = at < 0 ? 0 : Math.max(0, Math.min(items.length - 1, at + (event.key === "ArrowDown" ? 1 : -1)));
      input.value = items[next];
      select.selectedIndex = next;
      input.select();
    }
  });
}

// ---- Tabs: Tab moves through the active sheet; the strip follows the usual
// arrow keys, and Ctrl+Tab where the browser passes it on.
const tabs = [...document.querySelectorAll(".tab")];
function selectTab(index, focusTab) {
  const leaving = document.activeElement;
  const fromSheet = leaving && leaving.closest(".sheet");
  tabs.forEach((tab, i) => {
    const selected = i === index;
    tab.setAttribute("aria-selected", String(selected));
    tab.tabIndex = selected ? 0 : -1;
    $(tab.getAttribute("aria-controls")).hidden = !selected;
  });
  if (fromSheet) {
    // The first control of the new tab in its tab order.
    $(tabs[index].getAttribute("aria-controls")).querySelector("input:not([disabled]), button").focus();
  } else if (focusTab) {
    tabs[index].focus();
  }
}
const activeTab = () => tabs.findIndex((tab) => tab.getAttribute("aria-selected") === "true");
tabs.forEach((tab, i) => {
  tab.addEventListener("click", () => selectTab(i, true));
  tab.addEventListener("keydown", (event) => {
    const moves = { ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1 };
    if (event.key in moves) {
      event.preventDefault();
      selectTab((i + moves[event.key] + tabs.length) % tabs.length, true);
    } else if (event.key === "Home" || event.key === "End") {
      event.preventDefault();
      selectTab(event.key === "Home" ? 0 : tabs.length - 1, true);
    }
  });
});
$("window").addEventListener("keydown", (event) => {
  if (event.key !== "Tab" || event.altKey) return;
  if (event.ctrlKey) {
    event.preventDefault();
    selectTab((activeTab() + (event.shiftKey ? -1 : 1) + tabs.length) % tabs.length, true);
    return;
  }
  // The window's keyboard order is a ring: the tab strip, then the active
  // sheet's enabled controls, then the strip again.
  const strip = tabs[activeTab()];
  const sheet = $(strip.getAttribute("aria-controls"));
  const ring = [strip, ...sheet.querySelectorAll("input:not([disabled]), button")];
  const at = ring.indexOf(document.activeElement);
  if (at < 0) return;
  const next = at + (event.shiftKey ? -1 : 1);
  if (next < 0 || next >= ring.length) {
    event.preventDefault();
    ring[(next + ring.length) % ring.length].focus();
  }
});

// ---- Hints: after the pointer rests, at once while another is showing.
const hint = $("hint");
let hintTimer = 0;
let hideTimer = 0;
function hideHint() {
  clearTimeout(hintTimer);
  clearTimeout(hideTimer);
  hint.hidden = true;
}
for (const control of controls) {
  const text = control.dataset.hint;
  if (!text || !core.showsHint(control.id)) continue;
  control.addEventListener("mouseenter", (event) => {
    if (control.disabled) return;
    const showing = !hint.hidden;
    hideHint();
    const show = () => {
      hint.textContent = text;
      hint.style.left = `${event.clientX}px`;
      hint.style.top = `${event.clientY + 20}px`;
      hint.hidden = false;
      hideTimer = setTimeout(hideHint, core.hintShownMs);
    };
    if (showing) show();
    else hintTimer = setTimeout(show, core.hintPauseMs);
  });
  control.addEventListener("mouseleave", hideHint);
}

// ---- PopupMenu1: on a right-click or the context-menu key outside the fields
// and selectors, which keep the browser's edit menu. "Закрыть" is there only
// where the page runs as an installed app, which a script may close.
const menu = $("PopupMenu1");
const installed = () => window.matchMedia("(display-mode: standalone)").matches;
$("N1").textContent = core.fixedText("AboutCommand");
$("N3").textContent = core.fixedText("CloseCommand");
function closeMenu() {
  menu.hidden = true;
}
function openMenu(x, y) {
  const close = installed();
  $("N2").hidden = !close;
  $("N3").hidden = !close;
  menu.style.left = `${x}px`;
  menu.style.top = `${y}px`;
  menu.hidden = false;
  $("N1").focus();
}
document.addEventListener("contextmenu", (event) => {
  if (event.target.closest("input:not([disabled]), select, dialog, .menu")) return;
  event.preventDefault();
  const client = $("window").getBoundingClientRect();
  // A request from the keyboard carries no position: the client area's corner.
  const fromKeyboard = event.button !== 2 || (event.clientX === 0 && event.clientY === 0);
  openMenu(fromKeyboard ? client.left : event.clientX, fromKeyboard ? client.top : event.clientY);
});
document.addEventListener("mousedown", (event) => {
  if (!menu.hidden && !menu.contains(event.target)) closeMenu();
});
menu.addEventListener("keydown", (event) => {
  const items = [...menu.querySelectorAll("[role=menuitem]")].filter((item) => !item.hidden);
  const at = items.indexOf(document.activeElement);
  if (event.key === "Escape") {
    closeMenu();
  } else if (event.key === "ArrowDown" || event.key === "ArrowUp") {
    event.preventDefault();
    items[(at + (event.key === "ArrowDown" ? 1 : items.length - 1)) % items.length].focus();
  }
});
$("N1").addEventListener("click", () => {
  closeMenu();
  showAbout();
});
$("N3").addEventListener("click", () => {
  closeMenu();
  window.close();
});

// ---- About window: modeless, brought forward when asked again.
const about = $("about");
$("TForm1-Label1").textContent = core.fixedText("AboutLine1");
$("TForm1-Label2").textContent = core.fixedText("AboutLine2");
$("TForm1-Label3").textContent = core.fixedText("AboutSiteLead");
$("TForm1-Label5").textContent = core.fixedText("AboutThanks");
const siteLink = $("TForm1-Label4");
siteLink.textContent = core.siteCaption(siteLink.dataset.site);
siteLink.href = core.siteHomePage(siteLink.dataset.site);
about.setAttribute("aria-label", core.fixedText("AboutCommand"));
about.querySelector(".close").setAttribute("aria-label", core.fixedText("CloseCommand"));
// Escape closes it as its title bar's close button does; it only hides.
about.addEventListener("keydown", (event) => {
  if (event.key === "Escape") about.close();
});
function showAbout() {
  if (!about.open) about.show();
  fitLabels(about);
  about.querySelector(".close").focus();
}

// ---- Labels keep the widths of the description, which are those of Tahoma:
// in a wider font a label is narrowed to its width rather than run over its
// neighbour.
// All are measured first and then narrowed, so the page lays out once.
function fitLabels(root) {
  const labels = [...root.querySelectorAll(".label")];
  for (const label of labels) label.style.transform = "";
  const widths = labels.map((label) => [label.clientWidth, label.scrollWidth]);
  labels.forEach((label, i) => {
    const [client, content] = widths[i];
    if (content > client + 1) label.style.transform = `scaleX(${client / content})`;
  });
}

// ---- Scale: the window keeps its layout and shrinks to fit a narrow screen.
const windowElement = $("window");
function fit() {
  const width = windowElement.offsetWidth + 16;
  const scale = Math.min(1, window.innerWidth / width);
  windowElement.style.transform = scale < 1 ? `scale(${scale})` : "";
}
window.addEventListener("resize", fit);

// ---- Start: the first tab's strip has the focus; the page works offline
// after this visit.
document.title = title;
$("caption").textContent = title;
windowElement.removeAttribute("aria-busy");
tabs[0].focus();
performance.mark("calculation-possible");
document.documentElement.dataset.ready = "true";
// What only improves the look comes after, still before the first frame; the
// separator in a task of its own; the offline copy once the page has loaded,
// so that it does not compete with the page's own files.
fit();
setTimeout(() => separator || readSeparator());
document.fonts.ready.then(() => fitLabels(windowElement));
if ("serviceWorker" in navigator) {
  const register = () => navigator.serviceWorker.register("sw.js").catch(() => {});
  if (document.readyState === "complete") register();
  else window.addEventListener("load", register, { once: true });
}
