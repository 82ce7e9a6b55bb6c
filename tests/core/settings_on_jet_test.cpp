// The launcher on the real database engine: runs on the fake machine with a settings database
// the builder made, then reads the record back from the file's bytes.
#include <gtest/gtest.h>

#include <functional>

#include <algorithm>

#include "app/error_report.h"
#include "jet/builder.h"
#include "jet/check.h"
#include "jet/crc32.h"
#include "jet/data_page.h"
#include "jet/database.h"
#include "platform/fake/memory_file.h"
#include "support.h"
#include "thrown.h"

using namespace testing_support;

namespace {

std::map<std::string, std::string> readRecord(fake::FakePlatform& machine, const std::string& password) {
    fake::MemoryFile file(machine.fileBytes(kInstall + "Variables.dor"));
    jet::Database db(file, "Variables.dor", password);
    jet::TableDef table = db.table("Variables");
    auto row = db.firstRow(table);
    std::map<std::string, std::string> record;
    if (!row) return record;
    for (const auto& column : table.columns) record[column.name] = db.value(table, *row, column).value_or("(null)");
    return record;
}

struct JetLaunch {
    fake::FakePlatform machine;
    Launch launch{machine};
    // `columns`: NAME:TYPE of a typed table in place of the eight text columns.
    explicit JetLaunch(jet::Version version, bool cd, const std::vector<std::string>& columns = {}) {
        installCourse(machine);
        jet::SettingsDatabaseOptions options;
        options.version = version;
        options.password = kPassword;
        if (!columns.empty()) options.columns.clear();
        for (const std::string& definition : columns) options.columns.push_back(jet::parseSettingsColumn(definition));
        for (auto& column : options.columns) {
            if (column.name == "CDDrive") column.value = "X";
            if (column.name == "CDDriveSpecified") column.value = "0";
        }
        machine.addFile(kInstall + "Variables.dor", jet::createSettingsDatabase(options));
        if (cd) {
            machine.addTextFile(kInstall + "CDVer", "");
            machine.setDrives({{'C', false}, {'E', true}});
            machine.addTextFile("E:\\L5T1.dor", "");
            machine.addTextFile("E:\\L5T2.dor", "");
        }
        launch.context.makeDataSource = [this] { return settings::createJetDataSource(machine); };
    }
};

}  // namespace

TEST(SettingsOnJet, DownloadEditionRecordsTheChoiceInTheFile) {
    for (jet::Version version : {jet::Version::Jet3, jet::Version::Jet4}) {
        JetLaunch run(version, false);
        ASSERT_FALSE(run.launch.start());
        EXPECT_EQ(run.machine.runToEnd([&] { run.launch.button("cmdEnglish").click(); }), 0);
        auto record = readRecord(run.machine, kPassword);
        EXPECT_EQ(record["CDPath"], kInstall + "English\\");
        EXPECT_EQ(record["Practicetype"], "En");
        EXPECT_EQ(record["TermSelected"], "0");
        EXPECT_EQ(record["LevelSelected"], "5");
        EXPECT_EQ(record["HDPath"], kInstall);
        EXPECT_EQ(record["WinSys"], "C:\\WINDOWS\\system32");
        EXPECT_EQ(record["CDDrive"], "X");
        EXPECT_EQ(record["CDDriveSpecified"], "0");
        EXPECT_EQ(run.machine.programStarts.size(), 1u);
    }
}

TEST(SettingsOnJet, CdEditionRecordsTheDriveThenTheSubject) {
    JetLaunch run(jet::Version::Jet3, true);
    ASSERT_FALSE(run.launch.start());
    ASSERT_FALSE(run.machine.runUntilIdle());
    auto record = readRecord(run.machine, kPassword);
    EXPECT_EQ(record["CDPath"], "E:\\");
    EXPECT_EQ(record["CDDrive"], "E");
    EXPECT_EQ(record["CDDriveSpecified"], "1");
    EXPECT_EQ(run.launch.view().textBox("TextCDDrive").text(), "E");
    EXPECT_EQ(run.machine.runToEnd([&] { run.launch.button("cmdScience").click(); }), 0);
    record = readRecord(run.machine, kPassword);
    EXPECT_EQ(record["CDPath"], "E:\\Science\\");
    EXPECT_EQ(record["TermSelected"], "2");
    EXPECT_EQ(record["Practicetype"], "Sc");
}

TEST(SettingsOnJet, NoExceptionIsThrownFromStartToHandOff) {
    // Every question asked on the way (is there a journal? is there a disc in this drive? is the
    // marker on the disc? which is the first row?) usually has the answer "no" or "here": none may
    // cost a throw.
    for (jet::Version version : {jet::Version::Jet3, jet::Version::Jet4}) {
        for (bool cd : {false, true}) {
            SCOPED_TRACE(std::string(version == jet::Version::Jet3 ? "Jet 3" : "Jet 4") + (cd ? ", CD" : ", Download"));
            JetLaunch run(version, cd);
            // An empty drive ahead of the disc's is asked too, and answers "no disc".
            if (cd) run.machine.setDrives({{'C', false}, {'D', true, false}, {'E', true}});
            thrown::Record record;
            ASSERT_FALSE(run.launch.start());
            ASSERT_FALSE(run.machine.runUntilIdle());
            ASSERT_EQ(run.machine.runToEnd([&] { run.launch.button("cmdMaths").click(); }), 0);
            EXPECT_EQ(readRecord(run.machine, kPassword)["Practicetype"], "Ma");
            EXPECT_EQ(record.typesBut<platform::ProcessExit>(), std::vector<std::string>{});
        }
    }
}

