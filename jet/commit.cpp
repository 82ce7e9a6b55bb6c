#include "jet/commit.h"

#include <optional>

#include "jet/journal.h"

namespace jet {

namespace {

// Puts `old` back after a failed commit; nullopt when it is back, else what went wrong.
// The flush and the read-back run even after a failed write: a write that stopped part-way has
// still stored what it stored, which may be all of the bytes that differ.
std::optional<std::string> restore(Pager& pager, std::uint32_t number, const Bytes& old) {
    std::optional<std::string> writeError;
    try {
        pager.write(number, old);
    } catch (const platform::Error& e) {
        writeError = e.what();
    }
    try {
        pager.flush();
    } catch (const platform::Error& e) {
        return std::string(e.what());
    }
    try {
        if (pager.readFresh(number) == old) return std::nullopt;
    } catch (const platform::Error& e) {
        return writeError.value_or(e.what());
    }
    return writeError.value_or("the page read back is still not the old one");
}

}  // namespace

void commitPage(Pager& pager, std::uint32_t number, const Bytes& image, const std::string& what) {
    if (image.size() != pager.pageSize()) fail("Internal error: a page image of the wrong size for " + pager.where(number));
    // What the file holds now is what a failure puts back; it must be what the new image was made from.
    PageRef cached = pager.page(number);
    const Bytes old = pager.readFresh(number);
    if (old != *cached)
        fail("Cannot write " + what + ": " + pager.where(number) + " changed since it was read; nothing was written");

    Journal* journal = pager.journal();
    if (journal) {
        try {
            journal->record(pager, {{number, old, image}});
        } catch (const platform::FileInUse& e) {
            // Another program is looking at the journal's file: nothing was written, and a later
            // try may pass.
            throw platform::FileInUse("Cannot write " + what + ": recording it in the journal failed (" + e.what() +
                                          "); nothing was written",
                                      e.path());
        } catch (const platform::Error& e) {
            fail("Cannot write " + what + ": recording it in the journal failed (" + e.what() + "); nothing was written");
        }
    }

    std::optional<std::string> failure;
    try {
        pager.write(number, image);
        pager.flush();
        // This reads through the operating system's cache, so it checks the file layer only: that it
        // took the whole page and gives the same bytes back at the same place. It cannot see what
        // reached the disk's media, nor the media's own errors.
        if (pager.readFresh(number) != image)
            failure = "Cannot write " + pager.where(number) + ": the page read back differs from the page written";
    } catch (const platform::Error& e) {
        failure = e.what();
    }
    // A journal that cannot be removed is harmless: it finds its commit done (or undone) and goes.
    if (!failure) {
        if (journal) journal->discard();
        return;
    }

    if (auto trouble = restore(pager, number, old))
        throw CommitError(*failure + "; putting " + what + " back failed too (" + *trouble + "): " + pager.where(number) +
                              " may be damaged, and the file needs attention" +
                              (journal ? "; the journal " + platform::quoted(journal->path()) +
                                             " keeps the old page, to be put back when the file is next opened for writing"
                                       : std::string()),
                          false);
    if (journal) journal->discard();
    throw CommitError(*failure + "; " + what + " was left as it was", true);
}

}  // namespace jet
