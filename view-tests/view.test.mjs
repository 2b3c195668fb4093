// The simulated desktop's live view in a real browser: Debian's headless Chromium, driven by
// playwright-core. The page shows what `nivra-sim screenshot` shows, its clicks and typing
// are the person's (a helper reads the change, and its foreground action meets the person at
// the keyboard), its click on the overlay's Stop stops the agent, and a request without the
// right token is refused. Pictures of the page are kept in NIVRA_VIEW_ARTIFACTS.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { once } from "node:events";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import readline from "node:readline";
import { chromium } from "playwright-core";

const bin = process.env.NIVRA_BIN_DIR;
const source = path.resolve(path.dirname(new URL(import.meta.url).pathname), "..");
const artifacts = process.env.NIVRA_VIEW_ARTIFACTS || path.join(bin, "..", "view-tests");
fs.mkdirSync(artifacts, { recursive: true });
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "nivra-view-"));
const socket = path.join(scratch, "desktop.sock");
const env = { ...process.env, KOV_SIM_SOCKET: socket, KOV_HOME: path.join(scratch, "home") };
fs.mkdirSync(env.KOV_HOME);

let desktop, url, browser, page, helper;

function sim(...args) {
  return execFileSync(path.join(bin, "nivra-sim"), args, { env, encoding: "utf8" });
}
const simLines = (...args) => sim(...args).trim().split("\n").filter(l => l).map(l => JSON.parse(l));

// The helper on the desktop's socket, one JSON line each way.
class Helper {
  constructor() {
    this.child = spawn(path.join(bin, "nivra-screen-helper"), ["__computer"], { env });
    this.waiting = new Map();
    this.next = 0;
    readline.createInterface({ input: this.child.stdout }).on("line", line => {
      const answer = JSON.parse(line);
      this.waiting.get(answer.id)?.(answer);
      this.waiting.delete(answer.id);
    });
  }
  tool(name, args) {
    const id = ++this.next;
    const line = { id, op: "tool", tool: name, session: "view", turn: "t1", args };
    return new Promise(resolve => {
      this.waiting.set(id, resolve);
      this.child.stdin.write(JSON.stringify(line) + "\n");
    });
  }
  async state(app) {
    const answer = await this.tool("computer_get_state", { app, screenshot: false });
    assert.ok(answer.ok, JSON.stringify(answer));
    return answer.result;
  }
  end() { this.child.stdin.end(); }
}

// The element number of the tree line that holds `text`.
function number(state, text) {
  const line = state.tree.split("\n").find(l => l.includes(text));
  assert.ok(line, `${text} not in ${state.tree}`);
  return Number(/\[(\d+)\]/.exec(line)[1]);
}

function chromiumPath() {
  return execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
}

async function waitFor(check, what, seconds = 10) {
  const until = Date.now() + seconds * 1000;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > until) throw new Error(`timed out waiting for ${what}`);
    await new Promise(r => setTimeout(r, 50));
  }
}

// The page's picture after the desktop stopped changing: frames counted, then a quiet spell.
async function settledPicture(name) {
  await waitFor(() => page.evaluate(() => window.view.frames > 0), "a first frame");
  let frames = -1;
  await waitFor(async () => {
    const now = await page.evaluate(() => window.view.frames);
    const quiet = now === frames;
    frames = now;
    if (!quiet) await new Promise(r => setTimeout(r, 600));
    return quiet;
  }, "the picture to settle", 20);
  const png = await page.locator("#screen").screenshot();
  fs.writeFileSync(path.join(artifacts, name), png);
  return png;
}

// A point of the screen, where it is on the page.
async function onPage(x, y) {
  const box = await page.locator("#screen").boundingBox();
  return { x: box.x + x * box.width / 1440, y: box.y + y * box.height / 900 };
}

