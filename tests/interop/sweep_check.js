// Checks the copies sweep_edits made of database files with both readers, reading each file once
// per reader: mdb-reader in this process, mdb-export once per table. Every copy must differ from the
// file it was edited from in exactly one value of any table, the one its edit stored, and that
// value must read as the engine showed it.
// usage: node sweep_check.js OUTDIR...   (each OUTDIR as sweep_edits wrote it; REPO_ROOT set)
const fs = require('fs');
const path = require('path');
const { execFile, execFileSync } = require('child_process');
const { parseCsv, openReader, shown } = require('./readers');

// Every table, system tables too, as { name: { columns, rows } } with values as strings (null for NULL),
// or { name: { error } } for a table the reader cannot read.
function withMdbReader(file, password) {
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

// mdb-export runs once per table and file, a few at a time: the processes cost more than the reading.
// `files` maps each file to the tables to export.
const kParallel = 4;
async function withMdbExport(files) {
    const jobs = [];
    for (const [file, tables] of files) for (const name of tables) jobs.push({ file, name });
    const dumps = new Map([...files.keys()].map((f) => [f, {}]));
    const exportOne = ({ file, name }) => new Promise((resolve) => {
        execFile('mdb-export', ['-b', 'hex', '-T', '%Y-%m-%d %H:%M:%S', file, name], { encoding: 'utf8', maxBuffer: 1 << 28 },
            (error, stdout) => {
                if (error) {
                    dumps.get(file)[name] = { error: String(error.code) };
                } else {
                    const [columns, ...rows] = parseCsv(stdout);
                    dumps.get(file)[name] = { columns, rows };
                }
                resolve();
            });
    });
    let next = 0;
    const worker = async () => { while (next < jobs.length) await exportOne(jobs[next++]); };
    await Promise.all(Array.from({ length: kParallel }, worker));
    return dumps;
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

async function main() {
    const sweeps = process.argv.slice(2).map((outdir) => {
        const { password, edits } = JSON.parse(fs.readFileSync(path.join(outdir, 'manifest.json'), 'utf8'));
        const original = path.join(outdir, 'original.mdb');
        const tables = execFileSync('mdb-tables', ['-1', '-S', original], { encoding: 'utf8' }).split('\n').filter((n) => n !== '');
        return { outdir, password, edits, original, copies: edits.map((edit) => path.join(outdir, edit.copy)), tables };
    });
    const exported = await withMdbExport(new Map(sweeps.flatMap((s) => [s.original, ...s.copies].map((f) => [f, s.tables]))));
    let failures = 0;
    for (const sweep of sweeps) {
        const read = new Map([sweep.original, ...sweep.copies].map((f) => [f, withMdbReader(f, sweep.password)]));
        for (const [reader, dump] of [['mdb-reader', read], ['mdb-export', exported]]) {
            sweep.edits.forEach((edit, i) => {
                const diffs = differences(dump.get(sweep.original), dump.get(sweep.copies[i]));
                const d = diffs[0];
                const right = diffs.length === 1 && d.table === edit.table && d.column === edit.column && same(edit.type, d.after, edit.value);
                if (!right) {
                    ++failures;
                    console.log(`WRONG ${reader}: ${path.basename(sweep.outdir)}/${edit.copy} (${edit.table}.${edit.column} = ` +
                                `${JSON.stringify(edit.value)}) reads with ${diffs.length} difference(s): ${JSON.stringify(diffs.slice(0, 3))}`);
                }
            });
        }
        console.log(`sweep_check ${path.basename(sweep.outdir)}: ${sweep.edits.length} stored edit(s) read back by mdb-reader and ` +
                    `mdb-export`);
    }
    console.log(`sweep_check: ${failures} wrong`);
    process.exit(failures ? 1 : 0);
}

main();
