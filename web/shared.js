// Play with friends: the page's side of a game shared through the relay
// (docs/relay.md). The connection lives here: the hello, the relay's lines,
// reconnecting with backoff, and the panel of who is connected. The game
// (web/web_shared.cpp) takes what came whenever it polls or wakes: the
// host's stream at a guest, the guests' keys at the host.
//
// The page's address says what to do, so that a link or a test can open it:
//   ?join=CODE            join the game of that code (the invite link; #join=CODE too)
//   ?host=1               open a room, the game starting from its beginning
//   &relay=ws://HOST:PORT/relay/   the relay, instead of the page's
//                         <meta name="hideout-relay"> (default "relay/"
//                         beside the page; http and https become ws and wss)
// Hideout.shared holds the state for tests to read: role, code, invite,
// seat, peers, connected, caughtUp, over, endText, received, reconnects.
"use strict";
window.HideoutSharedPlay = function (Hideout, page) {
  const params = page.params;
  const codePattern = /^[0-9A-Za-z][0-9A-Za-z-]{0,39}$/;

  // The relay's address as a WebSocket base ending in "/", or null.
  function webSocketBase(text) {
    let url;
    try { url = new URL(text, location.href); } catch (e) { return null; }
    if (url.protocol === "http:") url.protocol = "ws:";
    else if (url.protocol === "https:") url.protocol = "wss:";
    if (url.protocol !== "ws:" && url.protocol !== "wss:") return null;
    url.search = "";
    url.hash = "";
    if (!url.pathname.endsWith("/")) url.pathname += "/";
    return url.href;
  }
  const meta = document.querySelector('meta[name="hideout-relay"]');
  const defaultRelay = webSocketBase("relay/");
  const relay = webSocketBase(params.get("relay") || (meta && meta.content) || "relay/");
  const pageAddress = location.origin + location.pathname;

  // The link a friend opens to join: the page's address with ?join=CODE,
  // and &relay= when the relay is not the one beside the page. The desktop
  // opens the same link (hideout --join LINK).
  function inviteLink(code) {
    return pageAddress + "?join=" + code + (relay !== defaultRelay ? "&relay=" + relay : "");
  }

  // A name as the relay takes it: at most 16 bytes, percent-encoded.
  function encodedName(name) {
    let out = "";
    for (const b of new TextEncoder().encode(name).slice(0, 16)) {
      const c = String.fromCharCode(b);
      out += /[A-Za-z0-9._~-]/.test(c) ? c : "%" + b.toString(16).toUpperCase().padStart(2, "0");
    }
    return out;
  }
  function decodedName(text) {
    try { return decodeURIComponent(text); } catch (e) { return text; }
  }

  const join = params.get("join") || "";
  const shared = {
    role: null,            // "guest" or "host" once the game asks to connect
    wanted: join ? "guest" : params.get("host") === "1" ? "host" : null,
    relay: relay,
    code: join,
    invite: "",
    seat: null,
    machine: "",           // the host's card, at a guest
    peers: [],             // { seat, name, muted, away }
    news: [],              // "Bob joined", "Bob left", in order
    connected: false,      // seated in the room (a guest) or holding it (the host)
    caughtUp: false,       // a guest has played all of the stream that came
    over: false,           // nothing more will come
    endText: "",
    received: 0,           // a guest: bytes of the stream received
    reconnects: 0,
  };
  if (join && !codePattern.test(join)) {
    shared.wanted = "guest";
    shared.over = true;
    shared.endText = "The link's code \"" + join + "\" is not a game's code.";
  }
  if (shared.wanted && !relay) {
    shared.over = true;
    shared.endText = "The page's relay setting is not a web address.";
  }

  let socket = null, terms = "", hostKey = "", ready = false, everReady = false;
  let bye = null;                      // the relay's last "bye REASON TEXT"
  let retryTimer = 0, backoff = 500, failingSince = 0, overSeen = false;
  const stream = [];                   // pieces of the host's stream for the game
  const keys = [];                     // the guests' keys for the game
  // A host keeps its whole stream, to send again to a relay that lost it.
  let kept = new Uint8Array(4096), keptBytes = 0, sentBytes = 0, flushing = false;
  let newsWake = null;
  const giveUpAfter = 180000;         // a room waits two minutes for its host

  function wakeGame() {
    const w = newsWake;
    newsWake = null;
    if (w) queueMicrotask(w);
    page.wake();
  }

  function name() {
    const n = (params.get("name") || page.remembered("hideout-name") || "").trim();
    return n ? encodedName(n) : "";
  }
  function hello() {
    let h = "hello 1 " + shared.role;
    if (shared.role === "host" && hostKey) h += " key=" + hostKey;
    if (shared.role === "guest" && shared.received) h += " from=" + shared.received;
    const n = name();
    if (n) h += " name=" + n;
    return h + (terms ? " " + terms : "");
  }

  function open() {
    retryTimer = 0;
    const url = shared.role === "guest" ? relay + shared.code : relay;
    let ws;
    try { ws = new WebSocket(url); } catch (e) { finish("The relay's address " + url + " cannot be reached from a page."); return; }
    ws.binaryType = "arraybuffer";
    socket = ws;
    bye = null;
    ws.onopen = function () { if (socket === ws) ws.send(hello()); };
    ws.onmessage = function (e) {
      if (socket !== ws) return;
      if (typeof e.data === "string") line(e.data);
      else if (shared.role === "guest") {
        const bytes = new Uint8Array(e.data);
        stream.push(bytes);
        shared.received += bytes.length;
        wakeGame();
      }
    };
    ws.onclose = function () {
      if (socket !== ws) return;
      socket = null;
      closed();
    };
    render();
  }

  function line(text) {
    const w = text.split(" ");
    if (w[0] === "room" && w.length >= 4 && shared.role === "host") {
      shared.code = w[1];
      hostKey = w[2];
      shared.invite = inviteLink(shared.code);
      // The relay holds HAVE bytes of the stream: the rest goes again.
      sentBytes = Math.min(Number(w[3]) || 0, keptBytes);
      becameReady();
      flush();
    } else if (w[0] === "welcome" && w.length >= 2 && shared.role === "guest") {
      shared.seat = Number(w[1]);
      for (const term of w.slice(2)) if (term.startsWith("machine=")) shared.machine = term.slice(8);
      shared.invite = inviteLink(shared.code);
      becameReady();
    } else if ((w[0] === "joined" || w[0] === "left") && w.length >= 3) {
      const seat = Number(w[1]);
      if (seat === shared.seat) return;
      const what = decodedName(w[2]) + (w[0] === "joined" ? " joined" : " left");
      shared.news.push(what);
      page.announce(what);
    } else if (w[0] === "peers") {
      shared.peers = w.slice(1).map(function (item) {
        const parts = item.split(":");
        return { seat: Number(parts[0]), name: decodedName(parts[1] || ""),
                 muted: parts.includes("muted"), away: parts.includes("away") };
      }).filter(function (p) { return p.seat >= 0 && p.seat <= 7; });
      render();
    } else if (w[0] === "key" && w.length === 3 && shared.role === "host") {
      if (keys.length < 64) keys.push(w[2]);
      wakeGame();
    } else if (w[0] === "muted" && shared.role === "guest") {
      page.notice("The host has muted your keys");
    } else if (w[0] === "bye") {
      bye = { reason: w[1] || "", text: w.slice(2).join(" ") };
    }
  }

  function becameReady() {
    ready = true;
    everReady = true;
    shared.connected = true;
    backoff = 500;
    failingSince = 0;
    if (shared.role === "host") shared.seat = 0;
    render();
    wakeGame();
  }

  function closed() {
    const wasReady = ready;
    ready = false;
    shared.connected = false;
    const reason = bye ? bye.reason : "";
    if (reason === "ended") {
      finish(bye.text || (shared.role === "host" ? "" : "The host ended the game."));
      return;
    }
    if (shared.over) { render(); return; }
    // Refused for good: another program or data, a broken rule, the host's
    // seat taken; and, on a first try, a code without a game or a full room.
    const final = ["refused", "rule", "replaced"].includes(reason) ||
                  (!everReady && ["no-room", "full"].includes(reason));
    if (final) {
      const lead = reason === "refused" ? "The host plays another version of the game or other data: " : "";
      finish(lead + (bye.text || reason), true);
      return;
    }
    // Dropped, or the relay restarting: come back with what we have.
    const now = Date.now();
    if (!failingSince) failingSince = now;
    if (now - failingSince > giveUpAfter) {
      finish((bye && bye.text) || "The connection to the relay was lost.", true);
      return;
    }
    if (wasReady) shared.reconnects++;
    const wait = backoff * (0.75 + Math.random() / 2);
    backoff = Math.min(backoff * 2, 8000);
    retryTimer = setTimeout(open, wait);
    render();
  }

  function finish(text, problem) {
    shared.over = true;
    shared.endText = text || "";
    shared.problem = !!problem;
    ready = false;
    shared.connected = false;
    clearTimeout(retryTimer);
    if (socket) { const ws = socket; socket = null; try { ws.close(); } catch (e) { /* gone */ } }
    render();
    wakeGame();
  }

  // The host's stream goes out when the game gives the page its turn: keys
  // the game reads in a burst (a key script) go in a few messages.
  function flush() {
    flushing = false;
    if (!socket || !ready || socket.readyState !== WebSocket.OPEN) return;
    while (sentBytes < keptBytes) {
      const end = Math.min(keptBytes, sentBytes + 32768);
      socket.send(kept.slice(sentBytes, end));
      sentBytes = end;
    }
  }

  Object.assign(shared, {
    // Called by the game.
    connect(role, givenTerms) {
      shared.role = role;
      terms = givenTerms;
      if (shared.over) { wakeGame(); return; }
      open();
    },
    gameState() {
      overSeen = true;
      return shared.over ? 2 : ready ? 1 : 0;
    },
    text(what) { return what === "machine" ? shared.machine : shared.endText; },
    streamSize() { return stream.length ? stream[0].length : -1; },
    takeStream() { return stream.shift(); },
    takeKey() { return keys.length ? keys.shift() : null; },
    sendStream(bytes) {
      if (keptBytes + bytes.length > kept.length) {
        const more = new Uint8Array(Math.max(kept.length * 2, keptBytes + bytes.length));
        more.set(kept.subarray(0, keptBytes));
        kept = more;
      }
      kept.set(bytes, keptBytes);
      keptBytes += bytes.length;
      if (!flushing) { flushing = true; setTimeout(flush, 0); }
    },
    sendKey(word) {
      if (socket && ready && socket.readyState === WebSocket.OPEN) socket.send("key " + word);
      else page.notice("Not connected: that key went nowhere");
    },
    caughtUpNow() { shared.caughtUp = true; render(); },
    end() {
      flush();
      if (socket && ready && socket.readyState === WebSocket.OPEN) socket.send("end");
      else finish("");
    },
    // Something came that the game has not taken yet.
    pending() { return stream.length > 0 || keys.length > 0 || (shared.over && !overSeen); },
    waitForNews(wakeUp) {
      if (shared.pending()) { wakeUp(); return; }
      newsWake = wakeUp;
    },
    // The host's choice.
    mute(seat, on) {
      if (socket && ready && socket.readyState === WebSocket.OPEN) socket.send("mute " + seat + (on ? " 1" : " 0"));
    },
  });

  // The panel: the invite, who is connected, a mute switch per guest at the host.
  const panel = document.getElementById("players");
  const status = document.getElementById("share-status");
  const form = document.getElementById("share-form");
  const nameField = document.getElementById("share-name");
  const inviteBox = document.getElementById("share-invite");
  const inviteField = document.getElementById("invite-link");
  const codeText = document.getElementById("invite-code");
  const list = document.getElementById("peer-list");
  const leave = document.getElementById("share-leave");
  const shareButton = document.getElementById("share-button");

  function showPanel(on) {
    panel.hidden = !on;
    shareButton.setAttribute("aria-expanded", on ? "true" : "false");
  }

  function render() {
    if (!panel) return;
    const guest = shared.wanted === "guest", host = shared.wanted === "host";
    form.hidden = !!shared.wanted;
    leave.hidden = !shared.wanted;
    leave.textContent = host ? "Stop sharing" : shared.over ? "Play on your own" : "Leave the game";
    // A guest plays on the host's card.
    const machineChoice = document.getElementById("machine");
    if (guest && shared.machine && machineChoice.value !== shared.machine) machineChoice.value = shared.machine;
    inviteBox.hidden = !(host && shared.invite);
    if (shared.invite && inviteField.value !== shared.invite) inviteField.value = shared.invite;
    codeText.textContent = shared.code;
    let text = "";
    if (shared.over) text = shared.endText || "The shared game has ended.";
    else if (shared.connected) {
      text = host ? "Your game is open: send a friend the link or the code." :
             shared.caughtUp ? "You are playing in " + hostName() + "'s game." : "Catching up with " + hostName() + "'s game…";
    } else if (everReady) text = "The connection was lost; connecting again…";
    else if (guest) text = "Joining the game " + shared.code + "…";
    else if (host) text = "Opening a room…";
    status.textContent = text;
    status.classList.toggle("problem", !!shared.problem);
    list.replaceChildren(...(shared.wanted ? shared.peers : []).map(function (p) {
      const item = document.createElement("li");
      const label = document.createElement("span");
      label.textContent = p.name + (p.seat === 0 ? " (host)" : "") + (p.seat === shared.seat ? " (you)" : "") +
                          (p.away ? " (away)" : "") + (p.muted ? " (muted)" : "");
      item.appendChild(label);
      if (host && p.seat !== 0) {
        const mute = document.createElement("button");
        mute.type = "button";
        mute.textContent = "Mute";
        mute.setAttribute("aria-pressed", p.muted ? "true" : "false");
        mute.setAttribute("aria-label", "Mute " + p.name + "'s keys");
        mute.dataset.seat = String(p.seat);
        mute.addEventListener("click", function () { shared.mute(p.seat, !p.muted); mute.blur(); });
        item.appendChild(mute);
      }
      return item;
    }));
  }
  function hostName() {
    const h = shared.peers.find(function (p) { return p.seat === 0; });
    return h ? h.name : "the host";
  }

  if (panel) {
    nameField.value = page.remembered("hideout-name") || "";
    showPanel(!!shared.wanted);
    shareButton.addEventListener("click", function () {
      showPanel(panel.hidden);
      if (!panel.hidden && !shared.wanted) nameField.focus();
      else shareButton.blur();
    });
    form.addEventListener("submit", function (e) {
      e.preventDefault();
      page.remember("hideout-name", nameField.value.trim());
      if (Hideout.pressed && !Hideout.over &&
          !confirm("Opening a room starts the game again from its beginning; a game not saved is lost. Open it?")) return;
      params.delete("join");
      params.delete("keys");
      params.set("host", "1");
      location.search = params.toString();
    });
    document.getElementById("invite-copy").addEventListener("click", function (e) {
      const button = e.currentTarget;
      const done = function () { page.notice("Invite link copied"); button.blur(); };
      if (navigator.clipboard && navigator.clipboard.writeText) {
        navigator.clipboard.writeText(shared.invite).then(done, function () { inviteField.select(); document.execCommand("copy"); done(); });
      } else { inviteField.select(); document.execCommand("copy"); done(); }
    });
    leave.addEventListener("click", function () {
      const host = shared.wanted === "host";
      if (!Hideout.over && !confirm(host ? "Stop sharing? The game ends for your friends, and starts again here." :
                                           "Leave the game? You can join again with the link.")) return;
      if (host && socket && ready) socket.send("end");
      params.delete("join");
      params.delete("host");
      location.search = params.toString();
    });
    render();
  }
  // A guest leaving by closing the page is a guest leaving: no reconnect.
  addEventListener("pagehide", function () { if (socket) { const ws = socket; socket = null; ws.close(); } });
  return shared;
};
