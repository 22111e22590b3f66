#pragma once

#include <string>

// Fills each closed standard descriptor (0, 1, 2) with one that can be neither read nor
// written, so that no file the program opens later takes its number: with standard error
// closed, a message would otherwise land in whatever file was opened as descriptor 2. Reads
// and writes on it still fail with Bad file descriptor, as on a closed one. For the very
// start of main, before any thread runs.
void KeepStandardStreamsOpen();

// Whether writing to path means writing to a descriptor of this process that takes no writes
// (closed, or open only for reading): path is, or links through, /proc/self/fd/N or /dev/fd/N,
// as /dev/stdout does.
bool LeadsToUnwritableDescriptor(std::string path);

// The descriptor of this process that writing to path writes to: path is, or links through,
// /proc/self/fd/N or /dev/fd/N, and N takes writes, as after `3>FILE`; -1 otherwise.
int WritableDescriptorLedTo(std::string path);

// Whether reading path means reading a descriptor of this process that takes no reads (closed,
// path-only as a filled stream is, or open only for writing), as above.
bool LeadsToUnreadableDescriptor(std::string path);
