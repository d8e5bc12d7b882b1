// One whole game on several screens through the relay, on 127.0.0.1: a
// headless host plays a key script (it restores a slot it saved before the
// room opened and ends in the high-score table) and its guests follow it,
// pages in Debian's chromium and desktop programs. Every guest's picture log
// equals the host's, line by line (the picture at every key the game read),
// and its last picture is the host's, pixel for pixel; no guest's own files
// (a page's browser storage, a desktop guest's saves) change. Along the way
// a guest joins late, a page's browser and a desktop guest are killed and
// come back, keys typed in a page are part of the game (the host's script
// waits at {typed} for them), a guest with other data is refused, an
// oversized message, a flood and a slow reader are cut off while the room
// plays on, and a wrong code gets nothing. Then a page hosts the same game,
// its keys typed in the page and a guest's among them, and desktop guests
// follow it the same way: from the start, late, killed and back.
//
//   node shared_game_test.mjs BUILD_DIR SITE_DIR
import { spawn, spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { canvasImage, launchChromium, pressKeys, sameImage, saveSlotOneAlone } from "./browsers.mjs";
import { decodePng } from "./png.mjs";
import { RawClient } from "./raw_socket.mjs";
import { serveSite } from "./site_server.mjs";

const [build, siteDir] = process.argv.slice(2).map((p) => p && path.resolve(p));
if (!build || !siteDir) {
  console.error("usage: node shared_game_test.mjs BUILD_DIR SITE_DIR");
  process.exit(2);
}
const program = path.join(build, "hideout");
const work = fs.mkdtempSync(path.join(os.tmpdir(), "hideout-shared-"));
const runtime = path.join(work, "run");
fs.mkdirSync(runtime, { mode: 0o700 });
const baseEnv = { ...process.env, XDG_CONFIG_HOME: path.join(work, "config"), XDG_RUNTIME_DIR: runtime };

let failures = 0;
function check(ok, what) {
  console.log((ok ? "ok   " : "FAIL ") + what);
  if (!ok) failures++;
}

// Every process started here, stopped at the end whatever happens.
const children = new Set();
const browsers = new Set();
function start(name, command, args, env = {}) {
  const child = spawn(command, args, { cwd: work, env: { ...baseEnv, ...env }, stdio: ["ignore", "ignore", "pipe"] });
  const run = { name, child, log: "", status: null };
  children.add(child);
  child.stderr.on("data", (b) => { run.log += b; });
  run.exited = new Promise((resolve) => child.on("exit", (code, signal) => {
    children.delete(child);
    run.status = code ?? signal;
    resolve(run.status);
  }));
  return run;
}
function stopAll() {
  for (const child of children) child.kill("SIGKILL");
  for (const browser of browsers) browser.process()?.kill("SIGKILL");
}
process.on("exit", stopAll);
// The whole test has a bound, on a machine as busy as it may be.
const deadline = setTimeout(() => {
  console.log("FAIL the test did not finish in 6 minutes");
  stopAll();
  process.exit(1);
}, 6 * 60_000);

// Waits for a condition, however long the machine takes, up to `limit`,
// looking again every `every` ms.
async function until(what, test, limit = 120_000, every = 50) {
  const end = Date.now() + limit;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > end) throw new Error(`gave up waiting ${limit / 1000} s for ${what}`);
    await new Promise((r) => setTimeout(r, every));
  }
}
const readText = (file) => (fs.existsSync(file) ? fs.readFileSync(file, "utf8") : "");
const lineCount = (file) => readText(file).split("\n").length - 1;

// A folder's files with their bytes, to tell whether anything changed.
function snapshot(folder) {
  const out = {};
  if (!fs.existsSync(folder)) return out;
  for (const entry of fs.readdirSync(folder, { recursive: true })) {
    const file = path.join(folder, entry);
    if (fs.statSync(file).isFile()) out[entry] = fs.readFileSync(file).toString("hex");
  }
  return out;
}
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

// A run of its own before any room: plays `keys` in a folder of saves.
function playAlone(saves, keys, extra = []) {
  const run = spawnSync(program, ["--headless", "--saves", saves, "--keys", keys, ...extra],
                        { cwd: work, env: baseEnv, encoding: "utf8" });
  if (run.status !== 0) throw new Error(`a game alone failed: ${run.stderr}`);
}

