#pragma once
// Entry points shared by the libFuzzer targets and the corpus replay test. Each one takes the bytes
// of one input, feeds them to the real reading code (through files in a private work folder where a
// file is read). It returns 1 when the input was read through and 0 when one of the engine's own
// errors (dbase::Error, dbase::Refusal) ended it, a fine outcome for a damaged input; anything else
// escapes: another exception, or a Finding when the result
// breaks a rule that holds for every input (a row read past its table, a text that is not UTF-8...).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace fuzzing {

// A broken rule found while reading an input (the input "failed" without a crash).
class Finding : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// A table (.DBF) opened read-only without its index and read row by row, field by field, with a
// fixed memo file beside it; then walked by a dataset in physical order.
int fuzzTable(const uint8_t* data, size_t size);
// A memo file (.DBT) beside a fixed table whose memo fields point at blocks of it. The first byte
// chooses the table's version (even: dBase IV 0x8B, odd: dBase III 0x83); the rest is the file.
int fuzzMemo(const uint8_t* data, size_t size);
// A production index (.MDX) beside a fixed table of 40 rows: opened with the table, every tag
// listed, walked by a dataset and searched by seeks.
int fuzzIndex(const uint8_t* data, size_t size);
// A key expression (the input up to the first line feed) parsed for a fixed layout and, when it
// parses, evaluated on a row made of the rest of the input and on fixed rows.
int fuzzKeyExpression(const uint8_t* data, size_t size);
// An ELO results file checked by the verifier against a fixed federation player file.
int fuzzResultsFile(const uint8_t* data, size_t size);
// DATAS\Club.inf read, written back and read again.
int fuzzClubInf(const uint8_t* data, size_t size);
// VERU\p_clubs.csv read for the club number of its first line.
int fuzzClubDirectory(const uint8_t* data, size_t size);

struct Target {
    const char* name;  // also the corpus folder under tests/fuzz
    int (*entry)(const uint8_t*, size_t);
};
const std::vector<Target>& targets();

// The seed inputs of a target, made from tables the engine writes and from the files the program
// writes: name and bytes.
std::vector<std::pair<std::string, std::string>> seeds(const std::string& target);

}  // namespace fuzzing
