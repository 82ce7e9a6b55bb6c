// The settingsdb commands on real files: what show prints, what set refuses, what create promises,
// and a write the system cuts short.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "jet/builder.h"
#include "jet/data_page.h"
#include "jet/crc32.h"
#include "jet/journal_format.h"
#include "support.h"
#include "thrown.h"
#include "tools/settingsdb/commands.h"
#include "tools/settingsdb/console_chunk.h"

using settingsdbtest::readAll;
using settingsdbtest::TempFolder;

namespace {

struct Result {
    int code;
    std::string out, err;
};

Result run(std::vector<std::string> args) {
    settingsdb::TextSink out, err;
    int code = settingsdb::run(args, out, err);
    return {code, out.text(), err.text()};
}

class Settingsdb : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(run({"create", file, "--jet3", "--password", "pw"}).code, 0); }
    Result set(std::vector<std::string> args) {
        args.insert(args.begin(), {"set", file, "--password", "pw"});
        return run(args);
    }
    Result show(std::vector<std::string> args = {}) {
        args.insert(args.begin(), {"show", file, "--password", "pw"});
        return run(args);
    }

    TempFolder folder;
    const std::string file = folder.path("Variables.dor");
};

}  // namespace

TEST_F(Settingsdb, ShowAndSetThrowNothingOnTheirUsualPaths) {
    // No journal, a first row found, a file that opens: a throw would cost a short run most of its time.
    thrown::Record record;
    EXPECT_EQ(show().code, 0);
    EXPECT_EQ(set({"CDDrive=E"}).code, 0);
    EXPECT_EQ(show({"--json"}).code, 0);
    EXPECT_EQ(record.types(), std::vector<std::string>{});
}

TEST_F(Settingsdb, ShowPrintsEveryValueSoThatItReadsBackOneWay) {
    ASSERT_EQ(set({"CDPath=line one\nCDDrive=Z", "Practicetype=\"quoted\"", "TermSelected=",
                   "HDPath=C:\\Program Files\\Tavimo06\\", "WinSys=\ttab, \x7F and \u0081\u008D\u008F\u0090\u009D"})
                  .code,
              0);
    EXPECT_EQ(show().out,
              "CDPath=\"line one\\nCDDrive=Z\"\n"
              "Practicetype=\"\\\"quoted\\\"\"\n"
              "TermSelected=\n"
              "LevelSelected\n"
              "HDPath=C:\\Program Files\\Tavimo06\\\n"
              "WinSys=\"\\ttab, \\u007F and \\u0081\\u008D\\u008F\\u0090\\u009D\"\n"
              "CDDrive\n"
              "CDDriveSpecified\n");
    EXPECT_EQ(show({"--json"}).out,
              "{\"CDPath\":\"line one\\nCDDrive=Z\",\"Practicetype\":\"\\\"quoted\\\"\",\"TermSelected\":\"\","
              "\"LevelSelected\":null,\"HDPath\":\"C:\\\\Program Files\\\\Tavimo06\\\\\","
              "\"WinSys\":\"\\ttab, \\u007F and \\u0081\\u008D\\u008F\\u0090\\u009D\",\"CDDrive\":null,"
              "\"CDDriveSpecified\":null}\n");
    // Jet 3 stores the five characters as the bytes of code page 1252 they were read from.
    const auto bytes = readAll(file);
    const std::vector<std::uint8_t> unassigned{0x81, 0x8D, 0x8F, 0x90, 0x9D};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), unassigned.begin(), unassigned.end()), bytes.end());
}

