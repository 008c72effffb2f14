// Loads one plot style file once and prints what it holds: a process to measure a single load's
// peak memory with /usr/bin/time -v. With --write-sample N PATH it writes a named table of N
// styles first.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "PlotStyleFile.h"
#include "SampleTables.h"

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--write-sample") == 0) {
        const std::string text = sample::NamedText(std::atoi(argv[2]));
        const bool written = sample::WriteFile(argv[3], sample::MakeFile(text));
        std::printf("%zu bytes of text\n", text.size());
        return written ? 0 : 1;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: dovadude-load-once FILE | --write-sample N PATH\n");
        return 2;
    }
    CPlotStyleTable table;
    const plotstyle::LoadOutcome outcome = plotstyle::LoadPlotStyleFile(argv[1], table);
    if (outcome != plotstyle::LoadOutcome::Loaded) {
        std::fprintf(stderr, "%s\n", plotstyle::LoadOutcomeMessageUtf8(outcome).data());
        return 1;
    }
    std::printf("%zu styles, %zu custom lineweights\n", table.m_arrStyles.GetSize(),
                table.m_arrCustomLineweights.GetSize());
    return 0;
}
