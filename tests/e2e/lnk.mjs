// Reads a Windows shortcut (.lnk, the Shell Link binary format) and prints its target's path and
// its working folder, one a line: what Explorer starts when the shortcut is opened.
// usage: node lnk.mjs FILE.lnk
import { readFileSync } from "node:fs";

const HAS_ID_LIST = 0x1, HAS_LINK_INFO = 0x2, HAS_NAME = 0x4, HAS_RELATIVE_PATH = 0x8, HAS_WORKING_DIR = 0x10,
      IS_UNICODE = 0x80;

function fail(message) {
  console.error(`lnk.mjs: ${message}`);
  process.exit(1);
}

const file = process.argv[2] ?? fail("usage: node lnk.mjs FILE.lnk");
const b = readFileSync(file);
if (b.length < 76 || b.readUInt32LE(0) !== 0x4c) fail(`${file} is not a shell link`);
const flags = b.readUInt32LE(0x14);
let at = 76;
if (flags & HAS_ID_LIST) at += 2 + b.readUInt16LE(at);

const zeroEnded = (start, wide) => {
  if (wide) {
    let end = start;
    while (end + 1 < b.length && b.readUInt16LE(end) !== 0) end += 2;
    return b.toString("utf16le", start, end);
  }
  const end = b.indexOf(0, start);
  return b.toString("latin1", start, end < 0 ? b.length : end);
};

let target = "";
if (flags & HAS_LINK_INFO) {
  const size = b.readUInt32LE(at), headerSize = b.readUInt32LE(at + 4), infoFlags = b.readUInt32LE(at + 8);
  if (infoFlags & 1) {  // VolumeIDAndLocalBasePath
    const unicode = headerSize >= 0x24;
    const base = unicode ? zeroEnded(at + b.readUInt32LE(at + 0x1c), true) : zeroEnded(at + b.readUInt32LE(at + 0x10), false);
    const suffix = unicode ? zeroEnded(at + b.readUInt32LE(at + 0x20), true) : zeroEnded(at + b.readUInt32LE(at + 0x18), false);
    target = base + suffix;
  }
  at += size;
}

// The strings that follow, in this order, each present when its flag is set.
const wide = (flags & IS_UNICODE) !== 0;
const readString = () => {
  const count = b.readUInt16LE(at);
  const bytes = wide ? count * 2 : count;
  const text = b.toString(wide ? "utf16le" : "latin1", at + 2, at + 2 + bytes);
  at += 2 + bytes;
  return text.replace(/\0+$/, "");  // Wine counts the string's terminator too
};
if (flags & HAS_NAME) readString();
if (flags & HAS_RELATIVE_PATH) readString();
const workingDir = flags & HAS_WORKING_DIR ? readString() : "";

if (!target) fail(`${file} names no local target path`);
console.log(target);
console.log(workingDir);