TEST(SettingsOnJet, TheThrowRecordSeesOursAndTheStandardLibrarysOwn) {
    // Else the test above could not fail.
    thrown::Record record;
    fake::FakePlatform machine;
    EXPECT_THROW(machine.openFile("C:\\missing", platform::FileAccess::Read), platform::FileNotFound);
    EXPECT_THROW((void)std::stoi("x"), std::invalid_argument);
    EXPECT_EQ(record.types(), (std::vector<std::string>{"platform::FileNotFound", "std::invalid_argument"}));
}

namespace {
const std::string kDatabase = kInstall + "Variables.dor";
const std::vector<std::string> kTypedColumns = {"ID:AutoNumber",         "CDPath:Text(255)", "Practicetype:Text(2)",
                                                "TermSelected:Integer",  "LevelSelected:Integer", "HDPath:Text(255)",
                                                "WinSys:Text(255)",      "CDDrive:Text(1)",  "CDDriveSpecified:YesNo",
                                                "Installed:DateTime"};
}  // namespace

TEST(SettingsOnJet, ATypedTableGetsTheValuesConvertedAndItsOtherColumnsKept) {
    for (jet::Version version : {jet::Version::Jet3, jet::Version::Jet4}) {
        SCOPED_TRACE(version == jet::Version::Jet3 ? "Jet 3" : "Jet 4");
        JetLaunch run(version, true, kTypedColumns);
        ASSERT_FALSE(run.launch.start());
        ASSERT_FALSE(run.machine.runUntilIdle());
        auto record = readRecord(run.machine, kPassword);
        EXPECT_EQ(record["CDDrive"], "E");
        EXPECT_EQ(record["CDDriveSpecified"], "1");
        EXPECT_EQ(run.machine.runToEnd([&] { run.launch.button("cmdScience").click(); }), 0);
        record = readRecord(run.machine, kPassword);
        EXPECT_EQ(record["CDPath"], "E:\\Science\\");
        EXPECT_EQ(record["TermSelected"], "2");
        EXPECT_EQ(record["LevelSelected"], "5");
        EXPECT_EQ(record["CDDriveSpecified"], "1");
        EXPECT_EQ(record["ID"], "1");
        EXPECT_EQ(record["Installed"], "(null)");
        EXPECT_EQ(run.machine.programStarts.size(), 1u);
    }
}

TEST(SettingsOnJet, AValueItsColumnCannotTakeIsReportedStartsNothingAndLeavesTheFileAndTheMenu) {
    // Tables that type a column the hand-off writes as something its text is not.
    for (const char* definition : {"WinSys:DateTime", "HDPath:Currency", "Practicetype:Integer"}) {
        SCOPED_TRACE(definition);
        auto columns = kTypedColumns;
        const std::string name = std::string(definition).substr(0, std::string(definition).find(':'));
        for (auto& c : columns)
            if (c.rfind(name + ":", 0) == 0) c = definition;
        JetLaunch run(jet::Version::Jet4, false, columns);
        ASSERT_FALSE(run.launch.start());
        const auto before = run.machine.fileBytes(kDatabase);
        // Cancelled: the menu stays, for the technician to put the file right and the pupil to choose again.
        EXPECT_EQ(run.machine.runToEnd([&] { run.launch.button("cmdMaths").click(); }), std::nullopt);
        ASSERT_EQ(run.machine.messages.size(), 1u);
        const std::string& text = run.machine.messages[0].text;
        EXPECT_NE(text.find(" of table Variables in " + platform::quoted(kDatabase)), std::string::npos) << text;
        EXPECT_EQ(text.rfind("Type mismatch: \"", 0), 0u) << text;
        EXPECT_NE(text.find("column " + name + " ("), std::string::npos) << text;
        EXPECT_EQ(run.machine.messages[0].buttons, platform::MessageButtons::RetryCancel);
        EXPECT_TRUE(run.machine.programStarts.empty());
        EXPECT_EQ(run.machine.fileBytes(kDatabase), before);
    }
}

// A settings file another password protects, or one damaged where the launcher reads it: one box at
// the start says which, and names the check where damage is the likelier cause; the file is kept.
TEST(SettingsOnJet, AFileItCannotReadIsReportedAtTheStartNamingTheCheckWhereItIsDamaged) {
    const std::string check = "To see what is wrong with it, run: settingsdb check \"" + kDatabase + "\"";
    struct Case {
        const char* what;
        std::function<void(JetLaunch&)> apply;
        std::string says;
    };
    const std::vector<Case> cases = {
        {"another password", [](JetLaunch& r) { r.launch.context.constants.settingsPassword = "wrong1"; },
         "Not a valid password for \"" + kDatabase + "\": the launcher tried the settings password it was built with. The "
         "file may belong to another course or edition. " + check},
        {"the record page's type", [](JetLaunch& r) { r.machine.fileBytes(kDatabase)[6 * 4096] ^= 0xFF; },
         "\"" + kDatabase + "\" is damaged: the page map of table Variables names page 6, which is not one of its data pages "
         "(its page type is 0xfe), and no row was found. " + check},
        {"a byte of the stored password", [](JetLaunch& r) { r.machine.fileBytes(kDatabase)[0x42] ^= 0xFF; },
         "Not a valid password for \"" + kDatabase + "\": the password stored in its header differs from the settings password "
         "in one byte only (byte 0x42 of the header): the header is likely damaged. " + check},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JetLaunch run(jet::Version::Jet4, false);
        c.apply(run);
        const auto before = run.machine.fileBytes(kDatabase);
        EXPECT_EQ(run.machine.runToEnd([&] { app::runGuarded(run.machine, nullptr, [&] { run.launch.start(); }); }), 1);
        ASSERT_EQ(run.machine.messages.size(), 1u);
        EXPECT_EQ(run.machine.messages[0].text, c.says);
        EXPECT_EQ(run.machine.fileBytes(kDatabase), before);
    }
}

