#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The two tables every benchmark works on: a realistic colour-dependent table of 255 styles and
// a very large named one of 100,000, each made, compressed and written to a temporary file once
// per run, when a benchmark first asks for it.
namespace bench {

struct SampleFile {
    std::string text;                 // the plot-style text
    std::vector<unsigned char> bytes; // the whole file: header and zlib body
    std::filesystem::path path;       // where the file was written

    SampleFile(std::string sampleText, const char* name);
};

const SampleFile& ColorDependent();
const SampleFile& Named();

} // namespace bench