TEST(SettingsdbUsage, HelpGoesToStandardOutputAndAWrongUsageIsOneLineThatFitsAConsole) {
    for (const std::vector<std::string>& help :
         {std::vector<std::string>{"--help"}, {"-h"}, {"help"}, {"show", "--help"}, {"set", "f.dor", "-h"}, {"check", "--bogus", "--help"}}) {
        const Result r = run(help);
        EXPECT_EQ(r.code, 0) << help.back();
        EXPECT_EQ(r.out.rfind("usage: settingsdb show FILE", 0), 0u) << help.back();
        EXPECT_EQ(r.err, "") << help.back();
    }
    const std::string see = "\nRun \"settingsdb --help\" for the usage.\n";
    const std::vector<std::pair<std::vector<std::string>, std::string>> wrong = {
        {{}, "no command given"},
        {{"--hlep"}, "unknown command \"--hlep\""},
        {{"show"}, "no FILE given"},
        {{"show", "f.dor", "--table", "A", "--table", "B"}, "--table is given twice: give it once"},
        {{"check", "f.dor", "--password", "a", "--password", "b"}, "--password is given twice: give it once"},
        {{"set", "f.dor", "--null", ""}, "--null needs a column name"},
        {{"create", "f.dor", "--column", "Term:Text", "--column", "TERM:Integer"},
         "--column: column TERM is named twice (as Term before): give each column once"},
        {{"set", "f.dor", "CDPath=x", "--", "--help"}, "\"--help\" is not COLUMN=VALUE (--null COLUMN stores NULL)"},
    };
    for (const auto& [args, line] : wrong) {
        const Result r = run(args);
        EXPECT_EQ(r.code, 2) << line;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "settingsdb: " + line + see);
    }
}

TEST_F(Settingsdb, ShowThatCannotWriteItsOutputFails) {
    settingsdb::TextSink full([](std::string_view) { return false; }, false);
    settingsdb::TextSink err;
    EXPECT_EQ(settingsdb::run({"show", file, "--password", "pw"}, full, err), 1);
    EXPECT_EQ(err.text(), "settingsdb: Cannot write the values of table Variables to the output\n");
}

TEST_F(Settingsdb, SetCountsColumnsOnceAndRefusesOneNamedTwice) {
    const auto before = readAll(file);
    for (const auto& args : std::vector<std::vector<std::string>>{{"CDDrive=E", "cddrive=F"}, {"CDDrive=E", "--null", "CDDRIVE"}}) {
        Result r = set(args);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find("settingsdb: column CDDrive is given twice ("), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("): give each column once\n"), std::string::npos) << r.err;
    }
    EXPECT_EQ(readAll(file), before);
    Result r = set({"CDDrive=E", "CDPath=E:\\", "--null", "WinSys"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "Updated 2 columns of table Variables (WinSys held its value already)\n");
    EXPECT_EQ(set({"--null", "CDDrive"}).out, "Updated 1 column of table Variables\n");
    EXPECT_NE(show().out.find("CDPath=E:\\\nPracticetype\n"), std::string::npos);
    EXPECT_NE(show().out.find("\nCDDrive\n"), std::string::npos);
    // What the record holds already, NULL into NULL among it, is no change: nothing is written.
    const auto now = readAll(file);
    for (const auto& args : std::vector<std::vector<std::string>>{{"CDPath=E:\\"}, {"--null", "CDDrive", "cdpath=E:\\"}}) {
        r = set(args);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.out, std::string("Nothing changed: the record of table Variables holds ") +
                             (args.size() == 1 ? "that value" : "those values") + " already\n");
        EXPECT_EQ(r.err, "");
    }
    EXPECT_EQ(readAll(file), now);
    // -- ends the options: a value may start with --.
    EXPECT_EQ(set({"--", "Practicetype=--x"}).code, 0);
    EXPECT_NE(show().out.find("\nPracticetype=--x\n"), std::string::npos);
}