// The game: from the travel screen, harmless turns (the status screen, the
// case notes and back; a journey along the first way out), the host's keys
// up to a {typed} that a guest answers, a save, and an arrest to the end of
// the case. `guestKeys` are what the guests type at the {typed}s.
const round = (n) => Array.from({ length: n }, (_, i) => (i % 2 ? "{space}{enter}" : "{esc}{enter}k{space}{enter}")).join("");
const guestKeys = ["{esc}", "{enter}"];
const beforeLate = "x41" + round(60);
const middle = "{typed}s2{space}{enter}" + round(20) + "{esc}{space}{space}{space}{typed}";

// The end of the case depends on where the restored game hides the villain:
// the tail is the shortest that brings the high-score table, which writes
// "hs" (tried alone on a copy of the host's saves).
function scriptTail(hostSaves) {
  const played = beforeLate + middle.replace("{typed}", guestKeys[0]).replace("{typed}", guestKeys[1]);
  const arrestAgain = "k{space}{space}{space}{enter}";
  for (const again of ["", arrestAgain + arrestAgain]) {
    for (let n = 0; n <= 8; n++) {
      const tail = again + "k".repeat(n);
      const saves = fs.mkdtempSync(path.join(work, "probe-"));
      fs.cpSync(hostSaves, saves, { recursive: true });
      playAlone(saves, played + tail);
      const scores = fs.existsSync(path.join(saves, "hs"));
      fs.rmSync(saves, { recursive: true });
      if (scores) return tail;
    }
  }
  throw new Error("no end of the script brings the high-score table");
}

