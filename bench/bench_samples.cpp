/*
 * Builds each benchmark sample once per process: its text, the file bytes made from it, and a copy
 * written to a fixed name in the temporary folder.
 */
#include "BenchSamples.h"

#include "SampleTables.h"

namespace bench {

SampleFile::SampleFile(std::string sampleText, const char* name)
    : text(std::move(sampleText)), bytes(sample::MakeFile(text)),
      path(std::filesystem::temp_directory_path() / name) {
    sample::WriteFile(path.string(), bytes);
}

const SampleFile& ColorDependent() {
    static const SampleFile file(sample::ColorDependentText(255), "dovadude-bench-255.ctb");
    return file;
}

const SampleFile& Named() {
    static const SampleFile file(sample::NamedText(100000), "dovadude-bench-100000.stb");
    return file;
}

} // namespace bench
