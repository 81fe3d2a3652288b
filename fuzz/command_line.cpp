// Fuzzes the command line's syntax: the input is the arguments, separated by NUL bytes. Whatever it is, the
// options either come back within their ranges and finite, or the parse is refused with an exit code.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_options.h"
#include "fuzz_support.h"

namespace {
std::ostringstream g_sink;  // CLI11 prints its refusals and the help text here
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_quiet();
    std::cout.rdbuf(g_sink.rdbuf());
    std::cerr.rdbuf(g_sink.rdbuf());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    g_sink.str({});  // emptied each time, or it would grow for as long as the fuzzer runs
    std::vector<std::string> args{"tumbleroo"};
    std::string current;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(data[i]));
        }
    }
    args.push_back(current);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    int exit_code = 0;
    // One parser for every input: building CLI11's twenty options cost more than most parses.
    static CommandLine parser;
    const auto options = parser.read(static_cast<int>(argv.size()), argv.data(), exit_code);
    if (options) {
        FUZZ_CHECK(options->song >= 0);
        FUZZ_CHECK(!options->miss || *options->miss >= 0);
        FUZZ_CHECK(std::isfinite(options->fps) && options->fps >= 5.0f && options->fps <= 1000.0f);
        FUZZ_CHECK(std::isfinite(options->screenshot_at) && options->screenshot_at >= 0.0f);
        FUZZ_CHECK(options->width >= 180 && options->width <= 4000);
        FUZZ_CHECK(options->height >= 320 && options->height <= 4000);
    }
    return 0;
}
