#pragma once
// Faults of the job-file reader and writer.
#include <stdexcept>

namespace lx {

// A file the reader refuses: wrong magic, unknown tag, a count or size that
// asks for more bytes than the file holds, data that end too early. The
// reader throws it before it changes anything outside its scratch objects.
class JobFileFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A job the writer cannot store in the format: a count beyond the field's
// width, a value the 6-byte real cannot hold, a picture too large. Nothing
// has been written to disk when it is thrown.
class JobFileWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace lx
