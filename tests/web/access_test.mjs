// The browser edition for players who cannot see the screen or have no
// keyboard, in Debian's chromium, headless: the live region's new text is in
// the accessibility tree after each key of a short game, and a key the game
// ignores says nothing; the screen's text is there for browse mode; Speak is
// off until turned on, and remembered; a stubbed gamepad, clicks (on a
// menu's item, that item), a right-click and the wheel play; on a phone upright and on its side the
// picture and every key fit the screen, each key at least 44 CSS pixels.
// Screenshots of the phone go into SHOTS_DIR when given.
//
//   node access_test.mjs SITE_DIR [SHOTS_DIR]
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import puppeteer from "puppeteer-core";
import { chromiumArgs, chromiumPath, serveSite } from "./site_server.mjs";

const [siteDir, shotsDir] = process.argv.slice(2).map((p) => p && path.resolve(p));
if (!siteDir) {
  console.error("usage: node access_test.mjs SITE_DIR [SHOTS_DIR]");
  process.exit(2);
}
let failures = 0;
function check(ok, what) {
  console.log((ok ? "ok   " : "FAIL ") + what);
  if (!ok) failures++;
}

const site = await serveSite(siteDir);
const profile = fs.mkdtempSync(path.join(os.tmpdir(), "hideout-chromium-"));
const browser = await puppeteer.launch({ executablePath: chromiumPath, headless: true, userDataDir: profile,
                                         args: chromiumArgs });
const errors = [];
async function newPage(before) {
  const page = await browser.newPage();
  page.on("pageerror", (e) => errors.push(e.message));
  page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
  if (before) await page.evaluateOnNewDocument(before);
  await page.setViewport({ width: 960, height: 800 });
  return page;
}
const asleep = () => window.Hideout && Hideout.waiting && Hideout.shownAt > 0;
// The title, which keeps drawing (so never sleeps) until a key: shown and said.
const titled = () => window.Hideout && Hideout.shownAt > 0 && Hideout.spoken > 0;
// The game asleep for a key again, after whatever `act` set going.
async function after(page, act) {
  // The assertive region keeps its last line: cleared, so what it holds after is new.
  const before = await page.evaluate(() => { document.getElementById("spoken-now").textContent = ""; return Hideout.spoken; });
  await act();
  await page.waitForFunction((n) => Hideout.waiting && Hideout.keys.length === 0 && Hideout.spoken >= n,
                             { timeout: 15000 }, before);
  await new Promise((r) => setTimeout(r, 150));  // anything still to be said
  return page.evaluate((n) => ({
    count: Hideout.spoken - n,
    polite: Array.from(document.querySelectorAll("#spoken p")).map((p) => p.textContent),
    assertive: document.getElementById("spoken-now").textContent,
  }), before);
}
// Every name and text in the page's accessibility tree.
async function axTexts(cdp) {
  const { nodes } = await cdp.send("Accessibility.getFullAXTree");
  const texts = [];
  for (const n of nodes) {
    if (n.name && n.name.value) texts.push(n.name.value);
    if (n.value && n.value.value) texts.push(String(n.value.value));
  }
  return texts.join("\n");
}

