// Compares two mdb-export CSV dumps of one table: the first data row must hold the expected
// values in the named columns and its other fields unchanged; every other row must be identical.
// usage: node compare_export.js BEFORE.csv AFTER.csv COLUMN=VALUE... (VALUE "\N" = NULL)
const fs = require('fs');

function parseCsv(text) {
    const rows = [];
    let row = [], field = '', quoted = false, inQuotes = false;
    for (let i = 0; i < text.length; ++i) {
        const ch = text[i];
        if (inQuotes) {
            if (ch === '"' && text[i + 1] === '"') { field += '"'; ++i; }
            else if (ch === '"') inQuotes = false;
            else field += ch;
        } else if (ch === '"') { inQuotes = true; quoted = true; }
        else if (ch === ',') { row.push(quoted ? field : (field === '' ? null : field)); field = ''; quoted = false; }
        else if (ch === '\n') {
            row.push(quoted ? field : (field === '' ? null : field));
            rows.push(row); row = []; field = ''; quoted = false;
        } else field += ch;
    }
    if (field !== '' || row.length) { row.push(quoted ? field : (field === '' ? null : field)); rows.push(row); }
    return rows;
}

const [beforeFile, afterFile, ...pairs] = process.argv.slice(2);
const before = parseCsv(fs.readFileSync(beforeFile, 'utf8'));
const after = parseCsv(fs.readFileSync(afterFile, 'utf8'));
const header = before[0];
const fail = (msg) => { console.error('compare_export: ' + msg); process.exit(1); };
if (JSON.stringify(header) !== JSON.stringify(after[0])) fail('column headers differ');
if (before.length !== after.length) fail(`row count ${before.length - 1} became ${after.length - 1}`);
const expected = before[1].slice();
for (const pair of pairs) {
    const eq = pair.indexOf('=');
    const name = pair.slice(0, eq), value = pair.slice(eq + 1);
    const index = header.findIndex((h) => h.toLowerCase() === name.toLowerCase());
    if (index < 0) fail('no column ' + name + ' in the export');
    // mdb-export prints an empty text like a NULL.
    expected[index] = value === '\\N' || value === '' ? null : value;
}
if (JSON.stringify(after[1]) !== JSON.stringify(expected))
    fail('first row is ' + JSON.stringify(after[1]) + ', expected ' + JSON.stringify(expected));
for (let r = 2; r < before.length; ++r)
    if (JSON.stringify(before[r]) !== JSON.stringify(after[r])) fail('row ' + r + ' changed: ' + JSON.stringify(after[r]));
