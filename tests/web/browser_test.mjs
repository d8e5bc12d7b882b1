// The browser edition in Debian's chromium, headless: the page shows the
// title; sixteen keys at once lose the sixteenth; a key script plays to the travel screen with the same pixels as the
// native program's screenshot of the same script, and the same picture log, on every card; a save
// survives a reload; uploads are checked; a browser without WebAssembly or
// without storage is told so. Prints the size and time figures.
//
//   node browser_test.mjs SITE_DIR NATIVE_PROGRAM NATIVE_DATA_DIR
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import puppeteer from "puppeteer-core";
import { decodePng } from "./png.mjs";
import { canvasImage, sameImage } from "./browsers.mjs";
import { chromiumArgs, chromiumPath, serveSite } from "./site_server.mjs";

const [siteDir, nativeProgram, nativeData] = process.argv.slice(2).map((p) => p && path.resolve(p));
if (!siteDir || !nativeProgram || !nativeData) {
  console.error("usage: node browser_test.mjs SITE_DIR NATIVE_PROGRAM NATIVE_DATA_DIR");
  process.exit(2);
}
const travelScript = "x1Ann{enter}{enter}";

let failures = 0;
function check(ok, what) {
  console.log((ok ? "ok   " : "FAIL ") + what);
  if (!ok) failures++;
}

const site = await serveSite(siteDir);
const origin = site.origin;

