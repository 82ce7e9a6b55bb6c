// What mdb-reader reads, in one process per file: the database password (--password-of), or the
// named columns of a table's first row, one value a line as our engine shows them.
// usage: node read_mdb.js FILE TABLE PASSWORD COLUMN...
//        node read_mdb.js --password-of FILE PASSWORD
const { openReader, firstRow, shown } = require('./readers');

const args = process.argv.slice(2);
if (args[0] === '--password-of') {
    console.log(openReader(args[1], args[2]).getPassword());
} else {
    const [file, table, password, ...columns] = args;
    const row = firstRow(file, table, password);
    for (const column of columns) console.log(shown(row[column]));
}
