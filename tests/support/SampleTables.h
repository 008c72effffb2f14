#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Builders of plot style texts and container files for tests, benchmarks and fuzz seeds.
namespace sample {

// A file: 60 header bytes (N at offset 52, other bytes filled with `headerFill`), then the zlib
// stream of `text`. N defaults to the text's length.
std::vector<unsigned char> MakeFile(std::string_view text,
                                    std::optional<std::uint32_t> declaredLength = {},
                                    unsigned char headerFill = 0);

// The zlib stream of `text` alone.
std::vector<unsigned char> Compress(std::string_view text);

// A colour-dependent table text of `styles` styles with an aci_table and the usual custom
// lineweight section, in the layout such files have.
std::string ColorDependentText(int styles = 255);

// A colour-dependent table text like the CAD program's stock one: every style uses the object's
// colour, lineweight and the rest, and differs only in its name, except that colours 8, 9 and 250
// to 255 are screened at 50 % when `screenGreys`.
std::string AlikeColorDependentText(int styles = 255, bool screenGreys = false);

// A named table text of `styles` styles ("Normal", then "Style 1", ...), millimetre units.
std::string NamedText(int styles);
// NamedText(styles) (at least 3) with a removed, a changed and an added style: Style 1 gone,
// Style 2 at a screening of 55, and "Extra" after it.
std::string ChangedNamedText(int styles);

// A file of one style whose name is a line of `nameLength` letters. With `padding`, the zlib
// stream is cut in the middle of that name by about that many bytes of empty stored blocks, which
// inflate to nothing: the text stays the same, only the file grows.
std::vector<unsigned char> MakePaddedFile(std::size_t nameLength, std::size_t padding);

// Writes bytes to a file; returns false on failure.
bool WriteFile(const std::string& path, const std::vector<unsigned char>& bytes);

} // namespace sample
