// What the interoperability checks share: mdb-export's CSV parsed, and mdb-reader's first row of
// a table with its values shown as our engine and mdb-export show them.
const fs = require('fs');
const path = require('path');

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

function openReader(file, password) {
    const mod = require(path.join(process.env.REPO_ROOT, 'node_modules', 'mdb-reader'));
    const MDBReader = mod.default || mod;
    return new MDBReader(fs.readFileSync(file), password ? { password } : {});
}

function firstRow(file, table, password) {
    return openReader(file, password).getTable(table).getData()[0];
}

// Dates as our engine shows them; Yes/No as 1/0, as mdb-export prints it; NULL as "null".
function shown(value) {
    if (value === null || value === undefined) return 'null';
    if (typeof value === 'boolean') return value ? '1' : '0';
    if (value instanceof Date) return value.toISOString().replace(/^(\d{4}-\d\d-\d\d)T(\d\d:\d\d:\d\d)\.000Z$/, '$1 $2');
    return String(value);
}

module.exports = { parseCsv, openReader, firstRow, shown };
