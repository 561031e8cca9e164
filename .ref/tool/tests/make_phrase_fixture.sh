#!/bin/sh
# Writes phrases_expected.txt from phrases_input.txt with BudouX's own
# parser, and third_party/budoux/ja.json with its Japanese model, both from
# the pinned npm package. Run by hand (it needs npm, node and the network);
# the build and the tests only read what it wrote.
#
# phrases_expected.txt is what `kivrande phrases` writes for the input: each
# line's phrases one per row, and an empty row after each line.
set -eu

version=0.10.4
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$work" && npm pack --silent "budoux@$version" >/dev/null && tar xzf "budoux-$version.tgz")

node --input-type=module - "$work/package" "$here/phrases_input.txt" \
    "$here/phrases_expected.txt" "$top/third_party/budoux/ja.json" <<'SCRIPT'
import {readFileSync, writeFileSync} from 'node:fs';
import {pathToFileURL} from 'node:url';

const [packageDir, input, expected, modelFile] = process.argv.slice(2);
const load = path => import(pathToFileURL(`${packageDir}/${path}`).href);
const {Parser} = await load('module/parser.js');
const {model} = await load('module/data/models/ja.js');

const parser = new Parser(model);
const lines = readFileSync(input, 'utf8').split('\n');
if (lines.at(-1) === '') lines.pop();
let out = '';
for (const line of lines) {
  for (const phrase of parser.parse(line)) out += phrase + '\n';
  out += '\n';
}
writeFileSync(expected, out);
writeFileSync(modelFile, JSON.stringify(model) + '\n');
SCRIPT
