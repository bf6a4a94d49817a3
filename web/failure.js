// A failure as the page shows it: a Japanese sentence that says what
// happened and what the user can do, with the technical detail (an error's
// message, often the browser's own English) kept out of it: in the console,
// and in a closed 「詳しい情報」 under the sentence.

// The score's failure, on the score: the engraver's or its worker's.
export const SCORE_FAILED = '楽譜を表示できません。歌詞とダウンロードはそのまま使えます。ページを再読み込みすると、もう一度試します。';

// The detail of error (an Error, a DOMException, a string), '' for none.
export function detailOf(error) {
  if (error === undefined || error === null || error === '') return '';
  return String(error?.message ?? error);
}

// A closed details element holding detail, or null for no detail.
export function detailElement(detail) {
  if (!detail) return null;
  const details = document.createElement('details');
  details.className = 'failure-detail';
  const summary = document.createElement('summary');
  summary.textContent = '詳しい情報';
  const code = document.createElement('code');
  code.textContent = detail;
  details.append(summary, code);
  return details;
}

// Shows sentence in element, error's detail under it; the detail also goes
// to the console, for a report.
export function showFailure(element, sentence, error) {
  const detail = detailOf(error);
  if (detail) console.warn(`${sentence} ${detail}`);
  element.replaceChildren(sentence);
  const details = detailElement(detail);
  if (details) element.append(details);
}
