// What the Linux build's songgen makes of a source: the expectation every
// page test compares with. Also the shared table of sources, read from
// tests/source_rows.py.
import { execFileSync, spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const REPO = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const SITE = path.resolve(process.env.SITE ?? path.join(REPO, 'build-web/site'));
const SONGGEN = path.resolve(process.env.SONGGEN ?? path.join(REPO, 'build/tools/songgen'));
// Debian's own Python, the one that has python3-mido.
export const PYTHON = '/usr/bin/python3';

// The SHA-256 of bytes in hex; a digest's bytes (as a page returns them) in hex.
export const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');
export const hex = (bytes) => Buffer.from(bytes).toString('hex');

// songgen --tick tick --key key --musicxml --ust in a fresh folder holding
// bytes as source.txt: { status, stderr, shown, lyrics, midi, musicxml, ust }:
// shown is the text of the dialog's result box, which songgen prints (a 0
// byte in a syllable cuts it there, where tmp.txt keeps it); null files
// when refused. With wav, also --wav: the sung song in wav.
export function songgen(bytes, tick, key, { wav = false } = {}) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'randomsong-web-'));
  try {
    fs.writeFileSync(path.join(folder, 'source.txt'), bytes);
    const run = spawnSync(SONGGEN, ['--tick', String(tick), '--key', String(key),
                                    '--musicxml', 'random.musicxml', '--ust', 'random.ust',
                                    ...(wav ? ['--wav', 'random.wav'] : [])],
                     { cwd: folder });
    if (run.error) throw run.error;
    const read = (name) => (fs.existsSync(path.join(folder, name))
      ? fs.readFileSync(path.join(folder, name)) : null);
    return {
      status: run.status,
      stderr: run.stderr.toString('utf8'),
      shown: run.stdout.toString('utf8').replace(/\n$/, ''),
      lyrics: read('tmp.txt'),
      midi: read('random.mid'),
      musicxml: read('random.musicxml'),
      ust: read('random.ust'),
      wav: wav ? read('random.wav') : null,
    };
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

// The rows of tests/source_rows.py that have a source: { name, bytes,
// refusal, tick, key }.
export function sourceRows() {
  const json = execFileSync(PYTHON, ['-c', 'import source_rows; print(source_rows.rows_json())'],
                            { cwd: path.join(REPO, 'tests') });
  return JSON.parse(json).filter((r) => r.source !== null)
    .map((r) => ({ ...r, bytes: Buffer.from(r.source, 'hex') }));
}

export function cp932Text(bytes) {
  return new TextDecoder('shift_jis').decode(bytes);
}
