// One whole game on several screens through the relay, on 127.0.0.1: a
// headless host plays a key script (it restores a slot it saved before the
// room opened and ends in the high-score table) and its guests follow it.
// Every guest's picture log equals the host's, line by line (the picture at
// every key the game read), and its last picture is the host's, pixel for
// pixel; no guest's own files change. Along the way a guest joins late, a
// guest is killed and comes back, a guest's keys are part of the game (the
// host's script waits at {typed} for them), a guest with other data is
// refused, an oversized message, a flood and a slow reader are cut off while
// the room plays on, and a wrong code gets nothing.
//
//   node shared_game_test.mjs BUILD_DIR
import { spawn, spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { RawClient } from "./raw_socket.mjs";

const build = process.argv[2] && path.resolve(process.argv[2]);
if (!build) {
  console.error("usage: node shared_game_test.mjs BUILD_DIR");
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

let relay;
try {
  relay = start("relay", path.join(build, "hideout-relay"),
                ["--port", "0", "--send-buffer", "4096", "--write-timeout", "5"]);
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
  const guests = [];
  function desktopGuest(name) {
    const home = path.join(work, name);
    const own = path.join(home, "hideout");
    if (!fs.existsSync(own)) {
      fs.mkdirSync(own, { recursive: true });
      playAlone(own, `x1${name}{enter}{enter}s1{esc}s3`);
    }
    const run = start(name, program, ["--headless", "--join", invite, "--name", name,
                                      "--picture-log", `${name}.log`, "--screenshot", `${name}.png`], { XDG_DATA_HOME: home });
    run.own = own;
    run.ownBefore ??= snapshot(own);
    guests.push(run);
    return run;
  }
  const joinedRoom = () => (relay.log.match(/joined room/g) || []).length;
  desktopGuest("Bob");
  const cy = desktopGuest("Cy");
  await until("two guests in the room", () => joinedRoom() >= 2);
  // A guest's keys go to the host: Dee types them.
  const dee = await RawClient.connect(port, "/relay/" + code, "hello 1 guest name=Dee");
  await until("Dee's welcome", () => dee.lineStarting("welcome "));

  // The host waits at its first {typed}, past 200 keys: a third guest
  // joins and catches up; Cy is killed and comes back, and catches up.
  const atFirst = beforeLate.match(/\{[a-z]+\}|./g).length;
  await until("the host at its first {typed}", () => lineCount(path.join(work, "host.log")) >= atFirst);
  check(atFirst > 200, `the host waits for a guest's key after ${atFirst} keys`);
  desktopGuest("Eve");
  await until("Eve to catch up", () => lineCount(path.join(work, "Eve.log")) >= atFirst);
  await until("Cy to catch up", () => lineCount(path.join(work, "Cy.log")) >= atFirst);
  const cyLog = readText(path.join(work, "Cy.log"));
  cy.child.kill("SIGKILL");
  await cy.exited;
  guests.splice(guests.indexOf(cy), 1);
  desktopGuest("Cy");
  await until("Cy to catch up again", () => lineCount(path.join(work, "Cy.log")) >= atFirst);
  check(readText(path.join(work, "Cy.log")).startsWith(cyLog), "Cy, killed and back, replays the same pictures");
  dee.send("key " + guestKeys[0]);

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

  // and the game plays on: Dee's key arrests, and the case ends.
  dee.send("key " + guestKeys[1]);
  check((await host.exited) === 0, `the host's game ends well: ${host.status}`);
  const hostLog = readText(path.join(work, "host.log"));
  const hostPicture = fs.readFileSync(path.join(work, "host.png"));
  check(fs.existsSync(path.join(hostSaves, "g2")) && fs.existsSync(path.join(hostSaves, "hs")),
        "the host's slot 2 and high scores are written");
  for (const guest of guests) {
    const status = await Promise.race([guest.exited, until(`${guest.name} to end`, () => false, 60_000).catch(() => "running")]);
    check(status === 0, `${guest.name} ends with the host: ${status} ${status === 0 ? "" : guest.log}`);
    const log = readText(path.join(work, `${guest.name}.log`));
    check(log === hostLog, `${guest.name}'s picture at every key is the host's (${lineCount(path.join(work, `${guest.name}.log`))} keys)`);
    check(fs.existsSync(path.join(work, `${guest.name}.png`)) && fs.readFileSync(path.join(work, `${guest.name}.png`)).equals(hostPicture),
          `${guest.name}'s last picture is the host's, pixel for pixel`);
    check(same(snapshot(guest.own), guest.ownBefore), `${guest.name}'s own files are untouched`);
  }
  // The killed guest's private copy is all that may stay behind.
  check(fs.readdirSync(runtime).length <= 1, `the guests' private copies are gone, but the killed one's (${fs.readdirSync(runtime)})`);
  dee.close();
} catch (e) {
  failures++;
  console.log(`FAIL ${e.stack || e}`);
} finally {
  stopAll();
  clearTimeout(deadline);
  if (failures && relay) console.log("--- relay\n" + relay.log.split("\n").slice(-30).join("\n"));
  if (process.env.HIDEOUT_KEEP_WORK) console.log(`the test's files are in ${work}`);
  else fs.rmSync(work, { recursive: true, force: true });
}
console.log(failures ? `shared game: ${failures} failures` : "shared game: every check passed");
process.exit(failures ? 1 : 0);
