#pragma once
// Committing a new image of one page: the one way the engine changes a database file.
#include <cstdint>
#include <string>

#include "jet/error.h"
#include "jet/pager.h"

namespace jet {

// A commit failed after its write began. The message says what failed and either that the old page
// was put back (restored(): the file is as it was) or that it could not be (the file needs attention).
class CommitError : public Error {
public:
    CommitError(const std::string& message, bool restored) : Error(message), restored_(restored) {}
    bool restored() const { return restored_; }

private:
    bool restored_;
};

// Writes `image` over page `number` in one write, flushes it and reads it back. The page's current
// image is read first and kept until the new one is confirmed: on any failure from the write on it
// is written back and flushed, and a CommitError reports both. A failure before the write (the page
// changed since the cache read it, or cannot be read, or the journal cannot be written) throws
// Error with nothing written. With the pager's journal, both images are recorded there before the
// write, and the journal is removed once the new page is confirmed or the old one back; when
// putting it back fails, the journal stays, for the next opening for writing to settle.
// `what` names what the page holds, e.g. "the row of table Variables".
void commitPage(Pager& pager, std::uint32_t number, const Bytes& image, const std::string& what);

}  // namespace jet
