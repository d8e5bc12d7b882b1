// The browser edition in a shared game, through a relay on a free loopback
// port, mixed with the desktop program (headless):
// - a page opening the invite link follows a desktop host's game on the
//   host's card and files: keys typed in the page (S included) act in the
//   host's game, its save lands in the host's slot and never in the page's
//   storage, and the page ends on the host's picture, pixel for pixel, told
//   that the host ended the game;
// - a page is refused a game of other data, and a wrong code, with the
//   relay's words;
// - a page hosts: its invite link brings in a desktop guest (shown in the
//   panel and announced), a guest's key counts until the host mutes it,
//   and the desktop guest ends on the page's picture;
// - when the relay restarts, a page host and a page guest come back by
//   themselves and play on, and a late guest catches up on what the host
//   sent again.
//
//   node shared_page_test.mjs SITE_DIR BUILD_DIR
import { spawn, spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import readline from "node:readline";
import { canvasImage, launchChromium, sameImage } from "./browsers.mjs";
import { serveSite } from "./site_server.mjs";
import { decodePng } from "./png.mjs";

const [siteDir, buildDir] = process.argv.slice(2).map((p) => p && path.resolve(p));
if (!siteDir || !buildDir) {
  console.error("usage: node shared_page_test.mjs SITE_DIR BUILD_DIR");
  process.exit(2);
}
const program = path.join(buildDir, "hideout");
// Keys of a game that goes on a while, the same every run.
let seed = 7;
const hostKeys = Array.from({ length: 150 }, () => {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  return [" ", "{enter}", "{enter}", "1", "2", "s", "r", "y", "n", "{esc}", " "][seed % 11];
}).join("");

let failures = 0;
function check(ok, what) {
  console.log((ok ? "ok   " : "FAIL ") + what);
  if (!ok) failures++;
}

// However the pages fare, the test ends: a stuck browser fails it.
const watchdog = setTimeout(() => {
  console.log("FAIL the test did not finish in ten minutes");
  for (const child of children) child.kill();
  process.exit(1);
}, 600000);
watchdog.unref();

const work = fs.mkdtempSync(path.join(os.tmpdir(), "hideout-shared-page-"));
const children = [];
// A desktop program, with a home of its own; its stderr is kept.
function run(args, home) {
  const child = spawn(program, args, {
    env: { ...process.env, XDG_DATA_HOME: path.join(work, home), XDG_CONFIG_HOME: path.join(work, "config"),
           XDG_RUNTIME_DIR: path.join(work, "run") },
    stdio: ["ignore", "ignore", "pipe"] });
  child.log = "";
  child.stderr.on("data", (d) => { child.log += d; });
  child.done = new Promise((resolve) => child.on("exit", (code) => resolve(code)));
  children.push(child);
  return child;
}
// A named pipe in the work folder: a desktop host's keys as they come.
function fifo(name) {
  const file = path.join(work, name);
  if (spawnSync("mkfifo", [file]).status !== 0) throw new Error("mkfifo failed");
  return file;
}
// Waits, on a busy machine, for what `test` finds in the child's log.
async function untilLogged(child, pattern, what) {
  for (let i = 0; i < 1200; i++) {
    const m = child.log.match(pattern);
    if (m) return m;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`${what}: ${child.log}`);
}

fs.mkdirSync(path.join(work, "run"), { mode: 0o700 });
// The relay on a loopback port (a free one the first time); its first line names it.
function startRelay(port) {
  const relay = spawn(path.join(buildDir, "hideout-relay"), ["--port", String(port)], { stdio: ["ignore", "ignore", "pipe"] });
  relay.listening = new Promise((resolve, reject) => {
    readline.createInterface({ input: relay.stderr }).on("line", (line) => {
      const m = line.match(/listening on 127\.0\.0\.1:(\d+)/);
      if (m) resolve(Number(m[1]));
    });
    relay.on("exit", (code) => reject(new Error(`the relay ended with ${code}`)));
    setTimeout(() => reject(new Error("the relay did not start")), 30000);
  });
  relay.done = new Promise((resolve) => relay.on("exit", resolve));
  return relay;
}
let relay = startRelay(0);
const port = await relay.listening;
const relayUrl = `ws://127.0.0.1:${port}/relay/`;
const site = await serveSite(siteDir);
// The pages stand for players at machines of their own: one behind another
// runs at full speed, as a page in front does.
const browser = await launchChromium({ folder: work, args: ["--disable-background-timer-throttling",
  "--disable-renderer-backgrounding", "--disable-backgrounding-occluded-windows"] });
// Polled by time, not by frames: a page behind another draws none.
const long = { timeout: 60000, polling: 100 };

const errors = [];
async function newPage(query) {
  const address = query.startsWith("http") ? query : `${site.origin}/${query}`;
  const page = await browser.newPage();
  page.on("pageerror", (e) => errors.push(e.message));
  page.on("dialog", (d) => d.accept());
  await page.setViewport({ width: 960, height: 900 });
  await page.goto(address);
  return page;
}
// HIDEOUT_SHOTS=DIR keeps a screenshot of each page at its main moments.
async function shot(page, name) {
  if (!process.env.HIDEOUT_SHOTS) return;
  await page.bringToFront();
  await page.screenshot({ path: path.join(process.env.HIDEOUT_SHOTS, name + ".png") });
}
const shared = (page) => page.evaluate(() => JSON.parse(JSON.stringify(Hideout.shared)));
const waitShared = (page, test, arg) =>
  page.waitForFunction(test, long, arg).catch(async (e) => {
    throw new Error(`${e.message}; the page's shared state: ${JSON.stringify(await shared(page))}`);
  });

try {
  // The host's own first game saves slot 1; the shared game restores it.
  const first = run(["--headless", "--machine", "hercules", "--keys", "x1Ann{enter}{enter}s1"], "host");
  check(await first.done === 0 && fs.existsSync(path.join(work, "host/hideout/g1")), "the host saved a game first");

  // --- A page follows a desktop host.
  const host = run(["--headless", "--machine", "hercules", "--keys-file", fifo("host-keys"), "--host", relayUrl,
                    "--name", "Ann", "--screenshot", path.join(work, "host.png")], "host");
  const hostInput = fs.createWriteStream(path.join(work, "host-keys"));
  const code = (await untilLogged(host, /join ws:\/\/\S+\/([0-9A-Z-]+)\n/, "the host showed no invite"))[1];
  const guest = await newPage(`?join=${code}&relay=${relayUrl}&name=Bob`);
  await waitShared(guest, () => Hideout.shared.connected && Hideout.shared.caughtUp && Hideout.waiting);
  await shot(guest, "guest-joined");
  let state = await shared(guest);
  check(state.seat === 1 && state.machine === "hercules", `the page is seated (${state.seat}) on the host's card`);
  const listed = await guest.$$eval("#peer-list li", (items) => items.map((i) => i.textContent));
  check(listed.join("|") === "Ann (host)|Bob (you)", `the panel lists who plays: ${listed.join(", ")}`);
  // The host restores slot 1 and plays on.
  hostInput.end("xr1" + hostKeys);
  check(await host.done === 0, "the host ended");
  await waitShared(guest, () => Hideout.over);
  await shot(guest, "guest-ended");
  const hostPicture = decodePng(fs.readFileSync(path.join(work, "host.png")));
  check(sameImage(await canvasImage(guest), hostPicture), "the page ends on the host's picture, pixel for pixel");
  const said = await guest.$eval("#note", (e) => e.textContent);
  check(/The host ended the game/.test(said), `the page says the game ended: "${said}"`);
  const stored = await guest.evaluate(async () => (await indexedDB.databases()).map((d) => d.name));
  check(stored.length === 0, `the page's own storage was never opened (${stored})`);
  await guest.close();

  // --- Refusals: a game of other data, a wrong code.
  fs.cpSync(path.join(buildDir, "game"), path.join(work, "other"), { recursive: true });
  fs.appendFileSync(path.join(work, "other/xa"), "x");
  const otherHost = run(["--headless", "--data", path.join(work, "other"), "--keys-file", fifo("other-keys"),
                         "--host", relayUrl], "other-home");
  const otherInput = fs.createWriteStream(path.join(work, "other-keys"));
  const otherCode = (await untilLogged(otherHost, /join ws:\/\/\S+\/([0-9A-Z-]+)\n/, "the other host showed no invite"))[1];
  for (const [query, words] of [[`?join=${otherCode}&relay=${relayUrl}`, /other data.*data: the host has [0-9a-f]+, this one has/],
                                [`?join=AAAA-AAAA-AAAA-AAAA&relay=${relayUrl}`, /There is no game with this code/]]) {
    const page = await newPage(query);
    await page.waitForFunction(() => Hideout.over, long);
    await shot(page, "refused");
    const note = await page.$eval("#note", (e) => e.textContent);
    const panel = await page.$eval("#share-status", (e) => e.textContent);
    check(words.test(note) && words.test(panel), `refused with the relay's words: "${note}"`);
    await page.close();
  }
  otherInput.end();
  await otherHost.done;

  // --- A page hosts; a desktop guest and a page guest join with its link.
  const hostPage = await newPage(`?host=1&relay=${relayUrl}&name=Cy`);
  await waitShared(hostPage, () => Hideout.shared.invite);
  const room = await shared(hostPage);
  check(room.invite === `${site.origin}/?join=${room.code}&relay=${relayUrl}` &&
        (await hostPage.$eval("#invite-link", (e) => e.value)) === room.invite &&
        (await hostPage.$eval("#invite-code", (e) => e.textContent)) === room.code,
        `the host page shows its invite link and code: ${room.invite}`);
  const desk = run(["--headless", "--join", room.invite, "--name", "Dee", "--screenshot", path.join(work, "dee.png")], "dee");
  await waitShared(hostPage, () => Hideout.shared.news.includes("Dee joined")).catch((e) => {
    throw new Error(`${e.message}; the desktop guest said: ${desk.log}`);
  });
  check((await hostPage.$eval("#peer-news", (e) => e.textContent)) === "Dee joined", "the host page announces Dee");
  const pageGuest = await newPage(room.invite + "&name=Eve");
  await waitShared(pageGuest, () => Hideout.shared.connected && Hideout.shared.caughtUp);
  await waitShared(hostPage, () => Hideout.shared.peers.length === 3);
  const hostList = await hostPage.$$eval("#peer-list li", (items) => items.map((i) => i.textContent));
  check(hostList.join("|") === "Cy (host) (you)|DeeMute|EveMute", `the host's panel: ${hostList.join(", ")}`);

  // The host starts; the page guest names the player and saves (S), in the host's game.
  const header = (await shared(pageGuest)).received;
  await hostPage.evaluate(() => Hideout.press(120));  // x, as the page's keys all press
  await waitShared(pageGuest, (n) => Hideout.shared.received > n && Hideout.waiting, header);
  await pageGuest.bringToFront();
  // Each key comes back in the host's stream once the host's game read it.
  for (const key of ["1", "E", "v", "e", "Enter", "Enter", "s", "1"]) {
    const before = (await shared(pageGuest)).received;
    await pageGuest.keyboard.press(key);
    await waitShared(pageGuest, (n) => Hideout.shared.received > n && Hideout.waiting, before);
  }
  await hostPage.waitForFunction(() => { try { FS.stat("/store/g1"); return Hideout.waiting; } catch (e) { return false; } }, long)
    .then(() => check(true, "S at a page guest saved slot 1 in the host's storage"),
          async () => check(false, "S at a page guest saved slot 1 in the host's storage: " + await hostPage.evaluate(() =>
            JSON.stringify({ store: FS.readdir("/store"), waiting: Hideout.waiting, screen: Hideout.screenLines }))));
  await pageGuest.waitForFunction(() => { try { FS.stat("/shared/g1"); return true; } catch (e) { return false; } }, long)
    .then(() => check(true, "and in the guest's copy"), () => check(false, "and in the guest's copy"));

  // Muted, the guest's keys go nowhere, and it is told.
  await hostPage.bringToFront();  // a page behind another draws no frames, and a click waits for one
  await hostPage.click('#peer-list button[data-seat="2"]');
  await waitShared(pageGuest, () => Hideout.shared.peers.some((p) => p.name === "Eve" && p.muted));
  await hostPage.waitForFunction(() => document.querySelector('#peer-list button[data-seat="2"][aria-pressed="true"]'), long)
    .then(() => check(true, "the host's mute switch for Eve is on"), () => check(false, "the host's mute switch for Eve is on"));
  await pageGuest.bringToFront();
  await pageGuest.keyboard.press("Escape");
  await pageGuest.waitForFunction(() => document.getElementById("notice").textContent === "The host has muted your keys", long)
    .then(() => check(true, "a muted guest is told its key went nowhere"), () => check(false, "a muted guest is told its key went nowhere"));
  await shot(hostPage, "host");
  await shot(pageGuest, "host-guest");

  // The host stops sharing: both guests end on its picture.
  await waitShared(pageGuest, () => Hideout.waiting && Hideout.keys.length === 0);
  const hostImage = await canvasImage(hostPage);
  await hostPage.bringToFront();
  await hostPage.click("#share-leave");
  check(await desk.done === 0, "the desktop guest ended with the room");
  check(sameImage(decodePng(fs.readFileSync(path.join(work, "dee.png"))), hostImage),
        "the desktop guest ends on the host page's picture, pixel for pixel");
  await waitShared(pageGuest, () => Hideout.over);
  check(sameImage(await canvasImage(pageGuest), hostImage), "so does the page guest");
  check(/The host ended the game/.test(desk.log), "the desktop guest was told the game ended");

  // --- The relay restarts: a page host and a page guest come back by
  // themselves, the host sends its stream again, and one who joins then
  // catches up from its start.
  await hostPage.close();  // it holds the browser's player files, which a host plays on
  const hostC = await newPage(`?host=1&relay=${relayUrl}&name=Fay`);
  await waitShared(hostC, () => Hideout.shared.invite);
  const inviteC = (await shared(hostC)).invite;
  const guestC = await newPage(inviteC + "&name=Gil");
  await waitShared(guestC, () => Hideout.shared.connected && Hideout.shared.caughtUp);
  let had = (await shared(guestC)).received;
  await hostC.evaluate(() => Hideout.press(120));
  await waitShared(guestC, (n) => Hideout.shared.received > n && Hideout.waiting, had);
  relay.kill();
  await relay.done;
  relay = startRelay(port);
  await relay.listening;
  await waitShared(hostC, () => Hideout.shared.connected && Hideout.shared.reconnects > 0);
  await waitShared(guestC, () => Hideout.shared.connected && Hideout.shared.reconnects > 0);
  check(true, "after the relay's restart the page host and the page guest are back in the room");
  had = (await shared(guestC)).received;
  await guestC.evaluate(() => Hideout.press(49));  // 1, typed at the guest
  await waitShared(guestC, (n) => Hideout.shared.received > n && Hideout.waiting, had);
  await waitShared(hostC, () => Hideout.waiting);
  const pictureC = await canvasImage(hostC);
  check(sameImage(await canvasImage(guestC), pictureC), "the guest's key counted, and it shows the host's picture");
  const late = await newPage(inviteC + "&name=Hal");
  await waitShared(late, () => Hideout.shared.connected && Hideout.shared.caughtUp && Hideout.waiting);
  check(sameImage(await canvasImage(late), pictureC), "one who joins after the restart catches up on the stream sent again");
  await shot(guestC, "reconnected-guest");
} catch (e) {
  check(false, e.stack || String(e));
} finally {
  await browser.close();
  site.close();
  for (const child of children) child.kill();
  relay.kill();
  fs.rmSync(work, { recursive: true, force: true });
}
check(errors.length === 0, `no errors on the pages${errors.length ? ": " + errors.join("; ") : ""}`);
process.exit(failures ? 1 : 0);
