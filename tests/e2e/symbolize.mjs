// Names the launcher's frames in call stacks from Wine's debugger ("0x00444381 in launcher"), by
// the linker map of the build the stacks came from. usage: node symbolize.mjs MAP < STACKS
import { readFileSync } from "node:fs";

const symbols = [];
for (const line of readFileSync(process.argv[2], "utf8").split("\n")) {
  // "                0x00444018                platform::win32::Win32Platform::endProcess(int)"
  const m = /^\s+0x([0-9a-f]{8,16})\s+([^0\s].*)$/.exec(line);
  if (m && !m[2].startsWith("PROVIDE") && !m[2].includes(" = ")) symbols.push([parseInt(m[1], 16), m[2].trim()]);
}
symbols.sort((a, b) => a[0] - b[0]);

function name(address) {
  let lo = 0, hi = symbols.length - 1, found = -1;
  while (lo <= hi) {
    const mid = (lo + hi) >> 1;
    if (symbols[mid][0] <= address) { found = mid; lo = mid + 1; } else hi = mid - 1;
  }
  if (found < 0) return null;
  return `${symbols[found][1]}+0x${(address - symbols[found][0]).toString(16)}`;
}

const input = readFileSync(0, "utf8");
process.stdout.write(input.replace(/(0x([0-9a-f]{8}) in launcher) \(\+0x[0-9a-f]+\)/g, (all, head, hex) => {
  const n = name(parseInt(hex, 16));
  return n ? `${head} ${n}` : all;
}));
