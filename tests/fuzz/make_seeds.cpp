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
    }
    return 0;
}