TEST(SettingsOnJet, AHandOffWaitsForAFileAnotherProgramHoldsAndCommitsTheSameEditOnce) {
    using Answer = platform::MessageAnswer;
    struct Case {
        const char* what;
        int refusals;  // openings for writing the other program refuses; -1: until it is closed
        std::vector<Answer> answers;
        int closedAtBox;  // the box during which the user closes the other program; 0: never
        std::size_t boxes;
        bool handedOff;
    };
    for (const Case& c : {Case{"let go within the quiet retry", 3, {}, 0, 0, true},
                          Case{"closed while the box is up, then Retry", -1, {Answer::Retry}, 1, 1, true},
                          Case{"Retry while still held, closed at the second box", -1, {Answer::Retry, Answer::Retry}, 2, 2, true},
                          Case{"Cancel", -1, {Answer::Cancel}, 0, 1, false}}) {
        SCOPED_TRACE(c.what);
        JetLaunch run(jet::Version::Jet4, false);
        ASSERT_FALSE(run.launch.start());
        const auto before = run.machine.fileBytes(kDatabase);
        fake::FaultPlan& file = run.machine.faults(kDatabase);
        file.keepOpen(c.refusals);
        run.machine.answers.assign(c.answers.begin(), c.answers.end());
        const double clicked = run.machine.clock();
        std::vector<double> boxesAt;
        run.machine.onMessageBox = [&](const fake::MessageRecord&) {
            boxesAt.push_back(run.machine.clock() - clicked);
            EXPECT_EQ(run.machine.fileBytes(kDatabase), before) << "written under the other program's engine";
            if (static_cast<int>(boxesAt.size()) == c.closedAtBox) file.letGo();
        };
        // A second subject clicked while the launcher waits is not taken.
        run.machine.schedule([&] { run.launch.button("cmdScience").click(); });
        const std::optional<int> exit = run.machine.runToEnd([&] { run.launch.button("cmdMaths").click(); });

        ASSERT_EQ(run.machine.messages.size(), c.boxes);
        for (const fake::MessageRecord& box : run.machine.messages) {
            EXPECT_EQ(box.text, launcher::fileInUseMessage(kDatabase));
            EXPECT_EQ(box.buttons, platform::MessageButtons::RetryCancel);
            EXPECT_EQ(box.icon, platform::MessageIcon::Warning);
            EXPECT_EQ(box.owner, run.launch.view().handle()) << "owned by the launcher window";
        }
        // Each box, the first after the click and each later one after a Retry, comes after about
        // two seconds of quiet retrying.
        for (std::size_t i = 0; i < boxesAt.size(); ++i) {
            const double quiet = boxesAt[i] - (i == 0 ? 0.0 : boxesAt[i - 1]);
            EXPECT_GE(quiet, 2.0) << "box " << i + 1;
            EXPECT_LT(quiet, 2.5) << "box " << i + 1;
        }
        EXPECT_EQ(run.machine.droppedInput, 1) << "the click on Science";
        if (c.handedOff) {
            EXPECT_EQ(exit, 0);
            auto record = readRecord(run.machine, kPassword);
            EXPECT_EQ(record["Practicetype"], "Ma");
            EXPECT_EQ(record["CDPath"], kInstall + "Maths\\");
            EXPECT_EQ(file.writes, 1) << "the edit committed once";
            EXPECT_EQ(run.machine.programStarts, std::vector<std::string>{kInstall + "06IntroO.tvo"});
            continue;
        }
        // Given up: the menu again, nothing recorded or started; the choice can be made again.
        EXPECT_EQ(exit, std::nullopt);
        EXPECT_EQ(run.machine.fileBytes(kDatabase), before);
        EXPECT_EQ(file.writes, 0);
        EXPECT_TRUE(run.machine.programStarts.empty());
        EXPECT_EQ(run.launch.view().pointer, platform::MousePointer::Arrow);
        EXPECT_EQ(run.launch.visibleSubjects().size(), 3u);
        file.letGo();
        EXPECT_EQ(run.machine.runToEnd([&] { run.launch.button("cmdEnglish").click(); }), 0);
        EXPECT_EQ(readRecord(run.machine, kPassword)["Practicetype"], "En");
        EXPECT_EQ(run.machine.programStarts.size(), 1u);
    }
}

// While the launcher waits for a held file, quietly or with its box up, a subject button that an
// accessibility client (a screen reader, speech recognition, switch access) clicks is not taken:
// nothing holds such a click back, and it would start a second hand-off inside the first. The
// buttons say they are unavailable meanwhile.
TEST(SettingsOnJet, AClickSentWhileAHeldFileIsWaitedForStartsNoSecondHandOff) {
    JetLaunch run(jet::Version::Jet4, false);
    ASSERT_FALSE(run.launch.start());
    fake::FaultPlan& file = run.machine.faults(kDatabase);
    file.keepOpen();
    bool unavailable = false;
    run.machine.schedule([&] {
        unavailable = !run.launch.button("cmdScience").enabled() && !run.launch.button("cmdMaths").enabled();
        run.launch.button("cmdScience").invoke();
    });
    run.machine.answers = {platform::MessageAnswer::Retry};
    run.machine.onMessageBox = [&](const fake::MessageRecord&) {
        run.launch.button("cmdEnglish").invoke();
        file.letGo();
    };
    EXPECT_EQ(run.machine.runToEnd([&] { run.launch.button("cmdMaths").click(); }), 0);
    EXPECT_TRUE(unavailable);
    EXPECT_EQ(run.machine.messages.size(), 1u);
    EXPECT_EQ(file.writes, 1);
    EXPECT_EQ(readRecord(run.machine, kPassword)["Practicetype"], "Ma");
    EXPECT_EQ(run.machine.programStarts.size(), 1u);
}

