// Native files on POSIX: what is not a file is refused at once, a write cut short fails at once, and
// what the journal needs of the folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/error.h"
#include "platform/file.h"
#include "support.h"

using settingsdbtest::TempFolder;

namespace {

std::string openError(const std::string& path, platform::FileAccess access) {
    try {
        platform::openNativeFile(path, access);
    } catch (const platform::Error& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(NativeFile, WhatIsNotAFileIsRefusedBeforeAnythingWaitsOnIt) {
    TempFolder folder;
    const std::string fifo = folder.path("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening a pipe with no writer for reading would wait for one.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {fifo, "it is a pipe, not a file"},
        {folder.path(""), "it is a folder, not a file"},
        {"/dev/null", "it is a device, not a file"},
    };
    for (const auto& [path, reason] : cases) {
        EXPECT_EQ(openError(path, platform::FileAccess::Read), "Cannot open \"" + path + "\": " + reason);
        if (path != folder.path("")) {  // a folder cannot even be opened for writing
            EXPECT_EQ(openError(path, platform::FileAccess::ReadWrite), "Cannot open \"" + path + "\": " + reason);
        }
    }
}

TEST(NativeFile, AWriteTheSystemTakesOnlyPartOfFailsAtOnceSayingHowMuch) {
    TempFolder folder;
    auto file = platform::createNativeFile(folder.path("f"));
    const std::vector<std::uint8_t> page(2048, 0xAB);
    settingsdbtest::FileSizeLimit limit(3000);
    std::string error;
    try {
        file->writeAt(2048, page.data(), page.size());
    } catch (const platform::Error& e) {
        error = e.what();
    }
    EXPECT_EQ(error, "Cannot write \"" + folder.path("f") + "\": only 952 of 2048 bytes were written");
    EXPECT_EQ(file->size(), 3000u);
}

TEST(NativeFile, AMissingFileIsToldApartAndRemovingSaysWhetherThereWasOne) {
    TempFolder folder;
    platform::FileSystem& files = platform::nativeFiles();
    const std::string path = folder.path("Variables.dor-journal");
    EXPECT_THROW(files.openFile(path, platform::FileAccess::Read), platform::FileNotFound);
    EXPECT_THROW(files.openFile(folder.path("missing/x"), platform::FileAccess::ReadWrite), platform::FileNotFound);
    EXPECT_EQ(files.openFileIfExists(path, platform::FileAccess::Read), nullptr);
    EXPECT_EQ(files.openFileIfExists(folder.path("missing/x"), platform::FileAccess::ReadWrite), nullptr);
    EXPECT_FALSE(files.removeFile(path));
    files.createFile(path)->flush();
    EXPECT_NE(files.openFileIfExists(path, platform::FileAccess::Read), nullptr);
    EXPECT_THROW(files.openFileIfExists(folder.path(""), platform::FileAccess::Read), platform::Error);  // there, but no file
    EXPECT_TRUE(files.removeFile(path));
    EXPECT_THROW(files.openFile(path, platform::FileAccess::Read), platform::FileNotFound);
    files.flushFolder(path);
    EXPECT_THROW(files.flushFolder(folder.path("missing/x")), platform::Error);
}
