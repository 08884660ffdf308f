// brumo-asset-table --input DIR --output FILE.cpp [--function NAME] [--quality 0-11]
#include "generator.hpp"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

// Turns the flag pairs into settings, then runs collect, build and render in that order, each step
// feeding the next. Wrong usage returns 2, a failure while reading, building or writing returns 1,
// and the output path is touched only by the final rename.
int main(int argc, char** argv) {
    std::string input, output, function = "brumo::assets::embedded_asset_table";
    int quality = 11;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--input") {
            input = argv[i + 1];
        } else if (flag == "--output") {
            output = argv[i + 1];
        } else if (flag == "--function") {
            function = argv[i + 1];
        } else if (flag == "--quality") {
            quality = std::stoi(argv[i + 1]);
        } else {
            std::cerr << "brumo-asset-table: unknown option " << flag << "\n";
            return 2;
        }
    }
    // The loop reads flags two at a time and stops before a flag with no value, so parity catches
    // it here: with argc 4, i = 1 takes a pair and i = 3 ends the loop.
    if (input.empty() || output.empty() || argc % 2 == 0) {
        std::cerr << "usage: brumo-asset-table --input DIR --output FILE.cpp [--function NAME] "
                     "[--quality 0-11]\n";
        return 2;
    }
    auto files = brumo::asset_table::collect_files(input);
    if (!files) {
        std::cerr << "brumo-asset-table: " << files.error() << "\n";
        return 1;
    }
    if (files->empty()) {
        std::cerr << "brumo-asset-table: no files in " << input << "\n";
        return 1;
    }
    auto table = brumo::asset_table::build_table(std::move(*files), quality);
    if (!table) {
        std::cerr << "brumo-asset-table: " << table.error() << "\n";
        return 1;
    }
    const std::string source = brumo::asset_table::render_source(*table, function);
    // Writing beside the target means a failed write leaves an existing output as it was.
    const std::string temp = output + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << source;
        // A failed open also shows up here, since the stream stays in a failed state; flushing
        // brings out errors on buffered bytes before the rename.
        if (!out.flush()) {
            std::cerr << "brumo-asset-table: cannot write " << temp << "\n";
            return 1;
        }
    }
    if (std::rename(temp.c_str(), output.c_str()) != 0) {
        std::cerr << "brumo-asset-table: cannot replace " << output << "\n";
        return 1;
    }
    return 0;
}
