// The dialog's labels of the twelve keys, index 0 to 11, their scales and
// their key signatures.
import fs from 'node:fs';

export const KEY_NAMES = ['Ｃ', 'Ｄ♭', 'Ｄ', 'Ｅ♭', 'Ｅ', 'Ｆ', 'Ｆ♯', 'Ｇ', 'Ａ♭', 'Ａ', 'Ｂ♭', 'Ｂ'];
export const SCALES = [
  '57 60 62 64 67 69 72 74 ', '58 61 63 65 68 70 73 75 ', '57 59 62 64 66 69 71 74 ',
  '58 60 63 65 67 70 72 75 ', '59 61 64 66 68 71 73 ', '57 60 62 65 67 69 72 74 ',
  '58 61 63 66 68 70 73 75 ', '57 59 62 64 67 69 71 74 ', '58 60 63 65 68 70 72 75 ',
  '57 59 61 64 66 69 71 73 ', '58 60 62 65 67 70 72 74 ', '59 61 63 66 68 71 73 75 ',
];
// Each key's signature as fifths (flats negative), shared with the MusicXML
// score's test.
export const FIFTHS = JSON.parse(fs.readFileSync(new URL('../fixtures/key_fifths.json', import.meta.url)));
