// The check of a whole song file that the tests and the fuzz targets share.
#ifndef RANDOMSONG_TESTS_SONGCHECK_SONG_FILE_FAULT_H
#define RANDOMSONG_TESTS_SONGCHECK_SONG_FILE_FAULT_H

#include <string>

// A song file as the writer lays it out: header, tempo, events, end of track
// and a length field that covers the track exactly. Empty when it is, else
// what is wrong.
std::string SongFileFault(const std::string& song);

#endif  // RANDOMSONG_TESTS_SONGCHECK_SONG_FILE_FAULT_H