before(async () => {
  desktop = spawn(path.join(bin, "nivra-sim-desktop"),
                  ["--scene", path.join(source, "sim/scenes/default.json"), "--socket", socket,
                   "--root", path.join(scratch, "root"), "--view"], { env });
  let err = "";
  desktop.stderr.on("data", d => { err += d; });
  url = await waitFor(() => /live view at (\S+)/.exec(err)?.[1], "the view's URL");
  const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync"];
  if (process.getuid() === 0) args.push("--no-sandbox");
  browser = await chromium.launchPersistentContext(fs.mkdtempSync(path.join(scratch, "profile-")), {
    executablePath: chromiumPath(), headless: true, args,
    viewport: { width: 1900, height: 920 }, deviceScaleFactor: 2,
  });
  page = await browser.newPage();
  const response = await page.goto(url);
  assert.equal(response.status(), 200);
  helper = new Helper();
});

after(async () => {
  helper?.end();
  await browser?.close();
  if (desktop) {
    desktop.kill("SIGTERM");
    await once(desktop, "exit");
  }
  fs.rmSync(scratch, { recursive: true, force: true });
});

test("the page shows the picture nivra-sim screenshot takes", async t => {
  const png = await settledPicture("view-page.png");
  const jpeg = path.join(artifacts, "nivra-sim-screenshot.jpg");
  sim("screenshot", jpeg);
  // Both decoded by the browser, compared in the page: per channel and per 8×8 block.
  const compared = await page.evaluate(async ([a, b]) => {
    const pixels = async src => {
      const image = new Image();
      image.src = src;
      await image.decode();
      const canvas = new OffscreenCanvas(image.naturalWidth, image.naturalHeight);
      const context = canvas.getContext("2d");
      context.drawImage(image, 0, 0);
      return context.getImageData(0, 0, canvas.width, canvas.height);
    };
    const [x, y] = [await pixels(a), await pixels(b)];
    if (x.width !== y.width || x.height !== y.height)
      return { size: [x.width, x.height, y.width, y.height] };
    let total = 0, worst = 0;
    for (let by = 0; by < x.height; by += 8)
      for (let bx = 0; bx < x.width; bx += 8) {
        let block = 0, n = 0;
        for (let py = by; py < Math.min(by + 8, x.height); ++py)
          for (let px = bx; px < Math.min(bx + 8, x.width); ++px)
            for (let c = 0; c < 3; ++c, ++n) {
              const i = (py * x.width + px) * 4 + c;
              block += Math.abs(x.data[i] - y.data[i]);
            }
        total += block;
        worst = Math.max(worst, block / n);
      }
    return { mean: total / (x.width * x.height * 3), worst, size: [x.width, x.height] };
  }, ["data:image/png;base64," + png.toString("base64"),
      "data:image/jpeg;base64," + fs.readFileSync(jpeg).toString("base64")]);
  t.diagnostic(`mean absolute difference ${compared.mean.toFixed(3)}/255, worst 8×8 block ` +
               `${compared.worst.toFixed(3)}/255`);
  assert.deepEqual(compared.size, [2880, 1800]);
  assert.ok(compared.mean <= 3, `mean difference ${compared.mean}`);
  assert.ok(compared.worst <= 24, `an 8×8 block differs by ${compared.worst}`);
});

test("a click on the page presses the box the helper then reads as changed", async () => {
  // The side panel brings Settings forward, as the person's `front` does.
  const settings = simLines("apps").find(a => a.name === "Settings");
  await page.selectOption("#app", String(settings.pid));
  await page.click("button[data-verb=front]");
  await waitFor(() => simLines("apps").find(a => a.name === "Settings").front, "Settings in front");
  const box = "checkbox \"Check for updates automatically\"";
  const line = state => state.tree.split("\n").find(l => l.includes(box));
  assert.match(line(await helper.state("Settings")), /checked/);
  const p = await onPage(890, 280);
  await page.mouse.click(p.x, p.y);
  await waitFor(async () => !/checked/.test(line(await helper.state("Settings"))), "the box unticked");
  await settledPicture("view-after-click.png");
});

