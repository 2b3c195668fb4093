#include "sim/view/view_page.h"

namespace sim {

namespace {

constexpr std::string_view kPage = R"page(<!doctype html>
<html><head><meta charset="utf-8"><title>Simulated desktop</title>
<style>
body { margin: 0; display: flex; background: #202020; color: #ddd; font: 12px sans-serif; }
#screen { width: {{WIDTH}}px; height: {{HEIGHT}}px; display: block; outline: none; flex: none;
          background: #000; user-select: none; }
#side { flex: 1; display: flex; flex-direction: column; height: 100vh; min-width: 300px; }
#side section { padding: 4px 6px; border-bottom: 1px solid #444; }
#side input[type=number] { width: 4.5em; }
#log { flex: 1; overflow: auto; margin: 0; padding: 4px 6px; font: 11px monospace;
       white-space: pre; }
#log.hide-event .event, #log.hide-person .person, #log.hide-panel .panel,
#log.hide-read .read, #log.hide-other .other { display: none; }
.person { color: #f0c060; } .event { color: #80c0ff; } .panel { color: #a0e0a0; }
.read { color: #888; }
</style></head>
<body>
<img id="screen" tabindex="0" draggable="false" alt="the simulated desktop's screen">
<div id="side">
<section>
  <select id="app"></select>
  <button data-verb="front">Front</button> <button data-verb="hide">Hide</button>
  <button data-verb="quit">Quit</button> <button data-verb="relaunch">Relaunch</button>
  <button data-verb="hang">Hang</button> <input id="hang-seconds" type="number" value="5"> s
</section>
<section>
  Cover <input id="cx" type="number" value="100"> <input id="cy" type="number" value="100">
  <input id="cw" type="number" value="200"> <input id="ch" type="number" value="120">
  layer <input id="cl" type="number" value="0"> <button data-verb="cover">Cover</button>
</section>
<section>
  <label><input id="accessibility" type="checkbox" checked> Accessibility</label>
  <label><input id="screen_recording" type="checkbox" checked> Screen Recording</label>
  <input id="languages" value="en-US" size="12"> <button data-verb="language">Languages</button>
</section>
<section id="filters">
  Log: <label><input type="checkbox" value="event" checked> helper events</label>
  <label><input type="checkbox" value="person" checked> person's input</label>
  <label><input type="checkbox" value="panel" checked> panel calls</label>
  <label><input type="checkbox" value="read" checked> reads</label>
  <label><input type="checkbox" value="other" checked> other</label>
</section>
<pre id="log"></pre>
</div>
<script>
"use strict";
const query = "?token=" + encodeURIComponent(new URLSearchParams(location.search).get("token"));
const screen = document.getElementById("screen");
const log = document.getElementById("log");
window.view = { frames: 0, entries: 0 };

// The person's verbs go out one after another, in the order they happened.
let queue = Promise.resolve();
function person(verb) {
  const sent = queue.then(() => fetch("/person" + query, {method: "POST", body: JSON.stringify(verb)}))
                    .then(r => r.json());
  queue = sent.catch(() => {});
  return sent;
}

function connect(path, onmessage) {
  const socket = new WebSocket("ws://" + location.host + path + query);
  socket.binaryType = "blob";
  socket.onmessage = onmessage;
  socket.onclose = () => setTimeout(() => connect(path, onmessage), 1000);
}

connect("/screen", event => {
  const url = URL.createObjectURL(event.data);
  const before = screen.src;
  screen.onload = () => { if (before) URL.revokeObjectURL(before); window.view.frames++; };
  screen.src = url;
});

function category(entry) {
  if (entry.kind === "event") return "event";
  if (entry.kind === "person" || entry.kind === "panel_click") return "person";
  if (entry.kind === "panel_call" || entry.kind.startsWith("panel_")) return "panel";
  if (entry.kind === "read") return "read";
  return "other";
}
connect("/log", event => {
  const atEnd = log.scrollTop + log.clientHeight >= log.scrollHeight - 4;
  for (const entry of JSON.parse(event.data)) {
    const line = document.createElement("div");
    line.className = category(entry);
    line.textContent = JSON.stringify(entry);
    log.appendChild(line);
    window.view.entries++;
  }
  while (log.childElementCount > 3000) log.firstElementChild.remove();
  if (atEnd) log.scrollTop = log.scrollHeight;
});
for (const box of document.querySelectorAll("#filters input"))
  box.onchange = () => log.classList.toggle("hide-" + box.value, !box.checked);

// The picture's points are the screen's points.
function at(event) {
  const r = screen.getBoundingClientRect();
  return {x: (event.clientX - r.left) * {{WIDTH}} / r.width,
          y: (event.clientY - r.top) * {{HEIGHT}} / r.height};
}
let down = null, lastMove = 0;
screen.addEventListener("contextmenu", e => e.preventDefault());
screen.addEventListener("mousedown", e => { e.preventDefault(); screen.focus(); down = at(e); });
screen.addEventListener("mousemove", e => {
  if (down || Date.now() - lastMove < 200) return;
  lastMove = Date.now();
  const p = at(e);
  person({op: "move", x: p.x, y: p.y});
});
screen.addEventListener("mouseup", e => {
  if (!down) return;
  const p = at(e), from = down;
  down = null;
  if (Math.hypot(p.x - from.x, p.y - from.y) < 3)
    person({op: "click", x: from.x, y: from.y, button: e.button === 2 ? "right" : "left",
            count: Math.min(Math.max(e.detail, 1), 3)});
  else
    person({op: "drag", x: from.x, y: from.y, to_x: p.x, to_y: p.y});
});
screen.addEventListener("wheel", e => {
  e.preventDefault();
  const lines = d => d === 0 ? 0 : -Math.sign(d) * Math.max(1, Math.round(Math.abs(d) / 40));
  const p = at(e);
  person({op: "scroll", x: p.x, y: p.y, lines: lines(e.deltaY), sideways: lines(e.deltaX)});
}, {passive: false});

const modifiers = {Meta: "cmd", Control: "ctrl", Alt: "option", Shift: "shift"};
const names = {Enter: "return", Tab: "tab", Backspace: "delete", Delete: "forwarddelete",
               Escape: "escape", ArrowLeft: "left", ArrowRight: "right", ArrowUp: "up",
               ArrowDown: "down", Home: "home", End: "end", PageUp: "pageup",
               PageDown: "pagedown", " ": "space"};
const held = new Set();
screen.addEventListener("keydown", e => {
  e.preventDefault();
  if (modifiers[e.key]) {
    if (!held.has(e.key)) person({op: "key", keys: modifiers[e.key], phase: "down"});
    held.add(e.key);
  } else if (e.key.length === 1 && !e.metaKey && !e.ctrlKey && !e.altKey) {
    person({op: "type", text: e.key});
  } else {
    const name = names[e.key] || (/^F[0-9]+$/.test(e.key) ? e.key.toLowerCase() : e.key.toLowerCase());
    person({op: "key", keys: name});  // the modifiers held on the desktop apply
  }
});
screen.addEventListener("keyup", e => {
  if (!modifiers[e.key] || !held.has(e.key)) return;
  held.delete(e.key);
  person({op: "key", keys: modifiers[e.key], phase: "up"});
});
screen.addEventListener("blur", () => {
  for (const key of held) person({op: "key", keys: modifiers[key], phase: "up"});
  held.clear();
});

// The side panel: the person's other verbs.
const app = document.getElementById("app");
async function refreshApps() {
  const answer = await person({op: "apps"});
  const chosen = app.value;
  app.innerHTML = "";
  for (const a of answer.v || []) {
    if (a.client) continue;
    const option = new Option(a.name + " (" + a.pid + ")" + (a.front ? " ◀" : ""), a.pid);
    option.dataset.bundle = a.bundle_id;
    app.add(option);
  }
  if (chosen) app.value = chosen;
}
setInterval(refreshApps, 2000);
refreshApps();
const number = id => Number(document.getElementById(id).value);
const verbs = {
  front: () => ({op: "front", bundle_id: app.selectedOptions[0].dataset.bundle}),
  hide: () => ({op: "hide", pid: Number(app.value)}),
  quit: () => ({op: "quit", pid: Number(app.value)}),
  relaunch: () => ({op: "relaunch", pid: Number(app.value)}),
  hang: () => ({op: "hang", pid: Number(app.value), seconds: number("hang-seconds")}),
  cover: () => ({op: "cover", x: number("cx"), y: number("cy"), w: number("cw"), h: number("ch"),
                 layer: number("cl")}),
  language: () => ({op: "language",
                    tags: document.getElementById("languages").value.split(/[ ,]+/).filter(t => t)}),
};
for (const button of document.querySelectorAll("button[data-verb]"))
  button.onclick = () => person(verbs[button.dataset.verb]()).then(refreshApps);
for (const name of ["accessibility", "screen_recording"]) {
  const box = document.getElementById(name);
  box.onchange = () => person({op: "permission", name, on: box.checked});
}
</script>
</body></html>
)page";

}  // namespace

std::string_view view_page() {
    return kPage;
}

}  // namespace sim
