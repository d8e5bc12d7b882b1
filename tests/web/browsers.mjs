// What the browser tests share: chromium with a profile of its own, the
// game's picture read from its page, keys pressed as a player would, and a
// game saved alone in a page before a shared one.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import puppeteer from "puppeteer-core";
import { chromiumArgs, chromiumPath } from "./site_server.mjs";

// Debian's chromium, headless, with a new profile in `folder` and `args`
// besides the usual ones. A busy machine may take long to start chromium,
// and to answer it.
export async function launchChromium({ folder = os.tmpdir(), args = [] } = {}) {
  const profile = fs.mkdtempSync(path.join(folder, "hideout-chromium-"));
  return puppeteer.launch({ executablePath: chromiumPath, headless: true, userDataDir: profile,
                            args: [...chromiumArgs, ...args], timeout: 120_000, protocolTimeout: 120_000 });
}

// The picture on the page's canvas: its size and its pixels' RGB bytes.
export async function canvasImage(page) {
  const image = await page.evaluate(() => {
    const canvas = document.getElementById("screen");
    const { data } = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height);
    let rgb = "";
    for (let i = 0; i < data.length; i += 4) rgb += String.fromCharCode(data[i], data[i + 1], data[i + 2]);
    return { width: canvas.width, height: canvas.height, rgb: btoa(rgb) };
  });
  return { ...image, rgb: Buffer.from(image.rgb, "base64") };
}

export const sameImage = (a, b) => a.width === b.width && a.height === b.height && a.rgb.equals(b.rgb);

// Presses a key script's keys in a page ({enter}, {esc}, {space} and single
// characters), each once the game waits again.
export async function pressKeys(page, script) {
  const names = { "{enter}": "Enter", "{esc}": "Escape", "{space}": "Space" };
  for (const key of script.match(/\{[a-z]+\}|./g)) {
    await page.keyboard.press(names[key] || key);
    await page.waitForFunction(() => Hideout.waiting, { timeout: 60_000 });
  }
}

// A game of `name`'s alone in `page` (the game's page, just opened) that
// saves slot 1; the page closes once the browser keeps the slot.
export async function saveSlotOneAlone(page, name) {
  await page.waitForFunction(() => window.Hideout && Hideout.shownAt > 0, { timeout: 60_000 });
  await pressKeys(page, `x1${name}{enter}{enter}s1`);
  await page.waitForFunction(() => Hideout.stored > 0, { timeout: 60_000 });
  await page.close();
}
