// Checks the copies sweep_edits made of a database file with both readers, reading each file once
// per reader: mdb-reader in this process, mdb-export once per table. Every copy must differ from the
// file it was edited from in exactly one value of any table, the one its edit stored, and that
// value must read as the engine showed it.
// usage: node sweep_check.js OUTDIR [PASSWORD]   (OUTDIR as sweep_edits wrote it; REPO_ROOT set)
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const { parseCsv, openReader, shown } = require('./readers');

const [outdir, password] = process.argv.slice(2);

// Every table, system tables too, as { name: { columns, rows } } with values as strings (null for NULL),
// or { name: { error } } for a table the reader cannot read.
function withMdbReader(file) {
    const reader = openReader(file, password);
    const text = (v) => (v === null || v === undefined ? null : Buffer.isBuffer(v) ? v.toString('hex') : shown(v));
    const out = {};
    for (const name of reader.getTableNames({ normalTables: true, systemTables: true, linkedTables: false })) {
        try {
            const table = reader.getTable(name);
            const columns = table.getColumnNames();
            out[name] = { columns, rows: table.getData().map((row) => columns.map((c) => text(row[c]))) };
        } catch (e) {
            out[name] = { error: e.message };
        }
    }
    return out;
}

function withMdbExport(file) {
    const run = (args) => execFileSync(args[0], args.slice(1), { encoding: 'utf8', maxBuffer: 1 << 28, stdio: ['ignore', 'pipe', 'ignore'] });
    const out = {};
    for (const name of run(['mdb-tables', '-1', '-S', file]).split('\n').filter((n) => n !== '')) {
        try {
            const [columns, ...rows] = parseCsv(run(['mdb-export', '-b', 'hex', '-T', '%Y-%m-%d %H:%M:%S', file, name]));
            out[name] = { columns, rows };
        } catch (e) {
            out[name] = { error: String(e.status) };
        }
    }
    return out;
}

// Values that differ between two dumps: [{ table, column, before, after }].
function differences(a, b) {
    const diffs = [];
    for (const name of new Set([...Object.keys(a), ...Object.keys(b)])) {
        const x = a[name], y = b[name];
        if (!x || !y || x.error !== y.error || JSON.stringify(x.columns) !== JSON.stringify(y.columns) ||
            (x.rows && x.rows.length !== y.rows.length)) {
            diffs.push({ table: name, column: '(the table)', before: JSON.stringify(x).slice(0, 200), after: JSON.stringify(y).slice(0, 200) });
            continue;
        }
        if (x.error) continue;
        x.rows.forEach((row, r) => row.forEach((v, c) => {
            if (v !== y.rows[r][c]) diffs.push({ table: name, column: x.columns[c], before: v, after: y.rows[r][c] });
        }));
    }
    return diffs;
}

// The engine shows numbers in its own forms (Currency with four decimals, Decimal with its scale).
function same(type, got, expected) {
    if (got === null) return false;
    if (/^(Byte|Integer|Long Integer|Single|Double|Currency|Decimal)/.test(type)) return Number(got) === Number(expected);
    return got === expected;
}

const manifest = JSON.parse(fs.readFileSync(path.join(outdir, 'manifest.json'), 'utf8'));
const readers = { 'mdb-reader': withMdbReader, 'mdb-export': withMdbExport };
let failures = 0;
for (const [reader, dump] of Object.entries(readers)) {
    const original = dump(path.join(outdir, 'original.mdb'));
    for (const edit of manifest) {
        const diffs = differences(original, dump(path.join(outdir, edit.copy)));
        const d = diffs[0];
        const right = diffs.length === 1 && d.table === edit.table && d.column === edit.column && same(edit.type, d.after, edit.value);
        if (!right) {
            ++failures;
            console.log(`WRONG ${reader}: ${edit.copy} (${edit.table}.${edit.column} = ${JSON.stringify(edit.value)}) reads with ` +
                        `${diffs.length} difference(s): ${JSON.stringify(diffs.slice(0, 3))}`);
        }
    }
}
console.log(`sweep_check ${path.basename(outdir)}: ${manifest.length} stored edit(s) read back by mdb-reader and mdb-export, ${failures} wrong`);
process.exit(failures ? 1 : 0);