TEST(SettingsOnJet, TheDrivesRecordWaitsForAHeldFileTooAndGivenUpIsLeftToTheHandOff) {
    using Answer = platform::MessageAnswer;
    struct Case {
        const char* what;
        bool fromPicker;  // the disc picked in the drive picker, not found by discovery
        Answer answer;
    };
    for (const Case& c : {Case{"discovery, Retry", false, Answer::Retry}, Case{"discovery, Cancel", false, Answer::Cancel},
                          Case{"picker, Cancel", true, Answer::Cancel}}) {
        SCOPED_TRACE(c.what);
        JetLaunch run(jet::Version::Jet3, true);
        if (c.fromPicker) run.machine.setDrives({{'C', false}, {'E', false, true, "LEVEL5"}});
        const auto before = run.machine.fileBytes(kDatabase);
        fake::FaultPlan& file = run.machine.faults(kDatabase);
        file.keepOpen();
        run.machine.answers = {c.answer};
        run.machine.onMessageBox = [&](const fake::MessageRecord&) {
            if (c.answer == Answer::Retry) file.letGo();
        };
        ASSERT_FALSE(run.launch.start());
        ASSERT_FALSE(run.machine.runUntilIdle());
        if (c.fromPicker) {
            run.launch.view().driveList("DrvList").current = "e: [LEVEL5]";
            ASSERT_FALSE(run.machine.runToEnd([&] { run.launch.view().button("cmdCDDriveOK").click(); }));
        }
        ASSERT_EQ(run.machine.messages.size(), 1u) << "the box alone, nothing more after it";
        EXPECT_EQ(run.machine.messages[0].text, launcher::fileInUseMessage(kDatabase));
        EXPECT_EQ(run.launch.visibleSubjects().size(), 3u);
        auto record = readRecord(run.machine, kPassword);
        if (c.answer == Answer::Retry) {
            EXPECT_EQ(record["CDDrive"], "E");
            EXPECT_EQ(record["CDDriveSpecified"], "1");
        } else {
            EXPECT_EQ(run.machine.fileBytes(kDatabase), before);
            file.letGo();
        }
        EXPECT_EQ(run.machine.runToEnd([&] { run.launch.button("cmdScience").click(); }), 0);
        record = readRecord(run.machine, kPassword);
        EXPECT_EQ(record["CDPath"], "E:\\Science\\");
        EXPECT_EQ(record["CDDrive"], "E");
        EXPECT_EQ(record["CDDriveSpecified"], "1");
        EXPECT_EQ(record["Practicetype"], "Sc");
        EXPECT_EQ(run.machine.programStarts.size(), 1u);
    }
}

namespace {

// What the engine of a subject program that held the file may do to the record as it closes:
// nothing, change values in place, or write the row again elsewhere on its page (the table's
// first row then stands in another slot).
enum class HolderWrite { None, SamePlace, RowMoved };

void holderWrites(fake::FakePlatform& machine, HolderWrite write) {
    if (write == HolderWrite::None) return;
    fake::MemoryFile file(machine.fileBytes(kDatabase));
    jet::Database db(file, kDatabase, kPassword);
    const jet::TableDef table = db.table("Variables");
    db.update(table, *db.firstRow(table), {{"Practicetype", "Hi"}, {"LastUser", "holder"}});
    if (write == HolderWrite::RowMoved) {
        const jet::Layout& layout = db.layout();
        const std::uint32_t number = db.firstRow(table)->location.dataPage;
        const auto at = file.bytes().begin() + static_cast<std::ptrdiff_t>(number * layout.pageSize);
        const jet::Bytes page(at, at + static_cast<std::ptrdiff_t>(layout.pageSize));
        const jet::DataPage parsed = jet::parseDataPage(layout, page, number, "the record's page");
        const jet::ByteSpan row = jet::slotBytes(page, parsed.slots.at(0));
        jet::Bytes moved = jet::buildDataPage(layout, parsed.tdefPage, {jet::Bytes(row.begin(), row.end()), jet::Bytes(row.begin(), row.end())});
        moved = jet::releaseRows(layout, moved, jet::parseDataPage(layout, moved, number, "the record's page"), {0});
        std::copy(moved.begin(), moved.end(), at);
    }
    machine.fileBytes(kDatabase) = file.bytes();
}

const std::vector<std::string> kColumnsAndOneOfAnotherProgram = {
    "CDPath:Text(255)", "Practicetype:Text(50)", "TermSelected:Text(50)", "LevelSelected:Text(50)", "HDPath:Text(255)",
    "WinSys:Text(255)", "CDDrive:Text(50)",      "CDDriveSpecified:Text(50)", "LastUser:Text(50)"};

}  // namespace