test("typing on the page makes the agent's foreground action meet the person", async () => {
  const state = await helper.state("Settings");
  await page.focus("#screen");
  const typing = page.keyboard.type("the person is typing on the page ".repeat(4), { delay: 80 });
  await new Promise(r => setTimeout(r, 300));
  const answer = await helper.tool("computer_click", {
    app: "Settings", state_id: state.state_id, element: number(state, "button \"Apply\""),
    foreground: true, screenshot: false });
  await typing;
  assert.equal(answer.ok, false, JSON.stringify(answer));
  assert.match(answer.error, /^person_active: /);
  sim("idle", "60");
});

test("the overlay's Stop clicked on the page stops the agent's next call", async () => {
  await helper.state("Settings");
  const panel = await waitFor(() => simLines("windows").find(w => w.layer === 25 && w.bounds[2] === 400),
                              "the helper's status panel");
  await settledPicture("view-with-overlay.png");
  await page.screenshot({ path: path.join(artifacts, "view-whole-page.png") });
  const p = await onPage(panel.bounds[0] + 359, panel.bounds[1] + 20);
  await page.mouse.click(p.x, p.y);
  await waitFor(() => simLines("log").some(e => e.kind === "panel_click"), "the press of Stop");
  const answer = await helper.tool("computer_get_state", { app: "Settings", screenshot: false });
  assert.equal(answer.ok, false, JSON.stringify(answer));
  assert.match(answer.error, /^stopped_by_user: /);
});

test("a wrong or missing token, or a foreign page, is refused with 403", async () => {
  const origin = new URL(url).origin;
  const token = new URL(url).searchParams.get("token");
  for (const [target, headers] of [[origin + "/", {}], [origin + "/?token=wrong", {}],
                                   [origin + "/person", {}], [origin + "/nothing", {}],
                                   [url, { origin: "http://evil.example" }]]) {
    const response = await fetch(target, { headers });
    assert.equal(response.status, 403, target);
  }
  const refused = await page.evaluate(async ([host, token]) => {
    const opens = query => new Promise(resolve => {
      const socket = new WebSocket(`ws://${host}/log${query}`);
      socket.onopen = () => { socket.close(); resolve(true); };
      socket.onerror = () => resolve(false);
    });
    return [await opens(""), await opens("?token=wrong"), await opens("?token=" + token)];
  }, [new URL(url).host, token]);
  assert.deepEqual(refused, [false, false, true]);
  const bad = await browser.newPage();
  assert.equal((await bad.goto(origin + "/?token=wrong")).status(), 403);
  await bad.close();
});

test("the log streams beside the picture and each kind can be hidden", async () => {
  await waitFor(() => page.evaluate(() => document.querySelectorAll("#log .person").length > 0),
                "the person's entries in the log");
  const shown = kind => page.evaluate(k =>
    [...document.querySelectorAll("#log ." + k)].filter(e => e.offsetParent !== null).length, kind);
  assert.ok(await shown("other") > 0);
  await page.uncheck("#filters input[value=person]");
  assert.equal(await shown("person"), 0);
  assert.ok(await shown("other") > 0);
  await page.check("#filters input[value=person]");
  assert.ok(await shown("person") > 0);
});

test("the helper's embedded desktop serves the view when KOV_SIM_VIEW asks", async () => {
  const { KOV_SIM_SOCKET, ...own } = env;
  const child = spawn(path.join(bin, "nivra-screen-helper"), ["__computer"],
                      { env: { ...own, KOV_SIM_VIEW: "1" } });
  let err = "";
  child.stderr.on("data", d => { err += d; });
  child.stdin.write(JSON.stringify({ id: 1, op: "list_apps" }) + "\n");
  const embedded = await waitFor(() => /live view: (\S+)/.exec(err)?.[1], "the embedded view's URL");
  const response = await fetch(embedded);
  assert.equal(response.status, 200);
  assert.match(await response.text(), /<title>Simulated desktop<\/title>/);
  assert.equal((await fetch(new URL(embedded).origin + "/")).status, 403);
  child.stdin.end();
  await once(child, "exit");
});
