// papaparse 5 on the same file as zolvo_bench_csv: the text is read first (UTF-8), then
// parsed `runs` times with the delimiter guessed and blank lines skipped, as the import does.
// Prints one JSON line: {"parser":"papaparse",...,"median_ms":...}.
'use strict';
const fs = require('fs');
const Papa = require('papaparse');

const [file, runsText] = process.argv.slice(2);
const runs = Number(runsText || 5);
const text = fs.readFileSync(file, 'utf8');
const times = [];
let rows = 0;
for (let i = 0; i < runs; ++i) {
    const start = process.hrtime.bigint();
    const result = Papa.parse(text, {skipEmptyLines: 'greedy'});
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
    rows = result.data.length;
}
times.sort((a, b) => a - b);
console.log(JSON.stringify({
    parser: 'papaparse',
    version: require('papaparse/package.json').version,
    file: file,
    rows: rows,
    runs: runs,
    median_ms: times[Math.floor(times.length / 2)],
    min_ms: times[0],
}));
