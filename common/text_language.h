// The languages the programs without the dialog speak in: songgen's
// English, and the page's Japanese. A value indexes a pair of texts.
#ifndef RANDOMSONG_COMMON_TEXT_LANGUAGE_H
#define RANDOMSONG_COMMON_TEXT_LANGUAGE_H

enum TextLanguage { kEnglish, kJapanese, kLanguageCount };

#endif  // RANDOMSONG_COMMON_TEXT_LANGUAGE_H