TEST_F(Settingsdb, SystemTablesAreChangedOnlyWhenAskedForAndBigValuesNameTheirColumn) {
    const auto before = readAll(file);
    Result refused = set({"--table", "msysobjects", "Connect=x"});
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.err, "settingsdb: Refusing to change table MSysObjects of \"" + file +
                               "\": it belongs to the database engine (give --system to change it all the same)\n");
    EXPECT_EQ(readAll(file), before);
    Result tooLarge = set({"--table", "MSysObjects", "--system", "Connect=" + std::string(3000, 'x')});
    EXPECT_EQ(tooLarge.code, 1);
    EXPECT_NE(tooLarge.err.find("Record too large: the row of table MSysObjects in \"" + file + "\" cannot hold the new value of "
                                "column Connect (3000 characters): with the row's other values it has room for at most "),
              std::string::npos)
        << tooLarge.err;
    Result tooLong = set({"CDPath=" + std::string(256, 'x')});
    EXPECT_NE(tooLong.err.find("column CDPath of table Variables"), std::string::npos) << tooLong.err;
    EXPECT_EQ(readAll(file), before);
    Result done = set({"--table", "MSysObjects", "--system", "Connect=x"});
    EXPECT_EQ(done.code, 0);
    EXPECT_EQ(done.out, "Updated 1 column of table MSysObjects\n");
}

TEST_F(Settingsdb, CreateNeverReplacesAFileAndSaysWhyItFailed) {
    const auto before = readAll(file);
    Result again = run({"create", file, "--jet4"});
    EXPECT_EQ(again.code, 1);
    EXPECT_EQ(again.err, "settingsdb: Cannot create \"" + file + "\": a file of that name exists already, and is never replaced\n");
    EXPECT_EQ(readAll(file), before);
    const std::string nowhere = folder.path("missing/Variables.dor");
    EXPECT_EQ(run({"create", nowhere}).err, "settingsdb: Cannot create \"" + nowhere + "\": No such file or directory\n");
    EXPECT_EQ(show().out.substr(0, 7), "CDPath\n");  // the file made in SetUp reads as new
}

TEST_F(Settingsdb, AWriteTheSystemCutsShortLeavesTheFileAsItWas) {
    // A limit half-way into page 6, the row's page: the commit's write stops there, and so does the
    // write putting the old page back, which is all that is needed.
    const auto before = readAll(file);
    ASSERT_EQ(before.size(), 7u * 2048);
    Result r;
    {
        settingsdbtest::FileSizeLimit limit(6 * 2048 + 1024);
        r = set({"CDPath=C:\\Program Files\\Tavimo06\\English\\", "Practicetype=En"});
    }
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "settingsdb: Cannot write \"" + file +
                         "\": only 1024 of 2048 bytes were written; the row of table Variables was left as it was\n");
    EXPECT_EQ(readAll(file), before);
}

