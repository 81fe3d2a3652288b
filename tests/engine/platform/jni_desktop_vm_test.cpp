// The class-data archive the VM is started on: used only with the jar and the VM its stamp names.
#include <gtest/gtest.h>

#if TUMBLEROO_HAS_JNI
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/platform/jni_desktop_vm.h"

namespace {

namespace fs = std::filesystem;

void write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// "<path> <size> <seconds>", as the build's stamp names a file.
std::string identity(const fs::path& file) {
    struct stat status {};
    ::stat(file.c_str(), &status);
    return fs::canonical(file).string() + " " + std::to_string(status.st_size) + " " + std::to_string(status.st_mtime);
}

TEST(ClassDataArchive, IsUsedOnlyWithTheJarAndTheVmItsStampNames) {
    const fs::path root = fs::temp_directory_path() / ("tumbleroo-archive-" + std::to_string(::getpid()));
    struct Case {
        const char* name;
        bool archive;
        const char* stamp;  // %jar% and %vm% stand for the files as they are
        const char* unused;  // a part of the reason; "" when the archive is used
    };
    const Case cases[] = {
        {"made for this jar and this VM", true, "jar %jar%\nlibjvm %vm%\n", ""},
        {"no archive", false, "jar %jar%\nlibjvm %vm%\n", "no class-data archive "},
        {"no stamp", true, nullptr, "has no readable stamp"},
        {"a stamp without the VM", true, "jar %jar%\n", "has no readable stamp"},
        {"a jar of another size", true, "jar %jarpath% 1 %jartime%\nlibjvm %vm%\n", "made for another build of"},
        {"a jar of another time", true, "jar %jarpath% %jarsize% 1\nlibjvm %vm%\n", "made for another build of"},
        {"another VM", true, "jar %jar%\nlibjvm /usr/lib/jvm/other/lib/server/libjvm.so 10 10\n",
         "made by another Java VM (/usr/lib/jvm/other/lib/server/libjvm.so)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root);
        fs::create_directories(root);
        const fs::path jar = root / "tumbleroo-java.jar";
        const fs::path vm = root / "libjvm.so";
        write(jar, "jar bytes");
        write(vm, "vm bytes");
        if (c.archive) write(root / "tumbleroo-java.jsa", "archive bytes");
        if (c.stamp) {
            std::string stamp = c.stamp;
            struct stat status {};
            ::stat(jar.c_str(), &status);
            for (const auto& [key, value] :
                 {std::pair<std::string, std::string>{"%jar%", identity(jar)}, {"%vm%", identity(vm)},
                  {"%jarpath%", fs::canonical(jar).string()}, {"%jarsize%", std::to_string(status.st_size)},
                  {"%jartime%", std::to_string(status.st_mtime)}})
                for (std::size_t at; (at = stamp.find(key)) != std::string::npos;) stamp.replace(at, key.size(), value);
            write(root / "tumbleroo-java.jsa.stamp", stamp);
        }
        // The first jar of the class path has the archive; the tests' jar may follow it.
        const engine::ClassDataArchive found = engine::find_class_data_archive(jar.string() + ":" + (root / "more.jar").string(), vm);
        if (*c.unused) {
            EXPECT_TRUE(found.file.empty()) << found.file;
            EXPECT_NE(found.unused.find(c.unused), std::string::npos) << found.unused;
        } else {
            EXPECT_EQ(found.file, root / "tumbleroo-java.jsa");
            EXPECT_EQ(found.unused, "");
        }
    }
    fs::remove_all(root);
}

}  // namespace
#endif
