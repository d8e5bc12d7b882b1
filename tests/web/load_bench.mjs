// What the browser edition costs in Debian's chromium, headless: the bytes
// transferred (gzip) and the time from navigation until the title is drawn,
// over fresh loads with nothing cached, and the renderer's busy time while
// the game waits at the mode question. Fails when a budget is exceeded:
// under 1 MB transferred, under 300 ms to the title (median).
//
//   node load_bench.mjs SITE_DIR [LOADS]
import puppeteer from "puppeteer-core";
import { chromiumArgs, chromiumPath, serveSite } from "./site_server.mjs";

const [siteDir, loadsArg] = process.argv.slice(2);
if (!siteDir) {
  console.error("usage: node load_bench.mjs SITE_DIR [LOADS]");
  process.exit(2);
}
const loads = Number(loadsArg || 10);
const site = await serveSite(siteDir);
const browser = await puppeteer.launch({ executablePath: chromiumPath, headless: true, args: chromiumArgs });

const times = [], sizes = [];
let idle = 0;
try {
  for (let i = 0; i < loads; i++) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    const cdp = await page.createCDPSession();
    await cdp.send("Network.enable");
    await cdp.send("Network.setCacheDisabled", { cacheDisabled: true });
    let transferred = 0;
    cdp.on("Network.loadingFinished", (e) => { transferred += e.encodedDataLength; });
    await page.goto(`${site.origin}/`);
    await page.waitForFunction(() => window.Hideout && Hideout.shownAt > 0, { timeout: 10000 });
    times.push(await page.evaluate(() => Hideout.shownAt));
    sizes.push(transferred);
    if (i === loads - 1) {
      await page.keyboard.press("x");
      await page.waitForFunction(() => Hideout.waiting, { timeout: 10000 });
      await cdp.send("Performance.enable");
      const busy = async () => (await cdp.send("Performance.getMetrics")).metrics.find((m) => m.name === "TaskDuration").value;
      const b0 = await busy(), t0 = Date.now();
      await new Promise((resolve) => setTimeout(resolve, 5000));
      idle = (await busy() - b0) / ((Date.now() - t0) / 1000);
    }
    await context.close();
  }
} finally {
  await browser.close();
  site.close();
}

const sorted = [...times].sort((a, b) => a - b);
const median = sorted[Math.floor(sorted.length / 2)];
const bytes = Math.max(...sizes);
console.log(`loads: ${loads}`);
console.log(`transferred to show the title: ${bytes} bytes (gzip), budget 1000000`);
console.log(`navigation to title drawn: median ${median.toFixed(0)} ms, fastest ${sorted[0].toFixed(0)} ms, ` +
            `slowest ${sorted[sorted.length - 1].toFixed(0)} ms, budget 300 ms (median)`);
console.log(`renderer busy while waiting at the mode question: ${(idle * 100).toFixed(3)}% of 5 s`);
process.exit(bytes < 1000000 && median < 300 ? 0 : 1);