// A page torn by a power cut during set, with the journal set left beside the file: show says what
// it found and changes nothing; the next set puts the old page back first, says so, and writes.
TEST_F(Settingsdb, AJournalLeftBesideTheFileIsReportedByShowAndSettledBySet) {
    const auto before = readAll(file);
    ASSERT_EQ(set({"CDPath=C:\\Program Files\\Tavimo06\\English\\", "Practicetype=En"}).code, 0);
    const auto after = readAll(file);
    const std::size_t P = 2048, page = 6;
    auto pageOf = [&](const std::vector<std::uint8_t>& f, std::size_t n) {
        return jet::Bytes(f.begin() + static_cast<std::ptrdiff_t>(n * P), f.begin() + static_cast<std::ptrdiff_t>((n + 1) * P));
    };
    auto torn = before;
    std::copy_n(after.begin() + page * P, 512, torn.begin() + page * P);  // the first sector reached the disk
    const jet::Bytes journal = jet::encodeJournal(
        {static_cast<std::uint32_t>(P), {before.size(), jet::crc32(pageOf(before, 0)), "Variables.dor"}, {{6, pageOf(before, page), pageOf(after, page)}}});
    auto write = [](const std::string& path, const std::vector<std::uint8_t>& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    write(file, torn);
    write(file + "-journal", journal);
    const std::string found = "settingsdb: Found the journal \"" + file + "-journal\" of an interrupted write to \"" + file +
                              "\": page 6 holds part of its new image and part of its old one; ";

    Result shown = show();
    EXPECT_EQ(shown.code, 1);  // the torn page does not read
    EXPECT_EQ(shown.err.rfind(found + "opening the file for writing will put the old image of page 6 back and remove the journal\n", 0), 0u)
        << shown.err;
    EXPECT_EQ(readAll(file), torn);
    EXPECT_EQ(readAll(file + "-journal"), journal);

    // check finds the torn page, and says the journal will put it back; it changes nothing either.
    Result checked = run({"check", file, "--password", "pw"});
    EXPECT_EQ(checked.code, 1);
    EXPECT_NE(checked.out.find("page 6, table Variables: "), std::string::npos) << checked.out;
    EXPECT_NE(checked.out.find(found.substr(std::string("settingsdb: ").size()) +
                               "opening the file for writing will put the old image of page 6 back and remove the journal\n"),
              std::string::npos)
        << checked.out;
    EXPECT_EQ(readAll(file), torn);
    EXPECT_EQ(readAll(file + "-journal"), journal);

    Result r = set({"Practicetype=Sc"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, found + "its old image was put back and the journal removed\n");
    EXPECT_FALSE(std::filesystem::exists(file + "-journal"));
    EXPECT_EQ(show().out.substr(0, 23), "CDPath\nPracticetype=Sc\n");
}

// A Memo whose old value lay on a long-value page: the row's page is written, and then freeing the
// old row fails (a size limit below the long-value page, as a full disk would). The record was
// changed, so set says what was left undone and exits with 0.
TEST(SettingsdbTyped, OldLongValueRowsThatCannotBeFreedLeaveTheEditDoneAndSaySo) {
    TempFolder folder;
    const std::string file = folder.path("Memo.dor");
    jet::SettingsDatabaseOptions options;
    options.columns = {jet::parseSettingsColumn("CDPath:Text(255)"), jet::parseSettingsColumn("Notes:Memo")};
    options.columns[1].value = std::string(600, 'L');
    options.columns[1].storedOutside = true;  // on page 7
    const jet::Bytes bytes = jet::createSettingsDatabase(options);
    ASSERT_EQ(bytes.size(), 8u * 2048);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    Result r;
    {
        settingsdbtest::FileSizeLimit limit(7 * 2048);
        r = run({"set", file, "--password", "", "Notes=short", "CDPath=E:\\"});
    }
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "Updated 2 columns of table Variables\n");
    EXPECT_EQ(r.err, "settingsdb: The record of table Variables in \"" + file +
                         "\" was changed; its old long-value rows were not freed (harmless: nothing points to them): Cannot "
                         "write \"" + file + "\": File too large; the long-value page of table Variables was left as it was\n");
    EXPECT_EQ(run({"show", file, "--password", ""}).out, "CDPath=E:\\\nNotes=short\n");
    const auto after = readAll(file);
    EXPECT_TRUE(std::equal(after.begin() + 7 * 2048, after.end(), bytes.begin() + 7 * 2048));  // the old row stays as it was

    // Without the limit the old row is freed and nothing is said.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    r = run({"set", file, "--password", "", "Notes=short"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
}

TEST(SettingsdbTyped, CreateMakesTheColumnsNamedAndSetConvertsOrRefusesWithExit1) {
    TempFolder folder;
    const std::string file = folder.path("Typed.dor");
    Result bad = run({"create", file, "--column", "TermSelected:Int"});
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.err.find("settingsdb: --column: Column TermSelected: unknown type \"Int\" (Text, Text(n), Char(n), Memo, "),
              std::string::npos)
        << bad.err;
    EXPECT_EQ(run({"create", file, "--jet3", "--column", "Share:Decimal(10,2)"}).err,
              "settingsdb: Column Share: Decimal columns need a Jet 4 file\n");
    EXPECT_EQ(run({"create", file, "--column", "ID"}).code, 2);  // no type
    EXPECT_FALSE(std::filesystem::exists(file));

    ASSERT_EQ(run({"create", file, "--jet4", "--column", "ID:AutoNumber", "--column", "TermSelected:integer", "--column",
                   "CDDriveSpecified:Yes/No", "--column", "CDDrive:Text(1)", "--column", "Installed:DateTime"})
                  .code,
              0);
    EXPECT_EQ(run({"show", file}).out, "ID=1\nTermSelected\nCDDriveSpecified=0\nCDDrive\nInstalled\n");
    const auto before = readAll(file);
    Result refused = run({"set", file, "TermSelected=2", "CDDriveSpecified=maybe"});
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.err, "settingsdb: Type mismatch: \"maybe\" cannot be stored in column CDDriveSpecified (Yes/No) of "
                           "table Variables in \"" + file + "\"\n");
    EXPECT_EQ(run({"set", file, "TermSelected=40000"}).err,
              "settingsdb: Overflow: \"40000\" is outside the range of column TermSelected (Integer) of table Variables in \"" +
                  file + "\"\n");
    EXPECT_EQ(readAll(file), before);
    ASSERT_EQ(run({"set", file, "TermSelected= 2 ", "CDDriveSpecified=1", "CDDrive=E", "Installed=2006-09-04"}).code, 0);
    EXPECT_EQ(run({"show", file}).out, "ID=1\nTermSelected=2\nCDDriveSpecified=1\nCDDrive=E\nInstalled=2006-09-04 00:00:00\n");
}