// The CD edition's two writes, each meeting a file another program holds at one of its steps: the
// read before the edit (a program that opened the file sharing nothing), the commit (a subject
// program's engine, which lets others read), the read after (a program that took the file just
// after the commit). The pupil answers the box Retry or Cancel; the holder lets go as the box is
// answered (after Cancel: then), having written the record or not. However that goes: never a
// fatal box, each write committed at most once, the record usable after Cancel, the introduction
// started once and only once the hand-off committed, and the pupil's columns over the holder's.
TEST(SettingsOnJet, AHeldFileMetAtAnyStepOfEitherWriteEndsWithTheChoiceRecordedOnce) {
    using Answer = platform::MessageAnswer;
    using Writer = settings::Writer;
    enum class Step { ReadBefore, Commit, ReadAfter };
    const char* stepNames[] = {"the read before", "the commit", "the read after"};
    const char* writeNames[] = {"writes nothing", "writes in place", "moves the row"};
    for (Writer writer : {Writer::CdDetection, Writer::HandOff})
        for (Step step : {Step::ReadBefore, Step::Commit, Step::ReadAfter})
            for (Answer answer : {Answer::Retry, Answer::Cancel})
                for (HolderWrite write : {HolderWrite::None, HolderWrite::SamePlace, HolderWrite::RowMoved}) {
                    // Detection reads nothing after its commit; a hold met there shows no box,
                    // so neither answer nor release comes into it.
                    if (step == Step::ReadAfter && (writer == Writer::CdDetection || answer != Answer::Retry || write != HolderWrite::None))
                        continue;
                    const jet::Version version = writer == Writer::CdDetection ? jet::Version::Jet3 : jet::Version::Jet4;
                    SCOPED_TRACE(std::string(writer == Writer::CdDetection ? "detection" : "hand-off") + ", held at " +
                                 stepNames[static_cast<int>(step)] + ", " + (answer == Answer::Retry ? "Retry" : "Cancel") +
                                 ", the holder " + writeNames[static_cast<int>(write)]);
                    JetLaunch run(version, true, kColumnsAndOneOfAnotherProgram);
                    ASSERT_FALSE(run.launch.start());
                    fake::FaultPlan& file = run.machine.faults(kDatabase);
                    auto release = [&] {
                        holderWrites(run.machine, write);
                        file.letGo();
                    };
                    run.machine.answers = {answer};
                    run.machine.onMessageBox = [&](const fake::MessageRecord& box) {
                        EXPECT_EQ(box.text, launcher::fileInUseMessage(kDatabase));
                        EXPECT_EQ(box.buttons, platform::MessageButtons::RetryCancel);
                        EXPECT_TRUE(run.machine.programStarts.empty());
                        if (answer == Answer::Retry) release();
                    };
                    const int detectionCommits = writer == Writer::HandOff || answer == Answer::Retry ? 1 : 0;
                    std::optional<int> exit;
                    if (writer == Writer::CdDetection) {
                        if (step == Step::Commit) file.keepOpen(); else file.keepOpenExclusively();
                        ASSERT_FALSE(run.machine.runUntilIdle());
                        EXPECT_EQ(run.machine.messages.size(), 1u);
                        EXPECT_EQ(file.writes, detectionCommits);
                        EXPECT_EQ(run.launch.visibleSubjects().size(), 3u);
                        if (answer == Answer::Retry) {
                            // Recorded over what the holder left; the columns it wrote that the drive's
                            // record does not name stay.
                            auto record = readRecord(run.machine, kPassword);
                            EXPECT_EQ(record["CDDrive"], "E");
                            EXPECT_EQ(record["CDDriveSpecified"], "1");
                            EXPECT_EQ(record["Practicetype"], write == HolderWrite::None ? "(null)" : "Hi");
                        } else {
                            release();
                        }
                        exit = run.machine.runToEnd([&] { run.launch.button("cmdScience").click(); });
                    } else {
                        ASSERT_FALSE(run.machine.runUntilIdle());
                        ASSERT_EQ(file.writes, 1) << "the drive recorded";
                        if (step == Step::ReadAfter)
                            file.onOpen = [&](platform::FileAccess access) {
                                if (access == platform::FileAccess::Read && file.writes > 1) file.keepOpenExclusively();
                            };
                        else if (step == Step::Commit)
                            file.keepOpen();
                        else
                            file.keepOpenExclusively();
                        exit = run.machine.runToEnd([&] { run.launch.button("cmdScience").click(); });
                        if (answer == Answer::Cancel) {
                            EXPECT_EQ(exit, std::nullopt) << "the menu again";
                            EXPECT_EQ(file.writes, 1);
                            EXPECT_TRUE(run.machine.programStarts.empty());
                            EXPECT_EQ(run.launch.view().pointer, platform::MousePointer::Arrow);
                            release();
                            exit = run.machine.runToEnd([&] { run.launch.button("cmdScience").click(); });
                        }
                    }
                    EXPECT_EQ(exit, 0);
                    EXPECT_EQ(run.machine.messages.size(), step == Step::ReadAfter ? 0u : 1u) << "no box but the one";
                    EXPECT_EQ(file.writes, detectionCommits + 1) << "each write committed once";
                    EXPECT_EQ(run.machine.programStarts, std::vector<std::string>{kInstall + "06IntroO.tvo"});
                    auto record = readRecord(run.machine, kPassword);
                    EXPECT_EQ(record["CDPath"], "E:\\Science\\");
                    EXPECT_EQ(record["Practicetype"], "Sc");
                    EXPECT_EQ(record["TermSelected"], "2");
                    EXPECT_EQ(record["CDDrive"], "E");
                    EXPECT_EQ(record["CDDriveSpecified"], "1");
                    EXPECT_EQ(record["LastUser"], write == HolderWrite::None ? "(null)" : "holder");
                }
}

