// A WebSocket client of a few lines over a plain socket, for what a page
// cannot do: stop reading, or send what no browser would. It keeps every
// text line, the binary stream and how the connection ended.
import crypto from "node:crypto";
import net from "node:net";

export class RawClient {
  // Connects to ws://127.0.0.1:PORT/PATH and sends `hello` as soon as the
  // relay has answered the upgrade.
  static connect(port, path, hello) {
    const client = new RawClient();
    return new Promise((resolve, reject) => {
      const socket = net.connect(port, "127.0.0.1");
      socket.setNoDelay(true);
      client.socket = socket;
      let head = Buffer.alloc(0), upgraded = false;
      socket.on("error", (e) => {
        client.ended ??= { error: e.code || e.message };
        reject(e);
      });
      socket.on("close", () => { client.ended ??= { code: 1006 }; });
      socket.on("connect", () => {
        const key = crypto.randomBytes(16).toString("base64");
        socket.write(`GET ${path} HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n` +
                     `Sec-WebSocket-Key: ${key}\r\nSec-WebSocket-Version: 13\r\n\r\n`);
      });
      socket.on("data", (bytes) => {
        if (upgraded) return client.take(bytes);
        head = Buffer.concat([head, bytes]);
        const end = head.indexOf("\r\n\r\n");
        if (end < 0) return;
        if (!/^HTTP\/1\.1 101 /.test(head.toString("latin1", 0, end))) {
          reject(new Error(`the relay refused the upgrade: ${head.toString("latin1", 0, end)}`));
          socket.destroy();
          return;
        }
        upgraded = true;
        client.send(hello);
        resolve(client);
        client.take(head.subarray(end + 4));
      });
    });
  }

  constructor() {
    this.lines = [];
    this.stream = Buffer.alloc(0);
    this.ended = null;  // { code } from the relay's close frame (1006 without one), or { error }
    this.pending = Buffer.alloc(0);
    this.parts = [];
  }

  // One masked frame (a text message unless told otherwise).
  send(payload, opcode = 1) {
    const body = Buffer.from(payload);
    const length = body.length;
    const head = length < 126 ? Buffer.from([0x80 | opcode, 0x80 | length])
      : length < 65536 ? Buffer.from([0x80 | opcode, 0x80 | 126, length >> 8, length & 255])
      : Buffer.concat([Buffer.from([0x80 | opcode, 0x80 | 127]), (() => { const b = Buffer.alloc(8); b.writeBigUInt64BE(BigInt(length)); return b; })()]);
    const mask = crypto.randomBytes(4);
    for (let i = 0; i < length; i++) body[i] ^= mask[i & 3];
    if (!this.socket.destroyed) this.socket.write(Buffer.concat([head, mask, body]));
  }

  // Stops reading: what the relay sends piles up in the socket's buffers.
  stopReading() { this.socket.pause(); }
  readAgain() { this.socket.resume(); }
  close() { this.socket.destroy(); }

  lineStarting(prefix) { return this.lines.find((l) => l.startsWith(prefix)); }

  take(bytes) {
    this.pending = Buffer.concat([this.pending, bytes]);
    for (;;) {
      const b = this.pending;
      if (b.length < 2) return;
      let length = b[1] & 127, at = 2;
      if (length === 126) {
        if (b.length < 4) return;
        length = b.readUInt16BE(2);
        at = 4;
      } else if (length === 127) {
        if (b.length < 10) return;
        length = Number(b.readBigUInt64BE(2));
        at = 10;
      }
      if (b.length < at + length) return;
      const fin = b[0] & 0x80, opcode = b[0] & 15, payload = b.subarray(at, at + length);
      this.pending = b.subarray(at + length);
      if (opcode === 8) {
        this.ended ??= { code: payload.length >= 2 ? payload.readUInt16BE(0) : 1005 };
        this.socket.destroy();
        return;
      }
      if (opcode === 9) {
        this.send(payload, 10);
        continue;
      }
      if (opcode === 1 || opcode === 2) this.kind = opcode;
      if (opcode > 2) continue;
      this.parts.push(payload);
      if (!fin) continue;
      const message = Buffer.concat(this.parts);
      this.parts = [];
      if (this.kind === 1) this.lines.push(message.toString("utf8"));
      else this.stream = Buffer.concat([this.stream, message]);
    }
  }
}
