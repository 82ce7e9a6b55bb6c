// What mdb-reader reads: the database password (--password-of), or the named columns of a
// table's first row, one value a line as our engine shows them. --batch reads many files in one
// process (node's start-up outweighs the reading): LIST has a line "FILE<TAB>TABLE<TAB>PASSWORD
// <TAB>COLUMN,..." per file, and each file's reading goes to FILE.reader.
// usage: node read_mdb.js FILE TABLE PASSWORD COLUMN...
//        node read_mdb.js --password-of FILE PASSWORD
//        node read_mdb.js --batch LIST
const fs = require('fs');
const { openReader, firstRow, shown } = require('./readers');

// The lines read, ending with "mdb-reader failed" where reading stopped on an error.
function reading(file, table, password, columns) {
    const lines = [];
    try {
        const row = firstRow(file, table, password);
        for (const column of columns) lines.push(shown(row[column]));
    } catch (e) {
        console.error(`${file}: ${e.message}`);
        lines.push('mdb-reader failed');
    }
    return lines;
}

const args = process.argv.slice(2);
if (args[0] === '--password-of') {
    console.log(openReader(args[1], args[2]).getPassword());
} else if (args[0] === '--batch') {
    for (const line of fs.readFileSync(args[1], 'utf8').split('\n')) {
        if (line === '') continue;
        const [file, table, password, columns] = line.split('\t');
        fs.writeFileSync(`${file}.reader`, reading(file, table, password, columns.split(',')).map((l) => l + '\n').join(''));
    }
} else {
    const [file, table, password, ...columns] = args;
    const row = firstRow(file, table, password);
    for (const column of columns) console.log(shown(row[column]));
}