// A program that has the file to itself as the launcher starts (a backup or antivirus program that
// opened it sharing nothing): the menu comes up all the same, and the record is read when it is
// first written, waited for then if it is still held.
TEST(SettingsOnJet, AFileAnotherProgramHasToItselfAtTheStartIsReadWhenFirstWritten) {
    for (bool stillHeld : {false, true}) {
        SCOPED_TRACE(stillHeld ? "still held at the click" : "let go before the click");
        JetLaunch run(jet::Version::Jet4, false, kColumnsAndOneOfAnotherProgram);
        fake::FaultPlan& file = run.machine.faults(kDatabase);
        file.keepOpenExclusively();
        ASSERT_FALSE(run.launch.start());
        EXPECT_TRUE(run.machine.messages.empty());
        EXPECT_EQ(run.launch.visibleSubjects().size(), 3u);
        run.machine.answers = {platform::MessageAnswer::Retry};
        run.machine.onMessageBox = [&](const fake::MessageRecord& box) {
            EXPECT_EQ(box.text, launcher::fileInUseMessage(kDatabase));
            holderWrites(run.machine, HolderWrite::RowMoved);
            file.letGo();
        };
        if (!stillHeld) {
            holderWrites(run.machine, HolderWrite::SamePlace);
            file.letGo();
        }
        EXPECT_EQ(run.machine.runToEnd([&] { run.launch.button("cmdMaths").click(); }), 0);
        EXPECT_EQ(run.machine.messages.size(), stillHeld ? 1u : 0u);
        auto record = readRecord(run.machine, kPassword);
        EXPECT_EQ(record["Practicetype"], "Ma");
        EXPECT_EQ(record["LastUser"], "holder");
        EXPECT_EQ(run.machine.programStarts.size(), 1u);
    }
}

// A course program that closed after the launcher read the record may have written it elsewhere
// on its page: the hand-off reads it again and records the choice over it, without a word.
TEST(SettingsOnJet, ARecordMovedSinceItWasReadIsReadAgainAndWritten) {
    JetLaunch run(jet::Version::Jet3, false, kColumnsAndOneOfAnotherProgram);
    ASSERT_FALSE(run.launch.start());
    holderWrites(run.machine, HolderWrite::RowMoved);
    EXPECT_EQ(run.machine.runToEnd([&] { run.launch.button("cmdMaths").click(); }), 0);
    EXPECT_TRUE(run.machine.messages.empty());
    auto record = readRecord(run.machine, kPassword);
    EXPECT_EQ(record["Practicetype"], "Ma");
    EXPECT_EQ(record["LastUser"], "holder");
    EXPECT_EQ(run.machine.faults(kDatabase).writes, 1);
    EXPECT_EQ(run.machine.programStarts.size(), 1u);
}

namespace {

const std::string kJournal = kDatabase + "-journal";

// The journal of a commit that was cut off after its page reached the disk whole: the page holds
// its new image (`done`) or still its old one. The images differ in a byte of the page's free
// space, so that either reads as the record it was.
void leaveJournal(fake::FakePlatform& machine, jet::Version version, bool done) {
    jet::Bytes& file = machine.fileBytes(kDatabase);
    const std::uint32_t pageSize = jet::layoutFor(version).pageSize;
    std::uint32_t number = 0;
    {
        fake::MemoryFile copy(file);
        jet::Database db(copy, kDatabase, kPassword);
        number = db.firstRow(db.table("Variables"))->location.dataPage;
    }
    const auto at = file.begin() + static_cast<std::ptrdiff_t>(number * pageSize);
    const jet::Bytes oldImage(at, at + pageSize);
    jet::Bytes newImage = oldImage;
    newImage[pageSize / 2] ^= 0x5A;
    const jet::Bytes header(file.begin(), file.begin() + pageSize);
    machine.addFile(kJournal, jet::encodeJournal({pageSize, {file.size(), jet::crc32(header), "Variables.dor"}, {{number, oldImage, newImage}}}));
    if (done) std::copy(newImage.begin(), newImage.end(), at);
}

}  // namespace

// A journal whose page holds its old or its new image whole leaves nothing to put back: on a
// volume whose flushes fail, the start goes on and the journal stays, for the first opening for
// writing that can flush to settle.
TEST(SettingsOnJet, AJournalWithNothingToPutBackNeverStopsTheStart) {
    for (bool done : {false, true}) {
        SCOPED_TRACE(done ? "the page new" : "the page old");
        JetLaunch run(jet::Version::Jet4, false);
        leaveJournal(run.machine, jet::Version::Jet4, done);
        run.machine.faults(kDatabase).failFlush(1);
        ASSERT_FALSE(run.launch.start());
        EXPECT_TRUE(run.machine.messages.empty());
        EXPECT_TRUE(run.machine.exists(kJournal));
        EXPECT_EQ(run.launch.view().textBox("TextCDDrive").text(), "X");
        EXPECT_EQ(run.launch.visibleSubjects().size(), 3u);
        EXPECT_EQ(run.machine.runToEnd([&] { run.launch.button("cmdMaths").click(); }), 0);
        EXPECT_FALSE(run.machine.exists(kJournal));
        EXPECT_EQ(readRecord(run.machine, kPassword)["Practicetype"], "Ma");
        EXPECT_EQ(run.machine.programStarts.size(), 1u);
    }
}

