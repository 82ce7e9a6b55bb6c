// Every commit interrupted at every point in turn (a power cut, a crash, writes cut short by the
// system, a second fault while its page is put back), then the file opened again for writing: the
// record is exactly the old one or exactly the new one, and the file one of the states the commit
// may leave, byte for byte. Prints the table of points tried and outcomes.
#include <gtest/gtest.h>

#include <iostream>

#include "crash_sweep.h"

TEST(Crash, EveryInterruptedCommitLeavesTheOldRecordOrTheNewOne) {
    crashsweep::Table table;
    int states = 0;
    for (const crashsweep::Commit& commit : crashsweep::commits()) {
        const crashsweep::Expected expected = crashsweep::expectedOf(commit);
        ASSERT_NE(expected.oldRecord, expected.newRecord) << commit.kind;
        int points = 0, old = 0, fresh = 0, putBack = 0, wrong = 0;
        crashsweep::sweep(commit, [&](const crashsweep::Outcome& o) {
            ++points;
            table.add(commit, expected, o);
            if (!crashsweep::right(expected, o)) {
                // A few in full are enough to see the fault.
                if (++wrong <= 3)
                    ADD_FAILURE() << commit.kind << (commit.version == jet::Version::Jet3 ? ", Jet 3" : ", Jet 4") << ": stopped at "
                                  << o.point.change << " (" << o.point.what << ", " << o.point.how << ")"
                                  << (o.point.settleStop ? ", settling stopped at " + o.point.settleHow : std::string())
                                  << ": file state " << o.fileState << ", journal " << (o.journalGone ? "gone" : "still there")
                                  << ", error \"" << o.error << "\"";
                return;
            }
            (o.fileState == 0 ? old : fresh)++;
            if (o.finding == jet::Settlement::Finding::Torn) ++putBack;
        });
        EXPECT_EQ(wrong, 0) << commit.kind;
        // The sweep reached both sides and pages our writes tore.
        EXPECT_GT(old, 0) << commit.kind;
        EXPECT_GT(fresh, 0) << commit.kind;
        EXPECT_GT(putBack, 0) << commit.kind;
        EXPECT_GT(points, 50) << commit.kind;
        states += points;
    }
    table.print(std::cout);
    std::cout << "\n" << states << " states tried\n";
}