// check's lines and summary, and its three answers: sound, problems found, nothing checked.
TEST_F(Settingsdb, CheckSaysWhetherTheFileIsSoundAndChangesNothing) {
    ASSERT_EQ(set({"CDPath=E:\\"}).code, 0);
    const Result sound = run({"check", file, "--password", "pw"});
    EXPECT_EQ(sound.code, 0);
    EXPECT_EQ(sound.out, "\"" + file + "\" is sound: 7 pages, 2 tables, 11 rows and 0 long values checked\n");
    EXPECT_EQ(sound.err, "");

    // The record's row cut short by a torn write: its page's row table still gives the old length.
    auto bytes = readAll(file);
    bytes[6 * 2048 + 10] = static_cast<std::uint8_t>(bytes[6 * 2048 + 10] + 8);
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                   static_cast<std::streamsize>(bytes.size()));
    const Result damaged = run({"check", file, "--password", "pw"});
    EXPECT_EQ(damaged.code, 1);
    EXPECT_EQ(damaged.out, "page 6, table Variables: it records 2021 bytes of free space, its rows leave 2029\n"
                           "page 6, table Variables: row 0: variable-column table larger than the row\n"
                           "\"" + file + "\" is damaged: 2 problems found (7 pages, 2 tables, 11 rows and 0 long values checked)\n");
    EXPECT_EQ(readAll(file), bytes);

    const Result password = run({"check", file, "--password", "wrong"});
    EXPECT_EQ(password.code, 2);
    EXPECT_EQ(password.out, "");
    EXPECT_EQ(password.err, "settingsdb: Not a valid password for \"" + file +
                                "\": nothing was checked (the password given with --password is not the database's)\n");
    EXPECT_EQ(run({"check", folder.path("none.dor")}).code, 1);
    for (const std::vector<std::string>& wrong : {std::vector<std::string>{"check"}, {"check", file, "--table", "Variables"}})
        EXPECT_EQ(run(wrong).code, 2);
}

