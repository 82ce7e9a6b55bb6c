// Writes new settings databases (both formats, without a password and with the one the fuzz target
// also tries) as the fuzzer's starting corpus.
#include <fstream>
#include <string>

#include "jet/builder.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    for (auto version : {jet::Version::Jet3, jet::Version::Jet4}) {
        for (const std::string password : {"", "password"}) {
            jet::SettingsDatabaseOptions options;
            options.version = version;
            options.password = password;
            options.creationDate = 45000.5;
            options.columns[0].value = "E:\\Science\\";
            options.columns[6].value = "E";
            auto bytes = jet::createSettingsDatabase(options);
            std::string name = std::string(argv[1]) + (version == jet::Version::Jet3 ? "/new-jet3" : "/new-jet4") +
                               (password.empty() ? "" : "-password") + ".dor";
            std::ofstream out(name, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        // A typed table, with a Memo value stored outside the row. The fuzz target edits the first three
        // columns: a Memo, a Yes/No and an Integer in the Jet 3 file, a date, a Decimal and Currency in Jet 4.
        jet::SettingsDatabaseOptions typed;
        typed.version = version;
        typed.creationDate = 45000.5;
        typed.columns.clear();
        const bool jet4 = version == jet::Version::Jet4;
        for (const char* definition : {jet4 ? "When:DateTime" : "Notes:Memo", jet4 ? "Share:Decimal(12,4)" : "Flag:YesNo",
                                 jet4 ? "Fee:Currency" : "Term:Integer", "Name:Text(20)", "Ratio:Double", "ID:AutoNumber"})
            typed.columns.push_back(jet::parseSettingsColumn(definition));
        if (!jet4) {
            typed.columns[0].value = std::string(200, 'n');
            typed.columns[0].storedOutside = true;
        }
        auto bytes = jet::createSettingsDatabase(typed);
        std::ofstream out(std::string(argv[1]) + (version == jet::Version::Jet3 ? "/typed-jet3.dor" : "/typed-jet4.dor"),
                          std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    return 0;
}