try {
  // A short game by the keyboard: what each key has the narrator say is in
  // the accessibility tree, in the live regions.
  {
    const page = await newPage();
    const cdp = await page.createCDPSession();
    await cdp.send("Accessibility.enable");
    await page.goto(`${site.origin}/index.html`);
    await page.waitForFunction(titled, { timeout: 60000 });
    const keys = [" ", "1", "A", "n", "n", "Enter", " ", " ", "Enter"];
    let allHeard = true, saidSomething = true;
    for (const key of keys) {
      const heard = await after(page, () => page.keyboard.press(key));
      const tree = await axTexts(cdp);
      const fresh = heard.count > 0 ? heard.polite.slice(-Math.min(heard.count, heard.polite.length)) : [];
      if (heard.assertive) fresh.push(heard.assertive);
      if (heard.count === 0) saidSomething = false;
      for (const line of fresh) {
        if (!tree.includes(line)) { allHeard = false; console.log(`  after ${JSON.stringify(key)}: not in the tree: ${line}`); }
      }
    }
    check(saidSomething, "every key of a short game has the narrator say something");
    check(allHeard, "the live regions' new text is in the accessibility tree after each key");
    const moved = await after(page, () => page.keyboard.press("Space"));
    check(moved.assertive !== "" && moved.count >= 1, `Space on a menu says the item the mark moves to at once: ${moved.assertive}`);
    const ignored = await after(page, () => page.keyboard.press("Tab"));
    check(ignored.count === 0, "a key the game ignores says nothing");
    await after(page, () => page.keyboard.press("s"));
    const saved = await after(page, () => page.keyboard.press("1"));
    check(saved.polite.includes("Saved to slot 1"), `the notice of a save is said: ${saved.polite.slice(-3).join(" | ")}`);
    const screen = await page.$eval("#screen-text", (e) => e.textContent);
    check(screen.includes(moved.assertive), `the screen's text is on the page for browse mode (${moved.assertive}): ${screen.slice(0, 80)}…`);
    const tree = await axTexts(cdp);
    check(tree.includes(screen.split("\n")[0] || "(none)") || tree.includes(moved.assertive), "and in the accessibility tree");
    await page.close();
  }

  // Speak: off by default; once on, lines are spoken, and it stays on.
  {
    const stub = () => {
      window.__spoken = [];
      window.__utterances = [];
      // A voice that says each line until told it has ended.
      window.__end = () => window.__utterances.at(-1).dispatchEvent(new Event("end"));
      Object.defineProperty(window, "speechSynthesis", { value: {
        speak(u) { window.__spoken.push(u.text); window.__utterances.push(u); },
        cancel() { window.__spoken.push("[cancel]"); } } });
    };
    const page = await newPage(stub);
    await page.goto(`${site.origin}/index.html`);
    await page.waitForFunction(titled, { timeout: 60000 });
    check(!(await page.$eval("#speak", (e) => e.checked)), "Speak is off at first");
    await after(page, () => page.keyboard.press(" "));
    check((await page.evaluate(() => window.__spoken.length)) === 0, "nothing is spoken aloud while it is off");
    await page.click("#speak");
    await after(page, () => page.keyboard.press("1"));
    const spoken = await page.evaluate(() => window.__spoken);
    check(spoken.some((t) => /name/i.test(t)), `with Speak on the browser's voice says the lines: ${spoken.join(" | ")}`);
    await page.keyboard.press("F3");
    check((await page.evaluate(() => window.__spoken.at(-1))) === "[cancel]", "F3 stops the speech");
    // Walking a menu while its first step is still being said: that step
    // ends whole, and then the last one is said; the one between never.
    await after(page, () => page.keyboard.press("A"));
    await after(page, () => page.keyboard.press("Enter"));
    const steps = [];
    for (let i = 0; i < 3; i++) steps.push((await after(page, () => page.keyboard.press(" "))).assertive);
    const sinceCancel = () => page.evaluate(() => window.__spoken.slice(window.__spoken.lastIndexOf("[cancel]")));
    const walking = await sinceCancel();
    check(JSON.stringify(walking) === JSON.stringify(["[cancel]", steps[0]]),
          `a step does not cut off the step being said: ${walking.join(" | ")}`);
    await page.evaluate(() => window.__end());
    const walked = await sinceCancel();
    check(JSON.stringify(walked) === JSON.stringify(["[cancel]", steps[2]]),
          `and the last step is said when it ends: ${walked.join(" | ")}`);
    await page.reload();
    await page.waitForFunction(titled, { timeout: 60000 });
    check(await page.$eval("#speak", (e) => e.checked), "Speak stays on after a reload");
    await page.click("#speak");  // back off for the pages after this one
    await page.close();
  }

  // A gamepad (navigator.getGamepads stubbed in the standard layout), then
  // a pointer alone.
  {
    const stub = () => {
      const buttons = Array.from({ length: 17 }, () => ({ pressed: false, value: 0 }));
      window.__pad = { index: 0, id: "Test pad", mapping: "standard", connected: true, buttons, axes: [0, 0, 0, 0] };
      navigator.getGamepads = () => [window.__pad];
      window.__press = (i) => { buttons[i] = { pressed: true, value: 1 };
                                setTimeout(() => { buttons[i] = { pressed: false, value: 0 }; }, 100); };
    };
    const page = await newPage(stub);
    await page.goto(`${site.origin}/index.html`);
    await page.waitForFunction(titled, { timeout: 60000 });
    const pad = (i) => after(page, () => page.evaluate((b) => window.__press(b), i));
    await pad(0);  // A: the title goes on
    const asked = await pad(2);  // X: 1, solo
    check(asked.polite.some((l) => /name/i.test(l)), "a gamepad's X answers the first question");
    await pad(12);  // up: the letter A
    const named = await pad(0);  // A: Enter ends the name
    check(named.polite.some((l) => /Choose the city/i.test(l)), "the D-pad's up types a name and A ends it");
    const moved = await pad(13);  // down: Space
    check(moved.assertive !== "", `the D-pad's down moves the mark: ${moved.assertive}`);
    // Now the pointer: a right-click and the wheel move the mark, a click chooses.
    const box = await page.$eval("#screen", (e) => { const r = e.getBoundingClientRect(); return { x: r.x + r.width / 2, y: r.y + r.height / 2 }; });
    const right = await after(page, () => page.mouse.click(box.x, box.y, { button: "right" }));
    check(right.assertive !== "" && right.assertive !== moved.assertive, `a right-click moves the mark: ${right.assertive}`);
    await page.mouse.move(box.x, box.y);
    const wheel = await after(page, () => page.mouse.wheel({ deltaY: 100 }));
    check(wheel.assertive !== right.assertive, `the wheel moves the mark: ${wheel.assertive}`);
    const chose = await after(page, () => page.mouse.click(box.x, box.y));
    check(chose.polite.some((l) => /you are in/.test(l)), "a click on the picture chooses");
    // A click on a destination of the travel menu walks the mark there and
    // chooses it: the next turn is in that city.
    const destination = await page.evaluate(() => {
      const lines = Hideout.screenLines;
      return lines[lines.findIndex((l) => l.endsWith(", marked")) + 1];
    });
    const cell = await page.$eval("#screen", (e) => { const r = e.getBoundingClientRect();
      return { x: r.x + (22 * 8 + 4) * r.width / e.width, y: r.y + (21 * 8 + 4) * r.height / e.height }; });
    const went = await after(page, () => page.mouse.click(cell.x, cell.y));
    check(went.polite.some((l) => l.endsWith(`you are in ${destination}`)),
          `a click on a menu's item chooses it (${destination}): ${went.polite.slice(-3).join(" / ")}`);
    await page.close();
  }

  // A phone, upright and on its side.
  for (const [width, height] of [[390, 844], [844, 390]]) {
    const page = await browser.newPage();
    page.on("pageerror", (e) => errors.push(e.message));
    await page.emulate({ viewport: { width, height, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: width > height },
                         userAgent: "Mozilla/5.0 (Linux; Android 14) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120 Mobile Safari/537.36" });
    await page.goto(`${site.origin}/index.html`);
    await page.waitForFunction(titled, { timeout: 60000 });
    const layout = await page.evaluate(() => {
      const box = (e) => { const r = e.getBoundingClientRect(); return { x: r.x, y: r.y, w: r.width, h: r.height, label: e.textContent.trim() || e.id }; };
      return { screen: box(document.getElementById("screen")),
               keys: Array.from(document.querySelectorAll("#touch button, #touch input")).map(box),
               shown: getComputedStyle(document.getElementById("touch")).display !== "none",
               width: innerWidth, height: innerHeight,
               scrollWidth: document.documentElement.scrollWidth };
    });
    const within = (b) => b.x >= 0 && b.y >= 0 && b.x + b.w <= layout.width + 0.5 && b.y + b.h <= layout.height + 0.5;
    const labels = layout.keys.map((k) => k.label);
    check(layout.shown, `${width}x${height}: the touch bar shows on a touch screen`);
    check(["Y", "N", "1", "2", "3", "4", "5", "6", "S", "R", "Esc", "Space", "Enter"].every((k) => labels.includes(k)),
          `${width}x${height}: every key the game asks for is on the bar (${labels.join(" ")})`);
    const small = layout.keys.filter((k) => k.w < 44 || k.h < 44);
    check(small.length === 0, `${width}x${height}: every key is at least 44 CSS pixels${small.length ? ": " + JSON.stringify(small) : ""}`);
    const outside = [layout.screen, ...layout.keys].filter((b) => !within(b));
    check(outside.length === 0 && layout.scrollWidth <= layout.width,
          `${width}x${height}: the picture and the keys are all on the screen${outside.length ? ": " + JSON.stringify(outside) : ""}`);
    if (height > width) check(Math.abs(layout.screen.w - width) < 1, `${width}x${height}: the picture takes the full width (${layout.screen.w})`);
    if (shotsDir) {
      fs.mkdirSync(shotsDir, { recursive: true });
      await page.screenshot({ path: path.join(shotsDir, `phone-${width}x${height}.png`) });
    }
    await page.close();
  }
  check(errors.length === 0, "no errors on the console" + (errors.length ? ": " + errors.join("; ") : ""));
} finally {
  await browser.close();
  site.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
if (failures) {
  console.log(`${failures} failed`);
  process.exit(1);
}
