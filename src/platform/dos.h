#pragma once
// DOS services: time of day, program parameters, heap, typed record files, program end.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/low_memory.h"

struct DosTime {
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;
    uint8_t hundredths = 0;
};

// Time of day, derived from the BIOS tick count.
void gettime(DosTime& time);

// Program parameters: 1 to paramCount(); an index past the end gives "".
int paramCount();
const char* paramStr(int index);

// Heap blocks on the conventional-memory arena; the address's offset is below 16.
// An exhausted heap ends the program with "Runtime error 203 at SSSS:OOOO." and exit code 203.
FarPointer getmem(uint16_t size);
void freemem(FarPointer block, uint16_t size);

// Ends the program with this exit code.
[[noreturn]] void halt(int exitCode);

// Typed files of fixed-size records, relative to the current directory. Every call returns a
// DOS result code (0 success) instead of stopping the program.
struct DosFile {
    int handle = -1;
    uint16_t recordSize = 0;
    // Instead of a handle, a file of a current directory held in memory, and where in it.
    std::string* held = nullptr;
    std::size_t position = 0;
};

constexpr int kDosOk = 0;
constexpr int kDosFileNotFound = 2;
constexpr int kDosAccessDenied = 5;
constexpr int kDosInvalidHandle = 6;
constexpr int kDosReadPastEnd = 100;
constexpr int kDosWriteFault = 101;
constexpr int kDosFileNotOpen = 103;

// Opens an existing file for reading and writing.
int fileReset(DosFile& file, const char* name, uint16_t recordSize);
// Creates the file anew (an existing one is emptied) for writing.
int fileRewrite(DosFile& file, const char* name, uint16_t recordSize);
// Reads one record; kDosReadPastEnd when the file holds no complete record at the position.
int fileRead(DosFile& file, void* record);
int fileWrite(DosFile& file, const void* record);
int fileClose(DosFile& file);