// Chromium, each browser with a profile of its own.
async function launch() {
  const browser = await launchChromium({ folder: work });
  browsers.add(browser);
  return browser;
}
const pageErrors = [];
async function openPage(browser, query) {
  const page = await browser.newPage();
  page.on("pageerror", (e) => pageErrors.push(e.message));
  page.on("dialog", (d) => d.accept());
  await page.goto(site.origin + "/" + query);
  return page;
}
// The files the browser keeps for the site, read from a page of the site
// that is not the game's.
async function storedFiles(browser) {
  const page = await openPage(browser, "icon-32.png");
  const files = await page.evaluate(async () => {
    const out = { databases: (await indexedDB.databases()).map((d) => d.name).sort() };
    for (const name of out.databases) {
      out[name] = await new Promise((resolve, reject) => {
        const open = indexedDB.open(name);
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const db = open.result, records = {};
          const stores = [...db.objectStoreNames];
          if (!stores.length) { db.close(); resolve(records); return; }
          const tx = db.transaction(stores, "readonly");
          for (const store of stores) {
            tx.objectStore(store).openCursor().onsuccess = (e) => {
              const cursor = e.target.result;
              if (!cursor) return;
              const v = cursor.value;
              records[store + ":" + cursor.key] = JSON.stringify(v, (k, x) =>
                ArrayBuffer.isView(x) ? Array.from(x).join(",") : x instanceof Date ? x.getTime() : x);
              cursor.continue();
            };
          }
          tx.oncomplete = () => { db.close(); resolve(records); };
        };
      });
    }
    return out;
  });
  await page.close();
  return files;
}
let relay, site;
try {
  site = await serveSite(siteDir);
  relay = start("relay", path.join(build, "hideout-relay"),
                ["--port", "0", "--send-buffer", "4096"]);
  const port = Number((await until("the relay to listen", () => relay.log.match(/listening on 127\.0\.0\.1:(\d+)/), 20_000))[1]);
  const relayUrl = `ws://127.0.0.1:${port}/relay/`;

  // The host saves a game in slot 1 on its own first.
  const hostHome = path.join(work, "host"), hostSaves = path.join(hostHome, "hideout");
  fs.mkdirSync(hostSaves, { recursive: true });
  playAlone(hostSaves, "x1Ann{enter}{enter}s1");
  const script = beforeLate + middle + scriptTail(hostSaves);
  fs.writeFileSync(path.join(work, "game.keys"), script);

  const host = start("host", program, ["--headless", "--keys-file", "game.keys", "--saves", hostSaves, "--host", relayUrl,
                                        "--name", "Ann", "--picture-log", "host.log", "--screenshot", "host.png"]);
  const code = (await until("the host's invite", () => host.log.match(/\b[0-9A-HJKMNP-TV-Z]{4}(-[0-9A-HJKMNP-TV-Z]{4}){3}\b/), 30_000))[0];
  const invite = relayUrl + code;

  // Desktop guests, each with a home of its own holding its own saves.
  const guests = [], ownBefore = {};
  function desktopGuest(name, joining = invite) {
    const home = path.join(work, name);
    const own = path.join(home, "hideout");
    if (!fs.existsSync(own)) {
      fs.mkdirSync(own, { recursive: true });
      playAlone(own, `x1${name}{enter}{enter}s1{esc}s3`);
      ownBefore[name] = snapshot(own);
    }
    const run = start(name, program, ["--headless", "--join", joining, "--name", name,
                                      "--picture-log", `${name}.log`, "--screenshot", `${name}.png`], { XDG_DATA_HOME: home });
    run.own = own;
    run.ownBefore = ownBefore[name];
    guests.push(run);
    return run;
  }
  // Pages joining with the invite link; one browser keeps the player's own
  // saves for the site, and shows them unchanged at the end.
  const browser = await launch();
  await saveSlotOneAlone(await openPage(browser, ""), "Zed");
  const storedBefore = await storedFiles(browser);
  const pages = [];
  async function pageGuest(name, inBrowser) {
    const page = await openPage(inBrowser, `?join=${code}&relay=${encodeURIComponent(relayUrl)}&name=${name}&picture-log`);
    const guest = { name, page, browser: inBrowser };
    pages.push(guest);
    return guest;
  }
  const pageKeys = (guest) => guest.page.evaluate(() => (window.Hideout && Hideout.pictureLines ? Hideout.pictureLines.length : 0));

  // Each desktop guest ends with the game, having shown `hostLog` and
  // ending on `hostImage`, its own files as they were.
  async function checkDesktopGuests(hostLog, hostImage, whose) {
    for (const guest of guests) {
      const status = await Promise.race([guest.exited, new Promise((r) => setTimeout(r, 60_000, "still running"))]);
      check(status === 0, `${guest.name} ends with ${whose}'s game: ${status} ${status === 0 ? "" : guest.log}`);
      const log = readText(path.join(work, `${guest.name}.log`)), png = path.join(work, `${guest.name}.png`);
      check(log === hostLog && log.length > 0, `${guest.name}'s picture at every key is ${whose}'s (${lineCount(path.join(work, `${guest.name}.log`))} keys)`);
      check(fs.existsSync(png) && sameImage(decodePng(fs.readFileSync(png)), hostImage),
            `${guest.name}'s last picture is ${whose}'s, pixel for pixel`);
      check(same(snapshot(guest.own), guest.ownBefore), `${guest.name}'s own files are untouched`);
    }
  }
  // Kills a desktop guest and starts it again: it catches up from the start.
  async function killAndRestart(guest, keys, joining) {
    const before = readText(path.join(work, `${guest.name}.log`));
    guest.child.kill("SIGKILL");
    await guest.exited;
    guests.splice(guests.indexOf(guest), 1);
    const again = desktopGuest(guest.name, joining);
    await until(`${guest.name} to catch up again`, () => lineCount(path.join(work, `${guest.name}.log`)) >= keys);
    check(readText(path.join(work, `${guest.name}.log`)).startsWith(before) && before.length > 0,
          `${guest.name}, killed and back, replays the same pictures`);
    return again;
  }

  const joinedRoom = () => (relay.log.match(/joined room/g) || []).length;
  const bob = await pageGuest("Bob", browser);
  let cy = await pageGuest("Cy", await launch());
  const dan = desktopGuest("Dan");
  await until("three guests in the room", () => joinedRoom() >= 3);

  // The host waits at its first {typed}, past 200 keys: a page joins late
  // and catches up; Cy's browser and Dan's program are killed, come back
  // and catch up.
  const atFirst = beforeLate.match(/\{[a-z]+\}|./g).length;
  await until("the host at its first {typed}", () => lineCount(path.join(work, "host.log")) >= atFirst);
  check(atFirst > 200, `the host waits for a guest's key after ${atFirst} keys`);
  const eve = await pageGuest("Eve", browser);
  await until("Eve to catch up", async () => (await pageKeys(eve)) >= atFirst);
  await until("Cy to catch up", async () => (await pageKeys(cy)) >= atFirst);
  await until("Dan to catch up", () => lineCount(path.join(work, "Dan.log")) >= atFirst);
  const cyLog = await cy.page.evaluate(() => Hideout.pictureLog());
  cy.browser.process().kill("SIGKILL");
  browsers.delete(cy.browser);
  pages.splice(pages.indexOf(cy), 1);
  cy = await pageGuest("Cy", await launch());
  await until("Cy to catch up again", async () => (await pageKeys(cy)) >= atFirst);
  check((await cy.page.evaluate(() => Hideout.pictureLog())).startsWith(cyLog) && cyLog.length > 0,
        "Cy's page, its browser killed and back, replays the same pictures");
  await killAndRestart(dan, atFirst);
  // Bob's key, typed in his page, is the one the host's game waits for.
  await bob.page.keyboard.press("Escape");

  // At the second {typed}, while the game waits in the middle of the case:
  const atSecond = atFirst + middle.match(/\{[a-z]+\}|./g).length - 1;
  await until("the host at its second {typed}", () => lineCount(path.join(work, "host.log")) >= atSecond);

  // other data is refused, saying what differs;
  const other = path.join(work, "other-data");
  fs.cpSync(path.join(build, "game"), other, { recursive: true });
  fs.appendFileSync(path.join(other, "xa"), "x");
  const refused = spawnSync(program, ["--headless", "--data", other, "--join", invite],
                            { cwd: work, env: { ...baseEnv, XDG_DATA_HOME: path.join(work, "other-home") }, encoding: "utf8" });
  check(refused.status === 1 && /data: the host has [0-9a-f]+, this one has [0-9a-f]+/.test(refused.stderr),
        `a guest with other data is refused: ${refused.stderr.trim()}`);

  // a wrong code gets nothing;
  const wrong = await RawClient.connect(port, "/relay/AAAA-AAAA-AAAA-AAAA", "hello 1 guest name=Wrong");
  await until("the wrong code's answer", () => wrong.ended);
  check(/^bye no-room /.test(wrong.lineStarting("bye ") || "") && wrong.stream.length === 0 && !wrong.lineStarting("welcome"),
        `a wrong code gets no game: ${wrong.lines.join(" | ")}`);

  // an oversized message and a flood are cut off (the flood's words are
  // keys to the relay but none of the game's, so what reaches the host
  // before the cut changes nothing);
  for (const [what, act, closeCode, reason] of [
    ["an oversized message", (c) => c.send("key " + "a".repeat(5000)), 1009, /./],
    ["a flood", (c) => { for (let i = 0; i < 300; i++) c.send("key {typed}"); }, 1008, /cut off: too many messages/],
  ]) {
    const bad = await RawClient.connect(port, "/relay/" + code, "hello 1 guest name=Mal");
    await until(`${what}'s welcome`, () => bad.lineStarting("welcome "));
    act(bad);
    await until(`${what} to be cut off`, () => bad.ended);
    check(bad.ended.code === closeCode && reason.test(relay.log),
          `${what} is cut off with ${closeCode} (${JSON.stringify(bad.ended)})`);
  }

  // a slow reader is cut off: it stops reading while others come and go
  // (each time every guest hears who is there) until its socket is full
  // and its notices pile up, well before it would be closed for silence.
  const slow = await RawClient.connect(port, "/relay/" + code, "hello 1 guest name=" + "Slow".padEnd(40, "w"));
  slow.stopReading();
  const cutOff = () => /cut off[:,] it reads/.test(relay.log);
  let visits = 0;
  await until("the slow reader to be cut off", async () => {
    if (cutOff()) return true;
    const visitor = await RawClient.connect(port, "/relay/" + code, "hello 1 guest name=" + "Visitor".padEnd(40, "v"));
    await until("a visitor's welcome", () => visitor.lineStarting("welcome ") || visitor.ended, 20_000, 1);
    visitor.close();
    visits++;
    return cutOff();
  }, 50_000, 1);
  slow.readAgain();
  await until("the slow reader's end", () => slow.ended, 20_000);
  check(true, `a slow reader is cut off (after ${visits} visitors came and went)`);

  // and the game plays on: Eve's key arrests, and the case ends.
  await eve.page.keyboard.press("Enter");
  check((await host.exited) === 0, `the host's game ends well: ${host.status}`);
  const hostLog = readText(path.join(work, "host.log"));
  check(fs.existsSync(path.join(hostSaves, "g2")) && fs.existsSync(path.join(hostSaves, "hs")),
        "the host's slot 2 and high scores are written");
  const hostImage = decodePng(fs.readFileSync(path.join(work, "host.png")));
  await checkDesktopGuests(hostLog, hostImage, "the host");
  for (const guest of pages) {
    await guest.page.waitForFunction(() => Hideout.over, { timeout: 60_000 });
    const log = await guest.page.evaluate(() => Hideout.pictureLog());
    check(log === hostLog, `${guest.name}'s page shows the host's picture at every key (${log.split("\n").length - 1} keys)`);
    check(sameImage(await canvasImage(guest.page), hostImage), `${guest.name}'s page ends on the host's picture, pixel for pixel`);
  }
  check(same(await storedFiles(browser), storedBefore) && storedBefore.databases.length > 0,
        "the browser's own saves for the site are untouched");
  // The killed guest's private copy is all that may stay behind.
  check(fs.readdirSync(runtime).length <= 1, `the guests' private copies are gone, but the killed one's (${fs.readdirSync(runtime)})`);
  for (const name of fs.readdirSync(runtime)) fs.rmSync(path.join(runtime, name), { recursive: true });

  // --- A page hosts: it saves slot 1 on its own first, then opens a room
  // and plays the same game by its keys, a guest's key among them.
  const hostBrowser = await launch();
  await saveSlotOneAlone(await openPage(hostBrowser, ""), "Ann");
  const pageSaves = path.join(work, "page-saves");
  fs.mkdirSync(pageSaves);
  const slot = Object.entries((await storedFiles(hostBrowser))["/store"] || {}).find(([k]) => k.endsWith("/store/g1"));
  if (!slot) throw new Error("the page kept no slot 1");
  fs.writeFileSync(path.join(pageSaves, "g1"), Buffer.from(JSON.parse(slot[1]).contents.split(",").map(Number)));
  const pageTail = scriptTail(pageSaves);
  const pageHost = await openPage(hostBrowser, `?host=1&relay=${encodeURIComponent(relayUrl)}&name=Ann&picture-log`);
  const pageInvite = await (await pageHost.waitForFunction(
    () => Hideout.shared && Hideout.shared.connected && Hideout.shared.invite, { timeout: 60_000 })).jsonValue();
  const pageCode = pageInvite.match(/join=([0-9A-Z-]+)/)[1];
  guests.length = 0;
  const follow = (name) => desktopGuest(name, pageInvite);
  const gus = follow("Gus");
  const typist = await RawClient.connect(port, "/relay/" + pageCode, "hello 1 guest name=Dee");
  await until("Dee's welcome", () => typist.lineStarting("welcome "));
  await pageHost.waitForFunction(() => Hideout.shownAt > 0, { timeout: 60_000 });
  const hostKeys = () => pageHost.evaluate(() => Hideout.pictureLines.length);
  // Dee's key, typed when the page's game waits for it.
  const typed = async (word) => {
    const before = await hostKeys();
    typist.send("key " + word);
    await until(`Dee's ${word} at the host`, async () => (await hostKeys()) > before);
    await pageHost.waitForFunction(() => Hideout.waiting, { timeout: 60_000 });
  };
  await pressKeys(pageHost, beforeLate);
  follow("Hal");
  await until("Hal to catch up", () => lineCount(path.join(work, "Hal.log")) >= atFirst);
  await until("Gus to catch up", () => lineCount(path.join(work, "Gus.log")) >= atFirst);
  await killAndRestart(gus, atFirst, pageInvite);
  const [, between] = middle.split("{typed}");
  await typed(guestKeys[0]);
  await pressKeys(pageHost, between);
  await typed(guestKeys[1]);
  await pressKeys(pageHost, pageTail);
  // At the high-score table the page stops sharing, which ends the room.
  const pageLog = await pageHost.evaluate(() => Hideout.pictureLog());
  const pageImage = await canvasImage(pageHost);
  await pageHost.click("#share-leave");
  const pageKept = Object.keys((await storedFiles(hostBrowser))["/store"] || {});
  check(["g2", "hs"].every((name) => pageKept.some((k) => k.endsWith("/store/" + name))),
        `the page host's own slot 2 and high scores are kept (${pageKept.join(", ")})`);
  await checkDesktopGuests(pageLog, pageImage, "the page");
  check(pageErrors.length === 0, `no errors on the pages${pageErrors.length ? ": " + pageErrors.join("; ") : ""}`);
  typist.close();
} catch (e) {
  failures++;
  console.log(`FAIL ${e.stack || e}`);
} finally {
  // A browser that does not close in a while is killed with the rest.
  for (const browser of browsers)
    await Promise.race([browser.close().catch(() => {}), new Promise((r) => setTimeout(r, 10_000))]);
  site?.close();
  stopAll();
  clearTimeout(deadline);
  if (failures && relay) console.log("--- relay\n" + relay.log.split("\n").slice(-30).join("\n"));
  if (process.env.HIDEOUT_KEEP_WORK) console.log(`the test's files are in ${work}`);
  else fs.rmSync(work, { recursive: true, force: true });
}
console.log(failures ? `shared game: ${failures} failures` : "shared game: every check passed");
process.exit(failures ? 1 : 0);