// Another program (an antivirus or indexing service) looking at the journal beside the file: the
// launcher waits for it as for the file itself, quietly, then with a box that says what it is
// waiting for, and never reports it as a course program's hold or as a failure.
TEST(SettingsOnJet, AJournalAnotherProgramHoldsIsWaitedForAndNamed) {
    struct Hold {
        const char* what;
        void (*arm)(fake::FakePlatform&);
    };
    const Hold holds[] = {
        {"open, sharing reading but not its removal", [](fake::FakePlatform& m) { m.faults(kJournal).keepOpen(); }},
        {"open, sharing nothing", [](fake::FakePlatform& m) { m.faults(kJournal).keepOpenExclusively(); }},
        {"removed while open: its name stays until the other program lets go",
         [](fake::FakePlatform& m) {
             m.faults(kJournal).removalWaits();
             m.removeFile(kJournal);
         }},
    };
    for (const Hold& hold : holds)
        for (bool quietly : {true, false}) {
            SCOPED_TRACE(std::string(hold.what) + (quietly ? ", let go within the quiet retry" : ", let go at the box"));
            JetLaunch run(jet::Version::Jet3, false);
            leaveJournal(run.machine, jet::Version::Jet3, true);
            hold.arm(run.machine);
            ASSERT_FALSE(run.launch.start());
            EXPECT_TRUE(run.machine.messages.empty());
            fake::FaultPlan& journal = run.machine.faults(kJournal);
            if (quietly) run.machine.schedule([&] { journal.letGo(); });
            run.machine.answers = {platform::MessageAnswer::Retry};
            run.machine.onMessageBox = [&](const fake::MessageRecord&) { journal.letGo(); };
            EXPECT_EQ(run.machine.runToEnd([&] { run.launch.button("cmdMaths").click(); }), 0);
            ASSERT_EQ(run.machine.messages.size(), quietly ? 0u : 1u);
            if (!quietly) {
                EXPECT_EQ(run.machine.messages[0].text, launcher::journalInUseMessage(kJournal));
                EXPECT_EQ(run.machine.messages[0].icon, platform::MessageIcon::Warning);
            }
            EXPECT_EQ(readRecord(run.machine, kPassword)["Practicetype"], "Ma");
            EXPECT_EQ(run.machine.faults(kDatabase).writes, 1);
            EXPECT_FALSE(run.machine.exists(kJournal));
            EXPECT_EQ(run.machine.programStarts.size(), 1u);
        }
}

namespace {

struct Fault {
    const char* name;
    void (*arm)(fake::FaultPlan&);
    const char* message;
};

// Each fault fires on the commit's page write or flush; the commit then puts the old page back.
const Fault kFaults[] = {
    {"page write fails", [](fake::FaultPlan& f) { f.failWrite(1); }, "Cannot write "},
    {"page write stops half-way", [](fake::FaultPlan& f) { f.tearWrite(1); }, "Cannot write "},
    {"flush fails", [](fake::FaultPlan& f) { f.failFlush(1); }, "Cannot flush "},
    {"page read back differs", [](fake::FaultPlan& f) { f.corruptWrite(1); }, "the page read back differs"},
};

}  // namespace

// A hand-off whose commit fails is reported with what failed, starts nothing and leaves the record
// as it was; the box offers the write again, and Cancel leaves the menu for the choice to be made
// again: never a dead end, whichever the pupil (or the technician who was called) answers.
TEST(SettingsOnJet, AHandOffWhoseCommitFailsIsReportedAndOfferedAgainLosingNothing) {
    using Answer = platform::MessageAnswer;
    for (jet::Version version : {jet::Version::Jet3, jet::Version::Jet4})
        for (const Fault& c : kFaults)
            for (Answer answer : {Answer::Retry, Answer::Cancel}) {
                SCOPED_TRACE(std::string(c.name) + (version == jet::Version::Jet3 ? ", Jet 3" : ", Jet 4") +
                             (answer == Answer::Retry ? ", Retry" : ", Cancel"));
                JetLaunch run(version, false);
                ASSERT_FALSE(run.launch.start());
                const auto before = run.machine.fileBytes(kDatabase);
                c.arm(run.machine.faults(kDatabase));
                run.machine.answers = {answer};
                run.machine.onMessageBox = [&](const fake::MessageRecord&) {
                    EXPECT_EQ(run.machine.fileBytes(kDatabase), before) << "the old page put back before the box";
                    EXPECT_FALSE(run.launch.button("cmdScience").enabled()) << "unavailable while the box is up";
                    run.launch.button("cmdScience").invoke();  // a screen reader's press: not taken
                };
                std::optional<int> exit = run.machine.runToEnd([&] { run.launch.button("cmdMaths").click(); });
                ASSERT_EQ(run.machine.messages.size(), 1u);
                const fake::MessageRecord& box = run.machine.messages[0];
                EXPECT_NE(box.text.find(c.message), std::string::npos) << box.text;
                EXPECT_NE(box.text.find(platform::quoted(kDatabase)), std::string::npos) << box.text;
                EXPECT_NE(box.text.find("; the row of table Variables was left as it was"), std::string::npos) << box.text;
                EXPECT_EQ(box.text, launcher::writeFailedMessage(box.text.substr(0, box.text.find("\n\n"))));
                EXPECT_EQ(box.buttons, platform::MessageButtons::RetryCancel);
                EXPECT_EQ(box.icon, platform::MessageIcon::Warning);
                if (answer == Answer::Cancel) {
                    EXPECT_EQ(exit, std::nullopt) << "the menu again";
                    EXPECT_TRUE(run.machine.programStarts.empty());
                    EXPECT_EQ(run.machine.fileBytes(kDatabase), before);
                    EXPECT_EQ(run.launch.view().pointer, platform::MousePointer::Arrow);
                    EXPECT_TRUE(run.launch.button("cmdMaths").enabled());
                    exit = run.machine.runToEnd([&] { run.launch.button("cmdMaths").click(); });
                }
                EXPECT_EQ(exit, 0);
                EXPECT_EQ(run.machine.messages.size(), 1u);
                EXPECT_EQ(readRecord(run.machine, kPassword)["Practicetype"], "Ma");
                EXPECT_EQ(run.machine.programStarts, std::vector<std::string>{kInstall + "06IntroO.tvo"});
            }
}