// Runs in a fresh copy of the data files, so that nothing the player keeps in
// the native data folder is read or written.
const dataNames = ["g0", "xa", "t0", "t1", "jj", "mp", "ra"];
function nativeScreenshot(machine, keys) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "hideout-native-"));
  try {
    for (const name of dataNames) fs.copyFileSync(path.join(nativeData, name), path.join(folder, name));
    const out = path.join(folder, "screen.png"), log = path.join(folder, "pictures");
    const run = spawnSync(nativeProgram, ["--headless", "--dir", folder, "--machine", machine, "--keys", keys,
                                          "--screenshot", out, "--picture-log", log], { encoding: "utf8" });
    if (run.status !== 0) throw new Error(`the native program failed: ${run.stderr}`);
    return { ...decodePng(fs.readFileSync(out)), pictureLog: fs.readFileSync(log, "utf8") };
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

const errors = [];
async function newPage(browser, before) {
  const page = await browser.newPage();
  page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
  page.on("pageerror", (e) => errors.push(e.message));
  page.on("dialog", (d) => d.accept());
  if (before) await page.evaluateOnNewDocument(before);
  await page.setViewport({ width: 960, height: 800 });
  return page;
}

const waiting = () => window.Hideout && Hideout.waiting;
const note = (page) => page.$eval("#note", (e) => e.textContent);
async function pressKeys(page, keys) {
  for (const key of keys) {
    await page.keyboard.press(key);
    await page.waitForFunction(waiting, { timeout: 10000 });
  }
}

const profile = fs.mkdtempSync(path.join(os.tmpdir(), "hideout-chromium-"));
const browser = await puppeteer.launch({
  executablePath: chromiumPath,
  headless: true,
  userDataDir: profile,
  // A host name that is no secure context (so no web locks), resolved to
  // the loopback server without asking anyone.
  args: [...chromiumArgs, "--host-resolver-rules=MAP hideout.test 127.0.0.1"],
});
const plainOrigin = origin.replace("127.0.0.1", "hideout.test");

try {
  // The title, with what it cost to show it.
  {
    const page = await newPage(browser);
    const cdp = await page.createCDPSession();
    await cdp.send("Network.enable");
    await cdp.send("Network.setCacheDisabled", { cacheDisabled: true });
    let transferred = 0;
    cdp.on("Network.loadingFinished", (e) => { transferred += e.encodedDataLength; });
    await page.goto(`${origin}/?machine=cga`);
    await page.waitForFunction(() => window.Hideout && Hideout.shownAt > 0, { timeout: 10000 });
    const shownAt = await page.evaluate(() => Hideout.shownAt);
    const title = await canvasImage(page);
    check(title.width === 320 && title.height === 200 && title.rgb.some((v) => v !== 0), "the page shows the title");
    check((await note(page)) === "", "no message under the title");
    console.log(`  title drawn ${shownAt.toFixed(0)} ms after navigation; ${transferred} bytes transferred (gzip)`);

    // The licence and the source, as the licence asks of a program played over the net.
    const links = await page.evaluate(() => ({
      licence: document.querySelector('footer a[rel="license"]').href,
      source: document.getElementById("source").href,
    }));
    const licence = await fetch(links.licence);
    check(licence.ok && (await licence.text()).includes("GNU GENERAL PUBLIC LICENSE") &&
          (await fetch(links.source, { method: "HEAD" })).ok, "the page links to its licence and its source");

    const early = path.join(profile, "early.sav");
    fs.writeFileSync(early, Buffer.alloc(484));
    await (await page.$("#upload")).uploadFile(early);
    await page.waitForFunction(() => document.getElementById("note").textContent.includes("title"), { timeout: 5000 })
      .catch(() => {});
    check((await note(page)).includes("still at its title"), "an upload at the title asks for a key first");

    // Waiting at the mode question, the tab does nothing.
    await pressKeys(page, ["x"]);
    await cdp.send("Performance.enable");
    const metric = async (name) => (await cdp.send("Performance.getMetrics")).metrics.find((m) => m.name === name).value;
    const busy0 = await metric("TaskDuration"), t0 = Date.now();
    await new Promise((resolve) => setTimeout(resolve, 2000));
    const busy1 = await metric("TaskDuration"), t1 = Date.now();
    const share = (busy1 - busy0) / ((t1 - t0) / 1000);
    console.log(`  renderer busy ${(share * 100).toFixed(2)}% of the time while waiting at the mode question`);
    check(share < 0.05, "the tab is idle while the game waits for a key");
    await page.close();
  }

  // The same key script gives the same screen as the native program, and
  // the same picture at every key.
  for (const machine of ["cga", "pcjr", "hercules"]) {
    const page = await newPage(browser);
    await page.goto(`${origin}/?machine=${machine}&picture-log&keys=${encodeURIComponent(travelScript)}`);
    await page.waitForFunction(waiting, { timeout: 15000 });
    const shown = await canvasImage(page);
    const native = nativeScreenshot(machine, travelScript);
    check(sameImage(shown, native), `${machine}: the travel screen equals the native screenshot ` +
          `(${shown.width}x${shown.height} against ${native.width}x${native.height})`);
    const log = await page.evaluate(() => Hideout.pictureLog());
    const same = log === native.pictureLog && log.trim().split("\n").length === 7;
    check(same, `${machine}: the picture log equals the native one` + (same ? "" : `:\n${log}against\n${native.pictureLog}`));
    await page.close();
  }

  // Played by hand: the keyboard at the title, then the touch buttons and the
  // text field that brings up a phone's keyboard.
  {
    const page = await newPage(browser);
    await page.goto(`${origin}/?touch=1`);
    await page.waitForFunction(() => window.Hideout && Hideout.shownAt > 0, { timeout: 10000 });
    await pressKeys(page, ["x"]);
    const fullscreen = () => page.evaluate(() => document.fullscreenElement && document.fullscreenElement.id);
    const altEnter = async () => {
      await page.keyboard.down("Alt");
      await page.keyboard.press("Enter");
      await page.keyboard.up("Alt");
      await new Promise((r) => setTimeout(r, 200));
    };
    await altEnter();
    const full = await fullscreen();
    await altEnter();
    check(full === "display" && !(await fullscreen()) && (await page.evaluate(() => Hideout.keys.length)) === 0,
          "Alt+Enter fills the screen and gives it back, and is no key of the game's");
    await page.click("#fullscreen");
    check((await fullscreen()) === "display", "the Full screen button fills the screen");
    await page.evaluate(() => document.exitFullscreen());
    const tap = async (key) => {
      await page.tap(`#touch button[data-key="${key}"]`);
      await page.waitForFunction(waiting, { timeout: 10000 });
    };
    await tap(49);
    await page.type("#typing", "Annx");
    // A phone keyboard's Backspace sends no key; only the field's text changes.
    await page.$eval("#typing", (field) => { field.value = ""; field.dispatchEvent(new Event("input")); });
    await page.waitForFunction(waiting, { timeout: 10000 });
    await tap(13);
    await tap(13);
    check(sameImage(await canvasImage(page), nativeScreenshot("cga", travelScript)),
          "keys, touch buttons and the text field play to the same travel screen");
    await page.close();
  }

  // Sixteen keys that come while the game is busy: the BIOS keeps fifteen,
  // the sixteenth (Enter) is lost; the next Enter is taken.
  {
    const page = await newPage(browser);
    await page.goto(`${origin}/?machine=cga`);
    await page.waitForFunction(() => window.Hideout && Hideout.shownAt > 0, { timeout: 10000 });
    await pressKeys(page, ["x"]);
    await page.evaluate(() => { for (let i = 0; i < 15; i++) Hideout.press(32); Hideout.press(13); });
    await page.waitForFunction(() => Hideout.waiting && Hideout.keys.length === 0, { timeout: 10000 });
    const spaces = "{space}".repeat(15);
    check(sameImage(await canvasImage(page), nativeScreenshot("cga", "x" + spaces)),
          "of sixteen keys pressed at once the game reads fifteen");
    await pressKeys(page, ["Enter"]);
    check(sameImage(await canvasImage(page), nativeScreenshot("cga", "x" + spaces + "{enter}")),
          "the next key is read after the sixteenth was dropped");
    await page.close();
  }

  // Played at the keyboard: save into slot 1, travel on, save into slot 1
  // again at once; a link with a key script that saves over slot 1 is opened;
  // reload and restore: the screen of the second save.
  {
    const page = await newPage(browser);
    await page.goto(`${origin}/?machine=cga`);
    await page.waitForFunction(() => window.Hideout && Hideout.shownAt > 0, { timeout: 10000 });
    await pressKeys(page, ["x", "1", "A", "n", "n", "Enter", "Enter"]);
    const first = await canvasImage(page);
    check(sameImage(first, nativeScreenshot("cga", travelScript)), "the keyboard plays to the same travel screen");
    const storedBefore = await page.evaluate(() => Hideout.stored);
    await pressKeys(page, ["s", "1"]);
    await page.waitForFunction((n) => Hideout.stored > n, { timeout: 10000 }, storedBefore);
    await pressKeys(page, ["ArrowDown", "Enter"]);
    const before = await canvasImage(page);
    check(!sameImage(before, first) && sameImage(before, nativeScreenshot("cga", travelScript + "s1{space}{enter}")),
          "the Down arrow moves the mark as Space does, and Enter travels");
    const stored = await page.evaluate(() => Hideout.stored);
    await pressKeys(page, ["s", "1"]);
    await page.waitForFunction((n) => Hideout.stored > n, { timeout: 10000 }, stored);
    const link = await newPage(browser);
    await link.goto(`${origin}/?keys=${encodeURIComponent(travelScript + "s1")}`);
    await link.waitForFunction(waiting, { timeout: 15000 });
    check((await note(link)).includes("nothing it saves is kept"), "a key script in the address says it keeps nothing");
    await link.close();
    await page.goto(`${origin}/?machine=cga`);
    await page.waitForFunction(() => window.Hideout && Hideout.shownAt > 0, { timeout: 10000 });
    await pressKeys(page, ["x", "4", "1"]);
    check(sameImage(await canvasImage(page), before), "a game saved in slot 1 comes back after a reload");

    // Download slot 1; uploads are checked as a restore would check them.
    const downloads = fs.mkdtempSync(path.join(os.tmpdir(), "hideout-downloads-"));
    const cdp = await page.createCDPSession();
    await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
    await page.select("#slot", "1");
    await page.click("#download");
    const saved = path.join(downloads, "hideout-slot1.sav");
    for (let i = 0; i < 50 && !fs.existsSync(saved); i++) await new Promise((r) => setTimeout(r, 100));
    const savedBytes = fs.existsSync(saved) ? fs.readFileSync(saved) : Buffer.alloc(0);
    check(savedBytes.length === 484, "slot 1 downloads as a file of one saved game");

    const slot = (n) => page.evaluate((n) => { try { return Array.from(FS.readFile("/store/g" + n)); } catch (e) { return null; } }, n);
    const bad = [
      ["short.sav", Buffer.alloc(100, 1), "is not a saved game"],
      ["damaged.sav", Buffer.alloc(484, 0xff), "was refused"],
    ];
    await page.select("#slot", "2");
    for (const [name, bytes, message] of bad) {
      const file = path.join(downloads, name);
      fs.writeFileSync(file, bytes);
      await (await page.$("#upload")).uploadFile(file);
      await page.waitForFunction((m) => document.getElementById("note").textContent.includes(m), { timeout: 5000 }, message)
        .catch(() => {});
      check((await note(page)).includes(message) && (await slot(2)) === null, `an upload of ${name} is refused and changes nothing`);
    }
    await (await page.$("#upload")).uploadFile(saved);
    await page.waitForFunction(() => document.getElementById("note").textContent.includes("now holds"), { timeout: 5000 })
      .catch(() => {});
    const slot2 = await slot(2);
    check(slot2 !== null && Buffer.from(slot2).equals(savedBytes), "a good upload fills slot 2");
    // The same save with one letter of its hidden landmark changed: no game makes it.
    const forged = Buffer.from(savedBytes);
    let letter = 0x2a;
    while (forged[letter] === 0x20) letter++;
    forged[letter] = forged[letter] === 0x51 ? 0x52 : 0x51;
    const forgedFile = path.join(downloads, "forged.sav");
    fs.writeFileSync(forgedFile, forged);
    await page.select("#slot", "3");
    await (await page.$("#upload")).uploadFile(forgedFile);
    await page.waitForFunction(() => document.getElementById("note").textContent.includes("refused"), { timeout: 5000 })
      .catch(() => {});
    check((await note(page)).includes("a landmark that is not one of its city's") && (await slot(3)) === null,
          "an upload whose landmark is not its city's is refused");
    await page.close();
    fs.rmSync(downloads, { recursive: true, force: true });
  }

  // A game to its end: three false arrests, the scores, the hall of fame and
  // Quit. The high scores are there after a reload.
  {
    const page = await newPage(browser);
    await page.goto(`${origin}/`);
    await page.waitForFunction(() => window.Hideout && Hideout.shownAt > 0, { timeout: 10000 });
    const arrest = ["Space", "Space", "Space", "Enter", "k"];
    await pressKeys(page, ["x", "1", "A", "n", "n", "Enter", "Enter", "Escape", ...arrest, ...arrest, ...arrest,
                           "k", "k", "k", "k"]);
    const stored = await page.evaluate(() => Hideout.stored);
    await page.keyboard.press("2");
    await page.waitForFunction(() => Hideout.over && Hideout.stored > 0, { timeout: 10000 }).catch(() => {});
    check((await page.evaluate(() => Hideout.over && Hideout.status)) === 0 &&
          (await note(page)).includes("The game has ended") && stored > 0, "Quit ends the game and says so");
    await page.reload();
    await page.waitForFunction(() => window.Hideout && Hideout.shownAt > 0, { timeout: 10000 });
    check(await page.evaluate(() => { try { return FS.stat("/store/hs").size > 0; } catch (e) { return false; } }),
          "the high scores are kept");
    await page.close();
  }

  // A second page waits while the first plays on the player's files, and
  // starts when the first is closed: with web locks, and on plain http under
  // a host name, where there are none.
  for (const at of [origin, plainOrigin]) {
    const first = await newPage(browser);
    await first.goto(`${at}/`);
    await first.waitForFunction(() => window.Hideout && Hideout.shownAt > 0, { timeout: 10000 });
    const plain = at === plainOrigin;
    if (plain) check(await first.evaluate(() => !window.isSecureContext && !navigator.locks), "hideout.test has no web locks");
    const second = await newPage(browser);
    await second.goto(`${at}/`);
    await second.waitForFunction(() => document.getElementById("note").textContent.includes("another tab"),
                                 { timeout: 5000 }).catch(() => {});
    await new Promise((r) => setTimeout(r, 1000));
    check((await note(second)).includes("already open in another tab") &&
          (await second.evaluate(() => Hideout.shownAt)) === 0, `${at}: a second page waits while the first plays`);
    await first.close();
    await second.waitForFunction(() => Hideout.shownAt > 0, { timeout: 10000 }).catch(() => {});
    check((await second.evaluate(() => Hideout.shownAt)) > 0 && (await note(second)) === "",
          `${at}: the second page starts when the first is closed`);
    await second.close();
  }

  // A full storage: the save gets its answer, the game goes on and the page
  // says the files could not be kept, and why.
  {
    const page = await newPage(browser);
    await page.goto(`${origin}/`);
    await page.waitForFunction(() => window.Hideout && Hideout.shownAt > 0, { timeout: 10000 });
    await pressKeys(page, ["x", "1", "A", "n", "n", "Enter", "Enter"]);
    const cdp = await page.createCDPSession();
    await cdp.send("Storage.overrideQuotaForOrigin", { origin, quotaSize: 1 });
    await pressKeys(page, ["s", "1"]);
    await page.waitForFunction(() => Hideout.storeFailures > 0, { timeout: 20000 }).catch(() => {});
    const said = await note(page);
    check(said.includes("could not keep the game's files: the storage the browser gives this page is full " +
                        "(QuotaExceededError)"), `a save into a full storage is told: ${said}`);
    await pressKeys(page, ["ArrowDown", "Enter"]);
    check(sameImage(await canvasImage(page), nativeScreenshot("cga", travelScript + "s1{space}{enter}")),
          "after a save into a full storage the game goes on");
    await cdp.send("Storage.overrideQuotaForOrigin", { origin });
    const stored = await page.evaluate(() => Hideout.stored);
    await pressKeys(page, ["s", "2"]);
    await page.waitForFunction((n) => Hideout.stored > n, { timeout: 10000 }, stored).catch(() => {});
    check((await note(page)).includes("keeps the game's files again"), "with room again the files are kept and the page says so");
    await page.close();
  }

  // Browsers that cannot run it, or cannot keep its files.
  {
    const page = await newPage(browser, () => { delete window.WebAssembly; });
    await page.goto(`${origin}/`);
    await page.waitForFunction(() => document.getElementById("note").textContent.includes("WebAssembly"), { timeout: 5000 })
      .catch(() => {});
    check((await note(page)).includes("cannot run WebAssembly"), "without WebAssembly the page says so");
    await page.close();
  }
  {
    const page = await newPage(browser, () => {
      Object.defineProperty(window, "indexedDB", { get() { throw new DOMException("denied", "SecurityError"); } });
    });
    await page.goto(`${origin}/`);
    await page.waitForFunction(() => window.Hideout && Hideout.shownAt > 0, { timeout: 10000 });
    check((await note(page)).includes("will not be kept"), "without storage the page says saves will not be kept");
    await pressKeys(page, ["x", "1", "A", "n", "n", "Enter", "Enter", "s", "1"]);
    check(sameImage(await canvasImage(page), nativeScreenshot("cga", travelScript + "s1")),
          "without storage the game still plays and saves for the session");
    await page.close();
  }

  {
    const page = await newPage(browser);
    await page.goto(`${origin}/?keys=${encodeURIComponent("x{nonsense}")}`);
    await page.waitForFunction(() => window.Hideout && Hideout.over, { timeout: 10000 }).catch(() => {});
    check((await note(page)).includes("unknown key {nonsense}"), "a malformed key script is named and refused");
    await page.close();
  }

  // Another machine restarts the program: once a key was pressed, the page
  // asks first, and a "no" keeps the game where it is.
  {
    const page = await newPage(browser);
    await page.goto(`${origin}/?machine=cga`);
    await page.waitForFunction(() => window.Hideout && Hideout.shownAt > 0, { timeout: 10000 });
    await pressKeys(page, ["x"]);
    page.removeAllListeners("dialog");
    let asked = false;
    page.on("dialog", (d) => { asked = true; d.dismiss(); });
    const before = page.url();
    await page.select("#machine", "hercules");
    await new Promise((r) => setTimeout(r, 300));
    check(asked && page.url() === before && (await page.$eval("#machine", (e) => e.value)) === "cga",
          "changing the machine during a game asks first, and a no keeps the game");
    await page.close();
  }

  check(errors.length === 0, "no errors on the console" + (errors.length ? ": " + errors.join(" | ") : ""));
} finally {
  await browser.close();
  site.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
process.exit(failures ? 1 : 0);
