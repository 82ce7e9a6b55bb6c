// Checks one edit through both readers, each reading the file once: the mdb-export dumps of the
// table from before and after the edit (the first row holds the expected values in the named
// columns and its other fields unchanged, every other row is identical), then mdb-reader's first
// row of the edited file (the named columns read as given).
// usage: node check_edit.js BEFORE.csv AFTER.csv FILE TABLE PASSWORD COLUMN=VALUE...
// (in the export, VALUE "\N" or "" is NULL, as mdb-export prints both alike)
const fs = require('fs');
const { parseCsv, firstRow, shown } = require('./readers');

const [beforeFile, afterFile, file, table, password, ...pairs] = process.argv.slice(2);
const fail = (msg) => { console.error('check_edit: ' + msg); process.exit(1); };
const expectations = pairs.map((pair) => {
    const eq = pair.indexOf('=');
    return { name: pair.slice(0, eq), value: pair.slice(eq + 1) };
});

const before = parseCsv(fs.readFileSync(beforeFile, 'utf8'));
const after = parseCsv(fs.readFileSync(afterFile, 'utf8'));
const header = before[0];
if (JSON.stringify(header) !== JSON.stringify(after[0])) fail(`mdb-export of ${file}: column headers differ`);
if (before.length !== after.length) fail(`mdb-export of ${file}: row count ${before.length - 1} became ${after.length - 1}`);
const expected = before[1].slice();
for (const { name, value } of expectations) {
    const index = header.findIndex((h) => h.toLowerCase() === name.toLowerCase());
    if (index < 0) fail(`mdb-export of ${file}: no column ${name}`);
    expected[index] = value === '\\N' || value === '' ? null : value;
}
if (JSON.stringify(after[1]) !== JSON.stringify(expected))
    fail(`mdb-export of ${file}: first row is ${JSON.stringify(after[1])}, expected ${JSON.stringify(expected)}`);
for (let r = 2; r < before.length; ++r)
    if (JSON.stringify(before[r]) !== JSON.stringify(after[r])) fail(`mdb-export of ${file}: row ${r} changed: ${JSON.stringify(after[r])}`);

const row = firstRow(file, table, password);
for (const { name, value } of expectations) {
    const got = shown(row[name]);
    if (got !== value) fail(`mdb-reader reads ${name} of ${file} as "${got}", expected "${value}"`);
}