// The hand-off's page write stops half-way and the disk then takes nothing more, so the old page
// cannot be put back: the file is left with a page half new, which reads as damaged. The message
// says so, that the journal keeps the old page, and what to run to see what is wrong, which finds
// the half-written page. The next start puts the old page back from the journal before the
// window's load reads the record.
TEST(SettingsOnJet, AHandOffCutOffByAFailingDiskNamesTheCheckAndIsRepairedAtTheNextStart) {
    const std::string journal = kDatabase + "-journal";
    for (jet::Version version : {jet::Version::Jet3, jet::Version::Jet4}) {
        SCOPED_TRACE(version == jet::Version::Jet3 ? "Jet 3" : "Jet 4");
        JetLaunch run(version, false);
        ASSERT_FALSE(run.launch.start());
        const auto before = run.machine.fileBytes(kDatabase);
        run.machine.faults(kDatabase).tearWrite(1).stopFrom(2);
        // Retry meets the same disk; Cancel leaves the menu up.
        run.machine.answers = {platform::MessageAnswer::Retry, platform::MessageAnswer::Cancel};
        EXPECT_EQ(run.machine.runToEnd([&] { run.launch.button("cmdMaths").click(); }), std::nullopt);
        ASSERT_EQ(run.machine.messages.size(), 2u);
        EXPECT_NE(run.machine.messages[1].text.find(platform::quoted(journal)), std::string::npos) << run.machine.messages[1].text;
        const std::string& text = run.machine.messages[0].text;
        EXPECT_NE(text.find("the file needs attention; the journal " + platform::quoted(journal)), std::string::npos)
            << text;
        EXPECT_NE(text.find("To see what is wrong with it, run: settingsdb check \"" + kDatabase + "\""),
                  std::string::npos)
            << text;
        EXPECT_TRUE(run.machine.programStarts.empty());
        fake::MemoryFile file(run.machine.fileBytes(kDatabase));
        EXPECT_FALSE(jet::checkDatabase(file, kDatabase, kPassword).sound());

        JetLaunch next(version, false);
        next.machine.fileBytes(kDatabase) = run.machine.fileBytes(kDatabase);
        next.machine.addFile(journal, run.machine.fileBytes(journal));
        ASSERT_FALSE(next.launch.start());
        EXPECT_TRUE(next.machine.messages.empty());
        EXPECT_EQ(next.machine.fileBytes(kDatabase), before);
        EXPECT_FALSE(next.machine.exists(journal));
        EXPECT_EQ(next.launch.view().textBox("TextCDDrive").text(), "X");
        EXPECT_EQ(next.machine.runToEnd([&] { next.launch.button("cmdMaths").click(); }), 0);
        EXPECT_EQ(readRecord(next.machine, kPassword)["Practicetype"], "Ma");
    }
}

TEST(SettingsOnJet, ACdRecordWriteThatFailsDuringDiscoveryLeavesTheRecordForTheHandOff) {
    // Discovery passes the failure over and the file is as it was before the CD write; the hand-off
    // then records the drive with the subject, so the record never names two drives.
    for (const Fault& c : kFaults) {
        SCOPED_TRACE(c.name);
        JetLaunch run(jet::Version::Jet4, true);
        ASSERT_FALSE(run.launch.start());
        const auto before = run.machine.fileBytes(kDatabase);
        c.arm(run.machine.faults(kDatabase));
        ASSERT_FALSE(run.machine.runUntilIdle());
        EXPECT_TRUE(run.machine.messages.empty());
        EXPECT_EQ(run.machine.fileBytes(kDatabase), before);
        EXPECT_EQ(run.machine.runToEnd([&] { run.launch.button("cmdScience").click(); }), 0);
        auto record = readRecord(run.machine, kPassword);
        EXPECT_EQ(record["CDPath"], "E:\\Science\\");
        EXPECT_EQ(record["TermSelected"], "2");
        EXPECT_EQ(record["CDDrive"], "E");
        EXPECT_EQ(record["CDDriveSpecified"], "1");
        EXPECT_EQ(run.machine.programStarts.size(), 1u);
    }
}

TEST(SettingsOnJet, ACdRecordWriteThatFailsFromThePickerIsShownAndLeavesTheRecord) {
    // The pass had laid the menu out before the write; the hand-off then records the drive with the subject.
    JetLaunch run(jet::Version::Jet3, true);
    run.machine.setDrives({{'C', false}, {'E', false, true, "LEVEL5"}});
    ASSERT_FALSE(run.launch.start());
    ASSERT_FALSE(run.machine.runUntilIdle());
    ASSERT_TRUE(run.launch.view().driveList("DrvList").visible());
    run.launch.view().driveList("DrvList").current = "e: [LEVEL5]";
    const auto before = run.machine.fileBytes(kDatabase);
    run.machine.faults(kDatabase).failFlush(1);
    EXPECT_FALSE(run.machine.runToEnd([&] { run.launch.view().button("cmdCDDriveOK").click(); }));
    ASSERT_EQ(run.machine.messages.size(), 1u);
    const std::string& text = run.machine.messages[0].text;
    EXPECT_NE(text.find("Cannot flush " + platform::quoted(kDatabase)), std::string::npos) << text;
    EXPECT_NE(text.find("was left as it was"), std::string::npos) << text;
    EXPECT_EQ(run.machine.fileBytes(kDatabase), before);
    EXPECT_EQ(run.launch.visibleSubjects().size(), 3u);
    EXPECT_EQ(run.machine.runToEnd([&] { run.launch.button("cmdMaths").click(); }), 0);
    auto record = readRecord(run.machine, kPassword);
    EXPECT_EQ(record["CDPath"], "E:\\Maths\\");
    EXPECT_EQ(record["CDDrive"], "E");
    EXPECT_EQ(record["CDDriveSpecified"], "1");
    EXPECT_EQ(run.machine.programStarts.size(), 1u);
}
