// Writes the fixture page folder for the generated-table round trip: text and binary files,
// an empty one, incompressible bytes, deep folders, names with spaces, "%" and Japanese, and
// enough files to exercise the perfect hash. Deterministic, so the table is reproducible.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace fs = std::filesystem;

namespace {

void write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string random_bytes(std::uint64_t seed, std::size_t n) {
    std::string out(n, '\0');
    for (char& c : out) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        c = static_cast<char>(seed >> 56);
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_fixture DIR STAMP\n";
        return 2;
    }
    const fs::path dir = argv[1];
    fs::remove_all(dir);
    write(dir / "index.html", "<!doctype html>\n<html lang=\"en\"><head><title>Fixture</title>"
                              "<script>console.log(1)</script></head><body></body></html>\n");
    std::string script;
    for (int i = 0; i < 4000; ++i) {
        script += "export function f" + std::to_string(i) + "(x) { return x * " +
                  std::to_string(i % 97) + " + \"" + random_bytes(i, 3) + "\".length; }\n";
    }
    write(dir / "assets" / "index-AbC123xY.js", script);
    write(dir / "assets" / "index-Qq9.css", "body { color: #ff4500; }\n");
    write(dir / "empty.txt", "");
    write(dir / "random.bin", random_bytes(42, 65536));
    write(dir / "deep" / "a" / "b" / "c" / "d.json", "{\"deep\": true}");
    write(dir / "\xE5\x90\x8D\xE5\x89\x8D.txt", "名前"); // 名前.txt
    write(dir / "with space.txt", "space");
    write(dir / "per%cent.txt", "percent");
    for (int i = 0; i < 300; ++i) {
        write(dir / "many" / ("file-" + std::to_string(i) + ".txt"), random_bytes(i, i % 50));
    }
    std::ofstream(argv[2]) << "ok\n";
    return 0;
}
