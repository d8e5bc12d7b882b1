// The relay with WebSocket clients in Debian's chromium, as the browser
// edition's players will be: a host and guests in pages of their own open a
// room, follow the stream, send keys, and are refused or cut off as the
// relay's rules say, with the close codes a page sees.
// Usage: node relay_browser_test.mjs RELAY_PROGRAM
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import readline from "node:readline";
import puppeteer from "puppeteer-core";
import { chromiumArgs, chromiumPath } from "./site_server.mjs";

const relayProgram = process.argv[2];
if (!relayProgram) {
  console.error("usage: node relay_browser_test.mjs RELAY_PROGRAM");
  process.exit(2);
}

// The relay on a free loopback port: its first line names it.
const relay = spawn(relayProgram, ["--port", "0", "--max-guests", "2"], { stdio: ["ignore", "ignore", "pipe"] });
const port = await new Promise((resolve, reject) => {
  const lines = readline.createInterface({ input: relay.stderr });
  lines.on("line", (line) => {
    const m = line.match(/listening on 127\.0\.0\.1:(\d+)/);
    if (m) resolve(Number(m[1]));
  });
  relay.on("exit", (code) => reject(new Error(`the relay ended with ${code}`)));
  setTimeout(() => reject(new Error("the relay did not start")), 20000);
});
const base = `ws://127.0.0.1:${port}/relay/`;

let failures = 0;
function check(ok, what) {
  if (!ok) {
    failures++;
    console.log(`FAIL: ${what}`);
  }
}

// In each page: a client that keeps every line, the stream as text, and how
// the connection closed.
function clientScript() {
  window.connect = (url, hello) =>
    new Promise((resolve) => {
      const c = { lines: [], stream: "", closed: null, ws: new WebSocket(url) };
      c.ws.binaryType = "arraybuffer";
      c.ws.onopen = () => {
        c.ws.send(hello);
        resolve();
      };
      c.ws.onmessage = (e) => {
        if (typeof e.data === "string") c.lines.push(e.data);
        else c.stream += new TextDecoder().decode(e.data);
      };
      c.ws.onclose = (e) => (c.closed = { code: e.code });
      c.ws.onerror = () => resolve();
      window.client = c;
    });
}

const profile = fs.mkdtempSync(path.join(os.tmpdir(), "hideout-chromium-"));
const browser = await puppeteer.launch({ executablePath: chromiumPath, headless: true, userDataDir: profile, args: chromiumArgs });
const timeout = { timeout: 20000 };

async function page(url, hello) {
  const p = await browser.newPage();
  await p.evaluate(clientScript);
  await p.evaluate((u, h) => window.connect(u, h), url, hello);
  return p;
}
const lineStarting = (p, prefix) =>
  p.waitForFunction((s) => window.client.lines.find((l) => l.startsWith(s)), timeout, prefix).then((h) => h.jsonValue());

try {
  const host = await page(base, "hello 1 host name=Ann program=1 data=abc machine=hercules");
  const room = (await lineStarting(host, "room ")).split(" ")[1];
  check(/^[0-9A-HJKMNP-TV-Z]{4}(-[0-9A-HJKMNP-TV-Z]{4}){3}$/.test(room), `the room's code reads ${room}`);

  // A guest follows the host's stream, from the start.
  await host.evaluate(() => window.client.ws.send(new TextEncoder().encode("hideout-stream\n{wait 5}x")));
  const bob = await page(base + room.toLowerCase(), "hello 1 guest name=Bob program=1 data=abc");
  check((await lineStarting(bob, "welcome ")) === "welcome 1 program=1 data=abc machine=hercules", "Bob's welcome");
  await host.evaluate(() => window.client.ws.send(new TextEncoder().encode("1Ann{enter}\n")));
  await bob.waitForFunction(() => window.client.stream === "hideout-stream\n{wait 5}x1Ann{enter}\n", timeout);

  // Bob's key reaches the host.
  await bob.evaluate(() => window.client.ws.send("key {enter}"));
  check((await lineStarting(host, "key ")) === "key 1 {enter}", "Bob's key at the host");

  // Other data is refused, a wrong code gets nothing, an oversized message
  // is closed with 1009 and a flood with 1008; the room plays on.
  const other = await page(base + room, "hello 1 guest data=xyz");
  check((await lineStarting(other, "bye ")) === "bye refused data: the host has abc, this one has xyz", "other data refused");
  const wrong = await page(base + "AAAA-AAAA-AAAA-AAAA", "hello 1 guest");
  check((await lineStarting(wrong, "bye ")) === "bye no-room There is no game with this code.", "a wrong code");
  check((await wrong.evaluate(() => window.client.stream)) === "", "a wrong code gets no stream");
  // The relay answers an oversized message with a close frame of 1009, but
  // the page may still be sending the message's tail when it comes, and
  // chromium then reports the close as abnormal (1006): either way the
  // connection is cut off, which is what counts.
  for (const [what, act, codes] of [
    ["an oversized message", () => window.client.ws.send("key " + "a".repeat(5000)), [1009, 1006]],
    ["a flood", () => { for (let i = 0; i < 300; i++) window.client.ws.send("key a"); }, [1008]],
  ]) {
    const bad = await page(base + room, "hello 1 guest name=Mal");
    await lineStarting(bad, "welcome ");
    await bad.evaluate(act);
    await bad.waitForFunction(() => window.client.closed, timeout);
    const code = await bad.evaluate(() => window.client.closed.code);
    check(codes.includes(code), `${what} closes with ${codes.join(" or ")} (it closed with ${code})`);
    await bad.close();
  }
  await host.evaluate(() => window.client.ws.send(new TextEncoder().encode("s")));
  await bob.waitForFunction(() => window.client.stream.endsWith("{enter}\ns"), timeout);

  // The host ends the game: Bob is told, after the stream.
  await host.evaluate(() => window.client.ws.send(new TextEncoder().encode("!")));
  await host.evaluate(() => window.client.ws.send("end"));
  check((await lineStarting(bob, "bye ")) === "bye ended The host ended the game.", "the end of the game");
  check((await bob.evaluate(() => window.client.stream)).endsWith("s!"), "the stream before the end");
  await bob.waitForFunction(() => window.client.closed, timeout);
} catch (e) {
  failures++;
  console.log(`FAIL: ${e.stack || e}`);
} finally {
  await browser.close();
  relay.kill("SIGTERM");
  fs.rmSync(profile, { recursive: true, force: true });
}
console.log(failures ? `relay in the browser: ${failures} failures` : "relay in the browser: every check passed");
process.exit(failures ? 1 : 0);
