// Helpers for tests that make things go wrong with real files: child
// processes (under a write limit, or without root's right to ignore
// permissions), a count of open handles, a change to the source between
// its size and its read, and the outputs of an earlier press.
#ifndef RANDOMSONG_TESTS_FAULT_FAULT_KIT_H
#define RANDOMSONG_TESTS_FAULT_FAULT_KIT_H

#include <cstddef>
#include <functional>
#include <string>

// Runs body in a forked child and returns its exit status; -1 when the
// child did not exit normally.
int RunInChild(const std::function<int()>& body);

// RunInChild in a child for which permissions count: the tests' own user,
// or nobody when they run as root. -1 when no such child can be made.
int RunUnprivileged(const std::function<int()>& body);

// The descriptors this process holds open.
unsigned CountOpenHandles();

// Makes action run once, right before the next ReadFile that the system
// code calls (the read of "source.txt" after its size was taken).
void BeforeNextRead(std::function<void()> action);

// Makes the next malloc or calloc of size bytes in the system code fail,
// as when memory is short; 0 for none.
void FailNextAllocation(std::size_t size);

// Makes the next iconv_open in the system code fail, as on a system without
// the CP932 module; false for none.
void FailNextConverterOpen(bool fail);

// The two output files of the current folder; an absent file reads as empty.
struct Outputs {
    std::string lyrics;  // "tmp.txt"
    std::string song;    // "random.mid"
};
Outputs ReadOutputs();

// Writes recognisable earlier outputs, which a failed press must leave be.
Outputs PlantEarlierOutputs();

// The boxes that one press showed.
struct Boxes {
    unsigned deaths;
    unsigned sourceFailures;
    bool operator==(const Boxes&) const = default;
};

// Presses "生成" once with the tick and counts the boxes it showed.
Boxes Press(unsigned tick);

// Press packed into an exit status, so that a child can report it.
int PackBoxes(const Boxes& boxes);
Boxes UnpackBoxes(int status);

// A case's name as a test's name: letters and digits, "_" for the rest.
std::string TestNameOf(const char* name);

// The text in the dialog's result box.
std::string ShownText();

// The bundled example source.
std::string ExampleSource();

#endif  // RANDOMSONG_TESTS_FAULT_FAULT_KIT_H