namespace {

void writeAll(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Where row `slot` of page `page` starts in a file made by create.
std::size_t rowAt(const std::vector<std::uint8_t>& f, jet::Version version, std::uint32_t page, std::size_t slot) {
    const jet::Layout& L = jet::layoutFor(version);
    const jet::Bytes bytes(f.begin() + page * L.pageSize, f.begin() + (page + 1) * L.pageSize);
    return page * L.pageSize + jet::parseDataPage(L, bytes, page, "page").slots.at(slot).start;
}

}  // namespace

// Files made by create, one byte flipped or a bit set: each command says damage is damage and names
// the check, or says what is no Jet database; a refusal leaves the file byte for byte as it was.
// The record's row is on page 6; page 3 holds the usage maps, Variables' free-space map in row 3.
TEST(SettingsdbDamage, EveryCommandCallsDamageDamageAndNamesTheCheck) {
    using jet::Version;
    struct Case {
        const char* damage;
        Version version;
        std::function<void(std::vector<std::uint8_t>&)> apply;
        std::vector<std::string> command;  // FILE is inserted after the command's name
        int code;
        std::vector<std::string> words;  // each in what it prints
    };
    const std::string advice = "To see what is wrong with it, run: settingsdb check \"";
    auto flip = [](std::size_t at) { return [at](std::vector<std::uint8_t>& f) { f.at(at) ^= 0xFF; }; };
    const auto recordPage = [&](Version v) { return flip(6 * jet::layoutFor(v).pageSize); };
    const std::vector<Case> cases = {
        {"the record page's type", Version::Jet3, recordPage(Version::Jet3), {"show"}, 1,
         {"is damaged: the page map of table Variables names page 6, which is not one of its data pages (its page type is "
          "0xfe), and no row was found", advice}},
        {"the record page's type", Version::Jet4, recordPage(Version::Jet4), {"set", "CDPath=E:\\"}, 1,
         {"is damaged: the page map of table Variables names page 6", advice}},
        {"the record page's type", Version::Jet3, recordPage(Version::Jet3), {"check"}, 1,
         {"page 6: unknown page type 0xfe", "is damaged: 3 problems found"}},
        {"the encoding key (0x40)", Version::Jet4, flip(0x40), {"show"}, 1,
         {"is damaged: its header says that its pages are encoded (key ", "), but they are not", advice}},
        {"the encoding key (0x41)", Version::Jet4, flip(0x41), {"check"}, 1,
         {"page 0: its header says that its pages are encoded", "is damaged: 1 problem found (7 pages, 2 tables, 11 rows"}},
        {"the password (0x42)", Version::Jet4, flip(0x42), {"set", "CDPath=E:\\"}, 1,
         {"Not a valid password for \"", "the password stored in its header differs from the settings password in one byte only "
          "(byte 0x42 of the header): the header is likely damaged", advice}},
        {"the password (0x43)", Version::Jet4, flip(0x43), {"check"}, 1,
         {"page 0: the password stored in its header differs from the settings password in one byte only (byte 0x43",
          "is damaged: 1 problem found"}},
        {"the byte after the password (0x48)", Version::Jet3, flip(0x48), {"show"}, 1,
         {"differs from the settings password in one byte only (byte 0x48 of the header)", advice}},
        {"the byte after the password (0x48)", Version::Jet3, flip(0x48), {"check"}, 1, {"page 0: the password stored in"}},
        {"the creation date (0x79)", Version::Jet4, flip(0x79), {"check"}, 1,
         {"page 0: the password stored in its header is the one tried, but masked with another creation date"}},
        {"the engine's name", Version::Jet3, flip(0x0A), {"show"}, 1,
         {"is damaged: byte 0x0a of its header reads 0x8d where every Jet database has 0x72", advice}},
        // Another password: not damage, and check checks nothing.
        {"another password", Version::Jet4, [](auto&) {}, {"show", "--password", "other1"}, 1,
         {"Not a valid password for \"", "\": the password given with --password is not the database's"}},
        {"another password", Version::Jet4, [](auto&) {}, {"check", "--password", "other1"}, 2, {"nothing was checked"}},
        // What no Jet 3 or Jet 4 database is.
        {"an empty file", Version::Jet3, [](auto& f) { f.clear(); }, {"check"}, 4,
         {"is not a Jet 3 or Jet 4 database: it is empty; nothing was checked"}},
        {"a text file", Version::Jet3, [](auto& f) { f.assign(300, 'x'); }, {"check"}, 4,
         {"is not a Jet 3 or Jet 4 database: it does not start as a database does; nothing was checked"}},
        {"a text file", Version::Jet3, [](auto& f) { f.assign(12, 'x'); }, {"show"}, 1,
         {"is not a Jet 3 or Jet 4 database: it is 12 bytes long"}},
        {"an ACE file", Version::Jet4,
         [](auto& f) {
             std::copy_n("Standard ACE DB", 15, f.begin() + 4);
             f[0x14] = 2;
         },
         {"check"}, 4, {"is an ACE database (.accdb format, version 2), not a Jet 3 or Jet 4 database: it cannot be read"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.damage) + (c.version == Version::Jet3 ? ", Jet 3, " : ", Jet 4, ") + c.command[0]);
        TempFolder folder;
        const std::string file = folder.path("d.dor");
        ASSERT_EQ(run({"create", file, c.version == Version::Jet3 ? "--jet3" : "--jet4"}).code, 0);
        auto bytes = readAll(file);
        c.apply(bytes);
        writeAll(file, bytes);
        std::vector<std::string> args = c.command;
        args.insert(args.begin() + 1, file);
        const Result r = run(args);
        EXPECT_EQ(r.code, c.code) << r.out << r.err;
        for (const std::string& word : c.words)
            EXPECT_NE((r.out + r.err).find(word), std::string::npos) << word << " is not in:\n" << r.out << r.err;
        EXPECT_EQ(readAll(file), bytes);
    }
}

// set makes its edit where the file has damage elsewhere (it writes only its own page), then says
// so; the damage stays as it was, and check still finds it.
TEST(SettingsdbDamage, SetOnAFileDamagedElsewhereMakesItsEditAndNamesTheCheck) {
    for (auto version : {jet::Version::Jet3, jet::Version::Jet4}) {
        TempFolder folder;
        const std::string file = folder.path("d.dor");
        ASSERT_EQ(run({"create", file, version == jet::Version::Jet3 ? "--jet3" : "--jet4"}).code, 0);
        auto bytes = readAll(file);
        bytes[rowAt(bytes, version, 3, 3) + jet::kInlineMapBitmap + 192 / 8] |= 1;  // names page 192 of 7
        writeAll(file, bytes);
        const Result r = run({"set", file, "CDPath=E:\\"});
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.out, "Updated 1 column of table Variables\n");
        EXPECT_EQ(r.err, "settingsdb: \"" + file + "\" has other problems, which this edit did not touch (1 problem). To see what "
                         "is wrong with it, run: settingsdb check \"" + file + "\"\n");
        const auto after = readAll(file);
        const std::size_t P = jet::layoutFor(version).pageSize;
        for (std::size_t page = 0; page < bytes.size() / P; ++page)
            EXPECT_EQ(std::equal(after.begin() + page * P, after.begin() + (page + 1) * P, bytes.begin() + page * P), page != 6) << page;
        const Result checked = run({"check", file});
        EXPECT_EQ(checked.code, 1);
        EXPECT_NE(checked.out.find("table Variables: its free-space map names page 192, beyond the end of the file (7 pages)"),
                  std::string::npos)
            << checked.out;
    }
}

