// Writes what libphonenumber-js makes of each number of a table, as the line key the editor compares:
// the digits of the international form (calling code and national significant number), or nothing when
// the package cannot read the number.
//   node expect-keys.cjs <input: region TAB number per line> <output: region TAB number TAB key per line>
'use strict';
const fs = require('fs');
const { parsePhoneNumberFromString } = require('libphonenumber-js/core');
const metadata = require('libphonenumber-js/metadata.max.json');

const [input, output] = process.argv.slice(2);
if (!input || !output) {
  console.error('usage: node expect-keys.cjs <input> <output>');
  process.exit(2);
}
const rows = [];
for (const line of fs.readFileSync(input, 'utf8').split(/\r?\n/)) {
  if (!line || line.startsWith('#'))
    continue;
  const [region, number] = line.split('\t');
  const parsed = parsePhoneNumberFromString(number, region, metadata);
  const key = parsed ? parsed.countryCallingCode + parsed.nationalNumber : '';
  rows.push(`${region}\t${number}\t${key}`);
}
fs.writeFileSync(output, rows.join('\n') + '\n');
