// Prints what mdb-reader sees: the database password, then the first row of a table as JSON.
// usage: node read_mdb.js FILE TABLE [PASSWORD]
const path = require('path');
const fs = require('fs');
const root = process.env.REPO_ROOT;
const mod = require(path.join(root, 'node_modules', 'mdb-reader'));
const MDBReader = mod.default || mod;
const [file, table, password] = process.argv.slice(2);
const reader = new MDBReader(fs.readFileSync(file), password ? { password } : {});
const rows = reader.getTable(table).getData();
process.stdout.write(JSON.stringify({ password: reader.getPassword(), rows }) + '\n');