// A backslash before a closing quote, as Windows reads a command line, makes the quote part of the
// value and the next argument with it: refused, nothing written. A quote the value means is stored.
TEST_F(Settingsdb, AValueThatRanOnIntoTheNextArgumentIsRefused) {
    const auto before = readAll(file);
    const std::vector<std::pair<std::vector<std::string>, std::string>> slips = {
        {{"HDPath=C:\\Program Files\\Tavimo06\" CDPath=E:\\"}, "the value given for HDPath runs on into CDPath=E:\\"},
        {{"CDDrive=E", "HDPath=C:\\Tavimo06\"  cddrive=F"}, "the value given for HDPath runs on into cddrive=F"},
        {{"HDPath=C:\\Tavimo06\" --null CDDrive"}, "the value given for HDPath runs on into --null"},
    };
    for (const auto& [args, start] : slips) {
        const Result r = set(args);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.err.rfind("settingsdb: " + start + ": a backslash just before a closing quote makes the quote part of the value", 0),
                  0u)
            << r.err;
        EXPECT_NE(r.err.find("Write that backslash twice (\"HDPath=C:\\"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("--help"), std::string::npos) << "the message says all there is to do";
        EXPECT_EQ(readAll(file), before);
    }
    EXPECT_NE(set({"HDPath=C:\\Program Files\\Tavimo06\" CDPath=E:\\"}).err.find(
                  "Write that backslash twice (\"HDPath=C:\\Program Files\\Tavimo06\\\\\"), or close the quotes before it "
                  "(\"HDPath=C:\\Program Files\\Tavimo06\"\\). Nothing was written\n"),
              std::string::npos);
    // Quotes that name no argument after them are the value's own.
    Result stored = set({"Practicetype=say \"hi\" there, x=1"});
    EXPECT_EQ(stored.code, 0);
    EXPECT_EQ(stored.err, "");
    // The last argument can only be told by its unpaired quote: stored, with a note.
    stored = set({"HDPath=C:\\Program Files\\Tavimo06\""});
    EXPECT_EQ(stored.code, 0);
    EXPECT_EQ(stored.err, "settingsdb: the value stored in HDPath ends in a double quote (C:\\Program Files\\Tavimo06\"). If that "
                          "quote was to close a value ending in a backslash, set it again with the backslash written twice "
                          "(\"HDPath=C:\\Program Files\\Tavimo06\\\\\")\n");
}

