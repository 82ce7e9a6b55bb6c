// Writes a settings database whose Memo column holds a value on a long-value page, as Access
// stores a long memo: the row keeps its length and a pointer.
// usage: make_long_memo FILE jet3|jet4 PASSWORD
#include <fstream>
#include <iostream>
#include <string>

#include "jet/builder.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: make_long_memo FILE jet3|jet4 PASSWORD\n";
        return 2;
    }
    jet::SettingsDatabaseOptions options;
    options.version = std::string(argv[2]) == "jet4" ? jet::Version::Jet4 : jet::Version::Jet3;
    options.password = argv[3];
    options.columns = {jet::parseSettingsColumn("CDPath:Text(255)"), jet::parseSettingsColumn("Notes:Memo"),
                       jet::parseSettingsColumn("TermSelected:Integer")};
    options.columns[0].value = "D:\\";
    options.columns[1].value = std::string(600, 'L') + " end";
    options.columns[1].storedOutside = true;
    options.columns[2].value = "4";
    const auto bytes = jet::createSettingsDatabase(options);
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return out ? 0 : 1;
}
