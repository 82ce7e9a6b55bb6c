// Reads the settings record (first row of table "Variables") of a settings database with two
// independent readers, mdb-export (mdbtools) and mdb-reader, and checks it.
//
//   node settings.mjs dump FILE                 the record as JSON (both readers must agree)
//   node settings.mjs check FILE [--before JSON] [--password P] COL=VALUE... [COL==before...]
//       COL=VALUE      the column must hold VALUE (exact text) in both readers
//       COL==before    the column must hold what it held in the --before dump
//       --password P   the file must still carry this database password (mdb-reader)
// Exits 1 with one line per mismatch.
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import MDBReader from "mdb-reader";

const TABLE = "Variables";

function parseCsv(text) {
    const rows = [];
    let row = [], field = "", quoted = false, i = 0;
    while (i < text.length) {
        const c = text[i];
        if (quoted) {
            if (c === '"' && text[i + 1] === '"') { field += '"'; i += 2; continue; }
            if (c === '"') { quoted = false; i++; continue; }
            field += c; i++; continue;
        }
        if (c === '"') { quoted = true; i++; continue; }
        if (c === ",") { row.push(field); field = ""; i++; continue; }
        if (c === "\n" || c === "\r") {
            if (c === "\r" && text[i + 1] === "\n") i++;
            row.push(field); rows.push(row); row = []; field = ""; i++; continue;
        }
        field += c; i++;
    }
    if (field !== "" || row.length > 0) { row.push(field); rows.push(row); }
    return rows;
}

// Every value as text, the same way in both readers: Yes/No as 1 or 0 (mdb-export's way), dates
// as YYYY-MM-DD HH:MM:SS (mdb-export is asked for that form).
function text(value) {
    if (value === null || value === undefined) return "";
    if (typeof value === "boolean") return value ? "1" : "0";
    if (value instanceof Date) return value.toISOString().replace("T", " ").replace(/\.\d{3}Z$/, "");
    return String(value);
}

function viaMdbExport(file) {
    let out;
    try {
        out = execFileSync("mdb-export", ["-q", '"', "-X", '"', "-T", "%Y-%m-%d %H:%M:%S", file, TABLE],
                           { encoding: "utf8" });
    } catch (e) {
        throw new Error(`mdb-export could not read table ${TABLE} of ${file}: ${e.stderr || e.message}`);
    }
    const rows = parseCsv(out);
    if (rows.length < 2) throw new Error(`mdb-export: table ${TABLE} of ${file} has no rows`);
    const record = {};
    rows[0].forEach((name, k) => { record[name] = text(rows[1][k]); });
    return record;
}

function openReader(file, password) {
    const buffer = readFileSync(file);
    try {
        return new MDBReader(buffer, password ? { password } : undefined);
    } catch (e) {
        throw new Error(`mdb-reader could not open ${file}: ${e.message}`);
    }
}

function viaMdbReader(file) {
    const reader = openReader(file);
    let rows;
    try {
        rows = reader.getTable(TABLE).getData();
    } catch (e) {
        throw new Error(`mdb-reader could not read table ${TABLE} of ${file}: ${e.message}`);
    }
    if (rows.length < 1) throw new Error(`mdb-reader: table ${TABLE} of ${file} has no rows`);
    const record = {};
    for (const [name, value] of Object.entries(rows[0])) record[name] = text(value);
    return { record, password: reader.getPassword() };
}

function readBoth(file) {
    const fromExport = viaMdbExport(file);
    const { record: fromReader, password } = viaMdbReader(file);
    const problems = [];
    for (const name of new Set([...Object.keys(fromExport), ...Object.keys(fromReader)])) {
        if (fromExport[name] !== fromReader[name]) {
            problems.push(`${file}: readers disagree on column ${name}: mdb-export '${fromExport[name]}', ` +
                          `mdb-reader '${fromReader[name]}'`);
        }
    }
    return { readers: { "mdb-export": fromExport, "mdb-reader": fromReader }, password, problems };
}

function main(argv) {
    const [command, file, ...rest] = argv;
    if (!file || (command !== "dump" && command !== "check")) {
        console.error("usage: settings.mjs dump FILE | check FILE [--before JSON] [--password P] COL=VALUE...");
        return 2;
    }
    const { readers, password, problems } = readBoth(file);
    if (command === "dump") {
        if (problems.length) { problems.forEach((p) => console.error(p)); return 1; }
        console.log(JSON.stringify(readers["mdb-reader"]));
        return 0;
    }
    let before = null, wantPassword = null;
    const expectations = [];
    for (let k = 0; k < rest.length; k++) {
        if (rest[k] === "--before") { before = JSON.parse(readFileSync(rest[++k], "utf8")); continue; }
        if (rest[k] === "--password") { wantPassword = rest[++k]; continue; }
        const m = /^([^=]+)(==before|=)(.*)$/s.exec(rest[k]);
        if (!m) { console.error(`settings.mjs: bad expectation '${rest[k]}'`); return 2; }
        if (m[2] === "==before") {
            if (!before) { console.error("settings.mjs: COL==before needs --before"); return 2; }
            if (!(m[1] in before)) { console.error(`settings.mjs: column ${m[1]} not in the --before dump`); return 2; }
            expectations.push([m[1], before[m[1]], "as before the run"]);
        } else {
            expectations.push([m[1], m[3], "expected"]);
        }
    }
    for (const [reader, record] of Object.entries(readers)) {
        for (const [column, want, how] of expectations) {
            if (!(column in record)) problems.push(`${reader}: ${file}: table ${TABLE} has no column ${column}`);
            else if (record[column] !== want) {
                problems.push(`${reader}: ${file}: ${TABLE}.${column} is '${record[column]}', ${how} '${want}'`);
            }
        }
    }
    if (wantPassword !== null && password !== wantPassword) {
        problems.push(`mdb-reader: ${file}: database password is '${password}', expected '${wantPassword}'`);
    }
    problems.forEach((p) => console.error(p));
    return problems.length ? 1 : 0;
}

try {
    process.exitCode = main(process.argv.slice(2));
} catch (e) {
    console.error(e.message);
    process.exitCode = 1;
}