// A folder is a folder for every command; so it is on Windows (the end-to-end technician test).
TEST(SettingsdbFiles, AFolderIsCalledAFolderByEveryCommand) {
    TempFolder folder;
    const std::string path = folder.path("");
    for (const std::vector<std::string>& args : {std::vector<std::string>{"show", path}, {"set", path, "CDPath=E:\\"}, {"check", path}}) {
        const Result r = run(args);
        EXPECT_EQ(r.code, 1) << args[0];
        EXPECT_EQ(r.err, "settingsdb: Cannot open \"" + path + "\": it is a folder, not a file\n") << args[0];
    }
    for (const std::string& named : {path, folder.path("Variables.dor")}) {
        std::filesystem::create_directories(named);
        EXPECT_EQ(run({"create", named}).err, "settingsdb: Cannot create \"" + named + "\": it is a folder\n");
    }
}

// The pieces long output goes to a console in end at character boundaries: a character beyond the
// first plane (two UTF-16 units) across a piece's end goes whole into the next piece.
TEST(SettingsdbConsole, MessagesGoOutWholeAtEachLineEndAndOutputAtTheFlush) {
    std::vector<std::string> writes;
    const auto writer = [&](std::string_view text) {
        writes.emplace_back(text);
        return true;
    };
    {
        settingsdb::TextSink err(writer, true);
        err << "settingsdb: " << "no such table" << "\n";
        err << "settingsdb: half";
        EXPECT_EQ(writes, std::vector<std::string>{"settingsdb: no such table\n"}) << "a message leaves once it is complete";
    }
    EXPECT_EQ(writes.back(), "settingsdb: half") << "what is left goes at the end";
    writes.clear();
    settingsdb::TextSink out(writer, false);
    out << "ID=1\n" << "Data=One\n";
    EXPECT_TRUE(writes.empty());
    EXPECT_TRUE(out.flush());
    EXPECT_EQ(writes, std::vector<std::string>{"ID=1\nData=One\n"}) << "output in one piece, never split inside a character";
    EXPECT_TRUE(out.flush()) << "nothing left to write is no failure";
    EXPECT_EQ(writes.size(), 1u);
}

TEST(SettingsdbConsole, LongOutputIsCutBetweenCharactersNeverInsideOne) {
    const std::u16string emoji = u"\U0001F600";
    for (std::size_t before : {std::size_t{8190}, std::size_t{8191}, std::size_t{8192}}) {
        const std::u16string text = std::u16string(before, u'a') + emoji + emoji + u"z";
        std::u16string joined;
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t n = settingsdb::consoleChunk(std::u16string_view(text), at, 8192);
            ASSERT_GT(n, 0u);
            const char16_t last = text[at + n - 1];
            EXPECT_FALSE(at + n < text.size() && last >= 0xD800 && last <= 0xDBFF) << before << ": a piece ends at " << at + n;
            joined += text.substr(at, n);
            at += n;
        }
        EXPECT_EQ(joined, text);
        EXPECT_EQ(settingsdb::consoleChunk(std::u16string_view(text), 0, 8192), before == 8191 ? 8191u : 8192u);
    }
}
